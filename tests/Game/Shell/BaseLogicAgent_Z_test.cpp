// The logic agent base: the button dispatch, callback tables, pause, player set-up and the
// saving notice with the launch it holds.
#include "Support/LogicTestEnv.h"
#include "Hud/InGameHUDText.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Agents/GameObj_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "HudWriters.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace BaseLogicAgent_Z_testSuite {

// Elements in `pressed` report the press; every call is logged.
class TestLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(TestLogic, BaseLogicAgent_Z)
public:
    // Chains to the base InitClass before declaring TestLogic. LogicEnv calls this before
    // registering the class and pairs it with CleanClass in its destructor.
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<TestLogic>({}); }
    // Logging "back" lets the tests see when a B press with no callback of its own falls through
    // to the back action.
    void ActionBack() override { log.push_back("back"); }
    // Logs the button and the device together. ButtonMessagesReachTheDispatch expects "up 2 3"
    // from MSG_CURSOR_A_UP sent with 3.0f, so that message arrives here as button 2 with its value
    // as the device.
    void ActionButtonUp(long button, long device) override
    {
        log.push_back("up " + std::to_string(button) + " " + std::to_string(device));
    }
    // This is the target that AddSelectInfo records. It appends " null" for an invalid handle, so
    // a callback fired without an element shows in the log.
    void Element(const InGameElementHdl& e, long value)
    {
        log.push_back("element " + std::to_string(value) + (e.IsValid() ? "" : " null"));
    }
    // Button and Other are two distinct ButtonMethod targets, so a test can tell which callback a
    // key's record holds.
    void Button(long value) { log.push_back("button " + std::to_string(value)); }
    void Other(long value) { log.push_back("other " + std::to_string(value)); }
    // Logs each bit it is asked about. When realPress is set it defers to the base's real press
    // test; otherwise it answers from the pressed set, matched by raw object pointer.
    bool ElementPressed(const InGameElementHdl& e, u32 bit) override
    {
        // This is logged before the branch, so bits counts every query, including the ones that
        // answer false.
        bits.push_back(bit);
        if (realPress) return BaseLogicAgent_Z::ElementPressed(e, bit);
        return pressed.count(e.GetPtr()) != 0;
    }
    // Off by default, so the unit tests need no HUD or cursor. The HUD tests switch it on to reach
    // the base's own press test.
    bool realPress = false;
    std::vector<std::string> log;
    std::vector<u32> bits;
    // Holds raw pointers, so a lookup compares object identity against e.GetPtr().
    std::set<BaseObject_Z*> pressed;
};

// Creates a TestLogic agent and installs it as the scene's logic agent. The destructor undoes this
// in the reverse order.
class LogicEnv : public LogicTestEnv {
public:
    LogicEnv()
    {
        // The class must be declared before Register and NewAgent refer to it by name.
        TestLogic::InitClass();
        cm().Register<TestLogic>("TestLogic", "BaseLogicAgent_Z");
        // The agent is created by the registered name "TestLogic", which is what makes the
        // static_cast in logic() sound.
        agent = sm->NewAgent(Name_Z("TestLogic"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
    }
    ~LogicEnv()
    {
        // The logic slot is emptied before the agent is removed, mirroring the constructor.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        // The IsValid check covers a test in which the agent is already gone by teardown, such as
        // after a launched level.
        if (agent.IsValid()) sm->RemoveAgent(agent);
        agent = ABC_AgentHdl();
        TestLogic::CleanClass();
    }
    TestLogic& logic() { return *static_cast<TestLogic*>(agent.GetPtr()); }
    // Builds a bare InGameHUDObject named after the argument, outside any HUD file. It serves
    // where only the handle's identity matters.
    InGameElementHdl Element(const char* name) { return InGameElementHdl(cm().NewObject(Name_Z("InGameHUDObject"), Name_Z(name))); }
    ABC_AgentHdl agent;
};

// A mesh whose box runs from min to min + size, the HUD's element model.
class BoxModel : public Object_Z {
    REGISTRY_CLASS_Z(BoxModel, Object_Z)
public:
    BoxModel() { m_Type = OBJECT_MESH; }
    // Fills lo = (-0.1, -0.05, 0) and hi = lo + (0.2, 0.1, 0) = (0.1, 0.05, 0), then returns the
    // size (0.2, 0.1, 0).
    Vec3f GetGeometrySize(Vec3f& lo, Vec3f& hi) override
    {
        lo = Vec3f(-0.1f, -0.05f, 0.0f);
        hi = lo + Vec3f(0.2f, 0.1f, 0.0f);
        return hi - lo;
    }
};
// Provides BoxModelHdl, which HudLogicEnv passes to New when it builds the model nodes.
HANDLE_CLASS_Z(BoxModel)

// One remote serving cursor 0.
class OneRemote : public InputPlatForm_Z {
public:
    // Appends a single default device, which becomes input device 0.
    OneRemote() { AppendDevice(InputDevice()); }
    // Only pointer 0 maps to a device (device 0). Every other pointer gets -1.
    long GetPointerInputId(long p) override { return p == 0 ? 0 : -1; }
};

// The logic agent with a HUD: files built by the data kit, models "BOX", and a cursor.
class HudLogicEnv : public LogicEnv {
public:
    // Registers BoxModel, makes sure a "Main" game exists, and builds the "HudModels" library of
    // "BOX" and "HAND" nodes, each wrapping a BoxModel.
    HudLogicEnv()
    {
        cm().Register<BoxModel>("BoxModel", "Object");
        // The game is added only when the scene has no main game, so an existing one is reused.
        if (!sm->GetMainGame().IsValid()) gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        lib = New<GameObj_ZHdl>("GameObj", "HudModels");
        // The library goes into the system data. The HUD records name the "BOX" model and the
        // cursor state names "HAND", so both refer to these nodes.
        gData.m_pSystemDatas->AddObjectLib(lib);
        for (const char* model : {"BOX", "HAND"}) {
            Node_ZHdl n = New<Node_ZHdl>("Node", model);
            n->SetObject(New<BoxModelHdl>("BoxModel", model));
            // InitNode runs after SetObject, so the node initialises with its model attached.
            n->InitNode();
            lib->AddObject(n);
        }
        // Borrowed from the scene manager and not owned. The destructor only resets it.
        hud = sm->m_InGameManager;
    }
    ~HudLogicEnv()
    {
        // Resets the HUD before the cursor and input services it may use are deleted.
        if (hud) hud->ResetInGame();
        // Each global pointer is cleared before its object is deleted. When Cursor() was never
        // called, both pointers are null and the deletes do nothing.
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
    }
    // Returns a record for the "BOX" model at (0.5, 0.5). By default it is a visible
    // InGameHUDObject.
    static HudObjectRecord Box(const char* element, const char* cls = "InGameHUDObject", uint8_t hidden = 0)
    {
        HudObjectRecord o;
        o.object = "BOX";
        o.element = element;
        o.position = {0.5f, 0.5f, 0.0f};
        o.className = cls;
        o.hidden = hidden;
        return o;
    }
    // Serialises rec with WriteHudFile, loads the bytes into a fresh InGameFile, hands that file
    // to the HUD and keeps the handle alive in files.
    void Register(const char* file, const HudFileRecord& rec)
    {
        InGameFileHdl f = New<InGameFileHdl>("InGameFile", (std::string("DB:>HUD>") + file).c_str());
        PayloadWriter w;
        WriteHudFile(w, std::string("DB:>HUD>") + file, rec);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            // The bounds object lives only across the Load call, which reads from the local byte
            // buffer.
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            // Load reads through cursor, which starts at the first byte of the buffer.
            f->Load(&cursor);
        }
        // The HUD gets the bare file name, while the file object carries the "DB:>HUD>" prefix.
        hud->AddHUDFile(file, f);
        files.push_back(f);
    }
    // "Info.hud": the group "INFO_GRP" with "INFO_TEXT" and "INFO_BG", both hidden.
    void InfoScreen(bool withBackground = true)
    {
        HudFileRecord f;
        HudGroupRecord g;
        g.name = "INFO_GRP";
        HudTextRecord t;
        t.element = "INFO_TEXT";
        t.hidden = 1;
        g.texts.push_back(t);
        // The background is optional; WithoutTheInfoBackgroundTheFadeStaysAsItWas builds the
        // screen without it.
        if (withBackground) g.objects.push_back(Box("INFO_BG", "InGameHUDObject", 1));
        f.groups.push_back(g);
        Register("Info.hud", f);
        // Starts the "Info" screen. The tests then look up its elements under the include name
        // "INFO".
        hud->InitInGame("Info", 1);
    }
    // Installs OneRemote and a CursorManager_Z as the global input and cursor services. It then
    // adds a state "Hand" on the "HAND" model for pointer 0 and selects it.
    void Cursor()
    {
        input = new OneRemote;
        gData.m_pInput = input;
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        // ASSERT_TRUE inside a helper returns only from Cursor(), not from the calling test.
        ASSERT_TRUE(cursors->AddState(Name_Z("Hand"), Name_Z("HAND"), 48.0f, 0));
        // The state has to be added before ChangeState can select it.
        cursors->ChangeState(Name_Z("Hand"), 0);
    }
    InGameElement* Find(const char* group, const char* element, const char* include = "")
    {
        return hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include));
    }
    // An element counts as drawn only if it is non-null, its node is valid and its NODE_NOT_DRAWN
    // flag is clear. So a missing element reads as not drawn.
    bool Drawn(InGameElement* e) { return e && e->GetNode().IsValid() && !(e->GetNode()->GetFlags() & NODE_NOT_DRAWN); }
    // A missing include counts as not shown.
    bool IncludeShown(const char* name)
    {
        InGameInclude* inc = hud->FindIncludeByName(Name_Z(name));
        return inc && !inc->IsHidden();
    }

    GameObj_ZHdl lib;
    InGameManager* hud = nullptr;
    std::vector<InGameFileHdl> files;
    // Owned by this env and made only by Cursor(). The destructor deletes it.
    OneRemote* input = nullptr;
    CursorManager_Z* cursors = nullptr;
};

// Checks the flags right after creation. PrepareExplain then clears ready and starts fade 5,
// InitGameTime sets running, and EndGame(1) stops running and marks the game ended.
TEST(BaseLogicAgent_Z, InitSetsTheFlowFlags)
{
    LogicEnv env;
    TestLogic& l = env.logic();
    EXPECT_TRUE(l.HasFlags(AGENT_FLAG_RUN_IN_PAUSE));
    // The start time stays at -1 until InitGameTime runs.
    EXPECT_EQ(l.GetStartTime(), -1.0f);
    EXPECT_EQ(l.IsNeedInput(), 1);
    EXPECT_EQ(l.IsReady(), 1);
    EXPECT_EQ(l.IsRunning(), 0);
    EXPECT_EQ(l.IsEnded(), 0);
    EXPECT_EQ(l.GetSaveLevel(), -1);
    EXPECT_EQ(l.GetNbPlayer(), 0);
    l.PrepareExplain();
    EXPECT_EQ(l.IsReady(), 0);
    EXPECT_EQ(env.menu().GetFadeId(), 5);
    EXPECT_TRUE(env.menu().GetFadeDirection());
    l.InitGameTime();
    EXPECT_EQ(l.IsRunning(), 1);
    l.EndGame(1);
    EXPECT_EQ(l.IsRunning(), 0);
    EXPECT_EQ(l.IsEnded(), 1);
}

// Button 1 with no callback falls through to ActionBack, while button 2 does nothing. A running
// fade or a pending level launch suppresses the back action.
TEST(BaseLogicAgent_Z, AnUnhandledBGoesBackButNotDuringAFade)
{
    LogicEnv env;
    env.logic().ActionButtonDown(2, 0);
    EXPECT_TRUE(env.logic().log.empty());
    env.logic().ActionButtonDown(1, 0);
    EXPECT_EQ(env.logic().log, std::vector<std::string>{"back"});
    // While this fade runs, the same press adds nothing to the log.
    env.menu().StartFade(1, 0, 6);
    env.logic().ActionButtonDown(1, 0);
    EXPECT_EQ(env.logic().log.size(), 1u);
    // Stopping the fade leaves the pending launch as the only thing that blocks the third press.
    env.menu().SetFadeRunning(0);
    env.level().LaunchLevel(4, 0);                  // a launch pending
    env.logic().ActionButtonDown(1, 0);
    EXPECT_EQ(env.logic().log.size(), 1u);
}

// For button 2, the dispatch queries the elements with bit 4 in the order they were added. a and b
// fire "element 1" and "element 2", c does not, and then the button callback fires with 9. Buttons
// 1 and 5 query with bits 8 and 2.
TEST(BaseLogicAgent_Z, PressedElementsThenButtonCallBacksFireInOrder)
{
    LogicEnv env;
    TestLogic& l = env.logic();
    InGameElementHdl a = env.Element("A"), b = env.Element("B"), c = env.Element("C");
    l.AddSelectInfo(a, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 1);
    l.AddSelectInfo(b, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 2);
    l.AddSelectInfo(c, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 3);
    l.SetActionCallBack(2, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Button), 9);
    l.SetActionCallBack(1, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Other), 4);
    l.pressed = {a.GetPtr(), b.GetPtr()};
    l.ActionButtonDown(2, 0);
    EXPECT_EQ(l.log, (std::vector<std::string>{"element 1", "element 2", "button 9"}));
    // Each press queries all three select records, including the unpressed c, so three bits are
    // logged.
    EXPECT_EQ(l.bits, (std::vector<u32>{4, 4, 4}));
    l.log.clear();
    l.bits.clear();
    l.pressed.clear();
    l.ActionButtonDown(1, 0);                       // handled by its callback: no back
    EXPECT_EQ(l.log, std::vector<std::string>{"other 4"});
    EXPECT_EQ(l.bits, (std::vector<u32>{8, 8, 8}));
    l.bits.clear();
    // Button 5 has no callback and is not B, so nothing is logged. Only the queried bits are
    // checked.
    l.ActionButtonDown(5, 0);
    EXPECT_EQ(l.bits, (std::vector<u32>{2, 2, 2}));
}

// A second SetActionCallBack for key 5 replaces the method and the value in the single record
// instead of adding another.
TEST(BaseLogicAgent_Z, ABoundKeyKeepsOneRecord)
{
    LogicEnv env;
    TestLogic& l = env.logic();
    l.SetActionCallBack(5, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Button), 0);
    l.SetActionCallBack(5, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Other), 7);
    ASSERT_EQ(l.GetNbButtonCallBacks(), 1);
    EXPECT_EQ(l.GetButtonCallBack(0).value, 7);
    l.ActionButtonDown(5, 0);
    EXPECT_EQ(l.log, std::vector<std::string>{"other 7"});
}

// Messages queued with Send reach the handlers only when Cycle runs. B-down has no callback, so it
// goes back, and A-up logs "up 2 3".
TEST(BaseLogicAgent_Z, ButtonMessagesReachTheDispatch)
{
    LogicEnv env;
    env.sm->Send(MSG_CURSOR_B_DOWN, &env.logic(), 0.0f);
    env.sm->Send(MSG_CURSOR_A_UP, &env.logic(), 3.0f);
    env.sm->Cycle(LogicTestEnv::FRAME);
    EXPECT_EQ(env.logic().log, (std::vector<std::string>{"back", "up 2 3"}));
}

// The result follows the argument: 1 returns true and -1 returns false, both when pausing and when
// ending the pause. IsPaused tracks the state in between.
TEST(BaseLogicAgent_Z, PauseTellsWhetherItWasAskedByThePlayer)
{
    LogicEnv env;
    EXPECT_FALSE(env.logic().PauseGame(-1));
    EXPECT_TRUE(env.logic().IsPaused());
    EXPECT_TRUE(env.logic().StopPauseGame(1));
    EXPECT_FALSE(env.logic().IsPaused());
    EXPECT_TRUE(env.logic().PauseGame(1));
    EXPECT_FALSE(env.logic().StopPauseGame(-1));
}

TEST(BaseLogicAgent_Z, ExitGameShowsTheNoticeOnlyWhenSavingIsWantedAndAllowed)
{
    // The notice is expected only when saving on exit is wanted, saving is enabled and the
    // generation mode is off.
    const struct { const char* what; char saveOnExit, enabled, generation; bool notice; } cases[] = {
        {"not wanted", 0, 1, 0, false},
        {"disabled", 1, 0, 0, false},
        {"generation", 1, 1, 1, false},
        {"wanted", 1, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh env per case keeps save data and flags from carrying over.
        LogicEnv env;
        env.save->saveEnabled = c.enabled;
        // The second argument sets the generation mode for this case; it is put back to 0 at the
        // end of the loop.
        env.cm().SetBFModes(1, c.generation);
        env.logic().SetSaveOnExit(c.saveOnExit);
        env.logic().ExitGame();
        EXPECT_EQ(env.logic().IsSavingNotice() != 0, c.notice);
        // Exactly 8248 bytes are saved when the notice shows, and nothing otherwise.
        EXPECT_EQ(env.SaveBytes().size(), c.notice ? 8248u : 0u);
        // In the generation case the save-on-exit flag is not checked.
        if (!c.generation) {
            EXPECT_EQ(env.logic().IsSaveOnExit() != 0, c.notice);
        }
        // Puts the generation mode back to 0 before the env goes away.
        env.cm().SetBFModes(1, 0);
    }
}

// Runs frames until the level agent has a command, at most limit; the frames it took.
int FramesToLaunch(LogicEnv& env, int limit)
{
    int n = 0;
    // A non-empty command string means a launch has been issued. If none comes, the loop stops at
    // limit and returns limit.
    while (!env.level().GetCommand()[0] && n < limit) {
        env.Frame();
        ++n;
    }
    return n;
}

// A launch asked for during the notice is held back. LaunchLevel(9, 1) only records save level 9,
// and the launch becomes pending about 300 frames later.
TEST(BaseLogicAgent_Z, TheNoticeHoldsALaunchForFiveSeconds)
{
    LogicEnv env;
    env.Frame();                                    // the script clock starts
    env.logic().SetSaveOnExit(1);
    env.logic().ExitGame();
    ASSERT_TRUE(env.logic().IsSavingNotice());
    env.level().LaunchLevel(9, 1);
    EXPECT_FALSE(env.level().IsLaunchPending());
    EXPECT_EQ(env.logic().GetSaveLevel(), 9);
    int frames = 0;
    // The 600-frame cap keeps a hold that never ends from looping forever.
    while (!env.level().IsLaunchPending() && frames < 600) {
        env.Frame();
        ++frames;
    }
    // At 60 frames a second, 300 frames make the five seconds.
    EXPECT_NEAR(frames, 300, 2);                    // 5.0 s
    EXPECT_EQ(env.level().GetCurrentLevel(), 9);
    EXPECT_FALSE(env.logic().IsSavingNotice());
    // Once released, the launch issues level 9's script command, the slot's zone is 0 and the
    // scene has no logic agent left.
    FramesToLaunch(env, 100);
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Scenery\\Town.tsc");
    EXPECT_EQ(env.record().GetCurrentSlot().GetZone(), 0);
    EXPECT_FALSE(env.sm->GetLogicAgent().IsValid());
}

// With no launch requested during the notice, the command issued when it ends is the menu script.
TEST(BaseLogicAgent_Z, WithoutARequestTheNoticeEndsInTheMainMenu)
{
    LogicEnv env;
    env.logic().SetSaveOnExit(1);
    env.logic().ExitGame();
    FramesToLaunch(env, 500);
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Startup\\Menu.tsc");
}

// The character index was read unchecked; "LaunchLevel" leaves it at -1.
TEST(BaseLogicAgent_Z, AddingAPlayerChecksTheCharacterIndex)
{
    // With no character descriptions loaded, each of the indices -1, 0 and 1 is refused with a
    // console line and no player is added.
    LogicEnv env;
    World_ZHdl w = env.NewWorld("Main");
    ASSERT_TRUE(env.gm().AddGame(w, "Main", 1, 1, Name_Z("CameraAgent_Z")));
    // AddAndActivatePlayer works on this game. It is detached and removed at the end.
    env.logic().SetGame(env.gm().GetGame(0));
    for (s32 index : {-1, 0, 1}) {
        SCOPED_TRACE(index);
        // Clearing the console per index means Said matches only this iteration's output.
        env.console.Clear();
        env.record().SetCurrentPlayer(index);
        env.logic().AddAndActivatePlayer();
        EXPECT_TRUE(env.Said("BaseLogicAgent : no character description " + std::to_string(index) +
                             " (0 loaded); no player added"));
    }
    env.logic().SetGame(Game_ZHdl());
    env.gm().RemoveGame(0);
}

// HideIngameDatas(1) stops the element's node from being drawn and deactivates the HUD, and 0
// restores both. ResetInGameManager empties the HUD along with the select records that pointed
// into it.
TEST(BaseLogicAgent_Z, HidingTheDataHidesTheWholeHudAndResettingEmptiesIt)
{
    HudLogicEnv env;
    HudFileRecord f;
    HudGroupRecord g;
    g.name = "MAIN";
    g.objects.push_back(HudLogicEnv::Box("B"));
    f.groups.push_back(g);
    env.Register("Menu.hud", f);
    env.hud->InitInGame("Menu", 1);
    InGameElement* b = env.Find("MAIN", "B");
    ASSERT_TRUE(env.Drawn(b));
    env.logic().HideIngameDatas(1);
    EXPECT_FALSE(env.Drawn(b));
    EXPECT_FALSE(env.hud->IsActive());
    env.logic().HideIngameDatas(0);
    EXPECT_TRUE(env.Drawn(b));
    // A select record for B is added before the reset. Afterwards, with realPress on, the press
    // queries nothing, which shows the record went with the HUD.
    env.logic().AddSelectInfo(InGameElementHdl(b->GetHandle()),
                              static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 1);
    env.logic().ResetInGameManager();
    EXPECT_EQ(env.Find("MAIN", "B"), nullptr);
    EXPECT_EQ(env.hud->GetElements().GetSize(), 0);
    env.logic().realPress = true;
    env.logic().ActionButtonDown(2, 0);
    EXPECT_TRUE(env.logic().bits.empty());          // the callback went with the HUD
}

// The notice hides the HUD, borrows "INFO_TEXT" as help text and shows the "INFO" screen;
// "INFO_BG" stands in for a running fade and hands the fade back at the end.
TEST(BaseLogicAgent_Z, TheSavingNoticeShowsTheInfoScreenAndPutsTheHudBack)
{
    // Runs once without and once with a fade running when the notice begins.
    for (const bool fading : {false, true}) {
        HudLogicEnv env;
        env.InfoScreen();
        InGameElement* text = env.Find("INFO_GRP", "INFO_TEXT", "INFO");
        InGameElement* bg = env.Find("INFO_GRP", "INFO_BG", "INFO");
        ASSERT_TRUE(text && bg);
        // The include is hidden first, so the test shows that BeginSaveMessage is what makes it
        // visible.
        env.hud->HideIncludeByName(Name_Z("INFO"), 1);
        env.logic().SetSaveOnExit(1);
        env.menu().SetFadeRunning(fading ? 1 : 0);
        // The help sentence is added before the notice, so the text shown is the saving one.
        env.logic().AddHelpSentence("Saving");
        env.logic().BeginSaveMessage();
        ASSERT_TRUE(env.logic().IsSavingNotice()) << fading;
        EXPECT_TRUE(env.hud->IsActive());
        EXPECT_TRUE(env.IncludeShown("INFO"));
        EXPECT_FALSE(text->IsHidden());
        // It shows the help sentence 105, which now holds the last help text (the saving one).
        InGameHUDText* shown = dynamic_cast<InGameHUDText*>(text);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetTextID(), 105);
        // With a fade running, the background is shown and the menu fade is cleared. Without one,
        // the background stays hidden.
        EXPECT_EQ(bg->IsHidden(), fading ? 0 : 1) << fading;
        EXPECT_FALSE(env.menu().IsFadeRunning());   // the background took it over
        // Ending the notice hides the include, the text and the background, and restarts the fade
        // only if one was running before.
        env.logic().EndSaveMessage(0);
        EXPECT_FALSE(env.IncludeShown("INFO"));
        EXPECT_TRUE(text->IsHidden());
        EXPECT_TRUE(bg->IsHidden());
        EXPECT_EQ(env.menu().IsFadeRunning() != 0, fading);
        EXPECT_FALSE(env.logic().IsSavingNotice());
    }
}

// With no INFO_BG, ending the notice does not touch the fade: it is set to 0 beforehand and is
// still 0 afterwards.
TEST(BaseLogicAgent_Z, WithoutTheInfoBackgroundTheFadeStaysAsItWas)
{
    HudLogicEnv env;
    env.InfoScreen(false);
    env.logic().SetSaveOnExit(1);
    env.logic().BeginSaveMessage();
    ASSERT_TRUE(env.logic().IsSavingNotice());
    EXPECT_TRUE(env.IncludeShown("INFO"));
    env.menu().SetFadeRunning(0);
    env.logic().EndSaveMessage(0);
    EXPECT_FALSE(env.menu().IsFadeRunning());
    EXPECT_FALSE(env.IncludeShown("INFO"));
}

// An interactive element fires its callback for the button it recorded under cursor 0;
// an element switched off or missed by the cursor does not.
TEST(BaseLogicAgent_Z, AnInteractiveElementUnderTheCursorFiresForItsButton)
{
    // over places the cursor at the box centre or far away, and active switches the element off.
    // button is the key pressed, and bit and log hold what the dispatch should query and log.
    struct Case {
        const char* name;
        bool over, active;
        long button;
        u32 bit;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"A held over it", true, true, 2, 4u, {"element 7"}},
        {"B: the element holds no B press", true, true, 1, 8u, {"back"}},
        {"cursor elsewhere", false, true, 2, 4u, {}},
        {"element switched off", true, false, 2, 4u, {}},
    };
    for (const Case& c : cases) {
        HudLogicEnv env;
        env.Cursor();
        HudFileRecord f;
        HudGroupRecord g;
        g.name = "MAIN";
        g.objects.push_back(HudLogicEnv::Box("PLAY", "InGameInteractiveObject"));
        f.groups.push_back(g);
        env.Register("Menu.hud", f);
        env.hud->InitInGame("Menu", 1);
        auto* b = dynamic_cast<InGameInteractiveObject*>(env.Find("MAIN", "PLAY"));
        ASSERT_NE(b, nullptr);
        // The box must have width, or its centre would not be a point inside it.
        ASSERT_LT(b->GetBoxLeft(), b->GetBoxRight());
        const f32 cx = (b->GetBoxLeft() + b->GetBoxRight()) / 2, cy = (b->GetBoxTop() + b->GetBoxBottom()) / 2;
        // (1000, 1000) lies well outside the box.
        env.cursors->GetPointerData(0)->m_Position = c.over ? Vec2f(cx, cy) : Vec2f(1000.0f, 1000.0f);
        // Arms slot 2 of pointer 0 and sets every flag of device 0's slot 2, which together make
        // the A-held state the press test reads.
        env.cursors->GetPointerData(0)->m_Armed[2] = 1;
        env.input->GetDevice(0)->m_Flags[2] = 0xFF;
        if (!c.active) b->SetActive(0, 0);
        env.logic().realPress = true;
        env.logic().AddSelectInfo(InGameElementHdl(b->GetHandle()),
                                  static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 7);
        // There is one select record, so each case logs exactly one queried bit.
        env.logic().ActionButtonDown(c.button, 0);
        EXPECT_EQ(env.logic().log, c.log) << c.name;
        EXPECT_EQ(env.logic().bits, std::vector<u32>{c.bit}) << c.name;
        // The cursor state is 1 | 4 only when the cursor is over an active element, and 0
        // otherwise.
        EXPECT_EQ(b->GetCursorState(0), c.over && c.active ? 1u | 4u : 0u) << c.name;
    }
}

// A plain HUD object never records a press.
TEST(BaseLogicAgent_Z, AnElementThatIsNotInteractiveNeverFires)
{
    // The plain element belongs to no HUD file and is not interactive, so with realPress on the
    // base's press test finds no press. Button 2 has no back action either.
    HudLogicEnv env;
    env.logic().realPress = true;
    InGameElementHdl plain = env.Element("PLAIN");
    env.logic().AddSelectInfo(plain, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 1);
    env.logic().ActionButtonDown(2, 0);
    EXPECT_TRUE(env.logic().log.empty());
}

} // namespace BaseLogicAgent_Z_testSuite
