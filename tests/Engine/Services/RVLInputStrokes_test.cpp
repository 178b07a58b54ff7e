// The stroke detector of the remotes: recorded accelerometer samples (hand-worked below) and
// the stroke amplitudes it hands to the classifier.
#include "Services/RVLInput_Z.h"
#include "Support/TestConsoles.h"
#include "Host.h"
#include "Pad.h"
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace RVLInputStrokesSuite {

namespace {

using Calls = std::vector<std::pair<short, short>>;

// Records what the detector sends instead of classifying it.
class StrokeProbe : public RVLInput_Z {
public:
    char MovementRecognitionInput(short dx, short dy, InputDevice*) override
    {
        calls.push_back({dx, dy});
        return answer;
    }
    // Samples oldest first, handed over in frames of up to perFrame samples (newest first).
    void Feed(const std::vector<KPADVec3>& acc, size_t perFrame)
    {
        for (size_t at = 0; at < acc.size(); at += perFrame) {
            const size_t n = std::min(perFrame, acc.size() - at);
            KPADStatus frame[KPAD_MAX_READ_BUFS] = {};
            for (size_t i = 0; i < n; ++i) frame[n - 1 - i].acc = acc[at + i];
            RecogniseStrokes(0, frame, (s32)n, &device);
            last = frame[0];
        }
    }
    Calls calls;
    char answer = 1;
    InputDevice device;
    KPADStatus last{};
};

// The remote at rest: x 0 g, y -1 g.
std::vector<KPADVec3> Rest(int n) { return std::vector<KPADVec3>((size_t)n, KPADVec3{0.0f, -1.0f, 0.0f}); }
std::vector<KPADVec3> Xs(std::vector<float> xs, float y = -1.0f)
{
    std::vector<KPADVec3> out;
    for (float x : xs) out.push_back({x, y, 0.0f});
    return out;
}
std::vector<KPADVec3> operator+(std::vector<KPADVec3> a, const std::vector<KPADVec3>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class RVLInputStrokesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        input.Init();
        // Off for one frame: the history takes the resting remote.
        input.Feed(Rest(1), 1);
        input.SetRecognitionOn(1);
    }
    void TearDown() override { HostResetForTests(); }
    ConsoleScope<QuietConsole> scope;
    StrokeProbe input;
};

// Worked by hand: a stroke left (x -1, -2, -1 g) sums the half-steps from its base (0):
// -0.5, then (-1-2)/2 and (-2-1)/2 = -3.5, sent as -3 when x comes back to 0 (the turn);
// the swing right sums 0.5 + 1.5 + 1.5 = 3.5 and is sent as 3 at its own turn. Taken, the axis
// stays Recognised and at rest turns back on each sample (dev 0), sending empty strokes until
// its ring of four wraps; refused, each stroke starts afresh from Idle.
TEST_F(RVLInputStrokesTest, RecordedStrokesGiveTheirAmplitudes)
{
    const std::vector<KPADVec3> shake = Xs({-1, -2, -1, 0, 1, 2, 1, 0}) + Rest(45);
    std::vector<KPADVec3> diagonal;
    const float ys[] = {-2, -3, -2, -1};
    const float xs[] = {-1, -2, -1, 0};
    for (int i = 0; i < 4; ++i) diagonal.push_back({xs[i], ys[i], 0.0f});
    struct Case { const char* name; std::vector<KPADVec3> samples; char answer; Calls expected; };
    const Case kCases[] = {
        {"left-right shake, taken", shake, 1, {{-3, 0}, {3, 0}, {0, 0}, {0, 0}}},
        {"left-right shake, refused", shake, 0, {{-3, 0}, {3, 0}}},
        {"up: y alone", {{0, -2, 0}, {0, -3, 0}, {0, -2, 0}, {0, -1, 0}}, 1, {{0, -3}}},
        {"left-up: both axes turn together", diagonal, 1, {{-3, -3}}},
        {"small wobbles inside the departure threshold", Xs({0.1f, -0.1f, 0.15f, 0.0f}) + Rest(4), 1, {}},
    };
    for (const Case& c : kCases) {
        for (size_t perFrame : {1u, 4u, 16u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(perFrame) + " a frame");
            SetUp();
            input.answer = c.answer;
            input.calls.clear();
            input.Feed(c.samples, perFrame);
            EXPECT_EQ(input.calls, c.expected);
        }
    }
    // After the shake and 40 calm samples the axis is at rest again.
    SetUp();
    input.Feed(shake, 1);
    EXPECT_EQ(input.GetStrokeAxis(0, 0).state, RVLInput_Z::STROKE_IDLE);
}

TEST_F(RVLInputStrokesTest, SamplesAreClampedAndWrittenBack)
{
    input.Feed(Xs({5.0f}), 1);
    EXPECT_FLOAT_EQ(input.last.acc.x, 3.3f);
    EXPECT_FLOAT_EQ(input.GetStrokeAxis(0, 0).acc[0], 3.3f / 2.0f);
    input.Feed(Xs({-7.0f}), 1);
    EXPECT_FLOAT_EQ(input.last.acc.x, -3.3f);
}

TEST_F(RVLInputStrokesTest, OffItResetsEveryFrame)
{
    input.Feed(Xs({-1, -2}), 1);
    ASSERT_EQ(input.GetStrokeAxis(0, 0).state, RVLInput_Z::STROKE_STROKE);
    input.SetRecognitionOn(0);
    input.Feed(Xs({-1, 0, 2.5f}), 3);   // one frame of three: the newest fills the history
    const RVLInput_Z::StrokeAxis& x = input.GetStrokeAxis(0, 0);
    EXPECT_EQ(x.state, RVLInput_Z::STROKE_IDLE);
    EXPECT_EQ(x.sign, 0);
    EXPECT_EQ(x.accIndex, 0);
    EXPECT_EQ(x.acc[0], 0.0f);
    for (f32 h : x.history) EXPECT_EQ(h, 2.5f);
    EXPECT_TRUE(input.calls.empty());
}

// The same shake through the remote read: one sample a frame from the scripted input.
TEST_F(RVLInputStrokesTest, TheRemoteReadFeedsTheDetector)
{
    ConsoleScope<QuietConsole> own;
    StrokeProbe probe;
    gData.m_pInput = &probe;
    probe.Init();
    ASSERT_TRUE(own.console.InterpCommand("AddInputDevice 0"));
    std::string text = "1 0 connect\n1 0 accel 0 -1 0\n";
    const float xs[] = {-1, -2, -1, 0, 1, 2, 1, 0};
    for (int i = 0; i < 8; ++i) text += std::to_string(3 + i) + " 0 accel " + std::to_string(xs[i]) + " -1 0\n";
    HostInputScript_Z script;
    std::string error;
    ASSERT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
    HostPadSetScript(script);
    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 2) probe.SetRecognitionOn(1);
        probe.UpdateInput(1.0f / 60.0f);
        HostEndFrame();
    }
    EXPECT_EQ(probe.calls, (Calls{{-3, 0}, {3, 0}, {0, 0}, {0, 0}}));
    gData.m_pInput = nullptr;
}

} // namespace

} // namespace RVLInputStrokesSuite
