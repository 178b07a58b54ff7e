// The sample cut-scene "SampleCut": the start script puts it in the game's first slot
// ("SetRTC SampleWorld 1", "LoadRTC SampleWorld 1 SampleCut"); a copy of the sample whose
// start script ends with "PlayRTC SampleWorld 1" plays it. While it plays the game is
// suspended, the viewport looks through the cut-scene's camera circling the crate, bars of
// 10% of the height slide in and out, and the dog on its cloned node barks (message 15): the
// cut-scene waits for the bark, then goes on from its mark. At the end the game's camera is
// back. The pommet binary on the copy shows the same: its screenshots and its --audio-out.
#include "Support/SampleProgram.h"
#include "Support/PommetRun.h"
#include "Agents/RtcAgent_Z.h"
#include "Agents/RtcPlayer_Z.h"
#include "Ax.h"
#include "Host.h"
#include "Services/SoundManager_Z.h"
#include "ScriptWriter.h"
#include "SoundWriters.h"
#include "SampleSet.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace SampleCutscene_testSuite {

namespace fs = std::filesystem;

constexpr const char* kStopMusic = "StopMUsic SampleMusic";
constexpr u32 kBarPixels = 48;          // 10% of 480 lines

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the built sample whose start script ends with the extra lines (the scrambled
// script goes, so the plain one is read); removed with it.
class CutCopy {
public:
    explicit CutCopy(const std::vector<std::string>& extra)
    {
        dir_ = fs::path(testing::TempDir()) / ("pommet_cut_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::copy(POMMET_SAMPLE_DATA, dir_, fs::copy_options::recursive);
        const fs::path script = dir_ / "Script" / "Startup" / "Start.tsc";
        std::string start = Slurp(script);
        if (!start.empty() && start.back() != '\n') start += "\r\n";
        ok_ = !start.empty() && WriteScript(script, start + ScriptText(extra));
        fs::remove(dir_ / "Script" / "Startup" / "Start.csc");
    }
    ~CutCopy()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }
    const fs::path& Dir() const { return dir_; }

private:
    static inline int counter_ = 0;
    fs::path dir_;
    bool ok_ = false;
};

std::vector<s16> ReadWav(const fs::path& path)
{
    const std::string b = Slurp(path);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return {};
    std::vector<s16> s((b.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = s16(u16(u8(b[44 + 2 * i])) | u16(u8(b[45 + 2 * i])) << 8);
    return s;
}

long FirstSound(const std::vector<s16>& s, size_t from = 0)
{
    for (size_t i = from * 2; i < s.size(); ++i)
        if (s[i]) return long(i / 2);
    return -1;
}

size_t SampleAfterFrames(u32 frames) { return size_t(u64(frames) * AX_SAMPLE_RATE / 60 / AX_FRAME_SAMPLES * AX_FRAME_SAMPLES); }

// Rows [y0, y1) of the picture all black (every channel at most 8).
bool BlackRows(const PommetPicture& p, u32 y0, u32 y1)
{
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = 0; x < p.w; ++x)
            for (int c = 0; c < 3; ++c)
                if (p.At(x, y)[c] > 8) return false;
    return true;
}

// The height of the black band at the top: rows from 0 that are all black.
u32 TopBand(const PommetPicture& p)
{
    u32 y = 0;
    while (y < p.h && BlackRows(p, y, y + 1)) ++y;
    return y;
}

class SampleCutscene : public SampleProgramTest {
protected:
    static bool StartOn(const fs::path& data)
    {
        HostConfig().virtualClock = true;
        SetGameHooks(GetMainGameHooks());
        if (!HostDiscSetRoot(data.c_str()) || !StartProgram()) return false;
        RunStartScript(kStopMusic);
        return gData.m_pGameManager->GetNbGames() > 0;
    }
};

TEST_F(SampleCutscene, TheStartScriptLoadsItIntoTheFirstSlotWithoutPlaying)
{
    ASSERT_TRUE(StartSample());
    RunStartScript(kStopMusic);
    Game_Z* game = gData.m_pGameManager->GetGame(0);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetRtcSlots().GetSize(), 1);
    RtcAgent_Z* agent = game->GetRtcSlots()[0];
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->GetRtcName(), nullptr);
    EXPECT_EQ(agent->GetRtcName()->GetName(), Name_Z("DB:>SampleCut_RTC.TRTC"));
    EXPECT_FLOAT_EQ(agent->GetRtcName()->GetDuration(), SAMPLE_CUT_DURATION);
    EXPECT_FALSE(game->IsRtcActive(-1));
    EXPECT_TRUE(game->TryToSuspend());
    // Without a slot, LoadRTC has nowhere to put the cut-scene and says so.
    ASSERT_TRUE(gData.m_pConsole->InterpCommand("SetRTC SampleWorld 0"));
    EXPECT_EQ(game->GetRtcSlots().GetSize(), 0);
    gData.m_pConsole->InterpCommand("LoadRTC SampleWorld 1 SampleCut");
    EXPECT_EQ(game->GetRtcSlots().GetSize(), 0);
}

TEST_F(SampleCutscene, PlaysWaitsForTheBarkAndGivesTheGameBack)
{
    CutCopy copy({"PlayRTC SampleWorld 1"});
    ASSERT_TRUE(copy.Ok());
    const fs::path wav = fs::path(testing::TempDir()) / ("pommet_cut_" + std::to_string(getpid()) + ".wav");
    HostConfig().virtualClock = true;
    ASSERT_TRUE(HostAudioStartProgram(HOST_AUDIO_NULL, wav.string()));
    ASSERT_TRUE(StartOn(copy.Dir()));
    Game_Z* game = gData.m_pGameManager->GetGame(0);
    RtcAgent_Z* agent = game->GetRtcSlots()[0];
    ASSERT_NE(agent, nullptr);
    RtcPlayer_Z* player = agent->GetPlayer();
    ASSERT_NE(player, nullptr);
    Viewport_Z& vp = *gData.m_pRenderer->GetViewport(0);
    const Node_ZHdl gameCamera = game->GetCameraNode(0);

    // Playing from the start script's frame: the cut-scene's camera (binding 0's clone).
    ASSERT_TRUE(game->IsRtcActive(0));
    EXPECT_FALSE(game->TryToSuspend());
    ASSERT_GE(player->GetBindings().GetSize(), 2);
    Node_Z* cutCamera = player->GetBindings()[0].m_Node;
    ASSERT_NE(cutCamera, nullptr);
    EXPECT_EQ((Node_Z*)vp.GetCamera(), cutCamera);
    EXPECT_NE(cutCamera, (Node_Z*)gameCamera);
    EXPECT_EQ(player->GetTopBar(), kBarPixels);
    EXPECT_EQ(player->GetBottomBar(), kBarPixels);
    EXPECT_EQ(player->GetBarFrames(), 12u);

    SoundManager_Z& sound = *gData.m_pSoundManager;
    auto tracksInUse = [&] {
        int n = 0;
        for (long t = 0; t < SoundManager_Z::NB_TRACKS; ++t) n += !sound.IsTrackFree(t);
        return n;
    };
    u32 barkFrame = 0, resumeFrame = 0, endFrame = 0, pausedFrames = 0;
    Vec3f firstPos = cutCamera->GetWorldTranslation();
    bool moved = false;
    for (int i = 0; i < 400 && !endFrame; ++i) {
        const u32 before = HostGetFrameCount();
        const f32 from = player->GetTime();
        Frame();
        if (!barkFrame && tracksInUse()) {
            barkFrame = before;
            EXPECT_NE(player->GetFlags() & RtcPlayer_Z::PAUSED, 0) << "message 15 pauses at its key";
            EXPECT_NEAR(player->GetTime(), 1.0f, 1.0f / 60.0f + 1e-4f);
        }
        if (player->GetFlags() & RtcPlayer_Z::PAUSED) ++pausedFrames;
        if (barkFrame && !resumeFrame && from < 1.4f && player->GetTime() >= 1.5f) resumeFrame = before;
        moved |= (cutCamera->GetWorldTranslation() - firstPos).GetNorm() > 1.0f;
        if (!player->IsActive()) endFrame = before;
    }
    ASSERT_NE(barkFrame, 0u) << "the dog never barked";
    ASSERT_NE(resumeFrame, 0u) << "the cut-scene never went on from its mark";
    // The bark lasts a quarter second of script time: 15 frames of waiting.
    EXPECT_NEAR(double(resumeFrame - barkFrame), 15.0, 1.0);
    EXPECT_NEAR(double(pausedFrames), 15.0, 1.0);
    EXPECT_TRUE(moved) << "the camera does not circle";
    ASSERT_NE(endFrame, 0u) << "the cut-scene never ended";
    // 1 s, the wait, then 1.5 s to 4 s.
    EXPECT_NEAR(double(endFrame - barkFrame), 15.0 + 150.0, 2.0);
    EXPECT_FALSE(game->IsRtcActive(-1));
    EXPECT_EQ((Node_Z*)vp.GetCamera(), (Node_Z*)gameCamera) << "the game's camera is back";
    // The dog of the cut-scene is hidden again.
    Node_Z* dog = player->GetBindings()[1].m_Node;
    ASSERT_NE(dog, nullptr);
    ASSERT_NE((ObjectDatas_Z*)dog->GetObjectDatas(), nullptr);
    EXPECT_TRUE(dog->GetObjectDatas()->IsFlag(DATAFLAG_HIDDEN));
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ((Node_Z*)vp.GetCamera(), (Node_Z*)gameCamera);
    HostAudioFinish();
    const std::vector<s16> mix = ReadWav(wav);
    fs::remove(wav);
    // The first sound of the run is the cut-scene's bark, in the frame of its key.
    EXPECT_EQ(FirstSound(mix), long(SampleAfterFrames(barkFrame)));
}

// pommet on the copy: screenshots every 4 frames; the bars' slide dates the start, and the
// sound file holds the bark 60 frames after it.
TEST(SampleCutsceneE2E, PommetShowsTheCameraTheBarsThenTheGameAndHoldsTheBark)
{
    CutCopy copy({"PlayRTC SampleWorld 1"});
    ASSERT_TRUE(copy.Ok());
    const fs::path dir = copy.Dir();
    const fs::path wav = dir / "cut.wav";
    constexpr u32 kStep = 4, kLast = 480;
    std::string args = "--data '" + dir.string() + "' --headless --virtual-clock --frames " + std::to_string(kLast + 10) +
                       " --audio-out '" + wav.string() + "' --exec '" + kStopMusic + "'";
    for (u32 f = kStep; f <= kLast; f += kStep)
        args += " --screenshot " + std::to_string(f) + ":'" + (dir / ("s" + std::to_string(f) + ".png")).string() + "'";
    ASSERT_EQ(RunPommetQuiet(args), 0);

    // Bands of black at the top: 0 before, growing by 4 rows a frame (48 over 12), 48 while
    // shown, shrinking after bars out, then none.
    std::vector<u32> band;
    std::vector<PommetPicture> pics;
    for (u32 f = kStep; f <= kLast; f += kStep) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(dir / ("s" + std::to_string(f) + ".png"))) << f;
        band.push_back(TopBand(p));
        pics.push_back(std::move(p));
    }
    // The first shot with a band between 1 and 44 rows dates the start: drawn frame c of the
    // slide shows 4c rows, the first drawn frame being the one after the start script's.
    long start = -1;
    size_t full = 0;
    for (size_t i = 0; i < band.size() && start < 0; ++i)
        if (band[i] >= 2 && band[i] + 4 <= kBarPixels) start = long((i + 1) * kStep) - 1 - long((band[i] + 2) / 4);
    ASSERT_GE(start, 0) << "no shot inside the bars' slide";
    for (size_t i = 0; i < band.size(); ++i)
        if (band[i] >= kBarPixels - 1 && band[i] <= kBarPixels + 1) {
            if (!full) full = i;
        }
    ASSERT_GT(full, 0u) << "bars of 48 rows never shown";
    // Full bars top and bottom, the rows just inside the picture not black.
    const PommetPicture& shown = pics[full];
    EXPECT_TRUE(BlackRows(shown, shown.h - kBarPixels + 1, shown.h));
    EXPECT_FALSE(BlackRows(shown, kBarPixels + 1, kBarPixels + 2));
    EXPECT_FALSE(BlackRows(shown, shown.h - kBarPixels - 2, shown.h - kBarPixels - 1));
    // The view moves while the bars are shown: shots a second apart differ.
    ASSERT_LT(full + 15, pics.size());
    EXPECT_EQ(band[full + 15], band[full]);
    EXPECT_NE(pics[full].rgb, pics[full + 15].rgb) << "the camera does not move";
    // After the end (start + 4.25 s and a margin): no bars, and the view stays still (the
    // game's camera with the game resumed, no circling camera).
    const size_t after = size_t((start + 255 + 20) / long(kStep));
    ASSERT_LT(after + 5, pics.size());
    EXPECT_EQ(band[after], 0u);
    EXPECT_FALSE(BlackRows(pics[after], pics[after].h - 4, pics[after].h));

    // The bark at its key, 60 frames after the start (within a frame).
    const std::vector<s16> mix = ReadWav(wav);
    const long first = FirstSound(mix);
    ASSERT_GE(first, 0) << "pommet's run is silent";
    const long expected = long(SampleAfterFrames(u32(start + 60)));
    EXPECT_LE(std::abs(first - expected), long(AX_SAMPLE_RATE / 60 + AX_FRAME_SAMPLES)) << first << " against " << expected;
}

} // namespace SampleCutscene_testSuite
