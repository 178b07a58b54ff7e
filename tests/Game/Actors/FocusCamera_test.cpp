// The focus camera: message 162 turns the camera's aim to the focus target after 0.2 s, over
// 2.0 s eased, without moving it; the end is told once (message 175) to the game's first
// camera agent and the logic agent, and a request during a move starts it again.
#include "Support/ShellTestEnv.h"
#include "Actors/FocusCameraAgent.h"
#include "Actors/FocusCameraManipulator.h"
#include "Agents/Camera_Z.h"
#include "Render/Viewport_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace FocusCamera_testSuite {

// Every message 175 each recorder gets, with its parameter.
inline std::vector<std::pair<std::string, float>>& Ends()
{
    static std::vector<std::pair<std::string, float>> ends;
    return ends;
}

class EndLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(EndLogic, BaseLogicAgent_Z)
public:
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<EndLogic>({}); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_CAMERA_MOVE_END) Ends().push_back({"logic", p});
        BaseLogicAgent_Z::Receive(id, sender, p);
    }
};
HANDLE_CLASS_Z(EndLogic)

class EndCamera : public CameraAgent_Z {
    AGENT_CLASS_Z(EndCamera, CameraAgent_Z)
public:
    static void InitClass() { CameraAgent_Z::InitClass(); DeclareClass<EndCamera>({}); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        if (id == MSG_CAMERA_MOVE_END) Ends().push_back({"camera", p});
        CameraAgent_Z::Receive(id, sender, p);
    }
};
HANDLE_CLASS_Z(EndCamera)

// A game whose first camera agent records; the focus camera on viewport 0, whose camera
// stands at (1, 2, 3) and looks at the origin.
struct FocusScene : ShellTestEnv {
    World_ZHdl world;
    Node_ZHdl camNode;
    Camera_ZHdl cam;
    FocusCameraAgent* agent = nullptr;
    FocusCameraManipulator* focus = nullptr;

    FocusScene()
    {
        Ends().clear();
        EndLogic::InitClass();
        cm().Register<EndLogic>("EndLogic", "BaseLogicAgent_Z");
        EndCamera::InitClass();
        cm().Register<EndCamera>("EndCamera", "CameraAgent_Z");
        world = NewWorld("W");
        EXPECT_TRUE(gm().AddGame(world, "W", 1, 1, Name_Z("EndCamera")));
        ABC_AgentHdl logic = sm->NewAgent(Name_Z("EndLogic"), "Logic");
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logic));
        cam = New<Camera_ZHdl>("Camera", "FocusCam");
        camNode = AddNode(world, "FocusCamNode", Object_ZHdl(cam));
        camNode->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
        camNode->InitNode();
        cam->SetTarget(Vec3f(0.0f, 0.0f, 0.0f));
        gData.m_pRenderer->GetViewport(0)->SetCamera(camNode);
        gData.m_pRenderer->SetWorldToVp(0, world);
        agentHdl = sm->NewAgent(Name_Z("FocusCameraAgent"), "Focus");
        agent = dynamic_cast<FocusCameraAgent*>(agentHdl.GetPtr());
        if (agent) {
            agent->SetViewport(0);
            focus = agent->GetFocusManipulator();
        }
    }
    ~FocusScene()
    {
        Ends().clear();
        EndLogic::CleanClass();
        EndCamera::CleanClass();
    }
    void Ask()
    {
        agent->Receive(MSG_CAMERA_CHANGE_POS, BaseObject_ZHdl(), 0.0f);
        sm->Cycle(0.0f);
    }
    // One frame of the manipulator while it is active, then the agents' messages.
    void Frame(float dt)
    {
        if (focus->IsActive()) focus->Update(dt);
        sm->Cycle(0.0f);
    }
    ABC_AgentHdl agentHdl;
};

TEST(FocusCamera, TheAgentMakesItsManipulatorInactiveAndNoZoneCamera)
{
    FocusScene s;
    ASSERT_NE(s.agent, nullptr);
    EXPECT_FALSE(s.agent->HasFlags(AGENT_FLAG_CAMERA_ZONE));
    EXPECT_TRUE(s.agent->HasFlags(AGENT_FLAG_HELD));
    ASSERT_NE(s.focus, nullptr);
    EXPECT_FALSE(s.focus->IsActive());
    s.agent->Restore();      // a game's restore leaves it asleep
    EXPECT_FALSE(s.focus->IsActive());
}

// The aim goes from the present target to the focus target in 2.0 s after 0.2 s, eased; a
// second request mid-move starts again from the focus target; one 175 at the very end to
// the first camera agent and the logic agent; the camera never moves.
TEST(FocusCamera, ASecondRequestMidMoveRestartsAndTheEndIsToldOnce)
{
    FocusScene s;
    ASSERT_NE(s.focus, nullptr);
    const Vec3f at(1.0f, 2.0f, 3.0f), focus(10.0f, 0.0f, 0.0f);
    s.focus->SetFocusTarget(focus);
    s.Ask();
    EXPECT_TRUE(s.focus->IsActive());
    // The first update starts from the present aim; a step above 0.2 s starts the move at
    // once, at s = 0.
    s.Frame(0.25f);
    EXPECT_FALSE(s.focus->IsWaiting());
    EXPECT_EQ(s.focus->GetTimer(), 0.0f);
    EXPECT_NEAR(s.cam->GetTarget().x, 0.0f, 1e-4f);
    for (int i = 0; i < 4; ++i) s.Frame(0.25f);     // 1.0 s: half way
    EXPECT_NEAR(s.cam->GetTarget().x, 5.0f, 1e-3f);
    EXPECT_EQ(s.camNode->GetTranslation(), at);
    EXPECT_TRUE(Ends().empty());

    // Asked again: the wait and the move start over, from the focus target.
    s.Ask();
    EXPECT_TRUE(s.focus->IsWaiting());
    s.Frame(0.125f);
    EXPECT_TRUE(s.focus->IsWaiting());
    s.Frame(0.125f);                                // 0.25 s: the move starts, at s = 0
    EXPECT_FALSE(s.focus->IsWaiting());
    EXPECT_NEAR(s.cam->GetTarget().x, 10.0f, 1e-4f);
    for (int i = 0; i < 15; ++i) s.Frame(0.125f);   // 1.875 s
    EXPECT_TRUE(Ends().empty());
    EXPECT_TRUE(s.focus->IsActive());
    s.Frame(0.125f);                                // 2.0 s: the end
    EXPECT_FALSE(s.focus->IsActive());
    ASSERT_EQ(Ends().size(), 2u);
    std::vector<std::string> who = {Ends()[0].first, Ends()[1].first};
    std::sort(who.begin(), who.end());
    EXPECT_EQ(who, (std::vector<std::string>{"camera", "logic"}));
    for (const auto& e : Ends()) EXPECT_EQ(e.second, -1612.0f);
    EXPECT_EQ(s.camNode->GetTranslation(), at);
    EXPECT_NEAR(s.cam->GetTarget().x, 10.0f, 1e-4f);
    for (int i = 0; i < 5; ++i) s.Frame(0.1f);     // asleep: nothing more
    EXPECT_EQ(Ends().size(), 2u);
}

// The ease: s = 0.5 (1 + sin(pi t / 2 - pi / 2)) of the aim, zero speed at both ends.
TEST(FocusCamera, TheAimFollowsTheEase)
{
    FocusScene s;
    ASSERT_NE(s.focus, nullptr);
    s.focus->SetFocusTarget(Vec3f(0.0f, 0.0f, -8.0f));
    s.Ask();
    s.Frame(0.2f);          // the wait ends in this update
    const float dt = 0.1f;
    float t = 0.0f;
    for (int i = 0; i < 20; ++i) {
        s.Frame(dt);
        t += dt;
        const float e = 0.5f * (1.0f + std::sin(3.14159265f * std::min(t, 2.0f) / 2.0f - 1.5707963f));
        EXPECT_NEAR(s.cam->GetTarget().z, -8.0f * e, 2e-3f) << t;
    }
}

} // namespace FocusCamera_testSuite
