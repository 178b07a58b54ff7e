// The sample's mission level (level 17, "Script\Game\Seed.tsc"), run by a plain mission logic
// agent: "pommet --define MISSION" goes straight there. The guide and the explanation's text
// show over the sample world; the guide's two lines play 1.5 s apart and come again 3.5 s
// after the last; A (the logic agent's button 2) ends the explanation with a quarter-second
// fade to black. In the program's own loop, the guide talks (animation 258) for that
// animation's length, then waits (257).
#include "Support/SampleProgram.h"
#include "Support/PommetRun.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "SampleMission.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace SampleMission_testSuite {

namespace fs = std::filesystem;

fs::path TempFolder(const std::string& tag)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_mission_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

double Mean(const PommetPicture& p)
{
    double sum = 0.0;
    for (u8 v : p.rgb) sum += v;
    return p.rgb.empty() ? 0.0 : sum / double(p.rgb.size());
}

// Pixels of a box within tolerance of a colour.
int CountColour(const PommetPicture& p, u32 x0, u32 y0, u32 x1, u32 y1, const int (&rgb)[3], int tolerance)
{
    int n = 0;
    for (u32 y = y0; y < y1 && y < p.h; ++y)
        for (u32 x = x0; x < x1 && x < p.w; ++x) {
            const u8* c = p.At(x, y);
            if (std::abs(c[0] - rgb[0]) <= tolerance && std::abs(c[1] - rgb[1]) <= tolerance && std::abs(c[2] - rgb[2]) <= tolerance)
                ++n;
        }
    return n;
}

// The stretches of sound of a 16-bit stereo WAV file (in seconds), found in windows of 10 ms.
std::vector<std::pair<double, double>> Bursts(const fs::path& wav)
{
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<double, double>> out;
    if (b.size() < 44) return out;
    const size_t samples = (b.size() - 44) / 4, window = 320;
    bool on = false;
    size_t start = 0;
    for (size_t i = 0; i < samples; i += window) {
        int peak = 0;
        for (size_t k = i; k < std::min(samples, i + window); ++k)
            for (int side = 0; side < 2; ++side) {
                const size_t at = 44 + 4 * k + 2 * size_t(side);
                const s16 v = s16(u16(u8(b[at])) | u16(u8(b[at + 1])) << 8);
                peak = std::max(peak, std::abs(int(v)));
            }
        if (peak > 500 && !on) on = true, start = i;
        if (peak <= 500 && on) {
            on = false;
            out.push_back({double(start) / 32000.0, double(i) / 32000.0});
        }
    }
    return out;
}

TEST(SampleMissionE2E, TheGuideExplainsRepeatsItsLinesAndButton2FadesToBlack)
{
    const fs::path dir = TempFolder("explain");
    // The level is in and explaining by frame 300; its lines have come twice by frame 700;
    // A at 720 starts the fade of a quarter second (15 frames).
    const int shot = 300, press = 720, frames = press + 40;
    std::ofstream(dir / "input.txt") << press << " 0 buttons 0x800\n" << press + 3 << " 0 buttons 0\n";
    std::string args = "--headless --virtual-clock --define MISSION --frames " + std::to_string(frames) + " --input '" +
                       (dir / "input.txt").string() + "' --audio-out '" + (dir / "out.wav").string() +
                       "' --exec 'StopMUsic SampleMusic' --screenshot " + std::to_string(shot) + ":'" +
                       (dir / "explain.png").string() + "'";
    for (int f = press + 12; f <= press + 22; f += 2)
        args += " --screenshot " + std::to_string(f) + ":'" + (dir / ("fade" + std::to_string(f) + ".png")).string() + "'";
    ASSERT_EQ(RunPommetQuiet(args, 300), 0) << args;

    // The guide (the dog's fur, at the left) and the white text on the blue band at the bottom.
    PommetPicture explain;
    ASSERT_TRUE(explain.Read(dir / "explain.png"));
    const int fur[3] = {255, 222, 106}, band[3] = {108, 218, 255}, white[3] = {255, 255, 255};
    EXPECT_GT(CountColour(explain, 90, 215, 170, 320, fur, 12), 2000) << "no guide";
    EXPECT_GT(CountColour(explain, 40, 340, 600, 450, band, 12), 20000) << "no text band";
    EXPECT_GT(CountColour(explain, 40, 380, 600, 410, white, 30), 300) << "no text";

    // The lines: two half-second sounds 2 s apart (0.5 s + 1.5 s), the first again 4 s after
    // the second (0.5 s + 3.5 s). The world's dog barks (a quarter second) in between.
    std::vector<double> lines;
    for (const auto& [from, to] : Bursts(dir / "out.wav"))
        if (to - from >= SAMPLE_EXPLAIN_LINE_TIME - 0.05) lines.push_back(from);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NEAR(lines[1] - lines[0], SAMPLE_EXPLAIN_LINE_TIME + 1.5, 0.05);
    EXPECT_NEAR(lines[2] - lines[1], SAMPLE_EXPLAIN_LINE_TIME + 3.5, 0.05);
    EXPECT_NEAR(lines[3] - lines[2], SAMPLE_EXPLAIN_LINE_TIME + 1.5, 0.05);
    EXPECT_LT(lines[3], double(press) / 60.0);

    // A fades the picture to black.
    double darkest = 255.0;
    for (int f = press + 12; f <= press + 22; f += 2) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(dir / ("fade" + std::to_string(f) + ".png"))) << f;
        darkest = std::min(darkest, Mean(p));
    }
    EXPECT_GT(Mean(explain), 60.0);
    EXPECT_LT(darkest, 3.0);
    fs::remove_all(dir);
}

class SampleMission : public SampleProgramTest {};

TEST_F(SampleMission, TheGuideTalksForItsAnimationsLengthThenWaits)
{
    ASSERT_TRUE(StartSample());
    // As "pommet --define MISSION": the start script goes to the mission level.
    gData.m_pConsole->InterpCommand("#set MISSION");
    RunStartScript();
    MissionLogicAgent_Z* logic = nullptr;
    AnimatedAgent_Z* guide = nullptr;
    for (int i = 0; i < 600 && !guide; ++i) {
        Frame();
        logic = dynamic_cast<MissionLogicAgent_Z*>(GetGameLogicAgent());
        if (InGameElement* e = logic ? (InGameElement*)logic->GetGuideElement().GetPtr() : nullptr)
            if (Node_Z* n = e->GetNode()) guide = dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr());
    }
    ASSERT_NE(guide, nullptr) << "the mission level's guide never came";
    EXPECT_TRUE(guide->HasFlags(MissionLogicAgent_Z::AGENT_FLAG_LIPSYNC));
    auto playing = [guide]() -> Name_Z {
        PlayAnim_Z* p = guide->GetPlayAnim();
        Animation_Z* a = p ? (Animation_Z*)p->GetChannel(0).m_Anim.GetPtr() : nullptr;
        return a ? a->GetName() : Name_Z();
    };
    EXPECT_EQ(playing(), Name_Z("SampleGuideTalk"));
    EXPECT_STREQ(static_cast<SentenceManager*>(GetGameScriptManager()->GetSentenceManager().GetPtr())->GetSentence(105),
                 "Find the key, then go home. Press 2 when you are ready!");
    const f32 from = gData.m_pScriptManager->GetTime();
    f32 switched = -1.0f;
    for (int i = 0; i < 300 && switched < 0.0f; ++i) {
        Frame();
        if (playing() == Name_Z("SampleGuideWait")) switched = gData.m_pScriptManager->GetTime();
    }
    ASSERT_GE(switched, 0.0f) << "the guide never waited";
    EXPECT_NEAR(switched - from, SAMPLE_GUIDE_TALK_TIME, 0.1f);
}

} // namespace SampleMission_testSuite
