/*
 * Tests the sound and lip-sync payload writers against the engine's own loaders. SoundEnv sets up
 * the host, an Aram manager and a test engine for each test; LoadPayload creates an object through
 * the class manager and loads it under a LoadBounds_Z. It reports how far the cursor moved and
 * whether the bounds failed. The tests check field round trips, that truncated and invalid records
 * are refused and skipped whole, and that lip-sync links resolve only when flagged. The last test
 * builds the fuzz corpus.
 */
#include "SoundWriters.h"
#include "Core/AramManager_Z.h"
#include "Core/Sys_Z.h"
#include "Host.h"
#include "Services/LipSync_Z.h"
#include "Services/SoundRVL_Z.h"
#include "Support/FuzzCorpus.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

// Teardown runs in reverse of setup: the engine is released first, then the Aram manager is
// deleted and its global pointer cleared, then the host is reset.
struct SoundEnv {
    SoundEnv()
    {
        HostResetForTests();
        gData.m_pAramManager = new AramManager_Z;
        gData.m_pAramManager->Init();
    }
    ~SoundEnv()
    {
        engine.reset();
        delete gData.m_pAramManager;
        gData.m_pAramManager = nullptr;
        HostResetForTests();
    }
    std::unique_ptr<TestEngine<>> engine = std::make_unique<TestEngine<>>();
};

// Loads a payload into a new object of the class; the cursor's end and the bounds' state out.
template <class H> H LoadPayload(const char* cls, const char* name, std::vector<u8> bytes, size_t& used, bool& failed)
{
    // The handle takes the new object of class cls named name, so EndLoad and later lookups can
    // find it by name.
    H h(gData.m_pClassManager->NewObject(Name_Z(cls), Name_Z(name)));
    void* cursor = bytes.data();
    // The bounds object covers exactly the buffer, so any read past its end marks it failed rather
    // than reading further.
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    h->Load(&cursor);
    // Bytes consumed is the cursor's distance from the buffer start; with 0xAB appended it must
    // equal the record size, not one more.
    used = size_t((u8*)cursor - bytes.data());
    failed = bounds.IsFailed();
    return h;
}

} // namespace

TEST(SoundWriters, SoundsRoundTripWithTheirDataAndTheLinkOnlyWhenFlagged)
{
    SoundEnv env;
    struct Case { const char* name; u32 flags; const char* link; };
    const Case cases[] = {{"Plain", SOUND_FLAG_LOOPED, ""}, {"Speaks", SOUND_FLAG_HAS_LIPSYNC, "SpeechA"}};
    // The lip-sync object that the "Speaks" case links to by name; it must exist before EndLoad
    // resolves the link.
    LipSync_ZHdl speech(gData.m_pClassManager->NewObject(Name_Z("LipSync"), Name_Z("SpeechA")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRecord r;
        r.flags = c.flags;
        r.length = 0.75f;
        r.rate = 22050;
        r.volume = 0.5f;
        r.adpcm = EncodeAdpcm(MakeTone(300.0f, 7000.0f, 14 * 12, 22050));
        r.lipSync = c.link;
        PayloadWriter w;
        WriteSound(w, c.name, r);
        std::vector<u8> bytes = w.Data();
        const size_t size = bytes.size();
        // A stray byte after the record proves the loader stops at the record's end instead of
        // reading to the buffer's end.
        bytes.push_back(0xAB);                           // the next record's first byte
        size_t used;
        bool failed;
        Sound_ZHdl h = LoadPayload<Sound_ZHdl>("Sound", c.name, bytes, used, failed);
        EXPECT_FALSE(failed);
        EXPECT_EQ(used, size);
        EXPECT_EQ(h->GetFlags(), c.flags);
        EXPECT_FLOAT_EQ(h->GetLength(), 0.75f);
        EXPECT_EQ(h->GetSampleRate(), 22050);
        EXPECT_FLOAT_EQ(h->GetVolume(), 0.5f);
        ASSERT_EQ(h->GetDataSize(), r.adpcm.bytes.size());
        // The ADPCM bytes are placed at the aux address, and the next line compares them there.
        ASSERT_NE(h->GetAuxAddress(), Sound_Z::NO_AUX);
        EXPECT_EQ(memcmp((const void*)h->GetAuxAddress(), r.adpcm.bytes.data(), r.adpcm.bytes.size()), 0);
        const SoundVoiceBlock_Z* b = static_cast<SoundRVL_Z*>((Sound_Z*)h)->GetVoiceBlock();
        ASSERT_NE(b, nullptr);
        // Row i of the voice block's coefficient table starts with the writer's coefficient 2*i;
        // pred_scale is the first data byte, which is the first frame's header.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(s16(b->adpcm.a[i][0]), r.adpcm.coefs[2 * i]);
        EXPECT_EQ(b->adpcm.pred_scale, r.adpcm.bytes[0]);
        // EndLoad resolves the lip-sync name; a valid link is expected only when the case's link
        // is non-empty.
        h->EndLoad();
        EXPECT_EQ(h->GetLipSync().IsValid(), c.link[0] != 0);
    }
}

TEST(SoundWriters, TruncatedSoundAndLipSyncRecordsAreRefused)
{
    SoundEnv env;
    SoundRecord r;
    r.adpcm = EncodeAdpcm(MakeTone(300.0f, 7000.0f, 14 * 12, 32000));
    PayloadWriter w;
    WriteSound(w, "Cut", r);
    std::vector<u8> bytes = w.Data();
    // Dropping the last 10 bytes leaves a record that cannot be complete, so the load must fail
    // without placing data.
    bytes.resize(bytes.size() - 10);
    size_t used;
    bool failed;
    Sound_ZHdl s = LoadPayload<Sound_ZHdl>("Sound", "Cut", bytes, used, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(s->GetAuxAddress(), Sound_Z::NO_AUX);
    EXPECT_LE(used, bytes.size());

    PayloadWriter l;
    WriteLipSync(l, "CutLine", {{0.5f, 1.0f, 1}, {1.5f, 2.0f, 2}});
    bytes = l.Data();
    // One byte short is enough for the lip-sync loader to refuse; it must then hold no intervals.
    bytes.resize(bytes.size() - 1);
    LipSync_ZHdl line = LoadPayload<LipSync_ZHdl>("LipSync", "CutLine", bytes, used, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(line->GetNbSpeechs(), 0);
    EXPECT_LE(used, bytes.size());
}

TEST(SoundWriters, SoundsWithoutAPositiveRateOrWithLengthOrVolumeNotANumberAreRefused)
{
    SoundEnv env;
    struct Case { const char* what; int32_t rate; float length, volume; const char* said; };
    const Case cases[] = {
        {"rate 0", 0, 0.5f, 1.0f, "sound rate of 0 Hz"},
        {"negative rate", -32000, 0.5f, 1.0f, "sound rate of -32000 Hz"},
        {"length NaN", 32000, std::nanf(""), 1.0f, "sound length that is not a number"},
        {"length infinite", 32000, INFINITY, 1.0f, "sound length that is not a number"},
        {"volume NaN", 32000, 0.5f, std::nanf(""), "sound volume that is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundRecord r;
        r.rate = c.rate;
        r.length = c.length;
        r.volume = c.volume;
        r.adpcm = EncodeAdpcm(MakeTone(300.0f, 7000.0f, 14 * 4, 32000));
        PayloadWriter w;
        WriteSound(w, "Bad", r);
        size_t used;
        bool failed;
        Sound_ZHdl h = LoadPayload<Sound_ZHdl>("Sound", "Bad", w.Data(), used, failed);
        EXPECT_TRUE(failed);
        // A refused record is skipped whole, so the next record can still be read; the logged
        // message carries that size.
        EXPECT_EQ(used, w.Size());                  // the record is passed over
        EXPECT_EQ(h->GetAuxAddress(), Sound_Z::NO_AUX);
        // The expected text is "Load : malformed record of N bytes: " followed by the case's
        // reason, with N the written size.
        EXPECT_TRUE(env.engine->Said(std::string("Load : malformed record of ") + std::to_string(w.Size()) +
                                     " bytes: " + c.said));
    }
}

TEST(SoundWriters, LipSyncIntervalsRoundTrip)
{
    SoundEnv env;
    const std::vector<SpeechInterval> intervals = {{0.5f, 1.0f, 7}, {1.5f, 2.0f, 9}};
    PayloadWriter w;
    WriteLipSync(w, "Line", intervals);
    size_t used;
    bool failed;
    LipSync_ZHdl l = LoadPayload<LipSync_ZHdl>("LipSync", "Line", w.Data(), used, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(used, w.Size());
    ASSERT_EQ(l->GetNbSpeechs(), 2);
    SpeechArray_Z* copy = l->GetSpeechs();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((*copy)[i].start, intervals[i].start);
        EXPECT_EQ((*copy)[i].end, intervals[i].end);
        EXPECT_EQ((*copy)[i].value, intervals[i].value);
    }
    // The test deletes the array that GetSpeechs returned.
    delete copy;
}

// The seed corpus of fuzz/sound: a class byte (0 "Sound", 1 "LipSync"), then a payload.
TEST(SoundWriters, FuzzSeedCorpusIsWhatTheWritersWrite)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    // Each seed is the class byte (0 for Sound, 1 for LipSync) followed by the writer's bytes.
    auto add = [&](const char* file, uint8_t selector, const PayloadWriter& w) {
        std::vector<uint8_t> bytes{selector};
        bytes.insert(bytes.end(), w.Data().begin(), w.Data().end());
        seeds.emplace_back(file, bytes);
    };
    SoundRecord bark;
    bark.length = 0.1f;
    bark.adpcm = EncodeAdpcm(MakeTone(500.0f, 10000.0f, 14 * 8, 32000));
    PayloadWriter a;
    WriteSound(a, "Bark", bark);
    add("sound", 0, a);
    // The second seed reuses the first record with lip-sync and loop flags, a 16000 Hz rate and
    // the link "Line", which matches the lip-sync seed's name.
    bark.flags = SOUND_FLAG_HAS_LIPSYNC | SOUND_FLAG_LOOPED;
    bark.rate = 16000;
    bark.lipSync = "Line";
    PayloadWriter b;
    WriteSound(b, "Speak", bark);
    add("sound_lipsync", 0, b);
    PayloadWriter c;
    WriteLipSync(c, "Line", {{0.5f, 1.0f, 0}, {1.5f, 2.0f, 0}});
    add("lipsync", 1, c);
    // Loud frames over the largest coefficient pairs: the decoder's sums pass 32 bits.
    SoundRecord loud;
    loud.length = 0.01f;
    // Every coefficient is set to the largest s16.
    loud.adpcm.coefs.fill(32767);
    loud.adpcm.samples = 14 * 4;
    // Four 8-byte frames, each one header byte and seven data bytes, give 14 samples each: the 56
    // samples set above.
    for (int f = 0; f < 4; ++f) loud.adpcm.bytes.insert(loud.adpcm.bytes.end(), {0x0F, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77});
    PayloadWriter d;
    WriteSound(d, "Loud", loud);
    add("sound_loud_coefficients", 0, d);
    // Passes the four seeds to the shared corpus check under the "sound" directory name.
    ExpectCorpusIsWritten("sound", seeds);
}
