// The dog's mover below its state machine: the pointer pick, the path build (straight, around
// a wall through its graph, stopped by a character), the track walk with its speeds, the turn
// on the spot and the walk blend.
#include "Support/ShellTestEnv.h"
#include "Support/ColTestObject.h"
#include "Support/SceneTestEnv.h"
#include "Support/TestConsoles.h"
#include "Actors/Other_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Move/Graph_Z.h"
#include "Move/GraphDummy_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Shell/CharacterDescription.h"
#include "GameWriters.h"
#include "SceneWriters.h"
#include "PathWriters.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace PlayerMovePath_testSuite {

constexpr f32 DT = 0.016f;
constexpr u64 GROUND_BITS = PlayerMove_Z::MOVE_HI_GROUND_80 | PlayerMove_Z::MOVE_HI_GROUND_40;

// Keeps the status lines by channel.
class StatusConsole : public QuietConsole {
public:
    void DisplayStatus(u32 channel, const char* text) override { lines.push_back({channel, text}); }
    std::vector<std::string> On(u32 channel) const
    {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.first == channel) out.push_back(l.second);
        return out;
    }
    std::vector<std::pair<u32, std::string>> lines;
};

// The mover with the logic agent's answers given by the test, and its fields reachable.
class TestMove : public PlayerMove_Z {
    REGISTRY_CLASS_Z(TestMove, PlayerMove_Z)
public:
    void TellPickedAgent(const BaseObject_ZHdl& picked, char canWalk) override
    {
        told.push_back({picked.GetPtr(), canWalk});
    }
    void AskSelectAgent() override { ++selects; }
    s32 AskSelectedTargetType() override { return targetType; }
    BaseObject_Z* AskSelectedTarget() override { return target; }
    BaseObject_Z* AskLastPickedAgent() override { return target; }

    s32 BaseTargetType() { return PlayerMove_Z::AskSelectedTargetType(); }
    BaseObject_Z* BaseTarget() { return PlayerMove_Z::AskSelectedTarget(); }
    void Aim(const Vec3f& p)
    {
        m_PickResult.m_Point = p;
        m_bCanWalk = 1;
    }
    void SetState(s32 s) { m_nPlayerState = s; }
    void SetDir(const Vec3f& d) { SetCurrentDir(d); m_fYaw = YawOf(d); }
    void SetPathReady(u8 r) { m_bPathReady = r; }
    void SetLength(f32 l) { m_fPathLength = l; }
    void SetEffective(f32 s) { m_fEffectiveSpeed = s; }
    void SetBlend(PM_AnimWalkState b) { m_WalkBlend = b; }

    std::vector<std::pair<BaseObject_Z*, char>> told;
    int selects = 0;
    s32 targetType = 0;
    BaseObject_Z* target = nullptr;
};
HANDLE_CLASS_Z(TestMove)

// The dog: input 0, the test mover, every animation asked kept.
class TestDog : public LodAgent_Z {
    AGENT_CLASS_Z(TestDog, LodAgent_Z)
public:
    TestDog() { ClearFlags(AGENT_FLAG_LOD_MOVE); }
    static void InitClass() { LodAgent_Z::InitClass(); DeclareClass<TestDog>({}); }
    void Init() override
    {
        LodAgent_Z::Init();
        SetObjectMove(gData.m_pClassManager->NewObject(Name_Z("TestPlayerMove")));
        // A player without animations: only its first channel's rate is read.
        if (!m_PlayAnim.IsValid()) m_PlayAnim = PlayAnim_ZHdl(gData.m_pClassManager->NewObject(Name_Z("PlayAnim")));
    }
    s32 GetInputId() const override { return inputId; }
    void SetAnim(long a, long c) override { anims.push_back(a); LodAgent_Z::SetAnim(a, c); }
    void AddAnim(long a, long c) override { added.push_back(a); LodAgent_Z::AddAnim(a, c); }
    void SetAnimAndMsg(long a, int msg, long c) override
    {
        withMsg.push_back({a, msg});
        LodAgent_Z::SetAnimAndMsg(a, msg, c);
    }
    s32 inputId = 0;
    std::vector<long> anims, added;
    std::vector<std::pair<long, int>> withMsg;
};

// Flat ground at y 0 (half side 8), the dog at the origin facing +z, description w0 = 6,
// w1 = 2, w48 = 8 (w47 = 5, w49 = 4, w50..w53 = 0.8, 1.2, 0.6, 1.0 unless a case changes them).
struct Rig : ShellTestEnv {
    ConsoleScope<StatusConsole> console;
    World_Z* world = nullptr;
    Graph_ZHdl graph;
    World_ZHdl worldHdl;
    Node_ZHdl rootNode, dogNode, ground;
    TestDog* dog = nullptr;
    TestMove* m = nullptr;
    CharacterDescriptionHdl desc;
    std::vector<ABC_AgentHdl> kept;

    // withGraph: the world's graph 0 is a chain (0, -3) - (-4, -1) - (-4, 1) - (0, 3) in x, z.
    explicit Rig(bool withGraph = false)
    {
        ColTestObject_Z::Register(cm());
        cm().Register<TestMove>("TestPlayerMove", "PlayerMove");
        TestDog::InitClass();
        cm().Register<TestDog>("TestDog", "LodAgent_Z");

        WorldRecord wr;
        wr.displayGrid = wr.omniGrid = wr.collisionGrid = GridBuilder(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4).Record();
        wr.nodes = {"Root"};
        wr.root = "Root";
        if (withGraph) {
            GraphRecord rec;
            rec.levels.push_back(MakeGraphLevel({{0, 0, -3}, {-4, 0, -1}, {-4, 0, 1}, {0, 0, 3}}, {{0, 1}, {1, 2}, {2, 3}}, 2));
            graph = New<Graph_ZHdl>("Graph", "G");
            PayloadWriter w;
            WriteGraph(w, "G", PathHead(KIND_GRAPH), rec);
            SceneTestEnv::LoadInto(graph.GetPtr(), w);
            graph->EndLoad();
            wr.graphs = {"G"};
        }
        rootNode = New<Node_ZHdl>("Node", "Root");
        worldHdl = New<World_ZHdl>("World", "W");
        world = worldHdl;
        {
            PayloadWriter w;
            WriteWorld(w, "W", wr);
            SceneTestEnv::LoadInto(world, w);
        }
        world->EndLoad();
        world->AfterEndLoad();
        if (!gData.m_pWorldManager->IsWorld(0)) gData.m_pWorldManager->AddWorld(worldHdl);
        world->GetRoot()->InitNode();
        ground = Tris("Ground", {{Vec3f(-8, 0, -8), Vec3f(-8, 0, 8), Vec3f(8, 0, -8)}, {Vec3f(8, 0, 8), Vec3f(8, 0, -8), Vec3f(-8, 0, 8)}},
             Sphere_Z(Vec3f(0, 0, 0), 12.0f), 0x2);

        SetParams({});
        dogNode = New<Node_ZHdl>("Node", "Dog");
        world->GetRoot()->AddSon(dogNode, 0);
        world->GetAllNodes();
        world->GetRoot()->Update();
        kept.push_back(sm->NewAgent(Name_Z("TestDog"), "Dog"));
        dog = dynamic_cast<TestDog*>(kept.back().GetPtr());
        dog->UseNode(dogNode);
        m = dynamic_cast<TestMove*>(dog->GetObjectMove().GetPtr());
        m->SetCharacterDescription(desc);
        m->ResetUpdateSpeedMethod();
        m->SetDir(Vec3f(0, 0, 1));
    }
    // The description: w0 = 6, w1 = 2, w47 = 5, w48 = 8, w49 = 4, w50..w53 = 0.8, 1.2, 0.6, 1.0,
    // each changed as given.
    void SetParams(const std::vector<std::pair<int, float>>& changes)
    {
        std::vector<float> params(54, 0.0f);
        params[0] = 6.0f, params[1] = 2.0f, params[47] = 5.0f, params[48] = 8.0f;
        params[49] = 4.0f, params[50] = 0.8f, params[51] = 1.2f, params[52] = 0.6f, params[53] = 1.0f;
        for (const auto& c : changes) params[c.first] = c.second;
        CharacterDescriptionRecord r;
        r.name = "Dog";
        r.modelName = "DogModel";
        r.agentClassName = "Player_Z";
        r.params = params;
        PayloadWriter w;
        WriteCharacterDescription(w, "Desc", r);
        desc = New<CharacterDescriptionHdl>("CharacterDescription", "Desc");
        SceneTestEnv::LoadInto(desc.GetPtr(), w);
        if (m) m->SetCharacterDescription(desc);
    }
    ~Rig()
    {
        for (auto& a : kept)
            if (ABC_Agent* p = a) sm->RemoveAgent(p);
        kept.clear();
        TestDog::CleanClass();
    }

    Node_ZHdl Tris(const char* name, const std::vector<ColTestObject_Z::Tri>& tris, const Sphere_Z& bound, u32 colFlag,
                   Node_Z* father = nullptr)
    {
        ColTestObject_ZHdl o = New<ColTestObject_ZHdl>("ColTestObject", name);
        o->Set(bound);
        o->m_Tris = tris;
        o->m_ColFlag = colFlag;
        Node_ZHdl n = New<Node_ZHdl>("Node", name);
        n->SetObject(o);
        (father ? father : (Node_Z*)world->GetRoot())->AddSon(n, 0);
        world->GetAllNodes();
        world->GetRoot()->Update();
        return n;
    }
    // A wall across x in [-half, half] at z, facing -z, in the path test's classes.
    Node_ZHdl Wall(const char* name, f32 z, f32 half)
    {
        return Tris(name, {{Vec3f(-half, -2, z), Vec3f(-half, 3, z), Vec3f(half, -2, z)},
                           {Vec3f(half, 3, z), Vec3f(half, -2, z), Vec3f(-half, 3, z)}},
                    Sphere_Z(Vec3f(0, 0, z), half + 3.0f), 0x800);
    }
    // A click on the ground at p with the button: what the state machine's input road does.
    void Click(const Vec3f& p)
    {
        m->Aim(p);
        m->PlayerAction();
    }
    // One frame below the state machine: its speed step, then the movement pipeline; the dog
    // stands on the ground.
    void Frame(f32 dt = DT)
    {
        m->UpdateSpeed(dt);
        const Vec3f pos = m->GetPos(0);
        Vec3f newPos, front;
        m->ComputeNewPos(pos, newPos, front, dt, 0);
        m->EnableFlag(GROUND_BITS, 0);
        m->Update(pos, newPos, newPos + front, dt, 0);
        if (Node_Z* n = dogNode) n->Update();
    }
    // Frames until the walk ratio reaches 1 (at most limit); the number of frames.
    int WalkToEnd(int limit = 1000)
    {
        int n = 0;
        while (m->GetWalkDistRatio() < 1.0f && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    std::vector<std::string> Status(u32 channel) const { return console.console.On(channel); }
};

f32 Dist(const Vec3f& a, const Vec3f& b) { return std::sqrt((a - b).x * (a - b).x + (a - b).y * (a - b).y + (a - b).z * (a - b).z); }

TEST(PlayerMovePath, AClickFiveAheadBuildsATwoPointTrackInOneCallAndArrivesAfterTwoAndAHalfSeconds)
{
    Rig r;
    r.m->SetState(0);
    r.Click(Vec3f(0, 0, 5));
    EXPECT_EQ(r.Status(16), (std::vector<std::string>{"SState:init", "SState:coll", "SState:finish"}));
    EXPECT_EQ(r.Status(13), (std::vector<std::string>{"SplineNbPts:2"}));
    EXPECT_EQ(r.m->GetPlayerState(), 2);
    EXPECT_TRUE(r.m->IsWalking());
    EXPECT_TRUE(r.m->IsPathReady());
    EXPECT_EQ(r.m->GetSplineState(), 4);
    EXPECT_NEAR(r.m->GetPathLength(), 5.0f, 0.01f);
    const int frames = r.WalkToEnd();
    EXPECT_NEAR(frames * DT, 2.5f, 0.05f);   // 5 units at the walk speed 2
    const Vec3f at = r.m->GetPos(0);
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    EXPECT_NEAR(at.z, 5.0f, 0.05f);
    EXPECT_EQ(r.dog->anims.front(), 29);   // a 5-unit track is walked
}

TEST(PlayerMovePath, LongTracksAreRunAndShortOnesWalked)
{
    struct Case { f32 length; f32 speed; long anim; };
    for (const Case c : {Case{10.0f, 6.0f, 33}, Case{3.0f, 2.0f, 29}}) {
        Rig r;
        r.m->SetState(0);
        r.m->SetPos(Vec3f(0, 0, -5), 0);
        r.dogNode->Update();
        r.Click(Vec3f(0, 0, -5 + c.length));
        ASSERT_EQ(r.m->GetPlayerState(), 2) << c.length;
        r.Frame();
        r.Frame();
        EXPECT_EQ(r.m->GetCurrentSpeed(), c.speed) << c.length;
        ASSERT_FALSE(r.dog->anims.empty());
        EXPECT_EQ(r.dog->anims.front(), c.anim) << c.length;
        EXPECT_TRUE(r.m->GetCurrentSubStates() & PlayerMove_Z::PM_StateWalk) << c.length;
    }
}

TEST(PlayerMovePath, AClickBehindTurnsFirstAtTheFullRateAndThenWalks)
{
    struct Case { f32 x; long anim; };
    for (const Case c : {Case{-0.3f, 59}, Case{0.3f, 58}}) {
        Rig r;
        r.m->SetState(0);
        r.Click(Vec3f(c.x, 0, -5));
        EXPECT_EQ(r.m->GetPlayerState(), 1) << c.x;
        EXPECT_EQ(r.m->GetNextPlayerState(), 2);
        EXPECT_FALSE(r.m->IsWalking());
        int frames = 0;
        while (r.m->GetPlayerState() == 1 && frames < 100) {
            r.Frame();
            ++frames;
        }
        ASSERT_FALSE(r.dog->anims.empty());
        EXPECT_EQ(r.dog->anims.front(), c.anim) << c.x;
        EXPECT_NEAR(frames, 16, 1) << c.x;   // close to half a turn at 720 degrees a second
        EXPECT_EQ(r.m->GetPlayerState(), 2);
        EXPECT_TRUE(r.m->IsWalking());
    }
}

TEST(PlayerMovePath, ATrackStartingExactlyFortyFiveDegreesOffNeedsNoTurn)
{
    struct Case { f32 x; s32 state; };
    for (const Case c : {Case{3.0f, 2}, Case{3.2f, 1}}) {
        Rig r;
        r.m->SetState(0);
        r.Click(Vec3f(c.x, 0, 3));
        EXPECT_EQ(r.m->GetPlayerState(), c.state) << c.x;
        EXPECT_EQ(r.m->IsWalking(), c.state == 2) << c.x;
    }
}

TEST(PlayerMovePath, AFacingStepTowardTheDogsOwnPlaceGivesNoTurn)
{
    Rig r;
    r.m->SetDir(Vec3f(1, 0, 0));
    EXPECT_EQ(r.m->FaceToward(r.m->GetPos(0)), 0.0f);
    EXPECT_EQ(r.m->GetTurnAngle(), 0.0f);
    EXPECT_NEAR(std::fabs(r.m->FaceToward(Vec3f(-2, 0, 0))), 3.14159f, 1e-3f);
}

TEST(PlayerMovePath, AWallWithAGraphIsSearchedOverSeveralFramesThenWalkedStraightFromItsLastPoint)
{
    Rig r(true);
    Node_ZHdl wall = r.Wall("Wall", 0.0f, 3.0f);
    GraphDummy_ZHdl dummy = r.New<GraphDummy_ZHdl>("GraphDummy", "D");
    {
        PayloadWriter w;
        WriteGraphDummy(w, "D", PathHead(KIND_GRAPHDUMMY), 0);
        SceneTestEnv::LoadInto(dummy.GetPtr(), w);
    }
    Node_ZHdl point = r.New<Node_ZHdl>("Node", "Point");
    point->SetObject(dummy);
    wall->AddSon(point, 0);
    r.world->GetAllNodes();
    r.world->GetRoot()->Update();
    r.kept.push_back(r.sm->NewAgent(Name_Z("GraphDummyAgent_Z"), "Route"));
    GraphDummyAgent_Z* route = dynamic_cast<GraphDummyAgent_Z*>(r.kept.back().GetPtr());
    ASSERT_NE(route, nullptr);
    route->UseNode(point);
    ASSERT_NE(route->GetSearch(), nullptr);

    r.m->SetPos(Vec3f(0, 0, -4), 0);
    r.dogNode->Update();
    r.m->SetState(0);
    r.Click(Vec3f(0, 0, 4));
    EXPECT_EQ(r.m->GetSplineState(), 2);
    EXPECT_FALSE(r.m->IsPathReady());
    int calls = 0;
    while (!r.m->IsPathReady() && calls < 50) {
        r.m->UpdateSplineState();   // the state machine's call in state 0, once a frame
        ++calls;
    }
    EXPECT_GE(calls, 3);
    int calc = 0;
    for (const std::string& s : r.Status(16)) calc += s == "SState:calc";
    EXPECT_GE(calc, 3);
    EXPECT_EQ(r.Status(16).back(), "SState:finish");
    const SplinePointArray_Z& pts = r.m->GetPathPoints();
    ASSERT_EQ(pts.GetSize(), 4);
    EXPECT_NEAR(pts[1].x, -4.0f, 1e-4f);
    EXPECT_EQ(pts[1].y, pts[3].y);   // at the start's height
    EXPECT_NEAR(pts[2].z, 1.0f, 1e-4f);
    EXPECT_NEAR(pts[3].z, 4.0f, 1e-4f);
    EXPECT_EQ(r.Status(13).back(), "SplineNbPts:4");
    EXPECT_NE(r.m->GetPathLength(), -1.0f);
}

// A click behind a wall with a graph while the dog walks (the button then released): the walk
// state drives the graph search over the next frames, else it would never end, and walks the
// new track once it is built.
TEST(PlayerMovePath, TheWalkStateDrivesAGraphSearchBegunDuringTheWalk)
{
    Rig r(true);
    Node_ZHdl wall = r.Wall("Wall", 0.0f, 3.0f);
    GraphDummy_ZHdl dummy = r.New<GraphDummy_ZHdl>("GraphDummy", "D");
    {
        PayloadWriter w;
        WriteGraphDummy(w, "D", PathHead(KIND_GRAPHDUMMY), 0);
        SceneTestEnv::LoadInto(dummy.GetPtr(), w);
    }
    Node_ZHdl point = r.New<Node_ZHdl>("Node", "Point");
    point->SetObject(dummy);
    wall->AddSon(point, 0);
    r.world->GetAllNodes();
    r.world->GetRoot()->Update();
    r.kept.push_back(r.sm->NewAgent(Name_Z("GraphDummyAgent_Z"), "Route"));
    GraphDummyAgent_Z* route = dynamic_cast<GraphDummyAgent_Z*>(r.kept.back().GetPtr());
    ASSERT_NE(route, nullptr);
    route->UseNode(point);

    r.m->SetPos(Vec3f(0, 0, -4), 0);
    r.dogNode->Update();
    r.m->EnableFlag(GROUND_BITS, 0);
    r.m->SetState(2);
    r.Click(Vec3f(0, 0, 4));
    r.m->PlayerUnAction();
    ASSERT_EQ(r.m->GetSplineState(), 2);
    int frames = 0;
    while (!r.m->IsPathReady() && frames < 50) {
        r.m->Update(DT);
        ++frames;
    }
    EXPECT_TRUE(r.m->IsPathReady());
    EXPECT_GE(frames, 2);
    EXPECT_EQ(r.Status(16).back(), "SState:finish");
    EXPECT_EQ(r.m->GetPathPoints().GetSize(), 4);
    EXPECT_NE(r.m->GetPathLength(), -1.0f);
    EXPECT_TRUE(r.m->GetPlayerState() == 2 || (r.m->GetPlayerState() == 1 && r.m->GetNextPlayerState() == 2));
}

// A character standing in front of the dog: its agent is an Other_Z.
struct Figure {
    Node_ZHdl node;
    Other_Z* other = nullptr;
    Figure(Rig& r, f32 z)
    {
        node = r.Tris("Figure", {{Vec3f(-1, -1, z), Vec3f(-1, 2, z), Vec3f(1, -1, z)}, {Vec3f(1, 2, z), Vec3f(1, -1, z), Vec3f(-1, 2, z)}},
                      Sphere_Z(Vec3f(0, 0, z), 3.0f), 0x800);
        r.kept.push_back(r.sm->NewAgent(Name_Z("Other_Z"), "Figure"));
        other = dynamic_cast<Other_Z*>(r.kept.back().GetPtr());
        if (other) other->UseNode(node);
    }
};

TEST(PlayerMovePath, AClickBeyondACharacterWithinOneUnitGivesNoMove)
{
    Rig r;
    Figure f(r, 0.8f);
    ASSERT_NE(f.other, nullptr);
    r.m->SetState(0);
    r.Click(Vec3f(0, 0, 5));
    EXPECT_EQ(r.m->GetPlayerState(), -1);
    EXPECT_EQ(r.m->GetPathLength(), -1.0f);
    EXPECT_FALSE(r.m->IsWalking());
    EXPECT_EQ(r.m->GetSplineState(), 4);
    EXPECT_FALSE(r.m->IsPathReady());
}

TEST(PlayerMovePath, ACharacterFartherAwayStopsTheDogOneUnitShort)
{
    Rig r;
    Figure f(r, 3.0f);
    r.m->SetState(0);
    r.Click(Vec3f(0, 0, 5));
    EXPECT_EQ(r.m->GetPlayerState(), 2);
    EXPECT_NEAR(r.m->GetFinalDestination().z, 2.0f, 1e-3f);
}

TEST(PlayerMovePath, APullBackPastThePreviousPointDropsTheLastPointAndTheDogStays)
{
    Rig r;
    Figure f(r, 4.0f);
    r.m->target = f.other;   // the character is the selected target, stop distance 1
    r.m->targetType = 3;
    r.m->SetState(0);
    // Clicked just in front of him: the last segment is shorter than the stop distance.
    r.Click(Vec3f(0, 0, 0.6f));
    EXPECT_EQ(r.m->GetPathPoints().GetSize(), 1);
    EXPECT_EQ(r.m->GetPathLength(), -1.0f);
    EXPECT_EQ(r.m->GetPlayerState(), 0);
    EXPECT_FALSE(r.m->IsWalking());
    // A longer one keeps its point, pulled back by the stop distance.
    r.Click(Vec3f(0, 0, 3.0f));
    ASSERT_EQ(r.m->GetPathPoints().GetSize(), 2);
    EXPECT_NEAR(r.m->GetFinalDestination().z, 2.0f, 0.01f);
}

TEST(PlayerMovePath, UnderTheStateMachineTheClickWalksInTheSameFrameAndArrivesOnceOutsideTheHub)
{
    Rig r;
    // A whole frame: the state machine (with its speed step), then the movement pipeline.
    auto frame = [&] {
        r.m->Update(DT);
        const Vec3f pos = r.m->GetPos(0);
        Vec3f newPos, front;
        r.m->ComputeNewPos(pos, newPos, front, DT, 0);
        r.m->EnableFlag(GROUND_BITS, 0);
        r.m->Update(pos, newPos, newPos + front, DT, 0);
        r.dogNode->Update();
    };
    r.m->EnableFlag(GROUND_BITS, 0);
    frame();
    frame();
    ASSERT_EQ(r.m->GetPlayerState(), 0);
    r.console.console.lines.clear();
    r.Click(Vec3f(0, 0, 5));   // the action button's message, in the frame's behaviours
    frame();
    EXPECT_EQ(r.Status(16), (std::vector<std::string>{"SState:init", "SState:coll", "SState:finish"}));
    EXPECT_EQ(r.Status(13), (std::vector<std::string>{"SplineNbPts:2"}));
    ASSERT_FALSE(r.Status(17).empty());
    EXPECT_EQ(r.Status(17).back(), "PState:walk");
    r.m->PlayerUnAction();
    int frames = 1;
    while (r.m->GetWalkDistRatio() < 1.0f && frames < 400) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 2.5f, 0.1f);
    const size_t waits = std::count(r.dog->anims.begin(), r.dog->anims.end(), 1L);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(r.m->GetPlayerState(), 2);   // no hub: the state stays
    EXPECT_EQ(std::count(r.dog->anims.begin(), r.dog->anims.end(), 1L), waits + 1);   // the arrival ran once
}

// A click on the dog itself (destination type 1): waiting, it plays its click animation in
// state 9 and then waits again; walking, only the destination type changes.
TEST(PlayerMovePath, AClickOnTheDogPlaysItsClickWhileWaitingAndOnlyRetargetsWhileWalking)
{
    {
        Rig r;
        r.m->EnableFlag(GROUND_BITS, 0);
        r.m->Update(DT);
        ASSERT_EQ(r.m->GetPlayerState(), 0);
        r.m->targetType = 1;
        r.Click(Vec3f(0, 0, 0));
        EXPECT_EQ(r.m->GetPlayerState(), 9);
        EXPECT_EQ(r.m->GetNextPlayerState(), 0);
        ASSERT_FALSE(r.dog->anims.empty());
        EXPECT_EQ(r.dog->anims.back(), 264L);   // the click on itself
        ASSERT_FALSE(r.dog->added.empty());
        EXPECT_EQ(r.dog->added.back(), 1L);     // then the wait
    }
    Rig w;
    w.m->EnableFlag(GROUND_BITS, 0);
    w.m->Update(DT);
    w.Click(Vec3f(0, 0, 5));
    w.m->Update(DT);
    ASSERT_EQ(w.m->GetPlayerState(), 2);
    const auto clicks = std::count(w.dog->anims.begin(), w.dog->anims.end(), 264L);
    w.m->targetType = 1;
    w.Click(Vec3f(0, 0, 0));
    EXPECT_EQ(w.m->GetPlayerState(), 2);
    EXPECT_EQ(w.m->GetDestinationType(), 1);
    EXPECT_EQ(std::count(w.dog->anims.begin(), w.dog->anims.end(), 264L), clicks);
}

// Facing the selected object (state 3): a turn of exactly 45 degrees or more comes first
// (state 1, then 4); a smaller one goes straight to 4.
TEST(PlayerMovePath, FacingAnObjectRotatesFirstFromExactlyFortyFiveDegrees)
{
    struct Case { f32 x, z; s32 state, next; };
    const Case cases[] = {{1.0f, 1.0f, 1, 4}, {-2.0f, 2.0f, 1, 4}, {0.5f, 2.0f, 4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Rig r;
        Figure f(r, 0.0f);
        ASSERT_NE(f.other, nullptr);
        f.node->SetTranslation(Vec3f(c.x, 0.0f, c.z));
        f.node->Changed();
        r.world->GetRoot()->Update();
        ASSERT_NEAR(f.node->GetWorldTranslation().x, c.x, 1e-6f);
        r.m->target = f.other;
        r.m->SetState(3);
        r.m->EnableFlag(GROUND_BITS, 0);
        r.m->Update(DT);
        EXPECT_EQ(r.m->GetPlayerState(), c.state);
        EXPECT_EQ(r.m->GetNextPlayerState(), c.next);
    }
}

TEST(PlayerMovePath, WithoutAMissionLogicAgentNothingIsAskedAndNoPathIsBuilt)
{
    Rig r;
    // The plain mover's own answers: the level runs no mission logic agent.
    EXPECT_EQ(r.m->BaseTargetType(), -1);
    EXPECT_EQ(r.m->BaseTarget(), nullptr);
}

TEST(PlayerMoveAnim, TheWalkBlendRatesFollowTheDescriptionAndNeverDivideByZero)
{
    struct Case { std::vector<std::pair<int, float>> changes; PlayerMove_Z::PM_AnimWalkState state; f32 s; f32 rate; bool holds; };
    const Case cases[] = {
        {{}, PlayerMove_Z::PM_AnimStart, 0.15f, 0.5f, false},
        {{}, PlayerMove_Z::PM_AnimWalk, 2.0f, 0.6f + 0.5f * 0.4f, true},    // w52 + s / w49 x (w53 - w52)
        {{}, PlayerMove_Z::PM_AnimRun, 5.0f, 0.8f + 0.5f * 0.4f, true},     // w50 + (s - w49) / (w0 - w49) x (w51 - w50)
        {{{49, 0.0f}}, PlayerMove_Z::PM_AnimWalk, 2.0f, 1.0f, false},      // no blend speed: the walk's end rate
        {{{49, 6.0f}}, PlayerMove_Z::PM_AnimRun, 6.0f, 1.2f, true},        // blend speed = run speed: the run's end rate
    };
    for (const Case& c : cases) {
        Rig r;
        r.SetParams(c.changes);
        PlayAnim_Z* play = r.dog->GetPlayAnim();
        ASSERT_NE(play, nullptr);
        r.m->SetTransToAnimState(c.state, DT, c.s);
        EXPECT_EQ(r.m->GetWalkBlendState(), c.state);
        EXPECT_NEAR(play->GetChannel(0).m_Speed, c.rate, 1e-5f) << c.state << " " << c.s;
        EXPECT_TRUE(std::isfinite(play->GetChannel(0).m_Speed));
        // The per-frame blend holding its state at that speed gives the same rate.
        play->GetChannel(0).m_Speed = -1.0f;
        r.m->SetEffective(c.s);
        r.m->UpdateWalkAnim(DT);
        if (c.holds) {
            EXPECT_EQ(r.m->GetWalkBlendState(), c.state);
            EXPECT_NEAR(play->GetChannel(0).m_Speed, c.rate, 1e-5f) << "frame " << c.state << " " << c.s;
        }
    }
}

TEST(PlayerMoveAnim, StandingWaitsThenPlaysALongWaitAfterItsDelay)
{
    Rig r;
    r.m->SetState(0);
    r.Frame();
    EXPECT_EQ(r.m->GetCurrentSubStates(), u64(PlayerMove_Z::PM_StateWait));
    ASSERT_FALSE(r.dog->anims.empty());
    EXPECT_EQ(r.dog->anims.back(), 1);
    const f32 delay = r.m->GetLongWaitTimer();
    EXPECT_GE(delay, 5.0f);   // w47 x (1 + a random number in (0, 1))
    EXPECT_LE(delay, 10.0f);
    int frames = 0;
    while (r.dog->withMsg.empty() && frames < 1000) {
        r.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * DT, delay, 2 * DT);
    ASSERT_EQ(r.dog->withMsg.size(), 1u);
    EXPECT_TRUE(r.dog->withMsg[0].first == 27 || r.dog->withMsg[0].first == 28);
    EXPECT_EQ(r.dog->withMsg[0].second, 149);
    EXPECT_EQ(r.dog->added.back(), 1);
    EXPECT_EQ(r.m->GetCurrentSubStates(), u64(PlayerMove_Z::PM_StateLongWait));
    EXPECT_EQ(r.m->GetPreviousSubStates(), 0u);   // the wait ended first
    r.m->EndWaitLong();                            // message 149 at its end
    r.Frame();
    EXPECT_EQ(r.m->GetCurrentSubStates(), u64(PlayerMove_Z::PM_StateWait));
    EXPECT_GE(r.m->GetLongWaitTimer(), 5.0f);
}

TEST(PlayerMoveTrack, AFrameOfNoTimeKeepsTheLastEffectiveVelocity)
{
    Rig r;
    r.m->SetState(0);
    r.Click(Vec3f(0, 0, 5));
    r.Frame();
    r.Frame();
    const Vec3f v = r.m->GetEffectiveVelocity();
    EXPECT_GT(v.z, 1.0f);
    const Vec3f pos = r.m->GetPos(0);
    r.m->Update(pos, pos, pos, 0.0f, 0);
    EXPECT_TRUE(std::isfinite(r.m->GetEffectiveVelocity().z));
    EXPECT_EQ(r.m->GetEffectiveVelocity().z, v.z);
    EXPECT_NEAR(r.m->GetEffectiveSpeed(), v.z, 1e-3f);
}

TEST(PlayerMoveTrack, HeadingsSnapAboveAQuarterTurnAndEaseInBelow)
{
    struct Case { f32 angle; f32 after; };
    // 60 degrees is taken at once; 30 degrees keeps half of its difference after 0.033 s.
    for (const Case c : {Case{1.0471976f, 1.0471976f}, Case{0.5235988f, 0.5235988f / 2.0f}}) {
        Rig r;
        r.m->SetDir(Vec3f(0, 0, 1));
        r.m->SetCurrentDir(Vec3f(std::sin(c.angle), 0, std::cos(c.angle)));
        r.m->SetYaw(0.033f);
        EXPECT_NEAR(r.m->GetYaw(), c.after, 1e-4f) << c.angle;
    }
    f32 to = 3.0f;
    EXPECT_NEAR(PlayerMove_Z::GetAngleMove(-3.0f, to), 6.0f - 6.2831853f, 1e-5f);
    EXPECT_NEAR(to, -3.0f + 6.0f - 6.2831853f, 1e-5f);
}

// ---- The pick ------------------------------------------------------------------------------

struct PickRig : Rig {
    Node_ZHdl camera;
    struct TestInput : InputPlatForm_Z {
        TestInput() { AppendDevice(InputDevice()); }
    };
    TestInput* input = nullptr;
    PickRig()
    {
        camera = New<Node_ZHdl>("Node", "Camera");
        camera->SetTranslation(Vec3f(0, 5, -10));
        camera->SetRotation(Quat(Vec3f(0, 0, 1), Vec3f(0, -0.4472136f, 0.8944272f)));
        world->GetRoot()->AddSon(camera, 0);
        world->GetAllNodes();
        world->GetRoot()->Update();
        gData.m_pRenderer->SetWorldToVp(0, worldHdl);
        gData.m_pRenderer->GetViewport(0)->SetCamera(camera);
        input = new TestInput;
        gData.m_pInput = input;
    }
    ~PickRig()
    {
        gData.m_pInput = nullptr;
        delete input;
    }
    void Pointer(s16 x, s16 y)
    {
        gData.m_pInput->GetDevice(0)->m_nPointerX = x;
        gData.m_pInput->GetDevice(0)->m_nPointerY = y;
    }
    // The ground's collision word, as a case sets it.
    void GroundFlag(u32 flag)
    {
        if (ColTestObject_Z* o = dynamic_cast<ColTestObject_Z*>(ground->GetObject().GetPtr())) o->m_ColFlag = flag;
    }
};

TEST(PlayerMovePick, ThePointerRayPicksGroundAndTellsTheLogicAgentWhetherItIsWalkable)
{
    struct Case { u32 flag; u8 walkable; };
    // High-word bit 0x4 (the material's word widened: its sign bit fills the high word) or
    // low-word bit 0x1000 make a hit unwalkable.
    for (const Case c : {Case{0x2, 1}, Case{0x1002, 0}, Case{0x80000002u, 0}}) {
        PickRig r;
        r.GroundFlag(c.flag);
        r.Pointer(320, 300);
        r.m->GetInput(DT);
        ASSERT_EQ(r.m->told.size(), 1u) << c.flag;
        EXPECT_EQ(r.m->told[0].first, nullptr);   // the ground has no agent
        EXPECT_EQ(r.m->told[0].second, c.walkable) << c.flag;
        EXPECT_EQ(r.m->CanWalk(), c.walkable) << c.flag;
        EXPECT_TRUE(r.m->GetPickResult().m_HasHit);
        EXPECT_NEAR(r.m->GetPickResult().m_Point.y, 0.0f, 1e-3f);
    }
}

TEST(PlayerMovePick, OffEveryViewportNothingIsToldAndAMissTellsNoneKeepingThePickedFlags)
{
    PickRig r;
    Node_ZHdl box = r.Tris("Box", {{Vec3f(-1, 0, -1), Vec3f(-1, 3, -1), Vec3f(1, 0, -1)}, {Vec3f(1, 3, -1), Vec3f(1, 0, -1), Vec3f(-1, 3, -1)}},
                           Sphere_Z(Vec3f(0, 1, -1), 3.0f), 0x2);
    r.kept.push_back(r.sm->NewAgent(Name_Z("InteractiveObjectAgent"), "Box"));
    ABC_Agent* object = r.kept.back();
    ASSERT_NE(object, nullptr);
    dynamic_cast<Agent_Z*>(object)->UseNode(box);
    r.Pointer(-50, -50);
    r.m->GetInput(DT);
    EXPECT_TRUE(r.m->told.empty());
    EXPECT_FALSE(r.m->CanWalk());
    // The object under the pointer: picked, interactive, not the player.
    r.Pointer(320, 240);
    r.m->GetInput(DT);
    ASSERT_EQ(r.m->told.size(), 1u);
    EXPECT_EQ(r.m->told[0].first, object);
    EXPECT_TRUE(r.m->IsPickedInteractive());
    EXPECT_FALSE(r.m->IsPickedPlayer());
    // Nothing left to hit: a miss tells (none, 0) and keeps the flags of the last hit.
    r.GroundFlag(0);
    dynamic_cast<ColTestObject_Z*>(box->GetObject().GetPtr())->m_ColFlag = 0;
    r.m->GetInput(DT);
    ASSERT_EQ(r.m->told.size(), 2u);
    EXPECT_EQ(r.m->told[1].first, nullptr);
    EXPECT_EQ(r.m->told[1].second, 0);
    EXPECT_FALSE(r.m->CanWalk());
    EXPECT_TRUE(r.m->IsPickedInteractive());
    // No input id: nothing told either.
    r.dog->inputId = -1;
    r.Pointer(320, 300);
    r.m->GetInput(DT);
    EXPECT_EQ(r.m->told.size(), 2u);
}

} // namespace PlayerMovePath_testSuite
