// The title screen: exactly player 0's A and B held together leave for the profile screen,
// or for the main menu with no profile when saving is off; other buttons, other players and
// presses while a launch is pending do nothing; only the logo of the current language shows.
#include "Support/LogicTestEnv.h"
#include "Shell/TitleLogicAgent.h"
#include "Agents/GameObj_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Hud/InGameManager.h"
#include "Services/InputPlatForm_Z.h"
#include "System/SystemDatas_Z.h"
#include "HudWriters.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace TitleLogicAgent_testSuite {

// Four remotes, remote p the pointer of player p.
class FourRemotes : public InputPlatForm_Z {
public:
    FourRemotes()
    {
        for (int i = 0; i < 4; ++i) AppendDevice(InputDevice());
    }
    long GetPointerInputId(long p) override { return p >= 0 && p < 4 ? p : -1; }
};

// A model for the HUD's elements.
class TitleBox : public Object_Z {
    REGISTRY_CLASS_Z(TitleBox, Object_Z)
public:
    TitleBox() { m_Type = OBJECT_MESH; }
    Vec3f GetGeometrySize(Vec3f& lo, Vec3f& hi) override
    {
        lo = Vec3f(-0.1f, -0.05f, 0.0f);
        hi = lo + Vec3f(0.2f, 0.1f, 0.0f);
        return hi - lo;
    }
};
HANDLE_CLASS_Z(TitleBox)

class TitleEnv : public LogicTestEnv {
public:
    TitleEnv()
    {
        gData.m_pInput = &input;
        agent = sm->NewAgent(Name_Z("TitleLogicAgent"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
    }
    ~TitleEnv()
    {
        if (InGameManager* hud = sm->m_InGameManager) hud->ResetInGame();
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (agent.IsValid()) sm->RemoveAgent(agent);
        gData.m_pInput = nullptr;
    }
    TitleLogicAgent& title() { return *dynamic_cast<TitleLogicAgent*>(agent.GetPtr()); }
    // A button message of the cursor context from the device (A 314/316, B 315/317).
    void Press(long button, long device, bool down)
    {
        const int id = button == 2 ? (down ? MSG_CURSOR_A_DOWN : MSG_CURSOR_A_UP) : (down ? MSG_CURSOR_B_DOWN : MSG_CURSOR_B_UP);
        sm->Send(id, agent, f32(device));
    }
    // The agent cycle, then the updater's call.
    void Step()
    {
        Frame();
        if (level().IsLaunchPending() || level().GetCommand()[0]) return;
        if (AgentUpdaterManipulator* u = title().GetUpdater(); u && u->IsActive()) u->Update(FRAME);
    }
    // "Title.hud": the group "TITLE" with the seven logos, built by the HUD manager.
    void TitleHud()
    {
        cm().Register<TitleBox>("TitleBox", "Object");
        if (!sm->GetMainGame().IsValid()) gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", "TitleModels");
        gData.m_pSystemDatas->AddObjectLib(lib);
        Node_ZHdl n = New<Node_ZHdl>("Node", "LOGO");
        n->SetObject(New<TitleBoxHdl>("TitleBox", "LOGO"));
        n->InitNode();
        lib->AddObject(n);
        HudFileRecord f;
        HudGroupRecord g;
        g.name = "TITLE";
        for (const char* element : TitleLogicAgent::logoElements) {
            HudObjectRecord o;
            o.object = "LOGO";
            o.element = element;
            o.position = {0.5f, 0.7f, 0.0f};
            g.objects.push_back(o);
        }
        f.groups.push_back(g);
        file = New<InGameFileHdl>("InGameFile", "DB:>HUD>Title.hud");
        PayloadWriter w;
        WriteHudFile(w, "DB:>HUD>Title.hud", f);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            file->Load(&cursor);
        }
        sm->m_InGameManager->AddHUDFile("Title.hud", file);
    }
    FourRemotes input;
    ABC_AgentHdl agent;
    InGameFileHdl file;
};

TEST(TitleLogicAgent, PlayerZeroHoldingAAndBLeavesForTheProfilesOrTheMenu)
{
    struct Case { u8 saving; s32 level; s32 slot; };
    for (const Case c : {Case{1, 3, 0}, Case{0, 4, SaveData::NO_PROFILE}}) {
        SCOPED_TRACE(c.saving ? "saving on" : "saving off");
        TitleEnv env;
        env.save->saveEnabled = c.saving;
        env.record().SetCurrentSlotIndex(0);
        env.Press(2, 0, true);
        env.Step();
        EXPECT_FALSE(env.level().IsLaunchPending());
        EXPECT_TRUE(env.title().IsButtonHeld(2, 0));
        env.Press(1, 0, true);
        env.Step();
        EXPECT_TRUE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetCurrentLevel(), c.level);
        EXPECT_EQ(env.record().GetCurrentSlotIndex(), c.slot);
        EXPECT_FALSE(env.title().GetUpdater()->IsActive());
        env.Frame();
        EXPECT_EQ(env.menu().GetFadeId(), 2);      // the launch fades out
    }
}

TEST(TitleLogicAgent, OtherButtonsAndOtherPlayersDoNothing)
{
    {
        // A, B and a third button: nothing until the third is released.
        TitleEnv env;
        env.Press(2, 0, true);
        env.Press(1, 0, true);
        env.title().ActionButtonDown(3, 0);
        for (int i = 0; i < 5; ++i) env.Step();
        EXPECT_FALSE(env.level().IsLaunchPending());
        env.title().ActionButtonUp(3, 0);
        env.Step();
        EXPECT_TRUE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetCurrentLevel(), 3);
    }
    {
        // Player 1 holding A and B, and a device that is no player's pointer.
        TitleEnv other;
        other.Press(2, 1, true);
        other.Press(1, 1, true);
        other.Press(2, 7, true);
        for (int i = 0; i < 5; ++i) other.Step();
        EXPECT_FALSE(other.level().IsLaunchPending());
        EXPECT_TRUE(other.title().IsButtonHeld(2, 1));
        EXPECT_FALSE(other.title().IsButtonHeld(2, 0));
    }
    // A and another button held: the test goes on every frame until a button changes.
    TitleEnv pair;
    pair.title().ActionButtonDown(2, 0);
    pair.title().ActionButtonDown(3, 0);
    for (int i = 0; i < 3; ++i) pair.Step();
    EXPECT_TRUE(pair.title().IsInputChanged());
    EXPECT_FALSE(pair.level().IsLaunchPending());
}

TEST(TitleLogicAgent, PressesAreIgnoredWhileALaunchIsPending)
{
    TitleEnv env;
    env.level().LaunchLevel(9, 1);
    env.title().ActionButtonDown(2, 0);
    env.title().ActionButtonDown(1, 0);
    EXPECT_FALSE(env.title().IsButtonHeld(2, 0));
    EXPECT_FALSE(env.title().IsInputChanged());
}

TEST(TitleLogicAgent, OnlyTheLogoOfTheCurrentLanguageShows)
{
    for (s32 language : {6, 1}) {
        SCOPED_TRACE(language);
        TitleEnv env;
        env.TitleHud();
        LanguageManager_Z languages;
        gData.m_pLanguageManager = &languages;
        ASSERT_TRUE(languages.SetCurLanguageId(language));
        env.title().SetInGameManager();
        gData.m_pLanguageManager = nullptr;
        InGameManager* hud = env.sm->m_InGameManager;
        for (int i = 0; i < TitleLogicAgent::NB_LOGOS; ++i) {
            SCOPED_TRACE(TitleLogicAgent::logoElements[i]);
            InGameElement* logo = hud->FindNodeElementByName(Name_Z("TITLE"), Name_Z(TitleLogicAgent::logoElements[i]), Name_Z(""));
            ASSERT_NE(logo, nullptr);
            EXPECT_EQ(logo->IsHidden() == 0, i + 1 == language);
        }
    }
}

} // namespace TitleLogicAgent_testSuite
