// The searchable objects: their reactions to the search progress, the no-movement time-out
// of their "Interactions" rows, the pay-out and the saved state; the interaction camera.
#include "Support/ShellTestEnv.h"
#include "Support/TempDisc.h"
#include "GameWriters.h"
#include "Actors/INT_Bag.h"
#include "Actors/InteractionCameraManipulator.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/Camera_Z.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Render/Viewport_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace InteractiveObject_testSuite {

// A bag that keeps the animations it plays ('m' with a message).
class TestBag : public INT_Bag {
    AGENT_CLASS_Z(TestBag, INT_Bag)
public:
    static void InitClass() { INT_Bag::InitClass(); DeclareClass<TestBag>({}); }
    void SetAnim(long a, long) override { anims.push_back({a, 0}); }
    void SetAnimAndMsg(long a, int msg, long) override { anims.push_back({a, msg}); }
    std::vector<std::pair<long, int>> anims;
};
HANDLE_CLASS_Z(TestBag)

class TestMission : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(TestMission, MissionLogicAgent_Z)
public:
    static void InitClass() { MissionLogicAgent_Z::InitClass(); DeclareClass<TestMission>({}); }
    void AddInteractiveObject(const BaseObject_ZHdl&, f32 d2) override { added.push_back(d2); }
    long SetGainState(long state, long, char) override { return gain == -1 ? state : gain; }
    void ResetInteractiveObject(char r) override { resets.push_back(r); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_CAMERA_MOVE_END) ends.push_back(p);
        MissionLogicAgent_Z::Receive(id, sender, p);
    }
    std::vector<f32> added;
    std::vector<int> resets;
    std::vector<float> ends;
    long gain = -1;
};
HANDLE_CLASS_Z(TestMission)

struct SearchEnv : ShellTestEnv {
    SearchEnv()
    {
        TestBag::InitClass();
        cm().Register<TestBag>("TestBag", "INT_Bag");
        TestMission::InitClass();
        cm().Register<TestMission>("TestMission", "MissionLogicAgent_Z");
        logicHdl = sm->NewAgent(Name_Z("TestMission"), "Logic");
        logic = dynamic_cast<TestMission*>(logicHdl.GetPtr());
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicHdl));
    }
    ~SearchEnv()
    {
        TestBag::CleanClass();
        TestMission::CleanClass();
    }
    TestBag* NewBag(const char* name)
    {
        kept.push_back(sm->NewAgent(Name_Z("TestBag"), name));
        return dynamic_cast<TestBag*>(kept.back().GetPtr());
    }
    MissionLogicManager* Manager() { return ((LevelAgent_Z*)sm->GetLevelAgent())->GetMissionManager(); }
    void AddRow(const char* cls, f32 time, f32 distance)
    {
        MissionLogicManager::InteractionInfo row;
        row.m_ClassName = Name_Z(cls);
        row.m_fTime = time;
        row.m_fDistance = distance;
        Manager()->AddInteraction(row);
    }
    SaveSlot Slot() { return ((LevelAgent_Z*)sm->GetLevelAgent())->GetCurrentSaveState()->GetCurrentSlot(); }
    ABC_AgentHdl logicHdl;
    TestMission* logic = nullptr;
    std::vector<ABC_AgentHdl> kept;
};

std::vector<std::pair<long, int>> Plays(std::initializer_list<std::pair<long, int>> l) { return l; }

// 3 gestures: notices 0, 1/3, 2/3 play 205, 206, 207; 3/3 plays 210 with message 209, whose
// arrival empties the object (a searchable object with nothing in it hands nothing over).
TEST(InteractiveObjectAgent, ThreeGesturesPlayTheThreeReactionsThenTheSuccess)
{
    SearchEnv env;
    TestBag* bag = env.NewBag("Bag");
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->GetObjectState(), -1);
    EXPECT_EQ(bag->GetProgress(), -1.0f);
    EXPECT_EQ(bag->GetInteractionDistance(), 3.0f);
    bag->SetObjectState(1);
    for (int i = 0; i <= 3; ++i) bag->MovementNotice(f32(i) / 3.0f);
    bag->MovementNotice(1.0f);      // a second success does nothing
    EXPECT_EQ(bag->anims, Plays({{ANIM_SEARCH_1, 0}, {ANIM_SEARCH_2, 0}, {ANIM_SEARCH_3, 0},
                                 {ANIM_SEARCH_SUCCESS, MSG_ANIM_END}}));
    EXPECT_EQ(bag->GetGestureCount(), 3);
    bag->Receive(MSG_ANIM_END, BaseObject_ZHdl(), MSG_NO_PARAM);
    env.sm->Cycle(0.0f);
    EXPECT_EQ(env.logic->resets, std::vector<int>({1}));
    EXPECT_EQ(bag->GetObjectState(), 0);
    EXPECT_EQ(bag->GetGestureCount(), 0);
}

// 4 gestures: 0 and 0.25 share the first third: one 205, the progress stays 0.0 until 0.5.
TEST(InteractiveObjectAgent, FourGesturesPlayTheFirstReactionOnce)
{
    SearchEnv env;
    TestBag* bag = env.NewBag("Bag");
    bag->MovementNotice(0.0f);
    bag->MovementNotice(0.25f);
    EXPECT_EQ(bag->anims, Plays({{ANIM_SEARCH_1, 0}}));
    EXPECT_EQ(bag->GetProgress(), 0.0f);
    bag->MovementNotice(0.5f);
    EXPECT_EQ(bag->anims.back(), std::make_pair(long(ANIM_SEARCH_2), 0));
    EXPECT_EQ(bag->GetProgress(), 0.5f);
}

// A row time of 25.0 gives a 2.5 s time-out: a pause longer than that fails the search with
// 204, a gesture in time withdraws the pending 347. The row's distance is the approach.
TEST(InteractiveObjectAgent, ARowTimeOfTwentyFiveFailsTheSearchAfterTwoAndAHalfSeconds)
{
    SearchEnv env;
    env.AddRow("Other", 99.0f, 9.0f);
    env.AddRow("TestBag", 25.0f, 0.75f);
    TestBag* bag = env.NewBag("Bag");
    bag->Receive(MSG_REGISTER, BaseObject_ZHdl(), MSG_NO_PARAM);
    env.sm->Cycle(0.0f);
    EXPECT_EQ(env.logic->added.size(), 1u);
    EXPECT_FLOAT_EQ(bag->GetNoMovementTimeOut(), 2.5f);
    EXPECT_EQ(bag->GetSizeObject(), 0.75f);
    ASSERT_EQ(bag->GetInteractionRows().GetSize(), 1);
    EXPECT_EQ(bag->GetInteractionRows()[0], 1);

    bag->MovementNotice(0.0f);
    for (int i = 0; i < 20; ++i) env.sm->Cycle(0.1f);       // 2.0 s
    bag->MovementNotice(0.25f);                             // in time: the wait starts again
    for (int i = 0; i < 24; ++i) env.sm->Cycle(0.1f);       // 2.4 s
    EXPECT_EQ(bag->GetGestureCount(), 2);
    for (int i = 0; i < 2; ++i) env.sm->Cycle(0.1f);        // 2.6 s
    EXPECT_EQ(bag->anims.back(), std::make_pair(long(ANIM_SEARCH_FAIL), 0));
    EXPECT_EQ(bag->GetGestureCount(), 0);
    EXPECT_EQ(bag->GetProgress(), -1.0f);
}

// Free play, zone 2, slot 5 writes slot offset 892 and marks the objective of that object;
// a slot outside 0..19 or a zone outside the table writes nothing.
TEST(InteractiveObjectAgent, TheSavedStateGoesToItsZoneAndSlot)
{
    SearchEnv env;
    TestBag* bag = env.NewBag("Bag");
    SaveSlot slot = env.Slot();
    slot.SetMode(SaveSlot::MODE_FREE);
    slot.SetZone(2);
    slot.Set32(52 + 20 * 4, 2);          // objective 4: zone 2, object 7
    slot.Set32(52 + 20 * 4 + 12, 7);
    bag->SetRegistrationIndex(7);
    bag->SetObjectSaveState(5);
    EXPECT_TRUE(bag->anims.empty());
    bag->SetObjectState(6);
    EXPECT_EQ(slot.Get32(892), 6);
    EXPECT_EQ(slot.GetObjectState(2, 5), 6);
    EXPECT_EQ(slot.Get8(52 + 20 * 4 + 8), 1);
    EXPECT_EQ(env.logic->IsSaveOnExit(), 1);
    bag->SetObjectState(0);
    bag->SetObjectSaveState(5);
    EXPECT_EQ(bag->anims.back(), std::make_pair(long(ANIM_EMPTIED), 0));

    SaveData before;
    ((LevelAgent_Z*)env.sm->GetLevelAgent())->GetCurrentSaveState(&before);
    for (auto [zone, save] : {std::pair{2, 20}, std::pair{2, -2}, std::pair{7, 5}, std::pair{-1, 5}}) {
        slot.SetZone(zone);
        bag->SetObjectSaveState(save);
        bag->SetObjectState(9);
        EXPECT_EQ(bag->GetObjectState(), 9);
    }
    slot.SetZone(2);
    SaveData after;
    ((LevelAgent_Z*)env.sm->GetLevelAgent())->GetCurrentSaveState(&after);
    EXPECT_EQ(memcmp(before.GetBytes(), after.GetBytes(), SaveData::SIZE), 0);
}

// The rows the data kit writes are read back: plain and scrambled, comments and empty lines
// skipped, missing fields at their defaults, a line longer than 311 characters refused.
TEST(MissionLogicManager, TheInteractionRowsWrittenAreReadBack)
{
    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled);
        SearchEnv env;
        TempDisc disc;
        const u32 flags = gData.m_nFlags;
        if (scrambled) gData.m_nFlags |= FLAG_SCRAMBLED_GAMEDEF;
        else gData.m_nFlags &= ~u32(FLAG_SCRAMBLED_GAMEDEF);
        std::string text = InteractionsFileText({{"INT_Bag", "Shake", 25.0f, 2, 0.75f}, {"INT_Oven", "Turn", -1.0f, 4, 1.5f}});
        text += "\n\nINT_Trunk\tLift\n" + std::string("INT_Box\tPush\t3\t1\t") + std::string(400, '7') + "\n";
        if (scrambled)
            for (char& c : text) c = char(u8(c) ^ u8(gData.m_pszDataKey));
        disc.Put(std::string("GAME/Interactions") + (scrambled ? ".cgf" : ".tgf"), text);
        MissionLogicManager* m = env.Manager();
        m->LoadInteraction();
        gData.m_nFlags = flags;
        ASSERT_EQ(m->GetNbInteractions(), 3);
        const MissionLogicManager::InteractionInfo& bag = m->GetInteraction(0);
        EXPECT_EQ(bag.m_ClassName, Name_Z("INT_Bag"));
        EXPECT_EQ(bag.m_GestureName, Name_Z("Shake"));
        EXPECT_EQ(bag.m_fTime, 25.0f);
        EXPECT_EQ(bag.m_nCount, 2);
        EXPECT_EQ(bag.m_fDistance, 0.75f);
        EXPECT_EQ(m->GetInteraction(1).m_fTime, -1.0f);
        EXPECT_EQ(m->GetInteraction(1).m_nCount, 4);
        const MissionLogicManager::InteractionInfo& trunk = m->GetInteraction(2);
        EXPECT_EQ(trunk.m_ClassName, Name_Z("INT_Trunk"));
        EXPECT_EQ(trunk.m_fTime, -1.0f);
        EXPECT_EQ(trunk.m_nCount, 0);
        EXPECT_EQ(trunk.m_fDistance, 1.0f);
        m->LoadInteraction();       // once only
        EXPECT_EQ(m->GetNbInteractions(), 3);
    }
}

// ---- the interaction camera ----------------------------------------------------------------

struct CameraScene : SearchEnv {
    World_ZHdl world;
    Node_ZHdl camNode, bagNode, dogNode;
    Camera_ZHdl cam;
    TestBag* bag = nullptr;
    InteractionCameraManipulator* icam = nullptr;
    BaseObject_ZHdl icamHdl;

    explicit CameraScene(bool withPath)
    {
        world = NewWorld("W");
        EXPECT_TRUE(gm().AddGame(world, "W", 1, 1, Name_Z("CameraAgent_Z")));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicHdl));
        cam = New<Camera_ZHdl>("Camera", "ICam");
        camNode = AddNode(world, "ICamNode", Object_ZHdl(cam));
        camNode->SetTranslation(Vec3f(0.0f, 2.0f, 10.0f));
        cam->SetTarget(Vec3f(0.0f, 0.0f, 0.0f));
        cam->SetFov(1.0f);
        gData.m_pRenderer->GetViewport(0)->SetCamera(camNode);
        gData.m_pRenderer->SetWorldToVp(0, world);
        bagNode = AddNode(world, "BagNode", Object_ZHdl());
        bagNode->SetTranslation(Vec3f(4.0f, 0.0f, 0.0f));
        if (withPath) {
            // The path: a line 3 units up from x = 0 to x = 8 at z = 4, in the bag's space.
            Spline_ZHdl path = Line("BagPath", Vec3f(-4.0f, 3.0f, 4.0f), Vec3f(4.0f, 3.0f, 4.0f));
            AddNode(world, "BagPathNode", Object_ZHdl(path), bagNode);
        }
        dogNode = AddNode(world, "DogNode", Object_ZHdl());
        dogNode->SetTranslation(Vec3f(4.0f, 0.0f, 2.0f));
        world->GetRoot()->Changed();
        world->GetRoot()->Update();
        bag = NewBag("Bag");
        bag->UseNode(bagNode);
        bag->SetInteractionCamFov(0.5f);
        icamHdl = cm().NewObject(Name_Z("InteractionCameraManipulator"));
        icam = dynamic_cast<InteractionCameraManipulator*>(icamHdl.GetPtr());
        icam->SetViewport(0);
    }
    void Frame(float dt)
    {
        if (icam->IsActive()) icam->Update(dt);
        sm->Cycle(0.0f);
    }
};

// Animated 0: the end view on the first update (the path point nearest the dog, looking at
// the bag level), the object's field of view; message 175 after 2.0 s, once.
TEST(InteractionCameraManipulator, ACutShowsTheEndViewAtOnceAndReportsAfterTwoSeconds)
{
    CameraScene s(true);
    ASSERT_NE(s.icam, nullptr);
    s.icam->SetDatas(InteractiveObjectAgentHdl(s.bag->GetHandle()), s.dogNode, 0);
    s.icam->Activate();
    s.Frame(0.25f);
    EXPECT_TRUE(s.icam->HasPath());
    // The path's nearest point as the spline's search of 8 steps finds it (a step ahead).
    EXPECT_GE(s.camNode->GetTranslation().x, 4.0f);
    EXPECT_LE(s.camNode->GetTranslation().x, 5.5f);
    EXPECT_FLOAT_EQ(s.camNode->GetTranslation().x, s.icam->GetEndPosition().x);
    EXPECT_NEAR(s.camNode->GetTranslation().y, 3.0f, 1e-3f);
    EXPECT_NEAR(s.camNode->GetTranslation().z, 4.0f, 1e-3f);
    EXPECT_NEAR(s.cam->GetTarget().x, 4.0f, 1e-4f);
    EXPECT_NEAR(s.cam->GetTarget().y, 3.0f, 1e-3f);
    EXPECT_GT(s.cam->GetFov(), 0.5f);       // the field of view still blends
    for (int i = 0; i < 6; ++i) s.Frame(0.25f);     // 1.75 s
    EXPECT_TRUE(s.logic->ends.empty());
    s.Frame(0.25f);                                  // 2.0 s
    ASSERT_EQ(s.logic->ends.size(), 1u);
    EXPECT_EQ(s.logic->ends[0], -1612.0f);
    EXPECT_NEAR(s.cam->GetFov(), 0.5f, 1e-5f);
    EXPECT_FALSE(s.icam->IsActive());
}

// No path under the object: the present view stays; a null object changes nothing.
TEST(InteractionCameraManipulator, WithoutAPathThePresentViewStays)
{
    CameraScene s(false);
    s.icam->SetDatas(InteractiveObjectAgentHdl(s.bag->GetHandle()), s.dogNode, 1);
    s.icam->Activate();
    s.Frame(0.5f);
    EXPECT_FALSE(s.icam->HasPath());
    EXPECT_EQ(s.camNode->GetTranslation(), Vec3f(0.0f, 2.0f, 10.0f));
    EXPECT_EQ(s.cam->GetTarget(), Vec3f(0.0f, 0.0f, 0.0f));
    s.icam->SetDatas(InteractiveObjectAgentHdl(), s.dogNode, 0);
    for (int i = 0; i < 4; ++i) s.Frame(0.5f);
    EXPECT_EQ(s.camNode->GetTranslation(), Vec3f(0.0f, 2.0f, 10.0f));
    EXPECT_EQ(s.cam->GetTarget(), Vec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(s.logic->ends.size(), 1u);
    EXPECT_FALSE(s.icam->IsActive());
}

// Outside every camera zone, values the object leaves to the zone (-1.0) keep the camera's
// present ones; the one it gives (the field of view above) is taken.
TEST(InteractionCameraManipulator, OutsideTheZonesWhatTheObjectLeavesToTheZoneKeepsThePresentValue)
{
    CameraScene s(true);
    s.bag->SetInteractionCamFov(-1.0f);
    s.cam->SetFarClip(80.0f);
    s.cam->SetNearClip(0.25f);
    s.icam->SetDatas(InteractiveObjectAgentHdl(s.bag->GetHandle()), s.dogNode, 1);
    s.icam->Activate();
    for (int i = 0; i < 9; ++i) s.Frame(0.25f);
    ASSERT_EQ(s.logic->ends.size(), 1u);
    EXPECT_FLOAT_EQ(s.cam->GetFov(), 1.0f);
    EXPECT_FLOAT_EQ(s.cam->GetFarClip(), 80.0f);
    EXPECT_FLOAT_EQ(s.cam->GetNearClip(), 0.25f);
}

} // namespace InteractiveObject_testSuite
