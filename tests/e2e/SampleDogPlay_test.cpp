// The sample data set's dog as the program itself makes it: after the start script, the game
// has given the node "SampleDog" an animated agent whose player, sequence manager and animation
// class come from the node's data, and that player turns "SampleDogIdle" frame after frame: on
// the virtual clock the head ("TETE") stands elsewhere at frame 60 than at frame 30, and the
// tail's dynamic bones follow without breaking. Nothing here is built or kept by the test.
#include "Support/SampleProgram.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/SequenceManager_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "HostGx.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class SampleDogPlay : public SampleProgramTest {
protected:
    // The agent the program gave the placed dog, or null.
    static AnimatedAgent_Z* DogAgent()
    {
        GameManager_Z* gm = gData.m_pGameManager;
        if (!gm || gm->GetNbGames() < 1) return nullptr;
        World_Z* w = gm->GetGame(0)->GetWorld();
        Node_Z* dog = nullptr;
    if (w) dog = w->GetNodeByName(Name_Z("SampleDog"));
        return dog ? dynamic_cast<AnimatedAgent_Z*>(dog->GetAgent().GetPtr()) : nullptr;
    }
};

struct Pose {
    Vec3f at;
    Quat rot;
};

} // namespace

TEST_F(SampleDogPlay, TheProgramGivesTheDogAnAgentPlayingItsIdle)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frame();     // the start script's last lines, its handle collection among them
    World_Z* w = gData.m_pGameManager->GetGame(0)->GetWorld();
    ASSERT_NE(w, nullptr);
    Node_Z* dog = w->GetNodeByName(Name_Z("SampleDog"));
    ASSERT_NE(dog, nullptr);
    EXPECT_NE(dog->GetFlags() & 0x800u, 0u);

    AnimatedAgent_Z* agent = DogAgent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetNode().GetPtr(), dog);
    EXPECT_GE(agent->GetAnimClassId(), 0);
    EXPECT_TRUE(agent->GetSequenceManager().IsValid());
    Animation_ZHdl idle = agent->GetAnimation(0);
    ASSERT_TRUE(idle.IsValid());
    EXPECT_EQ(idle->GetName(), Name_Z("SampleDogIdle"));

    PlayAnim_Z* player = agent->GetPlayAnim();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsActive());
    EXPECT_EQ(player->GetNode().GetPtr(), dog);
    Skel_Z* skel = player->GetSkel();
    ASSERT_NE(skel, nullptr);
    EXPECT_EQ(skel->GetName(), Name_Z("SampleDogSkel"));
    EXPECT_EQ(player->GetChannel(0).GetAnim(), idle.GetPtr());
    EXPECT_TRUE(player->GetDynamicAnim().IsValid());     // the tail's DYN0 and DYN1

    AnimationManager_Z& am = *gData.m_pAnimationManager;
    Node_Z* head = skel->GetNode(am.GetFixedNodeId(AnimationManager_Z::FIXED_TETE));
    Node_Z* tip = skel->GetNode(am.GetNodeByName(Name_Z("DYN1")));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(tip, nullptr);

    // The frames count from the start script's end; its objects stay the program's own.
    Pose at30{}, at60{};
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        if (frame == 30) at30 = {head->GetWorldTranslation(), head->GetRotation()};
        if (frame == 60) at60 = {head->GetWorldTranslation(), head->GetRotation()};
        const Quat& q = tip->GetRotation();
        ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << frame;
    }
    EXPECT_EQ(DogAgent(), agent);
    EXPECT_EQ(agent->GetPlayAnim().GetPtr(), player);
    const float moved = std::fabs(at30.at.y - at60.at.y) + std::fabs(at30.rot.x - at60.rot.x);
    EXPECT_GT(moved, 0.01f);
    EXPECT_GT(player->GetChannel(0).m_Time, 0.0f);
    EXPECT_EQ(player->GetChannel(0).GetAnim(), idle.GetPtr());     // looping, still the idle
}

namespace {

std::vector<u8> ReadShot(const std::string& file)
{
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    if (!VIHostReadPng(file.c_str(), &rgb, &w, &h) || w != 640 || h != 480) return {};
    return rgb;
}

} // namespace

// The plain run of the binary: between frames 90 and 105 (the hub's fade-in over, its HUD
// shown) the picture changes where the dogs
// stand (the placed one plays its idle, the player's its wait) and nowhere else but where the
// hub's other moving things are. (With the hill in the world the idle starts
// at another frame, and frames 30 and 60 fall on the same pose of its loop.)
TEST_F(SampleDogPlay, PommetFramesNinetyAndOneHundredFiveDifferOnlyWhereTheDogStands)
{
    // The dog's rectangle, from the program run in process on the same data.
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frame();
    ScreenRect dog, player;
    ASSERT_TRUE(DogScreenRect(dog));
    // The player's dog waits on the same loop (its mover's wait animation).
    ASSERT_TRUE(DogScreenRect(player, "PLAYER01"));
    // The dog stands near the camera, yet most of the picture lies outside its rectangle.
    ASSERT_LT((dog.x1 - dog.x0) * (dog.y1 - dog.y0), 640 * 480 / 3) << dog.x0 << "," << dog.y0 << " " << dog.x1 << "," << dog.y1;

    const std::filesystem::path dir = testing::TempDir() + "pommet_dogframes_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "90.png").string(), b = (dir / "105.png").string();
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 121 --screenshot 90:" + a + " --screenshot 105:" + b), 0);
    const std::vector<u8> p30 = ReadShot(a), p60 = ReadShot(b);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(p30.size(), size_t(640) * 480 * 3);
    ASSERT_EQ(p60.size(), p30.size());

    // The hub's camera also sees what moves of itself besides the dogs, left out with a margin:
    // the plants waving on their grid at the upper left, Mirabine's idle left of the trunk and
    // the small figure at the bottom.
    const ScreenRect hubMoving[] = {{44, 104, 190, 175}, {172, 180, 232, 222}, {392, 443, 424, 472}};
    size_t inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = (size_t(y) * 640 + size_t(x)) * 3;
            const bool differs = std::abs(int(p30[i]) - int(p60[i])) > 2 || std::abs(int(p30[i + 1]) - int(p60[i + 1])) > 2 ||
                                 std::abs(int(p30[i + 2]) - int(p60[i + 2])) > 2;
            if (!differs) continue;
            if (dog.Holds(x, y) || player.Holds(x, y)) ++inside;
            else if (!std::any_of(std::begin(hubMoving), std::end(hubMoving), [x, y](const ScreenRect& r) { return r.Holds(x, y); }))
                ++outside;
        }
    EXPECT_GT(inside, 30u) << "the dog does not move";
    EXPECT_EQ(outside, 0u) << "dog rectangle " << dog.x0 << "," << dog.y0 << " " << dog.x1 << "," << dog.y1
                           << ", player's " << player.x0 << "," << player.y0 << " " << player.x1 << "," << player.y1;
}
