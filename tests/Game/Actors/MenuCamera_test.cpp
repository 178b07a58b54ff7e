// The menu camera: the first scene of a run starts at station 1, a new scene at the station
// the previous one ended on; message 162 cuts to the station of its truncated parameter (the
// last of a cycle's wins); a missing station changes nothing; a move waits 0.02 s, runs
// 0.01 s eased and ends with message 175 to the first camera agent and the logic agent.
#include "Support/ShellTestEnv.h"
#include "Actors/MenuCameraAgent.h"
#include "Actors/MenuManipulatorCamera.h"
#include "Agents/Camera_Z.h"
#include "Render/Viewport_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace MenuCamera_testSuite {

inline std::vector<std::string>& MenuEnds()
{
    static std::vector<std::string> ends;
    return ends;
}

class MenuEndLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(MenuEndLogic, BaseLogicAgent_Z)
public:
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<MenuEndLogic>({}); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_CAMERA_MOVE_END) MenuEnds().push_back("logic");
        BaseLogicAgent_Z::Receive(id, sender, p);
    }
};
HANDLE_CLASS_Z(MenuEndLogic)

class MenuEndCamera : public CameraAgent_Z {
    AGENT_CLASS_Z(MenuEndCamera, CameraAgent_Z)
public:
    static void InitClass() { CameraAgent_Z::InitClass(); DeclareClass<MenuEndCamera>({}); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_CAMERA_MOVE_END) MenuEnds().push_back("camera");
        CameraAgent_Z::Receive(id, sender, p);
    }
};
HANDLE_CLASS_Z(MenuEndCamera)

Vec3f Station(int n) { return Vec3f(10.0f * f32(n), 1.0f, 5.0f); }
Vec3f Aim(int n) { return Vec3f(10.0f * f32(n), 0.0f, 0.0f); }

// A menu scene: stations 1 to 3 (position 10n, 1, 5 aiming at 10n, 0, 0), a camera on
// viewport 0 at the origin, a logic agent and a game whose first camera agent records.
struct MenuScene : ShellTestEnv {
    World_ZHdl world;
    Node_ZHdl camNode;
    Camera_ZHdl cam;
    ABC_AgentHdl agentHdl;
    MenuCameraAgent* agent = nullptr;
    MenuManipulatorCamera* menu = nullptr;

    explicit MenuScene(bool runStart = true)
    {
        // The station survives scenes, not runs: a run starts at 1.
        if (runStart) MenuManipulatorCamera::Pos = 1;
        MenuEnds().clear();
        MenuEndLogic::InitClass();
        cm().Register<MenuEndLogic>("MenuEndLogic", "BaseLogicAgent_Z");
        MenuEndCamera::InitClass();
        cm().Register<MenuEndCamera>("MenuEndCamera", "CameraAgent_Z");
        world = NewWorld("Menu");
        EXPECT_TRUE(gm().AddGame(world, "Menu", 1, 1, Name_Z("MenuEndCamera")));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(sm->NewAgent(Name_Z("MenuEndLogic"), "Logic")));
        for (int n = 1; n <= 3; ++n) {
            const std::string pos = "POSCAM" + std::to_string(n), target = "TARGET" + std::to_string(n);
            AddNode(world, pos.c_str(), Object_ZHdl())->SetTranslation(Station(n));
            AddNode(world, target.c_str(), Object_ZHdl())->SetTranslation(Aim(n));
        }
        world->GetRoot()->Changed();
        world->GetRoot()->Update();
        cam = New<Camera_ZHdl>("Camera", "MenuCam");
        camNode = AddNode(world, "MenuCamNode", Object_ZHdl(cam));
        camNode->InitNode();
        cam->SetTarget(Vec3f(0.0f, 0.0f, -1.0f));
        gData.m_pRenderer->GetViewport(0)->SetCamera(camNode);
        gData.m_pRenderer->SetWorldToVp(0, world);
        agentHdl = sm->NewAgent(Name_Z("MenuCameraAgent"), "MenuCamera");
        agent = dynamic_cast<MenuCameraAgent*>(agentHdl.GetPtr());
        if (agent) {
            agent->SetViewport(0);
            menu = agent->GetMenuManipulator();
        }
    }
    ~MenuScene()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        MenuEnds().clear();
        MenuEndLogic::CleanClass();
        MenuEndCamera::CleanClass();
    }
    void Ask(float param)
    {
        agent->Receive(MSG_CAMERA_CHANGE_POS, BaseObject_ZHdl(), param);
    }
    void Frame(float dt)
    {
        if (menu->IsActive()) menu->Update(dt);
        sm->Cycle(0.0f);
    }
    Vec3f At() const { return camNode->GetTranslation(); }
};

TEST(MenuCamera, TheFirstSceneOfARunStartsAtStationOne)
{
    MenuScene s;
    ASSERT_NE(s.agent, nullptr);
    EXPECT_FALSE(s.agent->HasFlags(AGENT_FLAG_CAMERA_ZONE));
    EXPECT_TRUE(s.agent->HasFlags(AGENT_FLAG_HELD));
    ASSERT_NE(s.menu, nullptr);
    EXPECT_TRUE(s.menu->IsActive());
    s.Frame(1.0f / 60.0f);
    EXPECT_EQ(s.At(), Station(1));
    EXPECT_EQ(s.cam->GetTarget(), Aim(1));
    EXPECT_FALSE(s.menu->IsActive());
    EXPECT_TRUE(MenuEnds().empty());
}

// 162 with 2.9 cuts to station 2; two in one cycle: the last wins; a scene after station 3
// starts at 3; a station the world lacks changes nothing.
TEST(MenuCamera, MessagesCutToTheirStationAndTheNextSceneStartsThere)
{
    {
        MenuScene s;
        s.Frame(1.0f / 60.0f);
        s.Ask(2.9f);
        s.sm->Cycle(0.0f);
        EXPECT_EQ(s.At(), Station(2));
        EXPECT_EQ(s.cam->GetTarget(), Aim(2));
        EXPECT_EQ(MenuManipulatorCamera::Pos, 2);
        EXPECT_EQ(s.agent->GetStation(), 2);
        s.Ask(1.0f);
        s.Ask(3.0f);
        s.sm->Cycle(0.0f);
        EXPECT_EQ(s.At(), Station(3));
        s.Ask(7.0f);
        s.sm->Cycle(0.0f);
        EXPECT_EQ(s.At(), Station(3));
        EXPECT_EQ(MenuManipulatorCamera::Pos, 3);
    }
    MenuScene next(false);
    next.Frame(1.0f / 60.0f);
    EXPECT_EQ(next.At(), Station(3));
    EXPECT_EQ(next.cam->GetTarget(), Aim(3));
}

TEST(MenuCamera, AMoveWaitsThenEasesAndTellsItsEnd)
{
    MenuScene s;
    s.Frame(1.0f / 60.0f);
    s.menu->ChangePos(2, 1);
    EXPECT_TRUE(s.menu->IsActive());
    EXPECT_TRUE(s.menu->IsWaiting());
    s.Frame(0.01f);
    EXPECT_EQ(s.At(), Station(1));          // still waiting
    s.Frame(0.01f);                         // 0.02 s: the move starts at s = 0
    EXPECT_FALSE(s.menu->IsWaiting());
    EXPECT_EQ(s.At(), Station(1));
    s.Frame(0.005f);                        // half way
    EXPECT_NEAR(s.At().x, 15.0f, 1e-3f);
    EXPECT_TRUE(MenuEnds().empty());
    s.Frame(0.005f);
    EXPECT_EQ(s.At(), Station(2));
    EXPECT_EQ(s.cam->GetTarget(), Aim(2));
    EXPECT_FALSE(s.menu->IsActive());
    EXPECT_EQ(MenuEnds(), (std::vector<std::string>{"camera", "logic"}));
}

// A scene without stations: the camera stays where it is.
TEST(MenuCamera, WithoutStationsTheCameraStays)
{
    MenuScene s;
    MenuManipulatorCamera::Pos = 9;
    s.camNode->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    for (int i = 0; i < 4; ++i) s.Frame(0.01f);
    EXPECT_EQ(s.At(), Vec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.cam->GetTarget(), Vec3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(MenuManipulatorCamera::Pos, 9);
    MenuManipulatorCamera::Pos = 1;
}

} // namespace MenuCamera_testSuite
