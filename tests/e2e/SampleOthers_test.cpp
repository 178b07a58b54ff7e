// The sample's other character and searchable bag. In the plain run the figure beside the
// crate plays its idle loop and, after about six seconds, a long idle; the program makes an
// "Other_Z" agent with its mover for the figure and an "INT_Bag" agent for the bag, whose
// "Interactions" row it reads from the disc; the tests call their operations on those agents.
#include "Support/SampleProgram.h"
#include "Actors/INT_Bag.h"
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace SampleOthers_testSuite {

namespace fs = std::filesystem;

// The figure's pixels: brown and yellow, red well above blue. The lamp's pulse relights
// the picture without changing which pixels these are.
bool Figure(const u8* p) { return p[0] > p[1] && p[0] > p[2] + 60; }

// Pixels of a rectangle that are the figure's in one picture and not in the other.
int Differing(const PommetPicture& a, const PommetPicture& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Figure(a.At(x, y)) != Figure(b.At(x, y));
    return n;
}

// 20 s of pictures one a second: the figure's outline changes every second or two by a
// little (its idle loop), and once by far more (a long idle standing up or looking away).
// The outline, not the colours: the long idles' times come from the random numbers every
// mover draws (the player dog's waits too), and may fall in the lamp's pulses.
TEST(PommetE2E, TheFigurePlaysItsIdleLoopAndALongIdle)
{
    const fs::path dir = testing::TempDir() + "pommet_others_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string args = "--headless --virtual-clock --frames 1210 --exec 'StopMUsic SampleMusic'";
    for (int i = 0; i <= 20; ++i)
        args += " --screenshot " + std::to_string(60 * i + 1) + ":" + (dir / ("s" + std::to_string(i) + ".png")).string();
    // 1,210 drawn frames: more time than the runners' usual two minutes on a loaded machine.
    const PommetRunOutErr r = RunPommetSplit(dir, args, 480);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<PommetPicture> shots(21);
    for (int i = 0; i <= 20; ++i) ASSERT_TRUE(shots[size_t(i)].Read(dir / ("s" + std::to_string(i) + ".png"))) << i;
    std::vector<int> changes;
    for (int i = 1; i <= 20; ++i) {
        const int n = Differing(shots[size_t(i - 1)], shots[size_t(i)], 440, 250, 640, 410);
        if (n) changes.push_back(n);
    }
    ASSERT_GE(changes.size(), 4u);
    const int least = *std::min_element(changes.begin(), changes.end());
    const int most = *std::max_element(changes.begin(), changes.end());
    EXPECT_GT(std::count_if(changes.begin(), changes.end(), [least](int n) { return n < 2 * least; }), 2);
    EXPECT_GT(most, 4 * least);
    fs::remove_all(dir);
}

class SampleOthers : public SampleProgramTest {
protected:
    template <class A> static A* Find()
    {
        GameManager_Z* gm = gData.m_pGameManager;
        if (!gm || gm->GetNbGames() < 1) return nullptr;
        Game_Z* g = gm->GetGame(0);
        for (s32 i = 0; i < g->GetNbOtherAgents(); ++i)
            if (A* a = dynamic_cast<A*>(g->GetOtherAgent(i).GetPtr())) return a;
        return nullptr;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
};

// The figure is an other character with its mover idling; the ground 3.5 below takes it
// back, 4.5 below does not.
TEST_F(SampleOthers, TheFigureStandsOnTheGroundItFindsWithinFourUnits)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frames(3);
    Other_Z* other = Find<Other_Z>();
    ASSERT_NE(other, nullptr);
    OtherMove_Z* m = other->GetOtherMove();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsActive());
    EXPECT_EQ(m->GetPassengerState(), OtherMove_Z::STATE_IDLE);
    EXPECT_GT(m->GetHoldTime(), 0.0f);
    Node_Z* node = other->GetNode();
    const Vec3f start = node->GetWorldTranslation();
    other->StuckToGround();
    const Vec3f ground = node->GetWorldTranslation();
    EXPECT_NEAR(ground.y, start.y, 0.02f);      // it stands on the ground already
    for (float above : {3.5f, 4.5f}) {
        SCOPED_TRACE(above);
        node->SetFromWorldTrans(ground + Vec3f(0.0f, above, 0.0f));
        node->Changed();
        node->Update();
        other->StuckToGround();
        const f32 y = node->GetWorldTranslation().y;
        if (above < 4.0f) EXPECT_NEAR(y, ground.y, 1e-3f);
        else EXPECT_NEAR(y, ground.y + above, 1e-3f);
    }
}

// The bag registers with its "Interactions" row (time 25.0: 2.5 s between gestures, approach
// 0.75): a gesture and then no other within 2.5 s fails its search. The hub's logic agent
// registers its objects as it starts, the bag among them.
TEST_F(SampleOthers, TheBagTakesItsRowAndFailsASearchAfterTwoAndAHalfSeconds)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frames(5);
    INT_Bag* bag = Find<INT_Bag>();
    ASSERT_NE(bag, nullptr);
    EXPECT_FLOAT_EQ(bag->GetNoMovementTimeOut(), 2.5f);
    EXPECT_FLOAT_EQ(bag->GetSizeObject(), 0.75f);
    ASSERT_EQ(bag->GetInteractionRows().GetSize(), 1);
    bag->MovementNotice(0.0f);
    EXPECT_EQ(bag->GetGestureCount(), 1);
    Frames(144);                // 2.4 s
    EXPECT_EQ(bag->GetGestureCount(), 1);
    Frames(12);                 // 2.6 s
    EXPECT_EQ(bag->GetGestureCount(), 0);
    EXPECT_EQ(bag->GetProgress(), -1.0f);
}

} // namespace SampleOthers_testSuite
