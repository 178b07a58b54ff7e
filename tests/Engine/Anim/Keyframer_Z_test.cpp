/*
 * Tests keyframed tracks of floats, vectors, rotations, flags and handles, each loaded from bytes
 * written by WriteKeyframer. FloatTrack and RotTrack turn key rows into loaded tracks. GetValue
 * takes a time in seconds and a starting cursor, writes the value and returns the cursor after the
 * segment it used, so the tests check both. Key times in records count 60ths of a second. The
 * tests cover cursor search, Hermite, step and linear evaluation, derivatives, packed vector and
 * rotation keys, omega-based rotation blending including negated keys, round trips of every record
 * kind, short records, and handle keys that link by name.
 */
#include "Anim/Keyframer_Z.h"
#include "AnimWriters.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// One frame of key time, in seconds.
constexpr float kSixtieth = 1.0f / 60.0f;

// A float Hermite track from (time, value, tangent in, tangent out) rows.
KeyframerFloat_Z FloatTrack(std::initializer_list<KeyHermiteFloat> keys, uint16_t flags = 1)
{
    KeyframerRecord<KeyHermiteFloat> rec;
    rec.flags = flags;
    rec.keys = keys;
    PayloadWriter w;
    WriteKeyframer(w, rec);
    KeyframerFloat_Z k;
    EXPECT_TRUE(LoadBytes(k, w).ok);
    return k;
}

// A rotation track of raw keys, loaded.
KeyframerRot_Z RotTrack(const std::vector<KeyRotRecord>& keys)
{
    KeyframerRecord<KeyRotRecord> rec;
    rec.keys = keys;
    PayloadWriter w;
    WriteKeyframer(w, rec);
    KeyframerRot_Z k;
    EXPECT_TRUE(LoadBytes(k, w).ok);
    return k;
}

void ExpectQuat(const Quat& q, float w, float x, float y, float z, float eps)
{
    EXPECT_NEAR(q.w, w, eps);
    EXPECT_NEAR(q.x, x, eps);
    EXPECT_NEAR(q.y, y, eps);
    EXPECT_NEAR(q.z, z, eps);
}

} // namespace

// ---------------------------------------------------------------- search and cursors

TEST(Keyframer_Z, CursorSearchFollowsTheSegmentRules)
{
    MathInitTables();
    // Keys at 0, 1, 2 s with values 10, 20, 30 held (step) so each answer names its key.
    KeyframerFloat_Z k = FloatTrack({{0, 10.0f}, {60, 20.0f}, {120, 30.0f}}, KEYFRAMER_STEP);
    struct Case { const char* name; float t; s32 cursor; float value; s32 next; };
    // Each case gives a time and a starting cursor. Inside the first segment the returned cursor
    // is 1, and a time exactly on a key starts that key's segment. At or after the last key,
    // before the first key, behind the cursor's segment, or with a cursor already equal to the
    // count, the test expects the last value 30 and the count 3.
    const Case cases[] = {
        {"inside the first segment", 0.5f, 1, 10.0f, 1},
        {"exactly on a middle key starts its segment", 1.0f, 1, 20.0f, 2},
        {"exactly on the last key", 2.0f, 1, 30.0f, 3},
        {"after the last key", 5.0f, 2, 30.0f, 3},
        {"before the first key", -1.0f, 1, 30.0f, 3},
        {"back before the cursor's segment", 0.5f, 2, 30.0f, 3},
        {"a cursor equal to the count", 0.5f, 3, 30.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float v = -1.0f;
        EXPECT_EQ(k.GetValue(c.t, v, c.cursor), c.next);
        EXPECT_FLOAT_EQ(v, c.value);
    }
}

TEST(Keyframer_Z, OneKeyGivesItsValueAtEveryTimeWithCursorOne)
{
    // With a single key the value is 7 at every time, whatever its tangents, and the returned
    // cursor stays 1.
    KeyframerFloat_Z k = FloatTrack({{30, 7.0f, -1.0f, 2.0f}});
    for (float t : {-3.0f, 0.0f, 0.5f, 100.0f}) {
        float v = 0.0f;
        EXPECT_EQ(k.GetValue(t, v, 1), 1);
        EXPECT_FLOAT_EQ(v, 7.0f);
    }
}

TEST(Keyframer_Z, HermiteValueAndRisingFlagAsWorkedByHand)
{
    // p0 0, p1 1, m0 1, m1 0 at s = 0.5: 0.5 * (1 + 0.5 * (1 + 0.5 * -1)) = 0.625, rising.
    KeyframerFloat_Z up = FloatTrack({{0, 0.0f, 0.0f, 1.0f}, {60, 1.0f, 0.0f, 0.0f}});
    float v = 0.0f;
    // Preset to 7 so the test sees the flag being written, as 1.
    char rising = 7;
    EXPECT_EQ(up.GetValue(0.5f, v, rising, 1), 1);
    EXPECT_FLOAT_EQ(v, 0.625f);
    EXPECT_EQ(rising, 1);
    // From 1 down to 0 with flat tangents: 0.5 at the middle, falling.
    KeyframerFloat_Z down = FloatTrack({{0, 1.0f}, {60, 0.0f}});
    // Flat tangents from 1 to 0 give 0.5 at the middle, with rising set to 0.
    EXPECT_EQ(down.GetValue(0.5f, v, rising, 1), 1);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(rising, 0);
    // After the last key: its tangent in decides.
    KeyframerFloat_Z last = FloatTrack({{0, 1.0f}, {60, 0.0f, -2.0f, 0.0f}});
    // Preset to 1 so the test sees the last key's tangent in of -2 turn it to 0 past the end.
    rising = 1;
    last.GetValue(3.0f, v, rising, 1);
    EXPECT_EQ(rising, 0);
}

TEST(Keyframer_Z, StepFlagsJumpAtKeysAndLeaveTheRisingFlag)
{
    KeyframerFloat_Z k = FloatTrack({{0, 1.0f}, {30, 5.0f}, {60, 2.0f}}, KEYFRAMER_STEP);
    float v = 0.0f;
    char rising = 42;
    // 29/60 s lies just before the key at 0.5 s, so the first value still holds there. At 0.5 the
    // second key's 5 is taken, and rising keeps its 42 throughout.
    k.GetValue(29.0f * kSixtieth, v, rising, 1);
    EXPECT_FLOAT_EQ(v, 1.0f);
    k.GetValue(0.5f, v, rising, 1);
    EXPECT_FLOAT_EQ(v, 5.0f);
    EXPECT_EQ(rising, 42);
}

TEST(Keyframer_Z, LinearTracksAndTheDerivative)
{
    KeyframerRecord<KeyLinearVec2> rec;
    // From (0, 2) to (1, 0) over 1 s: at 0.25, x is 0.25 and y is 2 - 0.5 = 1.5. The derivative is
    // the slope (1, -2). It is zero from the last key on, and zero under the step flag.
    rec.keys = {{0, {0.0f, 2.0f}}, {60, {1.0f, 0.0f}}};
    PayloadWriter w;
    WriteKeyframer(w, rec);
    KeyframerVec2fLinear_Z k;
    ASSERT_TRUE(LoadBytes(k, w).ok);
    Vec2f v(0.0f, 0.0f);
    EXPECT_EQ(k.GetValue(0.25f, v, 1), 1);
    EXPECT_FLOAT_EQ(v.x, 0.25f);
    EXPECT_FLOAT_EQ(v.y, 1.5f);
    k.GetDerivate(0.5f, v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -2.0f);
    k.GetDerivate(1.0f, v);     // from the last key on
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    k.SetFlags(KEYFRAMER_STEP);
    k.GetDerivate(0.5f, v);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
}

TEST(Keyframer_Z, FlagAndHandleTracksHoldTheEarlierKey)
{
    KeyframerRecord<KeyFlagRecord> rec;
    // Keys sit at 0, 0.5 and 1 s. At 0.9 the key at 0.5 holds and the cursor is 2; past the end
    // the last key holds and the cursor is 3.
    rec.keys = {{0, 0x1}, {30, 0x2}, {60, 0x4}};
    PayloadWriter w;
    WriteKeyframer(w, rec);
    KeyframerFlag_Z k;
    ASSERT_TRUE(LoadBytes(k, w).ok);
    u32 v = 0;
    EXPECT_EQ(k.GetValue(0.9f, v, 1), 2);
    EXPECT_EQ(v, 0x2u);
    EXPECT_EQ(k.GetValue(9.0f, v, 1), 3);
    EXPECT_EQ(v, 0x4u);
}

// ---------------------------------------------------------------- packed keys

TEST(Keyframer_Z, CompressedVectorKeysPackTheEnginesWay)
{
    KeyVec3fComp_Z key;
    key.m_Time = 12;
    // Values scale by 1000 and keep their sign, cut toward zero, so 1.2345 gives 1234, not 1235.
    // Tangents scale by 1000 into 0..32000: -5 and -0.1 give 0, 10 gives 10000, and 40 and 32.5
    // give 32000.
    key.Set(Vec3f(1.2345f, -1.2345f, 0.0f), Vec3f(-5.0f, 10.0f, 40.0f), Vec3f(0.5f, 32.5f, -0.1f));
    EXPECT_EQ(key.m_Time, 12);
    EXPECT_EQ(key.m_Value[0], 1234);
    EXPECT_EQ(key.m_Value[1], -1234);
    EXPECT_EQ(key.m_TgtIn[0], 0);
    EXPECT_EQ(key.m_TgtIn[1], 10000);
    EXPECT_EQ(key.m_TgtIn[2], 32000);
    EXPECT_EQ(key.m_TgtOut[0], 500);
    EXPECT_EQ(key.m_TgtOut[1], 32000);
    EXPECT_EQ(key.m_TgtOut[2], 0);
    Vec3f v;
    // Reading divides by 1000, so 1234 reads back as 1.234 and 32000 as 32.
    key.GetValue(v);
    EXPECT_FLOAT_EQ(v.x, 1.234f);
    key.GetTgtIn(v);
    EXPECT_FLOAT_EQ(v.z, 32.0f);
}

TEST(Keyframer_Z, RotationKeysKeepTheirLowBits)
{
    KeyRot_Z key;
    key.m_Quat[0] = 0x0005;
    key.m_Quat[3] = 0x000F;
    // Set stores x, y, z and w at indices 0 to 3, each multiplied by 2000 and shifted up 4 bits,
    // keeping the old low 4 bits. So x -0.25 gives -500, z 1 gives 2000 and w 0.5 gives 1000.
    // These values are multiples of 1/2000, so Get returns them within 1e-6.
    key.Set(Quat(0.5f, -0.25f, 0.0f, 1.0f));   // w, x, y, z
    EXPECT_EQ(key.m_Quat[0], s16((-500 << 4) | 0x5));
    EXPECT_EQ(key.m_Quat[1], 0);
    EXPECT_EQ(key.m_Quat[2], s16(2000 << 4));
    EXPECT_EQ(key.m_Quat[3], s16((1000 << 4) | 0xF));
    Quat q;
    key.Get(q);
    ExpectQuat(q, 0.5f, -0.25f, 0.0f, 1.0f, 1e-6f);
    // A fresh key starts with time 0 and omega 0.
    KeyRot_Z fresh;
    EXPECT_EQ(fresh.m_Time, 0);
    EXPECT_EQ(fresh.m_Omega, 0.0f);
}

// ---------------------------------------------------------------- rotation

TEST(Keyframer_Z, RotationHoldsWhereOmegaIsZero)
{
    MathInitTables();
    // PackRot takes w first, so the first row is the identity and the second is a half turn about
    // x.
    std::vector<KeyRotRecord> keys = {PackRot(0, {1.0f, 0.0f, 0.0f, 0.0f}), PackRot(60, {0.0f, 1.0f, 0.0f, 0.0f})};
    KeyframerRot_Z k = RotTrack(keys);   // omegas 0 as written
    Quat q;
    // With omega 0 the segment holds its first key exactly, with eps 0.
    EXPECT_EQ(k.GetValue(0.75f, q, 1), 1);
    ExpectQuat(q, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(Keyframer_Z, OmegaAboveTwoPiInterpolatesTowardTheNegatedNextKey)
{
    MathInitTables();
    // Stored next key: minus the rotation by 1 rad about x; the true arc has angle 0.5.
    std::vector<KeyRotRecord> keys = {PackRot(0, {1.0f, 0.0f, 0.0f, 0.0f}),
                                      PackRot(60, {-std::cos(0.5f), -std::sin(0.5f), 0.0f, 0.0f})};
    // An omega above 2 pi marks the next key as stored negated; the part above 2 pi, 0.5, is the
    // arc used, with its inverse sine beside it. At 0.5 s, halfway, the result is the rotation by
    // 0.5 rad about x: cos 0.25, sin 0.25.
    keys[0].omega = 6.2831855f + 0.5f;
    keys[0].invSinOmega = 1.0f / std::sin(0.5f);
    KeyframerRot_Z k = RotTrack(keys);
    Quat q;
    EXPECT_EQ(k.GetValue(0.5f, q, 1), 1);
    ExpectQuat(q, std::cos(0.25f), std::sin(0.25f), 0.0f, 0.0f, 3e-3f);
}

TEST(Keyframer_Z, OmegaAndSinHFromTheStoredQuaternions)
{
    MathInitTables();
    KeyframerRot_Z k = RotTrack({PackRot(0, {1.0f, 0.0f, 0.0f, 0.0f}), PackRot(30, {1.0f, 0.0f, 0.0f, 0.0f}),
                                 PackRot(60, {std::cos(0.5f), std::sin(0.5f), 0.0f, 0.0f}),
                                 PackRot(90, {-1.0f, 0.0f, 0.0f, 0.0f})});
    k.GetKey(3).m_Omega = 9.0f;   // the last key's pair is left alone
    // OmegaAndSinH fills each key's omega from its pair with the next key. Equal keys give 0, and
    // keys 1 and 2 are 0.5 apart. Key 3 lies at a negative dot from key 2, so key 2 gets 2 pi plus
    // 0.5. The last key has no next key and keeps its 9.
    k.OmegaAndSinH();
    EXPECT_EQ(k.GetKey(0).m_Omega, 0.0f);                  // identical keys: held
    EXPECT_NEAR(k.GetKey(1).m_Omega, 0.5f, 2e-3f);
    EXPECT_NEAR(k.GetKey(1).m_InvSinOmega, 1.0f / std::sin(0.5f), 2e-2f);
    EXPECT_GT(k.GetKey(2).m_Omega, KEY_TWO_PI);             // the next key lies across: negated
    EXPECT_NEAR(k.GetKey(2).m_Omega - KEY_TWO_PI, 0.5f, 2e-3f);
    EXPECT_EQ(k.GetKey(3).m_Omega, 9.0f);
    // Halfway along the 0.5 arc: the rotation by 0.5 rad about x.
    Quat q;
    k.GetValue(0.75f, q, 1);
    ExpectQuat(q, std::cos(0.25f), std::sin(0.25f), 0.0f, 0.0f, 3e-3f);
}

// ---------------------------------------------------------------- loading

namespace {

// Expects the whole payload to be read with flags and count kept, and the key storage to reserve
// exactly the count, with no spare room.
template <class Track, class Rec> void ExpectRoundTrip(const Rec& rec, Track& k)
{
    PayloadWriter w;
    WriteKeyframer(w, rec);
    LoadResult r = LoadBytes(k, w);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.read, w.Size());
    EXPECT_EQ(k.GetFlags(), rec.flags);
    ASSERT_EQ(k.GetNbKeys(), s32(rec.keys.size()));
    EXPECT_EQ(k.GetKeys().GetReservedSize(), k.GetNbKeys());
}

} // namespace

TEST(Keyframer_Z, EveryKindRoundTripsKeyByKey)
{
    // Distinct bytes in every field so a swapped or misplaced field shows.
    {
        // Records are {flags, keys}; times such as -300 and 0x1234 test the sign and both bytes.
        KeyframerRecord<KeyHermiteFloat> rec{2, {{-300, 1.5f, -2.25f, 3.125f}, {0x1234, -0.0625f, 8.0f, 1e-3f}}};
        KeyframerFloat_Z k;
        ExpectRoundTrip(rec, k);
        for (size_t i = 0; i < rec.keys.size(); ++i) {
            EXPECT_EQ(k.GetKey(int(i)).m_Time, rec.keys[i].time);
            EXPECT_EQ(k.GetKey(int(i)).m_Value, rec.keys[i].value);
            EXPECT_EQ(k.GetKey(int(i)).m_TgtIn, rec.keys[i].tgtIn);
            EXPECT_EQ(k.GetKey(int(i)).m_TgtOut, rec.keys[i].tgtOut);
        }
    }
    {
        KeyframerRecord<KeyHermiteVec3> rec{3, {{7, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {-8, {-1, -2, -3}, {0.5f, 0.25f, 0.125f}, {9, 10, 11}}}};
        KeyframerVec3f_Z k;
        ExpectRoundTrip(rec, k);
        for (size_t i = 0; i < rec.keys.size(); ++i) {
            const auto& a = k.GetKey(int(i));
            const auto& b = rec.keys[i];
            EXPECT_EQ(a.m_Time, b.time);
            EXPECT_EQ(a.m_Value.x, b.value.x);
            EXPECT_EQ(a.m_Value.z, b.value.z);
            EXPECT_EQ(a.m_TgtIn.y, b.tgtIn.y);
            EXPECT_EQ(a.m_TgtOut.x, b.tgtOut.x);
            EXPECT_EQ(a.m_TgtOut.z, b.tgtOut.z);
        }
    }
    {
        KeyframerRecord<KeyCompVec3> rec{1, {{5, {{1, -2, 0x0304}}, {{-5, 6, 0x0708}}, {{9, -10, 0x7FFF}}}}};
        KeyframerVec3fComp_Z k;
        ExpectRoundTrip(rec, k);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(k.GetKey(0).m_Value[c], rec.keys[0].value[c]);
            EXPECT_EQ(k.GetKey(0).m_TgtIn[c], rec.keys[0].tgtIn[c]);
            EXPECT_EQ(k.GetKey(0).m_TgtOut[c], rec.keys[0].tgtOut[c]);
        }
    }
    {
        // Raw words with low bits set, and -0x8000 at the edge, must come back unchanged, with
        // omega and its inverse sine as stored.
        KeyRotRecord key{-2, {{0x1231, -0x0567, 0x7FF3, -0x8000}}, 6.5f, 1.75f};
        KeyframerRecord<KeyRotRecord> rec{1, {key, PackRot(99, {0.0f, 0.0f, 1.0f, 0.0f})}};
        KeyframerRot_Z k;
        ExpectRoundTrip(rec, k);
        EXPECT_EQ(k.GetKey(0).m_Time, -2);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(k.GetKey(0).m_Quat[c], key.xyzw[c]);   // low bits as stored
        EXPECT_EQ(k.GetKey(0).m_Omega, 6.5f);
        EXPECT_EQ(k.GetKey(0).m_InvSinOmega, 1.75f);
    }
    {
        // Flags with the top bit set must survive the round trip.
        KeyframerRecord<KeyLinearFloat> rec{0x8001, {{1, 0.5f}, {2, -7.0f}}};
        KeyframerFloatLinear_Z k;
        ExpectRoundTrip(rec, k);
        EXPECT_EQ(k.GetKey(1).m_Value, -7.0f);
    }
    {
        KeyframerRecord<KeyLinearVec3> rec{1, {{3, {1.0f, -2.0f, 4.0f}}}};
        KeyframerVec3fLinear_Z k;
        ExpectRoundTrip(rec, k);
        EXPECT_EQ(k.GetKey(0).m_Value.y, -2.0f);
        EXPECT_EQ(k.GetKey(0).m_Value.z, 4.0f);
    }
    {
        KeyframerRecord<KeyFlagRecord> rec{3, {{4, 0xDEADBEEF}}};
        KeyframerFlag_Z k;
        ExpectRoundTrip(rec, k);
        EXPECT_EQ(k.GetKey(0).m_Value, 0xDEADBEEFu);
    }
}

TEST(Keyframer_Z, ACountBeyondTheRecordIsRefused)
{
    CaptureConsole console;
    Console_Z* previous = gData.m_pConsole;
    // Console output goes to a capture for this test and is put back at its end.
    gData.m_pConsole = &console;
    KeyframerRecord<KeyCompVec3> rec{1, {PackCompVec3(0, {}, {}, {}), PackCompVec3(1, {}, {}, {})}};
    PayloadWriter w;
    WriteKeyframer(w, rec);
    std::vector<uint8_t> bytes = w.Data();
    // With one byte cut, the second key is short, so the whole record is refused and no keys are
    // kept.
    bytes.resize(bytes.size() - 1);     // the second key is one byte short
    KeyframerVec3fComp_Z k;
    LoadResult r = LoadBytes(k, bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(k.GetNbKeys(), 0);
    EXPECT_NE(console.Text().find("Keyframer : malformed record: key count 2 exceeds the record"), std::string::npos);
    gData.m_pConsole = previous;
}

TEST(Keyframer_Z, HandleKeysLinkToLoadedObjectsAndKeepThemMarked)
{
    AnimTestEnv env;
    Light_ZHdl light = env.New<Light_ZHdl>("Light", "Lamp");
    // The keys name objects: "Lamp" exists, "Nowhere" does not, and the last name is empty. Only
    // UpdateLinks turns names into handles.
    KeyframerRecord<KeyHandleRecord> rec{1, {{0, "Lamp"}, {30, "Nowhere"}, {60, ""}}};
    PayloadWriter w;
    WriteKeyframer(w, rec);
    auto k = std::make_unique<KeyframerHdl_Z>();
    LoadResult r = LoadBytes(*k, w);
    EXPECT_EQ(r.read, 2 + 4 + 3 * 6u);
    ASSERT_EQ(k->GetNbKeys(), 3);
    EXPECT_EQ(k->GetKey(1).m_Time, 30);
    EXPECT_FALSE(k->GetKey(0).m_Value.IsValid());   // no handle before the links
    k->UpdateLinks();
    BaseObject_ZHdl v;
    // 0.25 s lies in the first segment, which gives the lamp. 0.75 s lies after the key at 0.5,
    // whose name did not resolve.
    EXPECT_EQ(k->GetValue(0.25f, v, 1), 1);
    EXPECT_EQ(v.GetPtr(), (BaseObject_Z*)light);
    k->GetValue(0.75f, v, 1);
    EXPECT_FALSE(v.IsValid());

    // A root that marks the track keeps the lamp through a collection.
    static KeyframerHdl_Z* sTrack;
    // A static pointer lets the captureless root marker reach the track.
    sTrack = k.get();
    // The test's own handles are dropped, so only the track's marks can keep the lamp through the
    // collection.
    light = Light_ZHdl();
    v = BaseObject_ZHdl();
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, [] { sTrack->MarkHandles(); });
    gData.m_pClassManager->CheckHandles();
    k->GetValue(0.0f, v, 1);
    EXPECT_TRUE(v.IsValid());
    // The marker is cleared before the track is freed.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, nullptr);
    v = BaseObject_ZHdl();
    k.reset();
}
