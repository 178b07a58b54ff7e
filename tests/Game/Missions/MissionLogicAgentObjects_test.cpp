// The mission logic's searchable objects: registration, key order, x-z distances to the
// dog, the nearest and nearest active object, and the treasure detector's pulses, driven by
// the mission manager in the hub.
#include "Support/ShellTestEnv.h"
#include "Actors/INT_Bag.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Shell/LevelAgent_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/ABC_Message.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Agents/GameObj_Z.h"
#include "System/SystemDatas_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace MissionLogicAgentObjects_testSuite {

// The hub's agent with the two behaviours of this block declared, and the messages kept.
class TestHub : public DiscoveryLogicAgent_Z {
    AGENT_CLASS_Z(TestHub, DiscoveryLogicAgent_Z)
public:
    static void InitClass()
    {
        DiscoveryLogicAgent_Z::InitClass();
        DeclareClass<TestHub>({&TestHub::IORegistered, &TestHub::DetectorPulse});
    }
    void Init() override
    {
        DiscoveryLogicAgent_Z::Init();
        ActivateCategory(CATEGORY_DEFAULT);
    }
    void SetupInteractiveObjects() override { ++setups; }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_IO_REGISTERED || id == MSG_DETECTOR_PULSE) received.push_back(id);
        DiscoveryLogicAgent_Z::Receive(id, sender, p);
    }
    void Receive(ABC_Message* m) override
    {
        if (m->m_nId == MSG_DETECTOR_PULSE) received.push_back(m->m_nId);
        DiscoveryLogicAgent_Z::Receive(m);
    }
    void SetDetector(const InGameElementHdl& e) { m_DetectorElement = e; }
    std::vector<int> received;
    int setups = 0;
};
HANDLE_CLASS_Z(TestHub)

struct ObjectsEnv : ShellTestEnv {
    explicit ObjectsEnv(const char* hubClass = "TestHub")
    {
        TestHub::InitClass();
        cm().Register<TestHub>("TestHub", "DiscoveryLogicAgent_Z");
        world = NewWorld("Town");
        EXPECT_TRUE(gm().AddGame(world, "Town", 1, 1, Name_Z("CameraAgent_Z")));
        game = gm().GetGame(0);
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", "Models");
        gData.m_pSystemDatas->AddObjectLib(lib);
        Node_ZHdl model = New<Node_ZHdl>("Node", "Dog");
        model->InitNode();
        lib->AddObject(model);
        EXPECT_TRUE(game->AddGamePlayerUnlocated(1, Name_Z("Dog"), Name_Z("LodAgent_Z"), 0));
        logicHdl = sm->NewAgent(Name_Z(hubClass), "Logic");
        hub = dynamic_cast<MissionLogicAgent_Z*>(logicHdl.GetPtr());
        hub->SetGame(Game_ZHdl(game->GetHandle()));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicHdl));
    }
    ~ObjectsEnv() { TestHub::CleanClass(); }
    TestHub* Hub() { return dynamic_cast<TestHub*>(hub); }
    InteractiveObjectAgent* AddObject(const char* name, const Vec3f& at, s32 state)
    {
        Node_ZHdl n = AddNode(world, name, Object_ZHdl());
        n->SetTranslation(at);
        world->GetRoot()->Changed();
        world->GetRoot()->Update();
        kept.push_back(sm->NewAgent(Name_Z("INT_Bag"), name));
        auto* o = dynamic_cast<InteractiveObjectAgent*>(kept.back().GetPtr());
        o->UseNode(n);
        o->SetObjectState(state);
        hub->AddInteractiveObject(o->GetHandle(), at.GetNorm2());
        return o;
    }
    SaveSlot Slot() { return ((LevelAgent_Z*)sm->GetLevelAgent())->GetCurrentSaveState()->GetCurrentSlot(); }
    MissionLogicManager* M() { return ((LevelAgent_Z*)sm->GetLevelAgent())->GetMissionManager(); }
    s32 Pending() { return gData.m_pScriptManager->GetNbTimedMessages(); }

    World_ZHdl world;
    Game_Z* game = nullptr;
    ABC_AgentHdl logicHdl;
    MissionLogicAgent_Z* hub = nullptr;
    std::vector<ABC_AgentHdl> kept;
};

// Objects at (1, 5, 0) and (1, -9, 0), the dog at the origin: both at x-z distance 1 (height
// does not count); the earlier wins the tie. A state-1 object is the nearest but never the
// nearest active one; a state-0 object gets no distance. The first registration sends 351
// once, which sets the objects up.
TEST(MissionLogicAgentObjects, DistancesNearestAndNearestActive)
{
    ObjectsEnv env;
    InteractiveObjectAgent* a = env.AddObject("A", Vec3f(1.0f, 5.0f, 0.0f), 2);
    InteractiveObjectAgent* b = env.AddObject("B", Vec3f(1.0f, -9.0f, 0.0f), 3);
    EXPECT_EQ(a->GetRegistrationIndex(), 0);
    EXPECT_EQ(b->GetRegistrationIndex(), 1);
    env.sm->Cycle(0.0f);
    EXPECT_EQ(env.Hub()->received, std::vector<int>({MSG_IO_REGISTERED}));
    EXPECT_EQ(env.Hub()->setups, 1);

    const f32 d = env.hub->ComputeInteractiveObjectDistance();
    EXPECT_NEAR(d, 1.0f, 1e-5f);
    EXPECT_EQ(env.hub->GetInteractiveObject(0).distance, 1.0f);
    EXPECT_EQ(env.hub->GetInteractiveObject(1).distance, 1.0f);
    EXPECT_EQ(b->GetDogDistance(), 1.0f);
    EXPECT_EQ(env.hub->GetNearestInteractiveObject().GetPtr(), a);
    EXPECT_EQ(env.hub->GetNearestActiveObject().GetPtr(), a);

    a->SetObjectState(1);
    env.hub->ComputeInteractiveObjectDistance();
    EXPECT_EQ(env.hub->GetNearestInteractiveObject().GetPtr(), a);
    EXPECT_EQ(env.hub->GetNearestActiveObject().GetPtr(), b);

    // None in a state other than 0: every entry -1.0, the largest float's root, no object.
    a->SetObjectState(0);
    b->SetObjectState(0);
    EXPECT_NEAR(env.hub->ComputeInteractiveObjectDistance(), 1.8446744e19f, 1e16f);
    EXPECT_EQ(env.hub->GetInteractiveObject(0).distance, -1.0f);
    EXPECT_FALSE(env.hub->GetNearestInteractiveObject().IsValid());
    EXPECT_FALSE(env.hub->GetNearestActiveObject().IsValid());
}

// The C runtime's sort with the comparison orders the entries by their keys.
TEST(MissionLogicAgentObjects, TheSortOrdersByKey)
{
    MissionLogicAgent_Z::sIntObjInfo e[3];
    e[0].key = 5.0f;
    e[1].key = 1.0f;
    e[2].key = 3.0f;
    qsort(e, 3, sizeof(e[0]), &MissionLogicAgent_Z::_SortCompareFunc);
    EXPECT_EQ(e[0].key, 1.0f);
    EXPECT_EQ(e[2].key, 5.0f);
    EXPECT_EQ(MissionLogicAgent_Z::_SortCompareFunc(&e[0], &e[0]), 0);
}

// Shown twice, one pulse is armed; after 2.0 s it pulses and arms the next; hiding flushes it.
TEST(MissionLogicAgentObjects, ShowTreasureDetectorTwiceArmsOnePulse)
{
    ObjectsEnv env;
    env.sm->Cycle(0.0f);        // the runtime's clock started
    const s32 before = env.Pending();
    env.hub->ShowTreasureDetector(1);
    env.hub->ShowTreasureDetector(1);
    EXPECT_EQ(env.Pending(), before + 1);
    EXPECT_EQ(env.hub->IsDetectorShown(), 1);
    for (int i = 0; i < 19; ++i) env.sm->Cycle(0.1f);
    EXPECT_TRUE(env.Hub()->received.empty());
    for (int i = 0; i < 2; ++i) env.sm->Cycle(0.1f);
    EXPECT_EQ(env.Hub()->received, std::vector<int>({MSG_DETECTOR_PULSE}));
    EXPECT_EQ(env.Pending(), before + 1) << "the next pulse";
    env.hub->ShowTreasureDetector(0);
    EXPECT_EQ(env.Pending(), before);
    for (int i = 0; i < 30; ++i) env.sm->Cycle(0.1f);
    EXPECT_EQ(env.Hub()->received.size(), 1u);
}

// The manager's detection in the hub: an active object within d2 < 6 shows the detector,
// farther away hides it; nothing without the first present, for a subclass of the hub, or
// while big files are written.
TEST(MissionLogicAgentObjects, TreasureDetectionShowsTheDetectorNearAnActiveObject)
{
    {
        ObjectsEnv env("DiscoveryLogicAgent_Z");
        InteractiveObjectAgent* o = env.AddObject("A", Vec3f(1.7320508f, 0.0f, 0.0f), 2);
        env.M()->Update(0.1f);
        EXPECT_EQ(env.hub->IsDetectorShown(), 0) << "no present yet";
        env.Slot().Set8(9, 1);
        env.cm().SetBFModes(0, 1);
        env.M()->Update(0.1f);
        EXPECT_EQ(env.hub->IsDetectorShown(), 0) << "big files being written";
        env.cm().SetBFModes(0, 0);
        env.M()->Update(0.1f);
        EXPECT_EQ(env.hub->IsDetectorShown(), 1);
        EXPECT_NEAR(o->GetDogDistance(), 3.0f, 1e-5f);
        EXPECT_NEAR(MissionLogicManager::DetectorVolume(o->GetDogDistance()), 0.325f, 1e-6f);
        Node_Z* n = o->GetNode();
        n->SetTranslation(Vec3f(2.5f, 0.0f, 0.0f));
        n->Changed();
        n->Update();
        env.M()->Update(0.1f);
        EXPECT_EQ(env.hub->IsDetectorShown(), 0);
    }
    ObjectsEnv sub("TestHub");
    sub.AddObject("A", Vec3f(1.0f, 0.0f, 0.0f), 2);
    sub.Slot().Set8(9, 1);
    sub.M()->Update(0.1f);
    EXPECT_EQ(sub.hub->IsDetectorShown(), 0) << "the hub's class exactly";
}

} // namespace MissionLogicAgentObjects_testSuite
