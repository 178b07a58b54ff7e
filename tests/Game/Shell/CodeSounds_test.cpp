// The logic agent's code sounds (own table and the level agent's common sounds), its sound
// sequence, and the level agent's music: one piece, the WAV header of a sequenced piece, the
// sequence's order and timing, and the bounded wait for a stream that will not stop.
#include "Support/LogicTestEnv.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Services/SoundManager_Z.h"
#include "Core/BigFile_Z.h"
#include "BigFileWriter.h"
#include "SoundWriters.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CodeSounds_testSuite {

// Code sound id of the win jingle. The first test's cases show that ids from 0xfff0000 up to
// 0xfff001a pick the level agent's 27 common sounds by index, so 0xfff0004 is common sound 4.
// Small non-negative ids index the logic agent's own table.
constexpr long WIN = 0xfff0004;

// Logs what is asked of it; a sound plays from PlaySound to StopSound.
class SoundLog : public GameTestSound {
public:
    // Every call returns 1 and adds one log line, for example "play Loop.wav mask 15 at node".
    // That line is what the tests compare to tell a real start from a call that was skipped.
    s32 PlaySound(Sound_ZHdl& s, unsigned long mask, const Node_ZHdl& node, Node_ZHdl) override
    {
        // The set holds (sound, node) pairs, so a sound started twice at one node is counted once.
        // IsSoundPlaying then sees it until StopSound removes it.
        playing.insert({s.GetPtr(), node.GetPtr()});
        // The runtime time is saved for each start so the sequence test can measure the gaps
        // between entries. Without a script manager the time is 0.
        playTimes.push_back(gData.m_pScriptManager ? gData.m_pScriptManager->GetTime() : 0.0f);
        log.push_back("play " + Label(s) + " mask " + std::to_string(mask) + (node.IsValid() ? " at node" : ""));
        return 1;
    }
    // StopSound records a line even when the sound was not playing. The counts in
    // StopAllCodeSounds count calls, not sounds that were actually sounding.
    s32 StopSound(Sound_ZHdl& s, const Node_ZHdl& node, float) override
    {
        // Without a node, the sound stops wherever it plays.
        for (auto i = playing.begin(); i != playing.end();)
            i = i->first == s.GetPtr() && (!node.IsValid() || i->second == node.GetPtr()) ? playing.erase(i) : std::next(i);
        // The loop flag (bit 2) is read at the moment of the stop. This lets a test see whether
        // the flag was set during the call.
        stopped.push_back(Label(s) + ((s->GetFlags() & 2) ? " looped" : ""));
        return 1;
    }
    bool IsSoundPlaying(Sound_ZHdl& s, const Node_ZHdl& node, Node_ZHdl) override
    {
        // The match must be exact: a sound playing at a node is not reported when the same sound
        // is asked about with no node.
        return playing.count({s.GetPtr(), node.GetPtr()}) != 0;
    }
    s32 PlayStreamSound(const char* path, unsigned long flags, const Node_ZHdl&, Node_ZHdl) override
    {
        // Each stream start is logged as "PATH FLAGS", for example "MUSICA.WAV 2", together with
        // the script time. The music tests read both the order and the spacing from this log.
        const f32 t = gData.m_pScriptManager ? gData.m_pScriptManager->GetTime() : 0.0f;
        streams.push_back({std::string(path) + " " + std::to_string(flags), t});
        return 0;
    }
    void StopStreamSound(const char* path) override { stops.push_back(path); }
    // Every path gets the same answer. Setting stuck keeps any stream "playing", which drives the
    // bounded wait in StopMusic.
    bool IsStreamPlaying(const char*) override { return stuck; }
    void SetMuteState(unsigned long mask) override { mutes.push_back(mask); }
    // Sounds not registered by SoundEnv::LoadSounds show as "?", so a wrong resource fails the
    // label comparisons.
    std::string Label(Sound_ZHdl& s) const
    {
        auto i = labels.find(s.GetPtr());
        return i == labels.end() ? "?" : i->second;
    }

    // Holds pairs of sound and node pointers. These identify the sound and node objects, not their
    // names.
    std::set<std::pair<const void*, const void*>> playing;
    // Maps each loaded sound resource object to the last segment of its path.
    std::map<const void*, std::string> labels;
    std::vector<std::string> log, stopped, stops;
    std::vector<std::pair<std::string, f32>> streams;
    std::vector<unsigned long> mutes;
    std::vector<f32> playTimes;
    bool stuck = false;
};

// Records message 177 (the end message the tests choose) with its time.
class SoundLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(SoundLogic, BaseLogicAgent_Z)
public:
    // Only OnEnd is declared, so the only reaction this agent has is the end-message record.
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<SoundLogic>({&SoundLogic::OnEnd}); }
    int OnEnd(behavior_state_type call, ABC_Behavior* b)
    {
        // The condition holds while MSG_BIGFILE_LOADED is pending, which the tests pass as the
        // sequence end message. Flushing it in the action makes one message give exactly one entry
        // in ends.
        return Behave(&SoundLogic::OnEnd, call, b, {}, [this](int value) -> int {
            if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_BIGFILE_LOADED);
            if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
            ends.push_back(gData.m_pScriptManager->GetTime());
            FlushMessage(MSG_BIGFILE_LOADED);
            return 1;
        });
    }
    std::vector<f32> ends;
};

// Records message 334 with its parameter and time.
class Speaker : public Agent_Z {
    AGENT_CLASS_Z(Speaker, Agent_Z)
public:
    static void InitClass() { Agent_Z::InitClass(); DeclareClass<Speaker>({&Speaker::OnSpeak}); }
    // The default category is activated after the base Init.
    void Init() override
    {
        Agent_Z::Init();
        ActivateCategory(CATEGORY_DEFAULT);
    }
    int OnSpeak(behavior_state_type call, ABC_Behavior* b)
    {
        // Each MSG_SPEAKER is recorded once, with the parameter that came with it. The sequence
        // test expects the start value given to AddSoundInSequence, for example 7.
        return Behave(&Speaker::OnSpeak, call, b, {}, [this](int value) -> int {
            if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_SPEAKER);
            if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
            heard.push_back({GetLastMessageParam(), gData.m_pScriptManager->GetTime()});
            FlushMessage(MSG_SPEAKER);
            return 1;
        });
    }
    std::vector<std::pair<f32, f32>> heard;
};

// Loaded puts the paths at indices 0, 1 and 3 into the big file but not Missing.wav at index 2. So
// id 2 has a table slot but no sound.
const char* const OWN_PATHS[] = {"DB:>50_Sound>Dialog>A.wav", "DB:>50_Sound>Dialog>B.wav",
                                 "DB:>50_Sound>Dialog>Missing.wav", "DB:>50_Sound>Dialog>Loop.wav"};

class SoundEnv : public LogicTestEnv {
public:
    SoundEnv()
    {
        // The real sound manager is kept and the logging one installed. Everything the agents play
        // during the test then ends up in sound's logs.
        kept = gData.m_pSoundManager;
        gData.m_pSoundManager = &sound;
        SoundLogic::InitClass();
        cm().Register<SoundLogic>("SoundLogic", "BaseLogicAgent_Z");
        Speaker::InitClass();
        cm().Register<Speaker>("Speaker", "Agent_Z");
        // One zero-length cycle starts the runtime clock, so GetTime can be read as a base such as
        // t0.
        sm->Cycle(0.0f);    // the runtime's clock starts
    }
    ~SoundEnv()
    {
        // The logic agent is cleared before the agents are removed, so the script manager keeps no
        // handle to a removed agent. The classes are cleaned and the sound manager restored only
        // after that.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        for (ABC_AgentHdl& a : agents) sm->RemoveAgent(a);
        agents.clear();
        SoundLogic::CleanClass();
        Speaker::CleanClass();
        gData.m_pSoundManager = kept;
    }
    SoundLogic& NewLogic()
    {
        // The static_cast relies on the agent having been created from the "SoundLogic" class
        // registered in the constructor.
        agents.push_back(sm->NewAgent(Name_Z("SoundLogic"), nullptr));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agents.back()));
        return *static_cast<SoundLogic*>(agents.back().GetPtr());
    }
    // A big file of sound records, each of the given length, loaded into the class manager.
    void LoadSounds(const std::vector<std::pair<std::string, f32>>& sounds)
    {
        // A failed ASSERT in this void helper returns from it at once. A bad record stops the load
        // and fails the test.
        BigFileWriter w;
        for (const auto& [path, length] : sounds) {
            SoundRecord r;
            r.length = length;
            // Every record gets the same short tone; only length differs. So durations seen by the
            // code come from the record's length field.
            r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, 14 * 4, 32000));
            PayloadWriter p;
            WriteSound(p, path, r);
            ASSERT_TRUE(w.Add("Sound", path, p));
        }
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        // The block count is worked out from the file's size in 2048-byte units and the block size
        // read from the header. The blocks are then fed in order, starting after the first 2048
        // bytes.
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("SOUNDS.DBR"));
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        for (const auto& [path, length] : sounds)
            if (BaseObject_Z* o = cm().GetResourceObject(path.c_str()).GetPtr()) sound.labels[o] = path.substr(path.rfind('>') + 1);
    }
    // The 27 common sounds (index 4 the win jingle), then the logic agent's own.
    SoundLogic& Loaded()
    {
        // Every common sound lasts 0.5 s. The own sounds last 2.0 s (A), 1.0 s (B) and 3.0 s
        // (Loop); the sequence and duration checks are worked out from these lengths.
        std::vector<std::pair<std::string, f32>> all;
        for (const char* p : LevelAgent_Z::psaSoundFiles) all.push_back({p, 0.5f});
        all.push_back({OWN_PATHS[0], 2.0f});
        all.push_back({OWN_PATHS[1], 1.0f});
        all.push_back({OWN_PATHS[3], 3.0f});
        LoadSounds(all);
        level().LoadSounds();
        SoundLogic& logic = NewLogic();
        // All four paths are passed, Missing.wav included, so the table has 4 slots while slot 2
        // stays empty. The const_cast only matches the parameter type.
        logic.LoadSoundsFiles(const_cast<const char**>(OWN_PATHS), 4);
        return logic;
    }
    // Runs the agents in steps of dt up to time t.
    void RunTo(f32 t, f32 dt = 0.01f)
    {
        while (sm->GetTime() < t - 1e-4f) sm->Cycle(dt);
    }

    SoundLog sound;
    SoundManager_Z* kept = nullptr;
    std::vector<ABC_AgentHdl> agents;
};

TEST(CodeSounds, IdsAddressTheOwnTableTheCommonSoundsOrNothing)
{
    SoundEnv env;
    SoundLogic& logic = env.Loaded();
    // The level keeps one common sound for each name in LevelAgent_Z::psaSoundFiles.
    EXPECT_EQ(env.level().GetNbCommonSounds(), 27);
    EXPECT_EQ(logic.GetNbSoundsFiles(), 4);
    // 0xfff001a is the last common index (26), and 0xfff001b is one past it. 0xffeffff lies just
    // below the common range, 4 is past the four own slots, and -1 is negative. None of these
    // resolve.
    const struct { long id; const char* sound; } cases[] = {
        {WIN, "S_games_win_ALT.wav"}, {0xfff0005, "S_games_loose_ALT.wav"},
        {0xfff0000, "S_games_detectorALT3.wav"}, {0xfff001a, "Lip_Game_S5_t1.WAV"},
        {0, "A.wav"}, {1, "B.wav"}, {3, "Loop.wav"},
        {2, nullptr},           // its path was not loaded
        {4, nullptr}, {-1, nullptr}, {0xfff001b, nullptr}, {0xffeffff, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Sound_ZHdl s = logic.GetCodeSound(c.id);
        if (!c.sound) {
            EXPECT_FALSE(s.IsValid());
            // An id without a sound reports -1 as its duration rather than a length.
            EXPECT_EQ(logic.GetSoundDuration(c.id), -1.0f);
            continue;
        }
        ASSERT_TRUE(s.IsValid());
        EXPECT_EQ(env.sound.Label(s), c.sound);
    }
    // The duration is the record's length, 2.0 s for A.wav.
    EXPECT_EQ(logic.GetSoundDuration(0), 2.0f);

    // Loaded once: a second call keeps the table and prints only the begin line.
    const char* other[] = {"DB:>50_Sound>Dialog>B.wav"};
    // The list passed a second time is ignored, so slot 0 still holds A.wav and not B.wav.
    logic.LoadSoundsFiles(other, 1);
    EXPECT_EQ(logic.GetNbSoundsFiles(), 4);
    Sound_ZHdl first = logic.GetCodeSound(0);
    EXPECT_EQ(env.sound.Label(first), "A.wav");
    // A second LoadSounds on the level also keeps its 27 sounds.
    env.level().LoadSounds();
    EXPECT_EQ(env.level().GetNbCommonSounds(), 27);
    logic.UnLoadSoundsFiles();
    EXPECT_EQ(logic.GetNbSoundsFiles(), 0);
    EXPECT_FALSE(logic.GetCodeSound(0).IsValid());
    env.level().UnLoadSounds();
    // Once the common sounds are unloaded, the win id resolves to nothing.
    EXPECT_FALSE(logic.GetCodeSound(WIN).IsValid());
}

TEST(CodeSounds, PlayingLoopingAndStopping)
{
    SoundEnv env;
    SoundLogic& logic = env.Loaded();
    World_ZHdl w = env.NewWorld("W");
    Node_ZHdl n = env.AddNode(w, "Speaker", Object_ZHdl());

    // A looped sound already playing at the node is not started again; unlooped it is.
    logic.PlayCodeSound(3, 1, n, 0);
    logic.PlayCodeSound(3, 1, n, 0);
    EXPECT_EQ(env.sound.log, std::vector<std::string>{"play Loop.wav mask 15 at node"});
    EXPECT_TRUE(logic.IsPlayingCodeSound(3, n));
    // Without flag 1, B.wav is started on both calls, so the log grows from 1 to 3 lines.
    logic.PlayCodeSound(1, 0, n, 0);
    logic.PlayCodeSound(1, 0, n, 0);
    EXPECT_EQ(env.sound.log.size(), 3u);

    // The stop leaves the loop flag on the resource.
    logic.StopCodeSound(3, n, -1.0f);
    // The stopped line has no " looped", while the check below finds bit 2 still set. The flag is
    // cleared only while the stop runs.
    EXPECT_EQ(env.sound.stopped, std::vector<std::string>{"Loop.wav"});    // cleared during the stop
    EXPECT_NE(logic.GetCodeSound(3)->GetFlags() & 2, 0u);
    EXPECT_FALSE(logic.IsPlayingCodeSound(3, n));

    // Flags are OR-ed in; a sound once unplaceable (4) plays unplaced with mask 0.
    env.sound.log.clear();
    // Flag 4 is added to A.wav's flags. The play is then logged with mask 0 even though a node was
    // given.
    logic.PlayCodeSound(0, 0, n, 4);
    logic.PlayCodeSound(WIN, 0, Node_ZHdl(), 0);
    EXPECT_EQ(env.sound.log, (std::vector<std::string>{"play A.wav mask 0 at node", "play S_games_win_ALT.wav mask 0"}));
    // Removing flag 4 clears only that bit.
    logic.RemoveCodeSoundFlag(0, 4);
    EXPECT_EQ(logic.GetCodeSound(0)->GetFlags() & 4, 0u);
    logic.SetVolumeCodeSound(0, 0.25f);
    EXPECT_EQ(logic.GetCodeSound(0)->GetVolume(), 0.25f);
    // The win jingle is still in the playing set from the call above, so no third line is logged.
    logic.PlayCodeSoundIfNot(WIN, 0, Node_ZHdl(), 0);       // playing: not again
    EXPECT_EQ(env.sound.log.size(), 2u);
    // Ids without a sound do nothing.
    logic.PlayCodeSound(2, 1, n, 0);
    logic.StopCodeSound(0xfff001b, n, -1.0f);
    EXPECT_EQ(env.sound.log.size(), 2u);

    // Everything but the win jingle stops.
    env.sound.stopped.clear();
    // The 3 own sounds plus the 27 common ones, minus the excepted win jingle, give 29 stop calls.
    // The win jingle's entry stays in the playing set.
    logic.StopAllCodeSounds(WIN);
    EXPECT_EQ(env.sound.stopped.size(), 3u + 27u - 1u);
    for (const std::string& s : env.sound.stopped) EXPECT_NE(s, "S_games_win_ALT.wav");
    EXPECT_TRUE(logic.IsPlayingCodeSound(WIN, Node_ZHdl()));
    EXPECT_FALSE(logic.IsPlayingCodeSound(0, n));
    EXPECT_FALSE(logic.IsPlayingCodeSound(1, n));

    // Only the chosen sound; timed, message 276 follows its length.
    env.sound.log.clear();
    // ChangeCurrentSound starts only B.wav, with no node and mask 0, and stops the win jingle that
    // StopAllCodeSounds had spared.
    logic.ChangeCurrentSound(1, 1);
    EXPECT_EQ(env.sound.log, std::vector<std::string>{"play B.wav mask 0"});
    EXPECT_FALSE(logic.IsPlayingCodeSound(WIN, Node_ZHdl()));
}

TEST(CodeSounds, ASequencePlaysEachEntryAfterThePreviousLengthAndGap)
{
    SoundEnv env;
    SoundLogic& logic = env.Loaded();
    World_ZHdl w = env.NewWorld("W");
    Node_ZHdl n = env.AddNode(w, "Speaker", Object_ZHdl());
    env.agents.push_back(env.sm->NewAgent(Name_Z("Speaker"), nullptr));
    Speaker& speaker = *static_cast<Speaker*>(env.agents.back().GetPtr());
    // The speaker agent is tied to node n. The sequence's start value 7 is expected to reach it as
    // the MSG_SPEAKER parameter.
    speaker.UseNode(n);

    // The arguments are: id, node, start value, end message and gap after the sound. The total is
    // 2.0 + 0.5 for A plus 1.0 + 0.0 for B, which makes 3.5 s.
    logic.AddSoundInSequence(0, n, 7, MSG_BIGFILE_LOADED, 0.5f);        // A: 2.0 s + 0.5
    logic.AddSoundInSequence(1, n, -1, MSG_BIGFILE_LOADED, 0.0f);       // B: 1.0 s
    EXPECT_FLOAT_EQ(logic.GetSoundSequenceDuration(), 3.5f);
    EXPECT_TRUE(env.sound.log.empty());         // only queued
    const f32 t0 = gData.m_pScriptManager->GetTime();
    // Only the first entry starts now. The later entries follow from the runtime's cycles in
    // RunTo.
    logic.StartSoundSequence();
    logic.StartSoundSequence();                 // playing already: nothing more
    EXPECT_EQ(env.sound.log, std::vector<std::string>{"play A.wav mask 15 at node"});
    EXPECT_TRUE(logic.IsSequenceSoundPlaying());
    env.RunTo(t0 + 5.0f);
    EXPECT_EQ(env.sound.log, (std::vector<std::string>{"play A.wav mask 15 at node", "play B.wav mask 15 at node"}));
    ASSERT_EQ(logic.ends.size(), 2u);
    // Each step takes a cycle or two of the runtime (0.01 s here).
    ASSERT_EQ(env.sound.playTimes.size(), 2u);
    // A lasts 2.0 s and has a 0.5 s gap, so B starts 2.5 s after A.
    EXPECT_NEAR(env.sound.playTimes[1] - t0, 2.5f, 0.025f);     // B starts 2.5 s after A
    EXPECT_NEAR(logic.ends[0] - t0, 2.5f, 0.035f);               // A's end
    EXPECT_NEAR(logic.ends[1] - t0, 3.5f, 0.035f);               // B's end, 1.0 s later
    // Only A sends MSG_SPEAKER, because B's start value is -1.
    ASSERT_EQ(speaker.heard.size(), 1u);                 // B has no start value
    EXPECT_EQ(speaker.heard[0].first, 7.0f);
    // A sequence that has finished empties itself, so new entries begin a new sequence.
    EXPECT_EQ(logic.GetNbSoundsInSequence(), 0);
    EXPECT_FALSE(logic.IsSequenceSoundPlaying());

    // An entry without a sound goes on at once and still sends its end message.
    logic.ends.clear();
    // Id 2 has no sound. Its 0.5 s gap does not count either, because the total below is only B's
    // 1.0 s.
    logic.AddSoundInSequence(2, Node_ZHdl(), -1, MSG_BIGFILE_LOADED, 0.5f);
    logic.AddSoundInSequence(1, Node_ZHdl(), -1, -1, 0.0f);
    EXPECT_FLOAT_EQ(logic.GetSoundSequenceDuration(), 1.0f);
    const f32 t1 = gData.m_pScriptManager->GetTime();
    logic.StartSoundSequence();
    env.RunTo(t1 + 0.2f);
    ASSERT_EQ(logic.ends.size(), 1u);
    // The entry with no sound sends its end message within a few cycles instead of after its gap.
    EXPECT_LT(logic.ends[0] - t1, 0.035f);
    // B is played with no node, which gives mask 0. Its end message is -1, so ends gets only one
    // entry.
    EXPECT_EQ(env.sound.log.back(), "play B.wav mask 0");

    // A stopped sequence stops its sounds and sends no end message.
    logic.ends.clear();
    env.sound.stopped.clear();
    logic.AddSoundInSequence(0, Node_ZHdl(), -1, MSG_BIGFILE_LOADED, 0.0f);
    logic.StartSoundSequence();
    logic.StopSoundSequence();
    // StopSoundSequence stops B.wav (started 0.2 s earlier) and then A.wav, in that order.
    EXPECT_EQ(env.sound.stopped, (std::vector<std::string>{"B.wav", "A.wav"}));
    // Three seconds is longer than A's 2.0 s, so an end message that had not been cancelled would
    // have arrived by now.
    env.RunTo(env.sm->GetTime() + 3.0f);
    EXPECT_TRUE(logic.ends.empty());
    EXPECT_EQ(logic.GetNbSoundsInSequence(), 0);
}

// ---- music ------------------------------------------------------------------------------

std::string Wav(uint16_t channels, uint32_t rate, uint32_t dataBytes)
{
    // The data chunk holds dataBytes bytes of silent 16-bit samples. Wav(2, 32000, 256000) gives
    // 256000 / (32000 * 2 channels * 2 bytes) = 2.0 s.
    const std::vector<uint8_t> b = MakeWav(std::vector<int16_t>(dataBytes / 2, 0), rate, channels);
    return std::string(b.begin(), b.end());
}

TEST(LevelMusic, StartMusicPlaysTheUpperCasedNameWithWavAndStopsThePrevious)
{
    SoundEnv env;
    // The name is a writable array, so the check below can show that StartMusic leaves the
    // caller's text unchanged.
    char name[] = "MusicA.Wav";
    env.level().StartMusic(name, 1);
    EXPECT_STREQ(name, "MusicA.Wav");           // a copy is cut, not the caller's string
    EXPECT_STREQ(env.level().GetMusicName(), "MUSICA.WAV");
    env.level().StartMusic("theme", 0);
    ASSERT_EQ(env.sound.streams.size(), 2u);
    // Flag 1 is passed to the stream as 2, and flag 0 as 0. The name is upper-cased and gets
    // ".WAV" when that is missing, so "theme" becomes "THEME.WAV".
    EXPECT_EQ(env.sound.streams[0].first, "MUSICA.WAV 2");
    EXPECT_EQ(env.sound.streams[1].first, "THEME.WAV 0");
    // IsStreamPlaying returns false here, so starting "theme" issues no StopStreamSound for
    // MUSICA.WAV.
    EXPECT_EQ(env.sound.stops, std::vector<std::string>{});    // the stream reported stopped at once
    // Across the two starts SetMuteState is called only once, with 12.
    EXPECT_EQ(env.sound.mutes, std::vector<unsigned long>{12});
    // The script command reaches the same start path: "Final.wav" becomes "FINAL.WAV" with flags
    // 2.
    EXPECT_TRUE(env.Run("PlayTheMusic Final.wav"));
    EXPECT_EQ(env.sound.streams.back().first, "FINAL.WAV 2");
    env.level().StopMusic();
    EXPECT_STREQ(env.level().GetMusicName(), "");
}

// The stream player reads WAV headers little-endian: the sequence reads them as it does.
TEST(LevelMusic, WavDurationsComeFromTheLittleEndianHeader)
{
    const struct { const char* what; std::string bytes; bool ok; f32 seconds; } cases[] = {
        {"stereo 16-bit", Wav(2, 32000, 256000), true, 2.0f},
        {"mono 16-bit", Wav(1, 32000, 64000), true, 1.0f},
        {"a chunk before the data", [] {
             std::string s = Wav(2, 32000, 128000);
             // A 14-byte LIST chunk is put in front of the data chunk. It has an 8-byte header, 5
             // bytes of data and 1 pad byte, so the reader must step past an odd-sized chunk.
             // 128000 bytes of stereo at 32000 Hz give 1.0 s.
             s.insert(36, std::string("LIST\x05\0\0\0abcde\0", 14));
             return s;
         }(), true, 1.0f},
        {"no data chunk", Wav(2, 32000, 256000).substr(0, 36), false, 0.0f},
        {"data size past the file", Wav(2, 32000, 256000).substr(0, 1000), false, 0.0f},
        {"fmt size past the file", Wav(2, 32000, 256000).replace(16, 4, std::string("\xff\xff\0\0", 4)), false, 0.0f},
        {"no RIFF", "RIFX" + Wav(2, 32000, 100).substr(4), false, 0.0f},
        {"rate 0", Wav(2, 0, 100), false, 0.0f},
        {"empty", "", false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f32 seconds = -1.0f;
        const char* why = nullptr;
        // On failure, why must point to a reason; seconds is checked only on success.
        EXPECT_EQ(LevelAgent_Z::ReadWavDuration((const u8*)c.bytes.data(), u32(c.bytes.size()), seconds, why), c.ok);
        if (c.ok) EXPECT_FLOAT_EQ(seconds, c.seconds);
        else EXPECT_NE(why, nullptr);
    }
}

TEST(LevelMusic, ASequenceOfAOnceAndBThreeTimesRepeatsFromItsFirstMessage)
{
    SoundEnv env;
    // The pieces are 2.0 s for A (stereo, 32000 Hz, 256000 bytes) and 1.0 s for B (mono, 16000 Hz,
    // 32000 bytes).
    env.disc.Put("A.WAV", Wav(2, 32000, 256000));       // 2.0 s
    env.disc.Put("B.WAV", Wav(1, 16000, 32000));        // 1.0 s
    env.disc.Put("BROKEN.WAV", Wav(2, 32000, 256000).substr(0, 36));
    env.level().StartMusic("Before", 1);
    env.sound.streams.clear();
    // The sequence is emptied before pieces are added, and the stream log before that, so only
    // sequence starts are counted below.
    env.level().FlushMusic();
    EXPECT_TRUE(env.Run("AddTheMusicToSequence a 0"));
    EXPECT_TRUE(env.Run("AddTheMusicToSequence b 2"));
    // BROKEN.WAV has no data chunk and MISSING.WAV is not on the disc, so neither is added and the
    // count stays 2.
    env.level().AddMusic("Broken", 1);
    env.level().AddMusic("Missing", 1);
    EXPECT_TRUE(env.Said("LevelAgent : BROKEN.WAV has no \"data\" chunk; not added"));
    EXPECT_EQ(env.level().GetNbMusicInSequence(), 2);
    EXPECT_FLOAT_EQ(env.level().GetMusicInSequence(0).duration, 2.0f);
    EXPECT_STREQ(env.level().GetMusicInSequence(1).name, "B.WAV");
    // Adding pieces does not change the music name; it is still the piece started before.
    EXPECT_STREQ(env.level().GetMusicName(), "BEFORE.WAV");     // still the piece playing

    const f32 t0 = gData.m_pScriptManager->GetTime();
    env.RunTo(t0 + 7.9f);
    std::vector<std::string> order;
    std::vector<f32> at;
    for (const auto& [s, t] : env.sound.streams) {
        order.push_back(s);
        at.push_back(t - t0);
    }
    // The pieces start at about 0, 1, 2, 3, 5, 6 and 7 s: three plays of B, then A, then B three
    // more times, all within 7.9 s.
    EXPECT_EQ(order, (std::vector<std::string>{"B.WAV 0", "B.WAV 0", "B.WAV 0", "A.WAV 0", "B.WAV 0", "B.WAV 0",
                                                "B.WAV 0"}));
    // Each piece starts once the previous one's duration has passed (and a cycle of 0.01 s).
    const f32 gaps[] = {1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 1.0f};
    ASSERT_GE(at.size(), 7u);
    EXPECT_LT(at[0], 0.015f);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(at[i + 1] - at[i], gaps[i], 0.015f) << i;
    // The first piece stopped the music that was playing.
    EXPECT_EQ(env.sound.mutes.size(), 7u);

    // Flushed: nothing more.
    env.level().FlushMusic();
    const size_t n = env.sound.streams.size();
    env.RunTo(env.sm->GetTime() + 5.0f);
    // After FlushMusic no further piece starts in 5 s.
    EXPECT_EQ(env.sound.streams.size(), n);
}

TEST(LevelMusic, StopMusicWaitsForTheStreamABoundedTimeThenGoesOn)
{
    SoundEnv env;
    env.level().StartMusic("Stuck", 1);
    env.sound.stuck = true;
    // Every poll finds the stream still playing, so StopMusic issues STOP_MUSIC_POLLS stop
    // requests, logs the name and then clears it anyway.
    env.level().StopMusic();
    EXPECT_EQ(env.sound.stops.size(), size_t(LevelAgent_Z::STOP_MUSIC_POLLS));
    EXPECT_TRUE(env.Said("LevelAgent : STUCK.WAV still plays after"));
    EXPECT_STREQ(env.level().GetMusicName(), "");
    // In generation mode nothing happens.
    env.sound.stuck = false;
    env.level().StartMusic("Other", 1);
    // The big-file modes are saved so they can be restored once the generation-mode checks are
    // done.
    const u8 read = env.cm().GetReadMode(), write = env.cm().GetWriteMode();
    // Read mode 0 with write mode 1 is the mode in which StopMusic and AddMusic are expected to do
    // nothing.
    env.cm().SetBFModes(0, 1);
    env.sound.mutes.clear();
    env.level().StopMusic();
    env.level().AddMusic("Other", 0);
    EXPECT_TRUE(env.sound.mutes.empty());
    // No mute, the name is unchanged and the sequence is still empty: both calls returned without
    // acting.
    EXPECT_STREQ(env.level().GetMusicName(), "OTHER.WAV");
    EXPECT_EQ(env.level().GetNbMusicInSequence(), 0);
    env.cm().SetBFModes(read, write);
}

} // namespace CodeSounds_testSuite
