// One frame of a 2 s animation on 60 bones: the player's channel 0 form (forward cursors,
// one segment step per track) against the full-search form of channels 1 to 3 (every track
// searched from its first segment). The animation has a key every 2 frames on each track.
#include "BenchRatio.h"
#include "BenchWorld.h"
#include "AnimWriters.h"
#include "Anim/Animation_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/LoadBounds_Z.h"
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kBones = 60;
// Key k sits at frame 2 * k, so the keys cover frames 0 to 120, which is kDuration at kStep per
// frame.
constexpr int kKeys = 61;               // 0 to 120 sixtieths, every 2
constexpr float kDuration = 2.0f;
constexpr float kStep = 1.0f / 60.0f;

// Built once through S() and shared by both benchmarks: it writes the animation record, loads it
// like a file, then creates one node per track with the track's name.
struct Scene {
    Animation_ZHdl anim;
    std::vector<Node_ZHdl> bones;

    Scene()
    {
        StartQuietEngine({.scene = true});
        gData.m_pAnimationManager = new AnimationManager_Z;
        AnimationRecord rec;
        rec.duration = kDuration;
        rec.flags = 0x1;
        const SceneVec3 zero;
        for (int b = 0; b < kBones; ++b) {
            NodeTrackRecord t;
            t.name = "BONE" + std::to_string(b);
            for (int k = 0; k < kKeys; ++k) {
                // The angle a depends on both key and bone, so each track has different values;
                // for example, bone 3 at key 4 gives a = 0.7.
                const float a = 0.1f * float(k + b);
                t.position.keys.push_back(PackCompVec3(int16_t(2 * k), {std::sin(a), std::cos(a), 0.5f}, zero, zero));
                // The rotation key's four components are cos and sin of one half-angle, so they
                // form a unit quaternion.
                t.rotation.keys.push_back(PackRot(int16_t(2 * k), {std::cos(a * 0.5f), std::sin(a * 0.5f), 0.0f, 0.0f}));
                t.scale.keys.push_back(PackCompVec3(int16_t(2 * k), {1.0f, 1.0f + 0.1f * std::sin(a), 1.0f}, zero, zero));
            }
            // Runs once the track's rotation keys are all in place.
            ComputeRotOmegas(t.rotation.keys);
            rec.nodes.push_back(t);
        }
        PayloadWriter w;
        WriteAnimation(w, "Bench", rec);
        std::vector<uint8_t> bytes = w.Data();
        anim = gData.m_pClassManager->NewObject(Name_Z("Animation"), Name_Z("Bench"));
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            anim->Load(&cursor);
        }
        anim->EndLoad();
        anim->AfterEndLoad();
        for (int b = 0; b < kBones; ++b)
            bones.push_back(gData.m_pClassManager->NewObject(Name_Z("Node"), Name_Z(("BONE" + std::to_string(b)).c_str())));
    }
};

Scene& S()
{
    // A function-local static, so load time falls on whichever benchmark calls S() first, outside
    // its timed loop.
    static Scene s;
    return s;
}

// One channel-0 frame per iteration: cursors go forward and restart when the animation loops.
void BM_AnimationFrame_Cursor(benchmark::State& state)
{
    Scene& s = S();
    const DynArray_Z<AnimationNode_Z, 8>& tracks = s.anim->GetNodeTracks();
    // One default cursor per track, the same value they are reset to when the animation loops.
    std::vector<AnimationNodeKeyId_Z> ids(tracks.GetSize());
    RegMessageArray_Z messages;
    float t = 0.0f;
    for (auto _ : state) {
        float next = t + kStep;
        // With a step of about 0.0167 s, the frame that reaches 2 s wraps back to near 0; the
        // cursors only move forward, so they must restart there.
        if (next >= kDuration) {
            next -= kDuration;
            for (AnimationNodeKeyId_Z& id : ids) id = AnimationNodeKeyId_Z();
        }
        s32 count = 0;
        // Tracks and bones are paired by index, and the message count starts at zero each frame.
        for (int i = 0; i < tracks.GetSize(); ++i) tracks[i].UpdateFrame(t, next, kDuration, ids[size_t(i)], s.bones[size_t(i)], messages, count);
        t = next;
        benchmark::DoNotOptimize(s.bones[0]->GetTranslation());
    }
}

void BM_AnimationFrame_FullSearch(benchmark::State& state)
{
    Scene& s = S();
    const DynArray_Z<AnimationNode_Z, 8>& tracks = s.anim->GetNodeTracks();
    RegMessageArray_Z messages;
    float t = 0.0f;
    for (auto _ : state) {
        float next = t + kStep;
        // The full search keeps no per-track state, so wrapping the time is all it needs.
        if (next >= kDuration) next -= kDuration;
        s32 count = 0;
        for (int i = 0; i < tracks.GetSize(); ++i) tracks[i].UpdateFrame(t, next, kDuration, s.bones[size_t(i)], messages, count);
        t = next;
        benchmark::DoNotOptimize(s.bones[0]->GetTranslation());
    }
}

} // namespace

BENCHMARK(BM_AnimationFrame_Cursor);
BENCHMARK(BM_AnimationFrame_FullSearch);

int main(int argc, char** argv)
{
    // Reports the cursor form's time against the full-search form's time.
    return RunWithRatios(argc, argv, {{"BM_AnimationFrame_Cursor", "BM_AnimationFrame_FullSearch"}});
}
