// The hub's characters, pointer and talk: who is placed in a zone from the "Missions" rows
// (phase 0, the train rows, the current phase's missions and Story/Free rows), what the pointer
// means over each kind of agent (target type, cursor animation, status text) and when it is
// classified again, and what the end of a talk does (launch the offered game with the
// return point kept, or back to the hub), and the end of the train's arrival.
#include "Support/LogicTestEnv.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Actors/Other_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/GameObj_Z.h"
#include "Core/MathTools_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Services/CursorManager_Z.h"
#include "System/SystemDatas_Z.h"
#include "GameWriters.h"
#include "ABC_Message_Engine.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace DiscoveryLogicAgentTalk_testSuite {

// The hub with the answer of the talk's menu set by the test, and the HUD steps counted.
class TalkHub : public DiscoveryLogicAgent_Z {
    AGENT_CLASS_Z(TalkHub, DiscoveryLogicAgent_Z)
public:
    static void InitClass() { DiscoveryLogicAgent_Z::InitClass(); DeclareClass<TalkHub>({}); }
    void Answer(long choice) { m_nMissionChoice = s32(choice); }
    void ResumeGame() override { ++resumes; }
    void HUD_PrepareMenu() override { ++prepares; }
    void HUD_Start() override { ++starts; }
    void SetTrain(const TrainHdl& train) { m_Train = train; }
    int resumes = 0, prepares = 0, starts = 0;
};
HANDLE_CLASS_Z(TalkHub)

// The cursor's agent: keeps the animations asked.
class CursorLook : public AnimatedAgent_Z {
    AGENT_CLASS_Z(CursorLook, AnimatedAgent_Z)
public:
    static void InitClass() { AnimatedAgent_Z::InitClass(); DeclareClass<CursorLook>({}); }
    void SetAnim(long anim, long) override { anims.push_back(anim); }
    std::vector<long> anims;
};
HANDLE_CLASS_Z(CursorLook)

// Keeps the status lines.
class StatusTap : public QuietConsole {
public:
    StatusTap() : saved(gData.m_pConsole) { gData.m_pConsole = this; }
    ~StatusTap() override { gData.m_pConsole = saved; }
    void DisplayStatus(u32 channel, const char* text) override
    {
        if (channel == DiscoveryLogicAgent_Z::STATUS_CURSOR) lines.push_back(text);
    }
    std::vector<std::string> lines;
    Console_Z* saved;
};

constexpr const char* kFigures[] = {"Mirabine", "Colimar", "Vachelle", "Lapinet", "Sprunel"};

class TalkEnv : public LogicTestEnv {
public:
    explicit TalkEnv(const char* zone = "Town")
    {
        TalkHub::InitClass();
        cm().Register<TalkHub>("TalkHub", "DiscoveryLogicAgent_Z");
        CursorLook::InitClass();
        cm().Register<CursorLook>("CursorLook", "AnimatedAgent_Z");
        world = NewWorld(zone);
        EXPECT_TRUE(gm().AddGame(world, zone, 1, 1, Name_Z("CameraAgent_Z")));
        game = gm().GetGame(0);
        // The characters' models: their object's name is the agent class the game makes.
        GameObj_ZHdl lib = AddPlateLibrary("Figures", {"Dog", "HAND"});
        for (const char* figure : kFigures) {
            Node_ZHdl n = New<Node_ZHdl>("Node", figure);
            n->SetObject(New<PlateModelHdl>("PlateModel", figure));
            n->InitNode();
            lib->AddObject(n);
        }
        for (const char* figure : kFigures) {
            const std::string place = std::string("Pos_") + figure, dog = std::string("Pos_POMMET_") + figure;
            AddNode(world, place.c_str(), Object_ZHdl());
            AddNode(world, dog.c_str(), Object_ZHdl());
        }
        EXPECT_TRUE(game->AddGamePlayerUnlocated(1, Name_Z("Dog"), Name_Z("LodAgent_Z"), 0));
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        cursors->AddState(Name_Z("Default"), Name_Z("HAND"), 48.0f, 0);
        cursors->ChangeState(Name_Z("Default"), 0);
        CursorManager_Z::PointerData* d = cursors->GetPointerData(0);
        Node_ZHdl cursorNode = d->m_States[d->m_nCurrent].m_Node;
        cursorHdl = sm->NewAgent(Name_Z("CursorLook"), "Cursor");
        look = dynamic_cast<CursorLook*>(cursorHdl.GetPtr());
        look->UseNode(cursorNode);
        hubHdl = sm->NewAgent(Name_Z("TalkHub"), "Hub");
        hub = dynamic_cast<TalkHub*>(hubHdl.GetPtr());
        hub->SetGame(Game_ZHdl(game->GetHandle()));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(hubHdl));
        level().SetCurrentLevel(9);
    }
    ~TalkEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        for (ABC_AgentHdl* a : {&hubHdl, &cursorHdl})
            if (a->IsValid()) sm->RemoveAgent(*a);
        gData.m_pCursorManager = nullptr;
        delete cursors;
        TalkHub::CleanClass();
        CursorLook::CleanClass();
    }
    MissionLogicManager& M() { return *static_cast<MissionLogicManager*>(level().GetMissionManager().GetPtr()); }
    SaveSlot Slot() { return record().GetCurrentSlot(); }
    void Rows(const std::vector<MissionsRow>& rows)
    {
        std::istringstream lines(MissionsFileText(rows));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line.rfind("//", 0) == 0) continue;
            ASSERT_TRUE(M().AddMissionLine(line.c_str(), "test")) << line;
        }
    }
    // The character placed under "Pos_<name>", when one was; fails the test on a second one.
    Other_Z* Placed(const char* name)
    {
        const std::string place = std::string("Pos_") + name;
        Node_Z* p = world->GetNodeByName(Name_Z(place.c_str()));
        Node_Z* son = p ? (Node_Z*)p->GetHeadSon().GetPtr() : nullptr;
        if (!son) return nullptr;
        EXPECT_FALSE(son->GetNextBrother().IsValid()) << name << " placed twice";
        return dynamic_cast<Other_Z*>(son->GetAgent().GetPtr());
    }
    std::vector<s32> Levels(const Other_Z* o) { return {o->GetAnswerLevel(0), o->GetAnswerLevel(1), o->GetAnswerLevel(2)}; }
    void Deliver(int id)
    {
        hub->Receive(id, BaseObject_ZHdl(), MSG_NO_PARAM);
        sm->Cycle(0.0f);
    }

    World_ZHdl world;
    Game_Z* game = nullptr;
    CursorManager_Z* cursors = nullptr;
    ABC_AgentHdl cursorHdl, hubHdl;
    CursorLook* look = nullptr;
    TalkHub* hub = nullptr;
};

// Phase 0 always; the current phase's missions and its Story/Free rows; the last phase.
const std::vector<MissionsRow> kStory = {
    {"Phase", 0, 0.0f, "", "", -1, -1},
    {"Story", 0, 0.0f, "Sprunel", "Town", 5, 1},
    {"Story", 0, 0.0f, "Colimar", "Country1", 6, 1},
    {"Train", 0, 0.0f, "Lapinet", "Country1", 7, 2},
    {"Phase", 1, 0.0f, "", "", -1, -1},
    {"Mission", 0, 1.1f, "Mirabine", "Town", 10, 2},
    {"Mission", 0, 4.1f, "Lapinet", "Country1", 11, 1},
    {"Story", 0, 0.0f, "Mirabine", "Town", 20, 1},
    {"Free", 0, 0.0f, "Vachelle", "Town", 30, 3},
    {"Phase", 2, 0.0f, "", "", -1, -1},
    {"Mission", 0, 4.2f, "Lapinet", "Town", 12, 1},
    {"Mission", 0, 4.1f, "Lapinet", "Country1", 13, 1},
    {"Phase", 3, 0.0f, "", "", -1, -1},
    {"Story", 0, 0.0f, "Lapinet", "Town", 40, 1},
};

// Phase 1 in the Town: the guide from phase 0; Mirabine once, from her open mission (level
// 17, her two cut-scenes, her dog place), her Story row skipped; Vachelle from the Free row,
// in the story list; nobody from another zone.
TEST(DiscoveryLogicAgentTalk, PhaseOnePlacesTheMissionHostOnceWithItsLevel)
{
    TalkEnv env;
    env.Rows(kStory);
    env.M().InitMissions();
    env.hub->PlaceOthers();

    Other_Z* mirabine = env.Placed("Mirabine");
    ASSERT_NE(mirabine, nullptr);
    EXPECT_EQ(env.cm().GetClassName(mirabine->GetHandle()), Name_Z("Mirabine"));
    EXPECT_EQ(mirabine->GetTalkRtcId(), 10);
    EXPECT_EQ(mirabine->GetTalkRtcCount(), 2);
    EXPECT_EQ(env.Levels(mirabine), (std::vector<s32>{17, -1, -1}));
    EXPECT_EQ(mirabine->GetPommetNode().GetPtr(), env.world->GetNodeByName(Name_Z("Pos_POMMET_Mirabine")).GetPtr());

    Other_Z* sprunel = env.Placed("Sprunel");
    ASSERT_NE(sprunel, nullptr);
    EXPECT_EQ(sprunel->GetTalkRtcId(), 5);
    EXPECT_EQ(env.Levels(sprunel), (std::vector<s32>{-1, -1, -1}));
    Other_Z* vachelle = env.Placed("Vachelle");
    ASSERT_NE(vachelle, nullptr);
    EXPECT_EQ(vachelle->GetTalkRtcId(), 30);
    EXPECT_EQ(vachelle->GetTalkRtcCount(), 3);
    EXPECT_EQ(env.Levels(vachelle), (std::vector<s32>{-1, -1, -1}));
    EXPECT_EQ(env.Placed("Colimar"), nullptr);
    EXPECT_EQ(env.Placed("Lapinet"), nullptr);

    ASSERT_EQ(env.hub->GetNbStoryOthers(), 1);
    EXPECT_EQ(env.hub->GetStoryOther(0).GetPtr(), vachelle->GetNode().GetPtr());
}

// Before the first phase opens (phase index -1) only phase 0's characters come.
TEST(DiscoveryLogicAgentTalk, BeforeTheFirstPhaseOnlyPhaseZeroIsPlaced)
{
    TalkEnv env;
    env.Rows(kStory);
    ASSERT_EQ(env.M().GetCurrentPhase(), -1);
    env.hub->PlaceOthers();
    EXPECT_NE(env.Placed("Sprunel"), nullptr);
    for (const char* nobody : {"Mirabine", "Vachelle", "Lapinet", "Colimar"}) EXPECT_EQ(env.Placed(nobody), nullptr) << nobody;
    EXPECT_EQ(env.hub->GetNbStoryOthers(), 0);
}

// The last phase's Story rows: nobody in story mode; in free mode the character with the
// levels of its missions of phases 1 to the last but one, each once, in the order met.
TEST(DiscoveryLogicAgentTalk, TheLastPhaseMakesCharactersOnlyInFreeMode)
{
    for (const s32 mode : {SaveSlot::MODE_STORY, SaveSlot::MODE_FREE}) {
        SCOPED_TRACE(mode);
        TalkEnv env;
        env.Rows(kStory);
        env.Slot().SetMode(mode);
        MissionLogicManager& m = env.M();
        m.InitMissions();
        while (m.GetCurrentPhase() < m.GetNbPhases() - 1) {
            for (MissionLogicManager::MissionInfo& mission : m.GetPhase(m.GetCurrentPhase()).m_Missions)
                mission.m_nState = MissionLogicManager::STATE_DONE;
            m.UnlockNext();
        }
        env.hub->PlaceOthers();
        Other_Z* lapinet = env.Placed("Lapinet");
        if (mode == SaveSlot::MODE_STORY) {
            EXPECT_EQ(lapinet, nullptr);
            EXPECT_EQ(env.hub->GetNbStoryOthers(), 0);
            continue;
        }
        ASSERT_NE(lapinet, nullptr);
        EXPECT_EQ(lapinet->GetTalkRtcId(), 40);
        EXPECT_EQ(env.Levels(lapinet), (std::vector<s32>{26, 27, -1}));
        EXPECT_EQ(env.hub->GetNbStoryOthers(), 1);
    }
}

// Phase 0's Train rows need three gears, an arrival by train and a zone other than the Town.
TEST(DiscoveryLogicAgentTalk, TrainRowsNeedGearsAnArrivalByTrainAndNotTheTown)
{
    struct Case { const char* zone; u8 gears; u8 byTrain; bool placed; };
    const Case cases[] = {{"Country1", 3, 1, true}, {"Country1", 2, 1, false}, {"Country1", 3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " gears " + std::to_string(c.gears) + " train " + std::to_string(c.byTrain));
        TalkEnv env(c.zone);
        env.Rows(kStory);
        env.Slot().Set8(8, c.gears);
        env.level().m_bTrainArrived = c.byTrain;
        env.hub->PlaceOthers();
        Other_Z* lapinet = env.Placed("Lapinet");
        EXPECT_EQ(lapinet != nullptr, c.placed);
        if (lapinet) {
            EXPECT_EQ(lapinet->GetTalkRtcCount(), 2);
        }
        EXPECT_NE(env.Placed("Colimar"), nullptr);      // the zone's Story row, always
    }
    // The Town takes no Train row, even one naming it.
    TalkEnv town;
    town.Rows({{"Phase", 0, 0.0f, "", "", -1, -1}, {"Train", 0, 0.0f, "Lapinet", "Town", 7, 2}});
    town.Slot().Set8(8, 3);
    town.level().m_bTrainArrived = 1;
    town.hub->PlaceOthers();
    EXPECT_EQ(town.Placed("Lapinet"), nullptr);
}

// A row without its place node or its system object makes nobody and says why; a Story row
// of the current phase still takes its (null) place in the story list, which hiding skips.
TEST(DiscoveryLogicAgentTalk, MissingPlacesOrModelsMakeNobodyAndHidingSkipsThem)
{
    TalkEnv env;
    env.Rows({{"Phase", 0, 0.0f, "", "", -1, -1},
              {"Phase", 1, 0.0f, "", "", -1, -1},
              {"Story", 0, 0.0f, "Ghost", "Town", 1, 1},
              {"Story", 0, 0.0f, "Vachelle", "Town", 2, 1},
              {"Phase", 2, 0.0f, "", "", -1, -1}});
    env.AddNode(env.world, "Pos_Nobody", Object_ZHdl());
    env.M().InitMissions();
    env.hub->PlaceOthers();
    EXPECT_TRUE(env.Said("DiscoveryLogicAgent_Z : no node \"Pos_Ghost\""));
    ASSERT_EQ(env.hub->GetNbStoryOthers(), 2);
    EXPECT_FALSE(env.hub->GetStoryOther(0).IsValid());
    Node_Z* vachelle = env.hub->GetStoryOther(1);
    ASSERT_NE(vachelle, nullptr);

    EXPECT_FALSE(env.hub->CreateAndSetOther("Nobody", 1, 1, nullptr).IsValid());
    EXPECT_TRUE(env.Said("DiscoveryLogicAgent_Z : no character \"Nobody\""));
    EXPECT_EQ(env.world->GetNodeByName(Name_Z("Pos_Nobody"))->GetHeadSon().GetPtr(), nullptr);

    env.hub->HideCurrentStoryOthers(1);
    EXPECT_TRUE(vachelle->GetFlags() & NODE_NOT_DRAWN);
    env.hub->HideCurrentStoryOthers(0);
    EXPECT_FALSE(vachelle->GetFlags() & NODE_NOT_DRAWN);
}

// What the pointer means over each kind of target: the target type, the cursor animation
// and the status text on channel 14; the hovered character becomes the selected one.
TEST(DiscoveryLogicAgentTalk, ThePickTableGivesTypeCursorAndStatus)
{
    TalkEnv env;
    env.Rows(kStory);
    env.M().InitMissions();
    env.hub->PlaceOthers();
    Other_Z* mirabine = env.Placed("Mirabine");
    ASSERT_NE(mirabine, nullptr);
    std::vector<ABC_AgentHdl> kept;
    auto make = [&](const char* cls) {
        kept.push_back(env.sm->NewAgent(Name_Z(cls), cls));
        return dynamic_cast<Agent_Z*>(kept.back().GetPtr());
    };
    auto* searchable = dynamic_cast<InteractiveObjectAgent*>(make("INT_Trunk"));
    auto* searched = dynamic_cast<InteractiveObjectAgent*>(make("INT_Bag"));
    ASSERT_TRUE(searchable && searched);
    searchable->SetObjectState(1);
    searched->SetObjectState(0);
    Agent_Z* dog = env.game->GetPlayerAgent(0);
    Agent_Z* player = make("Player_Z");
    Agent_Z* bank = make("FxBank_Z");

    struct Case { const char* name; Agent_Z* agent; char flag; long type; long anim; const char* text; };
    const Case cases[] = {
        {"cannot go", searchable, 0, -1, 10, "Cursor:nowalk"},
        {"ground", nullptr, 1, 0, 9, "Cursor:walk"},
        {"searchable", searchable, 1, 2, 12, "Cursor:look"},
        {"searched", searched, 1, -1, 10, "Cursor:nowalk"},
        {"character", mirabine, 1, 3, 11, "Cursor:talk"},
        {"the dog", player, 1, 1, 9, "Cursor:Pommet"},
        {"other agent", bank, 1, -1, 10, "Cursor:nowalk"},
        {"a plain figure", dog, 1, -1, 10, "Cursor:nowalk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusTap tap;
        env.look->anims.clear();
        env.hub->SetPickedAgent(c.agent ? Agent_ZHdl(c.agent->GetHandle()) : Agent_ZHdl(), c.flag);
        EXPECT_EQ(env.hub->GetSelectedTargetType(), c.type);
        EXPECT_EQ(env.look->anims, std::vector<long>{c.anim});
        EXPECT_EQ(tap.lines, std::vector<std::string>{c.text});
        EXPECT_EQ(env.hub->GetLastPickedAgent().GetPtr(), c.agent);
        EXPECT_EQ(env.hub->GetPickFlag(), c.flag);
    }
    EXPECT_EQ(env.hub->GetSelectedCharacter().GetPtr(), mirabine);
}

// The same agent with the same flag changes nothing until a cut-scene's end refreshes the
// pick; another flag counts at once. The end of a cut-scene that was no talk does nothing else.
TEST(DiscoveryLogicAgentTalk, TheSamePickIsClassifiedAgainOnlyAfterACutSceneEnd)
{
    TalkEnv env;
    ABC_AgentHdl kept = env.sm->NewAgent(Name_Z("INT_Trunk"), "Trunk");
    auto* trunk = dynamic_cast<InteractiveObjectAgent*>(kept.GetPtr());
    ASSERT_NE(trunk, nullptr);
    trunk->SetObjectState(1);
    const Agent_ZHdl it(trunk->GetHandle());
    StatusTap tap;
    env.hub->SetPickedAgent(it, 1);
    env.hub->SetPickedAgent(it, 1);
    EXPECT_EQ(tap.lines.size(), 1u);
    EXPECT_EQ(env.look->anims.size(), 1u);
    env.hub->SetPickedAgent(it, 0);
    EXPECT_EQ(tap.lines.back(), "Cursor:nowalk");
    env.hub->SetPickedAgent(it, 1);
    EXPECT_EQ(tap.lines.size(), 3u);
    env.hub->SetPickedAgent(it, 1);
    EXPECT_EQ(tap.lines.size(), 3u);
    env.Deliver(MSG_RTC_END);
    EXPECT_EQ(env.hub->GetPickRefresh(), 1);
    EXPECT_FALSE(env.level().IsLaunchPending());
    EXPECT_FALSE(env.menu().IsFadeRunning());
    env.hub->SetPickedAgent(it, 1);
    EXPECT_EQ(tap.lines.size(), 4u);
    EXPECT_EQ(tap.lines.back(), "Cursor:look");
    EXPECT_EQ(env.hub->GetPickRefresh(), 0);
}

// The click: the last pick becomes the selected agent; a searchable object also becomes the
// selected object, unless one is already selected.
TEST(DiscoveryLogicAgentTalk, AClickSelectsThePickAndAnObjectOnlyWhenNoneIs)
{
    TalkEnv env;
    ABC_AgentHdl a = env.sm->NewAgent(Name_Z("INT_Trunk"), "Trunk");
    ABC_AgentHdl b = env.sm->NewAgent(Name_Z("INT_Box"), "Box");
    auto* trunk = dynamic_cast<InteractiveObjectAgent*>(a.GetPtr());
    auto* box = dynamic_cast<InteractiveObjectAgent*>(b.GetPtr());
    trunk->SetObjectState(1);
    box->SetObjectState(1);
    env.hub->SetPickedAgent(Agent_ZHdl(trunk->GetHandle()), 1);
    env.hub->SetSelectedAgent();
    EXPECT_EQ(env.hub->GetSelectedTarget().GetPtr(), trunk);
    env.hub->SetPickedAgent(Agent_ZHdl(box->GetHandle()), 1);
    env.hub->SetSelectedAgent();
    EXPECT_EQ(env.hub->GetSelectedOther().GetPtr(), box);      // the selected agent
    EXPECT_EQ(env.hub->GetSelectedTarget().GetPtr(), trunk);   // the object kept
}

// The end of a talk by the answer: -1 (nothing asked) the first offered level, 1 the second,
// 3 (declining) no level and the hub's HUD again; a level keeps the return point (level 9,
// the dog's place and yaw) and launches; no level fades in. Either way the talk is over.
TEST(DiscoveryLogicAgentTalk, TheTalksEndLaunchesTheAnsweredLevel)
{
    struct Case { long choice; s32 launched; int resumes; };
    const Case cases[] = {{-1, 17, 0}, {1, 18, 0}, {3, -1, 1}, {2, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        TalkEnv env;
        env.Rows(kStory);
        env.M().InitMissions();
        env.hub->PlaceOthers();
        Other_Z* mirabine = env.Placed("Mirabine");
        ASSERT_NE(mirabine, nullptr);
        mirabine->SetAnswerLevel(1, 18);
        Agent_Z* dog = env.game->GetPlayerAgent(0);
        Node_Z* dogNode = dog ? (Node_Z*)dog->GetNode().GetPtr() : nullptr;
        ASSERT_NE(dogNode, nullptr);
        dogNode->SetTranslation(Vec3f(1.0f, 0.5f, 2.0f));
        dogNode->SetRotation(Quat(0.5f, Vec3f(0.0f, 1.0f, 0.0f)));
        dogNode->Changed();
        dogNode->Update();
        env.hub->SetPickedAgent(Agent_ZHdl(mirabine->GetHandle()), 1);
        env.hub->Answer(c.choice);
        env.Deliver(MSG_RTC_END);

        EXPECT_FALSE(env.hub->GetSelectedCharacter().IsValid());
        EXPECT_EQ(env.hub->GetMissionChoice(), -1);
        EXPECT_EQ(env.hub->resumes, c.resumes);
        EXPECT_EQ(env.hub->prepares, c.resumes);
        EXPECT_EQ(env.hub->starts, c.resumes);
        MissionLogicManager& m = env.M();
        if (c.launched == -1) {
            EXPECT_FALSE(env.level().IsLaunchPending());
            EXPECT_EQ(m.GetReturnLevel(), -1);
            EXPECT_TRUE(env.menu().IsFadeRunning());
            EXPECT_EQ(env.menu().GetFadeId(), 0);
            EXPECT_EQ(env.menu().GetFadeDirection(), 1);
            continue;
        }
        EXPECT_TRUE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetCurrentLevel(), c.launched);
        EXPECT_EQ(env.level().GetPreviousLevel(), 9);
        EXPECT_EQ(m.GetReturnLevel(), 9);
        EXPECT_NEAR(m.GetReturnPos().x, 1.0f, 1e-5f);
        EXPECT_NEAR(m.GetReturnPos().y, 0.5f, 1e-5f);
        EXPECT_NEAR(m.GetReturnPos().z, 2.0f, 1e-5f);
        EXPECT_NEAR(m.GetReturnHeading(), 0.5f, 2e-3f);
    }
}

// A character without a talk cut-scene answers at once: the talk is over in the same cycle
// and its first offered level launches. With one, its cut-scene is asked for as a free talk.
TEST(DiscoveryLogicAgentTalk, ATalkWithoutCutSceneLaunchesTheFirstLevelAtOnce)
{
    TalkEnv env;
    env.Rows(kStory);
    env.M().InitMissions();
    env.hub->PlaceOthers();
    Other_Z* mirabine = env.Placed("Mirabine");
    ASSERT_NE(mirabine, nullptr);
    env.hub->TalkWithOther();               // nobody hovered yet: nothing
    env.sm->Cycle(0.0f);
    EXPECT_FALSE(env.level().IsLaunchPending());
    env.hub->SetPickedAgent(Agent_ZHdl(mirabine->GetHandle()), 1);
    env.hub->TalkWithOther();
    EXPECT_EQ(env.hub->GetRtcKind(), MissionLogicAgent_Z::RTC_FREE_TALK);
    mirabine->SetTalkRtcId(-1);
    env.hub->TalkWithOther();
    env.sm->Cycle(0.0f);
    EXPECT_TRUE(env.level().IsLaunchPending());
    EXPECT_EQ(env.level().GetCurrentLevel(), 17);
}

// The end of the train's arrival cut-scene: the train and the dog shown again, the fade-in
// with code 6 (to StartGame); a second end changes nothing more.
TEST(DiscoveryLogicAgentTalk, TheTrainArrivalsEndShowsTrainAndDogAndFadesIn)
{
    TalkEnv env("Country1");
    Node_ZHdl trainNode = env.AddNode(env.world, "Train", Object_ZHdl());
    ABC_AgentHdl trainHdl = env.sm->NewAgent(Name_Z("Train"), "Train");
    Agent_Z* train = dynamic_cast<Agent_Z*>(trainHdl.GetPtr());
    ASSERT_NE(train, nullptr);
    train->UseNode(trainNode);
    env.hub->SetTrain(TrainHdl(BaseObject_ZHdl(train->GetHandle())));
    Node_Z* dog = env.game->GetPlayerAgent(0)->GetNode();
    for (Node_Z* n : {(Node_Z*)trainNode.GetPtr(), dog}) n->SetFlags(n->GetFlags() | NODE_NOT_DRAWN);
    env.hub->SetTrainArrival(1);
    env.Deliver(MSG_RTC_END);
    EXPECT_EQ(env.hub->IsTrainArrival(), 0);
    EXPECT_FALSE(trainNode->GetFlags() & NODE_NOT_DRAWN);
    EXPECT_FALSE(dog->GetFlags() & NODE_NOT_DRAWN);
    EXPECT_TRUE(env.menu().IsFadeRunning());
    EXPECT_EQ(env.menu().GetFadeId(), DiscoveryLogicAgent_Z::FADE_START);
    EXPECT_FALSE(env.level().IsLaunchPending());
}

} // namespace DiscoveryLogicAgentTalk_testSuite
