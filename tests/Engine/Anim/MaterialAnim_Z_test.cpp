/*
 * Tests a material animation that writes a named material's UV offset, opacity and flags from
 * keyed tracks. AnimScene creates the environment, a material named Water and the animation, loads
 * a record written by WriteMaterialAnim, and calls EndLoad to link the material by name. Scroll
 * builds a record whose offset and opacity run from their first to their last key over the
 * duration, and whose flags track 1 holds 0x100. The tests cover the round trip and the values
 * written at a given time, a cut record, play flags through looping, play once, no replay and
 * restart, Reset's start rule, and a missing material.
 */
#include "Anim/MaterialAnim_Z.h"
#include "AnimWriters.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace MaterialAnimZSuite {

namespace {

// A material animation of material "Water" read from the data kit's record.
struct AnimScene {
    // Declared first so that it is destroyed last, after both handles.
    AnimTestEnv env;
    Material_ZHdl material;
    MaterialAnim_ZHdl anim;
    LoadResult loaded;
    explicit AnimScene(const MaterialAnimRecord& rec)
    {
        MathInitTables();
        material = env.New<Material_ZHdl>("Material", "Water");
        anim = env.New<MaterialAnim_ZHdl>("MaterialAnim", "WaterAnim");
        PayloadWriter w;
        WriteMaterialAnim(w, "WaterAnim", rec);
        // The record is loaded through the handle's object, and EndLoad then links the material by
        // its name.
        loaded = LoadBytes(*(MaterialAnim_Z*)anim, w);
        anim->EndLoad();
    }
};

MaterialAnimRecord Scroll(uint8_t flags, float duration)
{
    MaterialAnimRecord r;
    r.playFlags = flags;
    r.duration = duration;
    // Keys sit at frame 0 and at duration x 60, which is frame 120 for 2 s.
    r.offset.keys = {{0, {0.0f, 0.0f}}, {int16_t(duration * 60.0f), {1.0f, 0.5f}}};
    r.opacity.keys = {{0, 1.0f}, {int16_t(duration * 60.0f), 0.5f}};
    // Only flags track 1 has a key, 0x100 from the start.
    r.flags[1].keys = {{0, 0x100u}};
    r.material = "Water";
    return r;
}

} // namespace

TEST(MaterialAnim_Z, RecordRoundTripsAndDrivesItsMaterial)
{
    AnimScene s(Scroll(MaterialAnim_Z::START_ON_RESET, 2.0f));
    ASSERT_FALSE(s.loaded.failed);
    PayloadWriter w;
    WriteMaterialAnim(w, "WaterAnim", Scroll(MaterialAnim_Z::START_ON_RESET, 2.0f));
    // The whole payload of an identical record must be read.
    EXPECT_EQ(s.loaded.read, w.Data().size());
    EXPECT_EQ(s.anim->GetPlayFlags(), MaterialAnim_Z::START_ON_RESET);
    EXPECT_FLOAT_EQ(s.anim->GetDuration(), 2.0f);
    EXPECT_EQ(s.anim->GetOffsetTrack().GetNbKeys(), 2);
    EXPECT_EQ(s.anim->GetScaleTrack().GetNbKeys(), 0);
    EXPECT_EQ((Material_Z*)s.anim->GetMaterial(), (Material_Z*)s.material);

    // Halfway through 2 s the offset is (0.5, 0.25) and opacity going from 1 to 0.5 gives 0.75;
    // the flags key sets the render flags.
    s.anim->SetAnimTime(1.0f);
    EXPECT_FLOAT_EQ(s.material->GetUVTranslation().x, 0.5f);
    EXPECT_FLOAT_EQ(s.material->GetUVTranslation().y, 0.25f);
    EXPECT_FLOAT_EQ(s.material->GetOpacity(), 0.75f);
    EXPECT_EQ(s.material->GetRenderFlags(), 0x100u);
    EXPECT_EQ(s.material->GetCollisionFlag(), 7);           // no keys: untouched
    // With no scale keys the scale stays at 1.
    EXPECT_FLOAT_EQ(s.material->GetUVScale().x, 1.0f);
    // The texture matrix follows the offset.
    Material_ZHdl ref = s.env.New<Material_ZHdl>("Material", "Ref");
    // A second material given the same offset by hand supplies the matrix row that the animated
    // material must match.
    ref->SetUVTranslation(Vec2f(0.5f, 0.25f));
    ref->UpdateTMatrix();
    EXPECT_FLOAT_EQ(s.material->GetTMatrix().m[2][0], ref->GetTMatrix().m[2][0]);
    EXPECT_FLOAT_EQ(s.material->GetTMatrix().m[2][1], ref->GetTMatrix().m[2][1]);
}

TEST(MaterialAnim_Z, TruncatedRecordIsRefused)
{
    AnimTestEnv env;
    PayloadWriter w;
    WriteMaterialAnim(w, "Cut", Scroll(0, 2.0f));
    std::vector<uint8_t> bytes = w.Data();
    bytes.resize(bytes.size() - 10);
    MaterialAnim_ZHdl a = env.New<MaterialAnim_ZHdl>("MaterialAnim", "Cut");
    EXPECT_TRUE(LoadBytes(*(MaterialAnim_Z*)a, bytes).failed);
}

TEST(MaterialAnim_Z, PlayingLoopsHoldsAndRestarts)
{
    struct Case {
        const char* name;
        uint8_t flags;
        float duration;
        std::vector<float> steps;
        bool startAgain;        // DoStart after the steps, then one step of 0
        float time;
        uint8_t playFlags;
    };
    const u8 P = MaterialAnim_Z::PLAYING, E = MaterialAnim_Z::ENDED, O = MaterialAnim_Z::PLAY_ONCE,
             N = MaterialAnim_Z::NO_REPLAY;
    // A 2 s loop after 5 s is at 5 mod 2 = 1. In play once, 1.5 + 1 passes 2, so time holds at 2,
    // PLAYING goes and ENDED comes. DoStart restarts a finished play-once run at 0 unless
    // NO_REPLAY is set, and leaves a running one alone. A duration of 0 or below keeps time at 0
    // while playing.
    const Case cases[] = {
        {"loop of 2 after dt 5 is at 1", 0, 2.0f, {5.0f}, false, 1.0f, P},
        {"play once past the end holds 2 and ends", O, 2.0f, {1.5f, 1.0f}, false, 2.0f, u8(O | E)},
        {"a finished play-once run starts again", O, 2.0f, {3.0f}, true, 0.0f, u8(O | P)},
        {"unless it is flagged no replay", u8(O | N), 2.0f, {3.0f}, true, 2.0f, u8(O | N | E)},
        {"a running animation is not restarted", 0, 2.0f, {0.5f}, true, 0.5f, P},
        // Fault mended: a looping run of no length never left its wrap loop.
        {"loop of duration 0 holds time 0", 0, 0.0f, {0.5f}, false, 0.0f, P},
        {"loop of negative duration holds time 0", 0, -1.0f, {0.5f}, false, 0.0f, P},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is built with 2 s, and SetDuration then gives the case's own length.
        AnimScene s(Scroll(c.flags, 2.0f));
        MaterialAnim_Z& a = *(MaterialAnim_Z*)s.anim;
        a.SetDuration(c.duration);
        a.DoStart();
        for (float dt : c.steps) a.Update(dt);
        if (c.startAgain) {
            a.DoStart();
            a.Update(0.0f);
        }
        EXPECT_FLOAT_EQ(a.GetTime(), c.time);
        EXPECT_EQ(a.GetPlayFlags(), c.playFlags);
    }
    // The held last frame shows the last values.
    AnimScene held(Scroll(O, 2.0f));
    // After 3 s of a 2 s play-once run, the last opacity key, 0.5, stays shown.
    held.anim->DoStart();
    held.anim->Update(3.0f);
    EXPECT_FLOAT_EQ(held.material->GetOpacity(), 0.5f);
}

TEST(MaterialAnim_Z, ResetStartsOnlyWhenFlaggedWithALength)
{
    struct Case { const char* name; uint8_t flags; float duration; uint8_t after; };
    const u8 R = MaterialAnim_Z::START_ON_RESET;
    // Reset always sets time 0. It adds PLAYING with START_ON_RESET and a length of 2, but not
    // with a length of 0. Without that flag it clears ENDED and keeps the other flags.
    const Case cases[] = {
        {"0x10 and a length: plays", R, 2.0f, u8(R | MaterialAnim_Z::PLAYING)},
        {"0x10 and duration 0: stays stopped", R, 0.0f, R},
        {"without 0x10: stopped, ended cleared", u8(MaterialAnim_Z::PLAY_ONCE | MaterialAnim_Z::ENDED), 2.0f,
         MaterialAnim_Z::PLAY_ONCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimScene s(Scroll(0, 2.0f));
        s.anim->SetPlayFlags(c.flags);
        s.anim->SetDuration(c.duration);
        s.anim->Reset();
        EXPECT_EQ(s.anim->GetPlayFlags(), c.after);
        EXPECT_FLOAT_EQ(s.anim->GetTime(), 0.0f);
    }
}

TEST(MaterialAnim_Z, UnresolvedMaterialIsLeftAlone)
{
    MaterialAnimRecord r = Scroll(0, 2.0f);
    r.material = "Missing";
    AnimScene s(r);
    // When no material has the name, the link stays null, yet Update and Reset still run and time
    // still resets.
    EXPECT_EQ((Material_Z*)s.anim->GetMaterial(), nullptr);
    s.anim->DoStart();
    s.anim->Update(0.5f);           // nothing to write into: no crash, time still runs
    s.anim->Reset();
    EXPECT_FLOAT_EQ(s.anim->GetTime(), 0.0f);
}

} // namespace MaterialAnimZSuite
