// The sample cut-scene "SampleCut": the start script puts it in the game's first slot
// ("SetRTC Town 1", "LoadRTC Town 1 SampleCut"); a copy of the sample whose
// start script ends with "PlayRTC Town 1" plays it. While it plays the game is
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

// A copy of the built sample whose hub script ends with the extra lines (the scrambled
// script goes, so the plain one is read); removed with it.
class CutCopy {
public:
    explicit CutCopy(const std::vector<std::string>& extra)
    {
        dir_ = fs::path(testing::TempDir()) / ("pommet_cut_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::copy(POMMET_SAMPLE_DATA, dir_, fs::copy_options::recursive);
        // The hub's script (the start script launches it under "#if HUB").
        const fs::path script = dir_ / "Script" / "Scenery" / "Town.tsc";
        std::string start = Slurp(script);
        if (!start.empty() && start.back() != '\n') start += "\r\n";
        ok_ = !start.empty() && WriteScript(script, start + ScriptText(extra));
        fs::remove(dir_ / "Script" / "Scenery" / "Town.csc");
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
    ASSERT_TRUE(gData.m_pConsole->InterpCommand("SetRTC Town 0"));
    EXPECT_EQ(game->GetRtcSlots().GetSize(), 0);
    gData.m_pConsole->InterpCommand("LoadRTC Town 1 SampleCut");
    EXPECT_EQ(game->GetRtcSlots().GetSize(), 0);
}

TEST_F(SampleCutscene, PlaysWaitsForTheBarkAndGivesTheGameBack)
{
    CutCopy copy({"PlayRTC Town 1"});
    ASSERT_TRUE(copy.Ok());
    const fs::path wav = fs::path(testing::TempDir()) / ("pommet_cut_" + std::to_string(getpid()) + ".wav");
    HostConfig().virtualClock = true;
    ASSERT_TRUE(HostAudioStartProgram(HOST_AUDIO_NULL, wav.string()));
    ASSERT_TRUE(StartOn(copy.Dir()));
    // The start script ran in the frame before this count.
    const u32 started = HostGetFrameCount();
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
    // The key (1 s) is played in the 60th frame after the start script's.
    EXPECT_EQ(barkFrame, started + 59);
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
    // The first sound of the run after the boot's music is the cut-scene's bark, in the frame of its key.
    EXPECT_EQ(FirstSound(mix, SampleAfterFrames(BootFrames())), long(SampleAfterFrames(barkFrame)));
}

// pommet on the copy, a shot every 2 frames: the bars slide in, the view circles under
// them, the bars go and the game's view is back after the end; the sound file holds the
// record's bark once, about 60 frames after the bars appear.
// NOTE: the shots count shown pictures and the sound counts the loop's frames; the two
// are not tied to each other here, so the bark is placed within 12 frames (the frame
// itself is checked in the program above).
TEST(SampleCutsceneE2E, PommetShowsTheCameraTheBarsThenTheGameAndHoldsTheBark)
{
    CutCopy copy({"PlayRTC Town 1"});
    ASSERT_TRUE(copy.Ok());
    const fs::path dir = copy.Dir();
    const fs::path wav = dir / "cut.wav";
    std::vector<u32> frames;
    for (u32 f = 2; f <= 480; f += 2) frames.push_back(f);
    std::string args = "--data '" + dir.string() + "' --headless --virtual-clock --frames 490 --audio-out '" +
                       wav.string() + "' --exec '" + kStopMusic + "'";
    for (u32 f : frames) args += " --screenshot " + std::to_string(f) + ":'" + (dir / ("s" + std::to_string(f) + ".png")).string() + "'";
    ASSERT_EQ(RunPommetQuiet(args, 200), 0);

    std::vector<u32> band;
    std::vector<PommetPicture> pics;
    for (u32 f : frames) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(dir / ("s" + std::to_string(f) + ".png"))) << f;
        band.push_back(TopBand(p));
        pics.push_back(std::move(p));
    }
    // The first shot of the world with a dark band at its top: the bars begin to slide in.
    size_t in = 0;
    for (size_t i = 1; i < band.size() && !in; ++i)
        if (band[i] >= 1 && band[i] < kBarPixels && band[i - 1] == 0) in = i;
    ASSERT_GT(in, 0u) << "the bars never slide in";
    const u32 barsFrame = frames[in];
    size_t full = 0;
    for (size_t i = 0; i < band.size() && !full; ++i)
        if (band[i] + 1 >= kBarPixels && band[i] <= kBarPixels + 1) full = i;
    ASSERT_GT(full, 0u) << "bars of 48 rows never shown";
    // Full bars top and bottom, the rows just inside them not black.
    const PommetPicture& shown = pics[full];
    EXPECT_TRUE(BlackRows(shown, shown.h - kBarPixels + 1, shown.h));
    EXPECT_FALSE(BlackRows(shown, kBarPixels + 1, kBarPixels + 2));
    EXPECT_FALSE(BlackRows(shown, shown.h - kBarPixels - 2, shown.h - kBarPixels - 1));
    // The view moves under the bars: shots 20 frames apart differ.
    size_t later = full;
    while (later < frames.size() && frames[later] < frames[full] + 20) ++later;
    ASSERT_LT(later, frames.size());
    EXPECT_EQ(band[later], band[full]);
    EXPECT_NE(pics[full].rgb, pics[later].rgb) << "the camera does not move";
    // After the end (the key, the wait, 2.5 s more, and a margin): no bars.
    size_t after = 0;
    while (after < frames.size() && frames[after] < barsFrame + 60 + 15 + 150 + 16) ++after;
    ASSERT_LT(after + 3, frames.size());
    for (size_t i = after; i < after + 3; ++i) {
        EXPECT_EQ(band[i], 0u) << frames[i];
        EXPECT_FALSE(BlackRows(pics[i], pics[i].h - 4, pics[i].h)) << frames[i];
    }
    // The cut-scene's last view (its camera back at the start of its circle) is gone: the
    // middle of the picture differs from the shot before the end.
    size_t last = after;
    while (last > 0 && frames[last] + 30 > frames[after]) --last;
    auto middle = [](const PommetPicture& p) {
        return std::vector<u8>(p.rgb.begin() + long(p.w) * 3 * 60, p.rgb.begin() + long(p.w) * 3 * 420);
    };
    EXPECT_NE(middle(pics[after]), middle(pics[last])) << "the cut-scene's view stays after its end";

    // The bark: the record's samples, once.
    const std::vector<s16> mix = ReadWav(wav);
    const long first = FirstSound(mix);
    ASSERT_GE(first, 0) << "pommet's run is silent";
    const long expected = long(SampleAfterFrames(barsFrame + 58));
    EXPECT_LE(std::abs(first - expected), long(12 * AX_SAMPLE_RATE / 60)) << first << " against " << expected;
    const std::vector<int16_t> decoded = DecodeAdpcm(MakeSampleBark().adpcm);
    long end = first;
    for (long j = first; j < long(mix.size() / 2) && j < first + long(decoded.size()) + 10; ++j)
        if (mix[2 * size_t(j)] || mix[2 * size_t(j) + 1]) end = j;
    EXPECT_NEAR(double(end - first), double(decoded.size()), 10.0) << "the bark is not the record's length";
}

} // namespace SampleCutscene_testSuite
