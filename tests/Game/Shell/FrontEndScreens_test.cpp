// The front-end screens on the sample's own layouts and sentences: the profile screen (visits,
// the trash and its question), the save screen's state machine driven by the save manager's
// last error, and the main menu's buttons, help texts, modes and levels.
#include "Support/LogicTestEnv.h"
#include "Shell/ProfileLogicAgent.h"
#include "Shell/SaveLogicAgent.h"
#include "Shell/MenuLogicAgent.h"
#include "Missions/MissionLogicManager.h"
#include "Hud/InGameHUDText.h"
#include "Hud/InGameInclude.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Hud/SentenceManager.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/GameObj_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "System/SystemDatas_Z.h"
#include "SampleScreens.h"
#include "SentenceWriters.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace FrontEndScreens_testSuite {

// The save manager with a last error the test sets (-1: the real one) and deletes counted.
class ScriptedSaves : public RVLSaveManager_Z {
public:
    // Each call counts in reads, so tests can see how often the screen polls. An error of zero or
    // more is returned as set. For example, error = SAVE_ERR_NOFILE makes every check see a
    // missing file. The default -1 hands the answer to the base save manager.
    long GetLastError() override
    {
        ++reads;
        return error >= 0 ? error : RVLSaveManager_Z::GetLastError();
    }
    // Counts the call and lets the base manager delete the file. It then replaces the scripted
    // error with afterDelete and returns that instead of the base's result.
    long DeleteFile(const char* name) override
    {
        ++deletes;
        RVLSaveManager_Z::DeleteFile(name);
        // From here on, the next GetLastError returns afterDelete. In the delete test this is
        // SAVE_OK, and the check that follows it moves the machine to STATE_CREATE.
        error = afterDelete;
        return error;
    }
    // -1 defers to the real manager. Open and the prompt table set a value before the screen's
    // first check reads it.
    long error = -1;
    long afterDelete = SAVE_OK;
    // The polling test reads this: one read at the first frame, then one more about every 300
    // frames.
    int reads = 0;
    int deletes = 0;
};

// Gives the input platform a single device at index 0, and a pointer input for player 0 only.
// PressA writes that device's flags to fake a held button.
class OneRemote : public InputPlatForm_Z {
public:
    // The lone device lands at index 0, which is the index PressA reaches through GetDevice(0).
    OneRemote() { AppendDevice(InputDevice()); }
    long GetPointerInputId(long p) override { return p == 0 ? 0 : -1; }
};

// Builds a main world and registers the five sample layouts as HUD files. It loads language 1's
// sentences from the test disc and installs a scripted save manager, a one-remote input and a
// cursor manager with a HAND state. The destructor clears these again.
class ScreenEnv : public LogicTestEnv {
public:
    ScreenEnv()
    {
        gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        // HAND backs the cursor state added below; the two screen plates are there for the
        // layouts.
        lib = AddPlateLibrary("Screens", {"ScreenButton", "ScreenPanel", "HAND"});
        hud = sm->m_InGameManager;
        // Register stores each layout as DB:>HUD><name>.hud and adds it to the in-game manager
        // under <name>.hud.
        const std::pair<const char*, HudFileRecord> layouts[] = {{"Profile", ProfileScreenLayout()}, {"Save", SaveScreenLayout()},
                                                                 {"Menu", MenuScreenLayout()}, {"CONFIRM", ConfirmLayout()},
                                                                 {"INFO", InfoLayout()}};
        for (const auto& [name, layout] : layouts) Register(name, layout);
        // The sample sentences are written as language 1's sentence file and loaded. Sentence(id)
        // and Shown then read the sample's own texts.
        disc.Put("SENTENCE/1.txt", SentenceFileText(SampleSentences(1)));
        sentences().LoadLanguage(1);
        saves = new ScriptedSaves;
        // The manager is initialised before it is published in gData, where the screens find it.
        saves->Init();
        gData.m_pSaveManager = saves;
        input = new OneRemote;
        gData.m_pInput = input;
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        // The only cursor state. Tests of the screens never change it, so the pointer data PressA
        // writes belongs to this state.
        cursors->AddState(Name_Z("Default"), Name_Z("HAND"), 48.0f, 0);
    }
    ~ScreenEnv()
    {
        // The logic agent is detached before its agent is removed, so the scene manager no longer
        // holds a handle to it.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (agent.IsValid()) sm->RemoveAgent(agent);
        agent = ABC_AgentHdl();
        if (hud) hud->ResetInGame();
        // Each global pointer is cleared before its object is deleted, so nothing reached through
        // gData points at a freed object.
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
        gData.m_pSaveManager = save;
        delete saves;
    }
    // Serialises the record with WriteHudFile into a byte buffer. The new InGameFile then loads
    // itself from that buffer within LoadBounds_Z limits.
    void Register(const char* name, const HudFileRecord& rec)
    {
        const std::string object = std::string("DB:>HUD>") + name + ".hud";
        InGameFileHdl f = New<InGameFileHdl>("InGameFile", object.c_str());
        PayloadWriter w;
        WriteHudFile(w, object, rec);
        std::vector<uint8_t> bytes = w.Data();
        // Load moves cursor forward through the bytes, so the buffer has to outlive the call.
        void* cursor = bytes.data();
        {
            // The bounds are scoped to the load alone and end before the buffer does.
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            f->Load(&cursor);
        }
        hud->AddHUDFile((std::string(name) + ".hud").c_str(), f);
        // Keeping the handle in files holds every loaded file for the env's lifetime.
        files.push_back(f);
    }
    SentenceManager& sentences() { return *static_cast<SentenceManager*>(sm->GetSentenceManager().GetPtr()); }
    // Creates the agent by class name and makes it the logic agent without calling PrepareGame.
    // The save tests use this to watch the machine before its HUD exists.
    template <class A> A& Start(const char* cls)
    {
        agent = sm->NewAgent(Name_Z(cls), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
        return *static_cast<A*>(agent.GetPtr());
    }
    // The level's "StartTheGame", then frames until the fade-in has started the screen.
    template <class A> A& StartScreen(const char* cls)
    {
        A& a = Start<A>(cls);
        a.PrepareGame();
        // At most 120 frames, which is 2 s at 60 Hz. The loop stops once the agent runs and no
        // fade is in progress.
        for (int i = 0; i < 120 && (!a.IsRunning() || menu().IsFadeRunning()); ++i) ScreenFrame();
        EXPECT_TRUE(a.IsRunning());
        EXPECT_FALSE(menu().IsFadeRunning());
        return a;
    }
    // One frame with the save screen's updater, which runs in the manipulator phase.
    void ScreenFrame()
    {
        // For the save agent, the updater is stepped by hand after the frame, and only while it is
        // active. For any other agent the dynamic_cast gives null and only the plain frame runs.
        Frame();
        if (auto* s = dynamic_cast<SaveLogicAgent*>(agent.GetPtr()))
            if (AgentUpdaterManipulator* u = s->GetUpdater(); u && u->IsActive()) u->Update(FRAME);
    }
    void ScreenFrames(int n)
    {
        for (int i = 0; i < n; ++i) ScreenFrame();
    }
    // The include name is "" for elements outside an include, and "CONFIRM" for those in the
    // question layout.
    InGameElement* Find(const char* group, const char* element, const char* include = "")
    {
        return hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include));
    }
    InGameHUDText* Text(const char* group, const char* element, const char* include = "")
    {
        // Returns null when the element is missing or is not a text element; Shown turns that into
        // "".
        return dynamic_cast<InGameHUDText*>(Find(group, element, include));
    }
    // What a text element shows: the text of its sentence; "" when hidden or missing.
    std::string Shown(InGameHUDText* t)
    {
        if (!t || t->IsHidden()) return "";
        // The text is read back through the sentence manager by the element's text id. Comparisons
        // are therefore made against sentences, not against pixels drawn.
        return sentences().GetSentence(t->GetTextID());
    }
    std::string Sentence(s32 id) { return sentences().GetSentence(id); }
    // A group is shown when its first element is (a group element holds no hidden state).
    bool GroupShown(const char* group, const char* include = "")
    {
        // The element GroupShown inspects for each group; at() throws for a group that is not
        // listed.
        static const std::map<std::string, const char*> first = {{"CREATE_GRP", "CREATE"}, {"CORRUPT_GRP", "NOSAVE"},
                                                                   {"NOSPACE_GRP", "NOSPACE"}, {"CONFIRM_GRP", "YES"}};
        InGameElement* e = Find(group, first.at(group), include);
        return e && !e->IsHidden();
    }
    bool IncludeShown(const char* name)
    {
        InGameInclude* inc = hud->FindIncludeByName(Name_Z(name));
        return inc && !inc->IsHidden();
    }
    // Follows the chain from button to node to the node's agent and reads the animated agent's
    // anim set. It gives -1 when any link is missing. For example, the trash button reads 1
    // normally and 2 when armed.
    static s32 Variant(const InGameInteractiveObjectHdl& b)
    {
        InGameInteractiveObject* o = b;
        Node_Z* n = o ? (Node_Z*)o->GetNode().GetPtr() : nullptr;
        AnimatedAgent_Z* a = n ? dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr()) : nullptr;
        return a ? a->GetAnimSet() : -1;
    }
    // Player 0's cursor over the button with A held: what the base's dispatch reads.
    void PressA(BaseLogicAgent_Z& logic, const InGameInteractiveObjectHdl& button)
    {
        InGameInteractiveObject* b = button;
        // A fatal failure here returns from PressA only; the calling test carries on.
        ASSERT_NE(b, nullptr);
        // The pointer goes to the box centre. For example, a box 100..200 wide by 40..80 high puts
        // it at (150, 60).
        const f32 cx = (b->GetBoxLeft() + b->GetBoxRight()) / 2, cy = (b->GetBoxTop() + b->GetBoxBottom()) / 2;
        cursors->GetPointerData(0)->m_Position = Vec2f(cx, cy);
        cursors->GetPointerData(0)->m_Armed[2] = 1;
        input->GetDevice(0)->m_Flags[2] = 0xFF;
        logic.ActionButtonDown(2, 0);
        // The flags are cleared after the dispatch so later frames don't read the button as still
        // held.
        input->GetDevice(0)->m_Flags[2] = 0;
    }
    // Frames until the level agent holds a launch; the frames taken (limit when none).
    int FramesToLaunch(int limit)
    {
        // Returns 0 when a launch is already pending, and returns the limit when none came. The
        // tests' range checks then fail on that limit, for example 300 ± 2 for a saving notice.
        int n = 0;
        while (!level().IsLaunchPending() && n < limit) {
            ScreenFrame();
            ++n;
        }
        return n;
    }

    GameObj_ZHdl lib;
    // The scene manager's in-game manager; the registered layouts and their elements are looked up
    // through it.
    InGameManager* hud = nullptr;
    std::vector<InGameFileHdl> files;
    ScriptedSaves* saves = nullptr;
    OneRemote* input = nullptr;
    CursorManager_Z* cursors = nullptr;
    // The screen agent under test; the destructor removes it when valid.
    ABC_AgentHdl agent;
};

// ---- Profile screen ---------------------------------------------------------------------

TEST(ProfileScreen, FirstVisitShows571AndCountsTheVisitLaterVisitsShow572)
{
    ScreenEnv env;
    // Slot 0 is left empty, slot 1 is started, and slot 2 is started with free play. These give
    // the three button looks checked below.
    env.record().GetSlot(1).SetStarted(1);
    env.record().GetSlot(2).SetStarted(1);
    env.record().GetSlot(2).SetModeAvailable(SaveSlot::MODE_FREE, 1);
    ProfileLogicAgent& p = env.StartScreen<ProfileLogicAgent>("ProfileLogicAgent");
    EXPECT_EQ(env.Shown(env.Text("PROFILE_HELPTEXT_VP", "HELP_TXT")), env.Sentence(571));
    EXPECT_EQ(env.Sentence(571), "Hello! Choose a profile to play.");
    // The visit is counted as the screen starts. The second start below makes it 2 and switches
    // the help text to 572.
    EXPECT_EQ(env.record().GetProfileVisits(), 1);
    // Empty, started, started with free play: variants 1, 2, 3; the question is hidden.
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(0)), 1);
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(1)), 2);
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(2)), 3);
    EXPECT_FALSE(env.IncludeShown("CONFIRM"));
    for (int i = 0; i < ProfileLogicAgent::NB_BUTTONS; ++i) EXPECT_TRUE(p.GetButton(i).IsValid()) << i;

    // The first screen is detached and removed before a second one starts on the same record.
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl());
    env.sm->RemoveAgent(env.agent);
    env.StartScreen<ProfileLogicAgent>("ProfileLogicAgent");
    EXPECT_EQ(env.Shown(env.Text("PROFILE_HELPTEXT_VP", "HELP_TXT")), env.Sentence(572));
    EXPECT_EQ(env.record().GetProfileVisits(), 2);
}

TEST(ProfileScreen, TrashThenProfile3ThenYesCleansSlot2AndSavesWhenLeft)
{
    ScreenEnv env;
    env.record().GetSlot(2).SetStarted(1);
    // The zone is set so the wipe can be seen resetting it to a fresh record's value.
    env.record().GetSlot(2).SetZone(4);
    ProfileLogicAgent& p = env.StartScreen<ProfileLogicAgent>("ProfileLogicAgent");
    // The first press arms the trash (variant 2). A profile press then asks the question instead
    // of picking the profile.
    env.PressA(p, p.GetButton(ProfileLogicAgent::BUTTON_TRASH));
    EXPECT_EQ(p.GetDeletionMode(), ProfileLogicAgent::MODE_ARMED);
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(ProfileLogicAgent::BUTTON_TRASH)), 2);
    env.PressA(p, p.GetButton(2));
    EXPECT_EQ(p.GetDeletionMode(), ProfileLogicAgent::MODE_CONFIRM);
    EXPECT_EQ(p.GetProfileToWipe(), 2);
    EXPECT_TRUE(env.IncludeShown("CONFIRM"));
    EXPECT_EQ(env.Shown(env.Text("TEXT_GRP", "CONFIRM_TXT", "CONFIRM")), env.Sentence(573));
    // While the question shows, all four profile buttons are inactive and nothing launches.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(p.GetButton(i)->IsActive()) << i;
    EXPECT_FALSE(env.level().IsLaunchPending());

    env.PressA(p, p.GetButton(ProfileLogicAgent::BUTTON_YES));
    EXPECT_EQ(env.record().GetSlot(2).IsStarted(), 0);
    // A wiped slot matches a fresh SaveData's slot; the comparison is made on the zone.
    EXPECT_EQ(env.record().GetSlot(2).GetZone(), SaveData().GetSlot(2).GetZone());
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(2)), 1);
    EXPECT_EQ(p.GetDeletionMode(), ProfileLogicAgent::MODE_NORMAL);
    EXPECT_TRUE(p.IsSaveOnExit());
    EXPECT_FALSE(env.IncludeShown("CONFIRM"));
    EXPECT_EQ(env.Shown(env.Text("PROFILE_HELPTEXT_VP", "HELP_TXT")), env.Sentence(570));
    // The wipe is only written when the screen is left, so nothing has been saved yet.
    EXPECT_EQ(env.SaveBytes().size(), 0u);

    // Leaving by profile 1: the saving notice writes the wipe, then the main menu comes.
    env.PressA(p, p.GetButton(0));
    EXPECT_TRUE(p.IsSavingNotice());
    const std::string bytes = env.SaveBytes();
    // The same file size the save screen's create writes.
    ASSERT_EQ(bytes.size(), 8248u);
    // File bytes sit 4 past their record offsets, so this reads slot 2's first byte, which is zero
    // after the wipe.
    EXPECT_EQ(bytes[4 + SaveData::SLOT_OFFSET + 2 * SaveData::SLOT_SIZE], 0);
    EXPECT_EQ(SaveData::ReadBE32((const u8*)bytes.data() + 4 + 72), 0);   // profile 1 chosen
    // About 300 frames of saving notice come before the launch, which is 5 s at 60 Hz, with 2
    // frames of slack.
    EXPECT_NEAR(env.FramesToLaunch(600), 300, 2);
    EXPECT_EQ(env.level().GetCurrentLevel(), 4);
}

TEST(ProfileScreen, TrashThenProfile2ThenNoChangesNothingAndShows570Again)
{
    ScreenEnv env;
    env.record().GetSlot(1).SetStarted(1);
    env.record().GetSlot(1).SetZone(2);
    // A snapshot of the whole record before the screen, kept for comparing slot 1 afterwards.
    const std::vector<u8> before(env.record().GetBytes(), env.record().GetBytes() + SaveData::SIZE);
    ProfileLogicAgent& p = env.StartScreen<ProfileLogicAgent>("ProfileLogicAgent");
    env.PressA(p, p.GetButton(ProfileLogicAgent::BUTTON_TRASH));
    env.PressA(p, p.GetButton(1));
    ASSERT_EQ(p.GetDeletionMode(), ProfileLogicAgent::MODE_CONFIRM);
    env.PressA(p, p.GetButton(ProfileLogicAgent::BUTTON_NO));
    EXPECT_EQ(p.GetDeletionMode(), ProfileLogicAgent::MODE_NORMAL);
    EXPECT_EQ(p.GetProfileToWipe(), -1);
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(ProfileLogicAgent::BUTTON_TRASH)), 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.GetButton(i)->IsActive()) << i;
    EXPECT_FALSE(env.IncludeShown("CONFIRM"));
    EXPECT_EQ(env.Shown(env.Text("PROFILE_HELPTEXT_VP", "HELP_TXT")), env.Sentence(570));
    EXPECT_EQ(env.Sentence(570), "Choose a profile.");
    EXPECT_FALSE(p.IsSaveOnExit());
    // Profile 2's slot is as it was; the record only took the pick and the visit.
    const std::vector<u8> after(env.record().GetBytes(), env.record().GetBytes() + SaveData::SIZE);
    // Button i picks slot i, so profile 2 is slot index 1.
    const size_t slot1 = SaveData::SLOT_OFFSET + SaveData::SLOT_SIZE;
    // Only slot 1's bytes are compared. Elsewhere the record takes the pick and the visit count.
    EXPECT_TRUE(std::equal(after.begin() + slot1, after.begin() + slot1 + SaveData::SLOT_SIZE, before.begin() + slot1));
    EXPECT_EQ(env.record().GetCurrentSlotIndex(), 1);
    EXPECT_EQ(env.record().GetSlot(1).IsStarted(), 1);
}

// The trash pressed twice is disarmed; a pick then goes on to the main menu without a save.
TEST(ProfileScreen, TrashPressedTwiceThenAPickGoesToTheMenu)
{
    ScreenEnv env;
    ProfileLogicAgent& p = env.StartScreen<ProfileLogicAgent>("ProfileLogicAgent");
    env.PressA(p, p.GetButton(ProfileLogicAgent::BUTTON_TRASH));
    env.PressA(p, p.GetButton(ProfileLogicAgent::BUTTON_TRASH));
    EXPECT_EQ(p.GetDeletionMode(), ProfileLogicAgent::MODE_NORMAL);
    EXPECT_EQ(ScreenEnv::Variant(p.GetButton(ProfileLogicAgent::BUTTON_TRASH)), 1);
    env.PressA(p, p.GetButton(2));
    EXPECT_FALSE(p.IsSavingNotice());
    EXPECT_TRUE(env.level().IsLaunchPending());
    EXPECT_EQ(env.level().GetCurrentLevel(), 4);
    EXPECT_EQ(env.record().GetCurrentSlotIndex(), 2);
    // With no wipe there is no save on exit, no notice, and no file written.
    EXPECT_EQ(env.SaveBytes().size(), 0u);
}

// Picking a started profile rebuilds its mission progress from the save (its first game won
// opens phase 2); picking an empty one starts a new story in phase 1.
TEST(ProfileScreen, APickRebuildsTheMissionProgressOfTheProfile)
{
    // Both runs mark game 0 of slot 1 as won. Only when the slot is started does that count,
    // opening phase 2 and setting mission 1.1's state to 1.
    for (bool started : {true, false}) {
        SCOPED_TRACE(started);
        ScreenEnv env;
        MissionLogicManager* m = env.level().GetMissionManager();
        // Tab-separated lines: phases 0 to 3, with one mission in phase 1 and one in phase 2.
        for (const char* line : {"Phase\t0", "Phase\t1", "Mission\t1.1\tMirabine\tTown", "Phase\t2",
                                 "Mission\t2.1\tColimar\tTown", "Phase\t3"})
            ASSERT_TRUE(m->AddMissionLine(line, "test"));
        env.record().GetSlot(1).SetStarted(started);
        env.record().GetSlot(1).SetGameSuccess(0, 1);
        ProfileLogicAgent& p = env.StartScreen<ProfileLogicAgent>("ProfileLogicAgent");
        env.PressA(p, p.GetButton(1));
        EXPECT_EQ(m->GetCurrentPhase(), started ? 2 : 1);
        // Mission 1.1 is the first mission of phase 1.
        EXPECT_EQ(m->GetPhase(1).m_Missions[0].m_nState, started ? 1 : 0);
        EXPECT_TRUE(env.level().IsLaunchPending());
    }
}

// ---- Save screen ------------------------------------------------------------------------

class SaveScreen : public ::testing::Test {
protected:
    // The screen built with the save manager answering `error`.
    SaveLogicAgent& Open(long error)
    {
        // The error is set before Start so the first check reads it. The fade-in is left to
        // FadeIn.
        env.saves->error = error;
        SaveLogicAgent& s = env.Start<SaveLogicAgent>("SaveLogicAgent");
        s.PrepareGame();
        return s;
    }
    // Frames until the fade-in has ended and started the screen (input on).
    void FadeIn(SaveLogicAgent& s)
    {
        // The same 120-frame bound as StartScreen, but a screen that never runs stops the test.
        for (int i = 0; i < 120 && (!s.IsRunning() || env.menu().IsFadeRunning()); ++i) env.ScreenFrame();
        ASSERT_TRUE(s.IsRunning());
    }
    InGameHUDText* Info() { return env.Text("INFO_GRP", "INFO_TXT"); }
    InGameHUDText* Question() { return env.Text("TEXT_GRP", "CONFIRM_TXT", "CONFIRM"); }
    // A press, then the frames of the fade out and in (0.25 s each).
    void Choose(SaveLogicAgent& s, int button)
    {
        env.PressA(s, s.GetButton(button));
        // 40 frames cover two 0.25 s fades at 60 Hz (30 frames in all), with 10 to spare.
        env.ScreenFrames(40);
    }
    ScreenEnv env;
};

// The updater runs from Init on, before the HUD exists: the machine waits for it, so the
// prompt the first check chooses is shown once the HUD is built.
TEST_F(SaveScreen, TheMachineWaitsForItsHudBeforeTheFirstCheck)
{
    env.saves->error = SAVE_ERR_NOFILE;
    SaveLogicAgent& s = env.Start<SaveLogicAgent>("SaveLogicAgent");
    ASSERT_TRUE(s.GetUpdater().IsValid());
    EXPECT_TRUE(s.GetUpdater()->IsActive());
    env.ScreenFrames(10);
    EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_CHECK);
    // No reads yet: the updater runs, but the machine doesn't check before PrepareGame has built
    // the HUD.
    EXPECT_EQ(env.saves->reads, 0);
    s.PrepareGame();
    env.ScreenFrame();                              // the check of the first frame
    EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_CREATE);
    env.ScreenFrame();
    // The prompt's text appears one frame after the state has changed.
    EXPECT_EQ(env.Shown(Info()), env.Sentence(9050));
    EXPECT_TRUE(env.GroupShown("CREATE_GRP"));
    EXPECT_TRUE(s.GetButton(SaveLogicAgent::BUTTON_CREATE)->IsActive());
}

TEST(SaveScreenPrompts, EachErrorShowsItsPrompt)
{
    // Error 3 is not one of the named errors, yet it maps to the create prompt like NOFILE. Each
    // case runs in a fresh env.
    const struct { long error; long sentence; const char* group; } cases[] = {
        {3, 9050, "CREATE_GRP"},      {SAVE_ERR_NOFILE, 9050, "CREATE_GRP"},   {SAVE_ERR_OPEN, 10020, "CORRUPT_GRP"},
        {SAVE_ERR_DELETE, 10020, "CORRUPT_GRP"}, {SAVE_ERR_ACCESS, 10020, "CORRUPT_GRP"},
        {SAVE_ERR_NOSPACE, 10011, "NOSPACE_GRP"}, {SAVE_ERR_NOFILES, 10012, "NOSPACE_GRP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ScreenEnv env;
        env.saves->error = c.error;
        SaveLogicAgent& s = env.Start<SaveLogicAgent>("SaveLogicAgent");
        s.PrepareGame();
        // In two frames the check picks the prompt and shows it, and the machine then rests in
        // STATE_WAIT.
        env.ScreenFrames(2);
        EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_WAIT);
        EXPECT_EQ(env.Shown(env.Text("INFO_GRP", "INFO_TXT")), env.Sentence(c.sentence));
        // Exactly the case's group is shown; the other two are hidden.
        for (const char* g : {"CREATE_GRP", "CORRUPT_GRP", "NOSPACE_GRP"}) EXPECT_EQ(env.GroupShown(g), !strcmp(g, c.group)) << g;
    }
}

TEST_F(SaveScreen, CreateThenYesShows10008AtLeastFiveSecondsThenTheTitle)
{
    SaveLogicAgent& s = Open(SAVE_ERR_NOFILE);
    FadeIn(s);
    ASSERT_TRUE(s.IsRunning());
    Choose(s, SaveLogicAgent::BUTTON_CREATE);
    EXPECT_EQ(s.GetPendingAction(), SaveLogicAgent::STATE_SAVE);
    EXPECT_EQ(env.Shown(Question()), env.Sentence(9008));
    EXPECT_TRUE(env.GroupShown("CONFIRM_GRP", "CONFIRM"));
    EXPECT_FALSE(env.GroupShown("CREATE_GRP"));
    env.saves->error = -1;                          // the real save manager from now on
    env.PressA(s, s.GetButton(SaveLogicAgent::BUTTON_YES));
    int frames = 0;
    // Frames until the file is written, at most 100.
    while (env.SaveBytes().empty() && frames < 100) {
        env.ScreenFrame();
        ++frames;
    }
    ASSERT_EQ(env.SaveBytes().size(), 8248u);
    EXPECT_EQ(env.Shown(Info()), env.Sentence(10008));
    const int shown = 1 + env.FramesToLaunch(1000);  // the frame of the save shows it too
    // 300 to 302 frames: 5 s at 60 Hz, plus slack for the frame of the save itself.
    EXPECT_GE(shown, 300);
    EXPECT_LE(shown, 302);
    EXPECT_EQ(env.Shown(Info()), env.Sentence(10008));
    EXPECT_EQ(env.level().GetCurrentLevel(), 1);
    // By the time of the launch the updater has stopped.
    EXPECT_FALSE(s.GetUpdater()->IsActive());
    EXPECT_EQ(env.saves->saveEnabled, 1);
}

TEST_F(SaveScreen, CreateThenNoShows9050Again)
{
    SaveLogicAgent& s = Open(SAVE_ERR_NOFILE);
    FadeIn(s);
    Choose(s, SaveLogicAgent::BUTTON_CREATE);
    // NO goes back to STATE_WAIT with the create prompt and hides the question again. The pending
    // action keeps STATE_SAVE.
    Choose(s, SaveLogicAgent::BUTTON_NO);
    EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_WAIT);
    EXPECT_EQ(s.GetPendingAction(), SaveLogicAgent::STATE_SAVE);
    EXPECT_EQ(env.Shown(Info()), env.Sentence(9050));
    EXPECT_TRUE(env.GroupShown("CREATE_GRP"));
    EXPECT_FALSE(env.GroupShown("CONFIRM_GRP", "CONFIRM"));
    EXPECT_EQ(env.Shown(Question()), "");
    EXPECT_FALSE(env.level().IsLaunchPending());
}

TEST_F(SaveScreen, DeleteThenYesShowsTheCreatePromptTheNextFrame)
{
    // A read error shows the corrupt prompt, 10020, as the open, delete and access errors do.
    SaveLogicAgent& s = Open(SAVE_ERR_READ);
    FadeIn(s);
    EXPECT_EQ(env.Shown(Info()), env.Sentence(10020));
    Choose(s, SaveLogicAgent::BUTTON_DELETE);
    EXPECT_EQ(env.Shown(Question()), env.Sentence(9006));
    env.PressA(s, s.GetButton(SaveLogicAgent::BUTTON_YES));
    int frames = 0;
    // Frames until DeleteFile is called; its afterDelete of SAVE_OK becomes the error of the next
    // check.
    while (env.saves->deletes == 0 && frames < 100) {
        env.ScreenFrame();
        ++frames;
    }
    ASSERT_EQ(env.saves->deletes, 1);
    EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_CREATE);   // checked in the frame of the delete
    env.ScreenFrame();
    EXPECT_EQ(env.Shown(Info()), env.Sentence(9050));
    EXPECT_TRUE(env.GroupShown("CREATE_GRP"));
}

TEST_F(SaveScreen, NoSpaceThenYesDisablesSavingThenTheTitle)
{
    SaveLogicAgent& s = Open(SAVE_ERR_NOSPACE);
    FadeIn(s);
    Choose(s, SaveLogicAgent::BUTTON_NOSPACE);
    EXPECT_EQ(env.Shown(Question()), env.Sentence(9004));
    env.PressA(s, s.GetButton(SaveLogicAgent::BUTTON_YES));
    // With saving switched off, the title comes without a write, in fewer than 100 frames.
    EXPECT_LT(env.FramesToLaunch(100), 100);
    EXPECT_EQ(env.saves->saveEnabled, 0);
    EXPECT_EQ(env.level().GetCurrentLevel(), 1);
    EXPECT_EQ(env.SaveBytes().size(), 0u);
}

// MENU on the no-space prompt, then YES: the program leaves for the console's data management
// (exit code 4), asked once however many frames the screen still runs.
std::vector<int> gExits;
// An exit records its code and any other kind records the code negated, so a different way of
// leaving shows up in the list.
void RecordExit(HostExitKind_Z kind, int code) { gExits.push_back(kind == HOST_EXIT_KIND_EXIT ? code : -code); }

TEST_F(SaveScreen, NoSpaceThenMenuThenYesLeavesForTheDataManagement)
{
    gExits.clear();
    // The hook is set before the screen opens and cleared right after its frames, so nothing later
    // records into gExits.
    HostSetExitHook(RecordExit);
    SaveLogicAgent& s = Open(SAVE_ERR_NOSPACE);
    FadeIn(s);
    Choose(s, SaveLogicAgent::BUTTON_MENU);
    EXPECT_EQ(s.GetPendingAction(), SaveLogicAgent::STATE_DATA_MANAGER);
    EXPECT_EQ(env.Shown(Question()), env.Sentence(9007));
    EXPECT_TRUE(gExits.empty());
    env.PressA(s, s.GetButton(SaveLogicAgent::BUTTON_YES));
    // 60 frames after YES the list must still hold a single exit.
    env.ScreenFrames(60);
    HostSetExitHook(nullptr);
    EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_DATA_MANAGER);
    EXPECT_EQ(gExits, std::vector<int>{HOST_EXIT_DATA_MANAGER});
    EXPECT_EQ(env.SaveBytes().size(), 0u);
}

TEST_F(SaveScreen, AnUnknownErrorIsPolledEveryFiveSeconds)
{
    // Error 2 shows no prompt and keeps the machine in STATE_CHECK. The first frame reads once.
    // The next 299 frames add nothing, and the two after them add one read, so the reads are about
    // 300 frames (5 s at 60 Hz) apart. 300 more frames give the third read.
    SaveLogicAgent& s = Open(2);
    env.ScreenFrame();
    EXPECT_EQ(env.saves->reads, 1);
    env.ScreenFrames(299);
    EXPECT_EQ(env.saves->reads, 1);
    env.ScreenFrames(2);
    EXPECT_EQ(env.saves->reads, 2);
    env.ScreenFrames(300);
    EXPECT_EQ(env.saves->reads, 3);
    EXPECT_EQ(s.GetState(), SaveLogicAgent::STATE_CHECK);
    EXPECT_EQ(env.Shown(Info()), "");
    for (const char* g : {"CREATE_GRP", "CORRUPT_GRP", "NOSPACE_GRP"}) EXPECT_FALSE(env.GroupShown(g)) << g;
}

// ---- Main menu --------------------------------------------------------------------------

TEST(MainMenu, ANewProfileHoversStartFor550AndChoosesTheIntroduction)
{
    ScreenEnv env;
    MenuLogicAgent& m = env.StartScreen<MenuLogicAgent>("MenuLogicAgent");
    InGameHUDText* help = env.Text("MENU_HELPTEXT_VP", "HELP_TXT");
    EXPECT_EQ(env.Shown(help), " ");               // nothing until a button is pointed at
    m.CursorHover(InGameElementHdl(m.GetButton(MenuLogicAgent::BUTTON_START)));
    EXPECT_EQ(env.Shown(help), env.Sentence(550));
    m.CursorLeave(InGameElementHdl(m.GetButton(MenuLogicAgent::BUTTON_START)));
    EXPECT_EQ(env.Shown(help), " ");
    // Movie mode is set first so the press can be seen switching the slot to story mode.
    env.record().GetCurrentSlot().SetMode(SaveSlot::MODE_MOVIE);
    env.PressA(m, m.GetButton(MenuLogicAgent::BUTTON_START));
    EXPECT_EQ(env.record().GetCurrentSlot().GetMode(), SaveSlot::MODE_STORY);
    EXPECT_TRUE(env.level().IsLaunchPending());
    // START on an unstarted slot launches level 7.
    EXPECT_EQ(env.level().GetCurrentLevel(), 7);
}

TEST(MainMenu, StartAndMoviesLaunchTheirLevels)
{
    // The zone decides START's level. Zone 2 gives 11, while no zone and zone 40 both give 9.
    // START's help on a started slot is 551. MOVIES gives 555 and level 5 whatever the slot holds.
    const struct { const char* what; int button; u8 started; s32 zone; long help; s32 mode; s32 level; } cases[] = {
        {"started in zone 2", MenuLogicAgent::BUTTON_START, 1, 2, 551, SaveSlot::MODE_STORY, 11},
        {"started, no zone", MenuLogicAgent::BUTTON_START, 1, -1, 551, SaveSlot::MODE_STORY, 9},
        {"started, a damaged zone", MenuLogicAgent::BUTTON_START, 1, 40, 551, SaveSlot::MODE_STORY, 9},
        {"movies", MenuLogicAgent::BUTTON_MOVIES, 0, 0, 555, SaveSlot::MODE_MOVIE, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenEnv env;
        // Slot 1 is made current so the menu reads the slot configured below.
        env.record().SetCurrentSlotIndex(1);
        env.record().GetSlot(1).SetStarted(c.started);
        env.record().GetSlot(1).SetZone(c.zone);
        MenuLogicAgent& m = env.StartScreen<MenuLogicAgent>("MenuLogicAgent");
        m.CursorHover(InGameElementHdl(m.GetButton(c.button)));
        EXPECT_EQ(env.Shown(env.Text("MENU_HELPTEXT_VP", "HELP_TXT")), env.Sentence(c.help));
        env.PressA(m, m.GetButton(c.button));
        EXPECT_EQ(env.record().GetSlot(1).GetMode(), c.mode);
        EXPECT_TRUE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetCurrentLevel(), c.level);
    }
}

// HIDEMODE follows the Free byte: locked it takes variant 2 and ignores presses.
TEST(MainMenu, HideModeIsLockedWithoutFreePlay)
{
    for (const u8 free : {0, 1}) {
        SCOPED_TRACE(int(free));
        ScreenEnv env;
        env.record().GetCurrentSlot().SetModeAvailable(SaveSlot::MODE_FREE, free);
        env.record().GetCurrentSlot().SetZone(1);
        MenuLogicAgent& m = env.StartScreen<MenuLogicAgent>("MenuLogicAgent");
        const InGameInteractiveObjectHdl& hide = m.GetButton(MenuLogicAgent::BUTTON_HIDE);
        // With free play the button is variant 1 and active; without it, variant 2 and inactive.
        // ARTWORKS reads variant 2 in both runs.
        EXPECT_EQ(ScreenEnv::Variant(hide), free ? 1 : 2);
        EXPECT_EQ(hide->IsActive(), free);
        EXPECT_EQ(ScreenEnv::Variant(m.GetButton(MenuLogicAgent::BUTTON_ARTWORKS)), 2);
        m.CursorHover(InGameElementHdl(m.GetButton(MenuLogicAgent::BUTTON_START)));
        // START's help on this unstarted slot depends on free play too: 552 with it, 550 without.
        EXPECT_EQ(env.Shown(env.Text("MENU_HELPTEXT_VP", "HELP_TXT")), env.Sentence(free ? 552 : 550));
        env.PressA(m, hide);
        // A press on the locked button launches nothing.
        EXPECT_EQ(env.level().IsLaunchPending(), free != 0);
        if (free) {
            EXPECT_EQ(env.record().GetCurrentSlot().GetMode(), SaveSlot::MODE_HIDE);
            EXPECT_EQ(env.level().GetCurrentLevel(), 10);
        }
    }
}

// The party's unlock at the start sets save on exit: hovering then changes nothing, and the
// chosen button leaves through the saving notice.
TEST(MainMenu, ThePartyUnlockSavesOnExitAndMutesTheHelp)
{
    ScreenEnv env;
    // Byte 1273 is consumed as the menu starts: it is cleared and bytes 1968 and 1969 are set, as
    // the checks below show.
    env.record().GetCurrentSlot().Set8(1273, 1);
    MenuLogicAgent& m = env.StartScreen<MenuLogicAgent>("MenuLogicAgent");
    EXPECT_EQ(env.record().GetCurrentSlot().Get8(1273), 0);
    EXPECT_EQ(env.record().GetCurrentSlot().Get8(1968), 1);
    EXPECT_EQ(env.record().GetCurrentSlot().Get8(1969), 1);
    EXPECT_TRUE(m.IsSaveOnExit());
    m.CursorHover(InGameElementHdl(m.GetButton(MenuLogicAgent::BUTTON_MOVIES)));
    // With save on exit set, the help stays blank even over MOVIES.
    EXPECT_EQ(env.Shown(env.Text("MENU_HELPTEXT_VP", "HELP_TXT")), " ");
    env.PressA(m, m.GetButton(MenuLogicAgent::BUTTON_MOVIES));
    EXPECT_TRUE(m.IsSavingNotice());
    // The saving notice holds the launch for about 300 frames.
    EXPECT_NEAR(env.FramesToLaunch(600), 300, 2);
    EXPECT_EQ(env.level().GetCurrentLevel(), 5);
    // The save on exit writes a full file of the same size as the other saves.
    EXPECT_EQ(env.SaveBytes().size(), 8248u);
}

} // namespace FrontEndScreens_testSuite
