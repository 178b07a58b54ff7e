// 20 characters of 60 bones, each played by an animation player on two channels (a full-body
// loop on channel 0, a 15-bone loop on channel 1) with a smoothed change of the channel-0
// animation every 30 frames, against a plain loop that interpolates the same keys (linear
// positions, slerped rotations, the same blend into each new animation) and updates the same
// bone trees. One frame of all 20 characters per iteration.
#include "BenchRatio.h"
#include "AnimWriters.h"
#include "Anim/Animation_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Geometry/Skel_Z.h"
#include "Support/TestEngine.h"
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 20;
constexpr int kBones = 60;
constexpr int kPartBones = 15;
// 31 keys at 0, 4, ..., 120 sixtieths cover 0 to 2 s, which matches kDuration.
constexpr int kKeys = 31;               // 0 to 120 sixtieths, every 4
constexpr float kDuration = 2.0f;
constexpr float kStep = 1.0f / 60.0f;
// A change every 30 frames of kStep is every 0.5 s.
constexpr int kChangeEvery = 30;
// A blend of 0.1 s lasts 6 frames at kStep: 0.1 / (1/60).
constexpr float kBlend = 0.1f;

// Animation tracks and skeleton bones use the same names, so a track finds its bone by name.
std::string BoneName(int b) { return "BONE" + std::to_string(b); }

// The three arrays run in parallel, one entry per key.
struct PlainTrack {
    std::vector<float> times;
    std::vector<Vec3f> pos;
    std::vector<Quat> rot;
};

Quat Slerp(const Quat& a, Quat b, float t)
{
    // A negative dot product flips b so the interpolation takes the shorter arc.
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    if (d < 0.0f) {
        d = -d;
        b = Quat(-b.w, -b.x, -b.y, -b.z);
    }
    float ka = 1.0f - t, kb = t;
    // At a dot product of 0.9995 or more the angle is near zero, so the linear weights are kept
    // instead of dividing by a sine close to 0. For example, t = 0.5 and d = 0 give o = π/2, s = 1
    // and ka = kb = sin(π/4) ≈ 0.707.
    if (d < 0.9995f) {
        const float o = std::acos(d), s = 1.0f / std::sin(o);
        ka = std::sin((1.0f - t) * o) * s;
        kb = std::sin(t * o) * s;
    }
    return Quat(a.w * ka + b.w * kb, a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb);
}

struct Scene {
    Animation_ZHdl walk, run, wave;
    std::vector<PlainTrack> plainWalk, plainRun, plainWave;
    std::vector<Skel_ZHdl> skels;
    std::vector<PlayAnim_ZHdl> players;

    // Builds the engine record and the plain tracks from the same values, so both benchmarks
    // interpolate identical keys. With a = phase + 0.2(k + b), each bone's curve is one key step
    // ahead of the previous bone's.
    AnimationRecord Record(float phase, int bones, std::vector<PlainTrack>& plain)
    {
        AnimationRecord rec;
        rec.duration = kDuration;
        rec.flags = 0x1;
        const SceneVec3 zero;
        for (int b = 0; b < bones; ++b) {
            NodeTrackRecord t;
            t.name = BoneName(b);
            PlainTrack p;
            for (int k = 0; k < kKeys; ++k) {
                const float a = phase + 0.2f * float(k + b);
                const SceneVec3 v{std::sin(a) * 0.1f, 0.5f + std::cos(a) * 0.1f, 0.0f};
                // cos² + sin² = 1, so every rotation key is a unit quaternion.
                const SceneQuat q{std::cos(a * 0.5f), std::sin(a * 0.5f), 0.0f, 0.0f};
                t.position.keys.push_back(PackCompVec3(int16_t(4 * k), v, zero, zero));
                t.rotation.keys.push_back(PackRot(int16_t(4 * k), q));
                // Key time 4k in sixtieths matches the int16 time packed into the record: key 3 is
                // at 12/60 = 0.2 s.
                p.times.push_back(float(4 * k) / 60.0f);
                p.pos.push_back(Vec3f(v.x, v.y, v.z));
                p.rot.push_back(Quat(q.w, q.x, q.y, q.z));
            }
            // Called after all keys are pushed, so it sees the whole rotation track.
            ComputeRotOmegas(t.rotation.keys);
            rec.nodes.push_back(t);
            plain.push_back(p);
        }
        return rec;
    }
    Animation_ZHdl Load(const char* name, const AnimationRecord& rec)
    {
        PayloadWriter w;
        WriteAnimation(w, name, rec);
        std::vector<uint8_t> bytes = w.Data();
        Animation_ZHdl a = gData.m_pClassManager->NewObject(Name_Z("Animation"), Name_Z(name));
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            // The bounds object exists only while Load runs; EndLoad and AfterEndLoad run after it
            // goes out of scope.
            a->Load(&cursor);
        }
        a->EndLoad();
        a->AfterEndLoad();
        return a;
    }

    Scene()
    {
        StartQuietEngine({.scene = true});
        gData.m_pAnimationManager = new AnimationManager_Z;
        walk = Load("Walk", Record(0.0f, kBones, plainWalk));
        run = Load("Run", Record(1.0f, kBones, plainRun));
        // Wave only has tracks for BONE0 to BONE14.
        wave = Load("Wave", Record(2.0f, kPartBones, plainWave));
        SkelRecord s;
        for (int b = 0; b < kBones; ++b) {
            BoneRecord r;
            r.name = BoneName(b);
            r.father = b ? BoneName(b - 1) : "";
            r.translation = {0.0f, 0.5f, 0.0f};
            s.bones.push_back(r);
        }
        // This makes a chain: each bone's father is the one before it, 0.5 up, and bone 0 has no
        // father and is the root.
        LinkBones(s.bones);
        s.root = s.bones[0].name;
        PayloadWriter w;
        WriteSkel(w, "BenchSkel", s);
        for (int c = 0; c < kCharacters; ++c) {
            // A fresh copy of the same payload is made for each skeleton, because the cursor moves
            // through the buffer as it loads.
            std::vector<uint8_t> bytes = w.Data();
            Skel_ZHdl skel = gData.m_pClassManager->NewObject(Name_Z("Skel"), Name_Z("BenchSkel"));
            void* cursor = bytes.data();
            {
                LoadBounds_Z bounds(bytes.data(), bytes.size());
                skel->Load(&cursor);
            }
            skel->EndLoad();
            skels.push_back(skel);
            PlayAnim_ZHdl p = gData.m_pClassManager->NewObject(Name_Z("PlayAnim"), Name_Z("Bench"));
            p->SetSkel(skel);
            p->SetAnim(walk, 0, false);
            // The initial animations pass false, while the changes in the loop pass true.
            p->SetAnim(wave, 1, false);
            p->Activate();
            players.push_back(p);
        }
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

void BM_PlayAnim_TwoChannelsAndTransitions(benchmark::State& state)
{
    Scene& s = S();
    int frame = 0;
    for (auto _ : state) {
        // Frames count from 1. Frame 30 gives 30/30 = 1, which is odd, so run; frame 60 gives 2,
        // so walk. The plain side makes the same choice.
        if (++frame % kChangeEvery == 0) {
            const Animation_ZHdl& next = (frame / kChangeEvery) % 2 ? s.run : s.walk;
            for (PlayAnim_ZHdl& p : s.players) p->SetAnim(next, 0, true);
        }
        for (PlayAnim_ZHdl& p : s.players) p->Update(kStep);
        // Reading one bone's rotation stops the updates from being optimised away.
        benchmark::DoNotOptimize(s.skels[0]->GetNode(0)->GetRotation());
    }
}

// The reference: per bone, find the segment from a cursor, lerp and slerp, blend from the
// pose held at the change for 0.1 s; then the tree.
struct PlainChannel {
    const std::vector<PlainTrack>* tracks = nullptr;
    float time = 0.0f;
    // Holds one cursor per track, so each bone keeps its place between frames.
    std::vector<int> cursor;
};

void Sample(const PlainTrack& t, float time, int& cursor, Vec3f& pos, Quat& rot)
{
    const int last = int(t.times.size()) - 1;
    // The cursor goes back to 0 when it is past the end or ahead of the time, as happens after the
    // time wraps.
    if (cursor > last || t.times[size_t(cursor)] > time) cursor = 0;
    while (cursor < last - 1 && t.times[size_t(cursor + 1)] <= time) ++cursor;
    const size_t i = size_t(cursor);
    const float span = t.times[i + 1] - t.times[i];
    const float k = std::fmin(1.0f, std::fmax(0.0f, (time - t.times[i]) / span));
    pos = t.pos[i] + (t.pos[i + 1] - t.pos[i]) * k;
    rot = Slerp(t.rot[i], t.rot[i + 1], k);
}

void BM_PlainSlerpLerp_SameKeys(benchmark::State& state)
{
    Scene& s = S();
    struct Character {
        PlainChannel body, part;
        std::vector<Vec3f> fromPos;
        std::vector<Quat> fromRot;
        // Starts at 1, which means no blend is under way.
        float blend = 1.0f;
    };
    AnimationManager_Z& am = *gData.m_pAnimationManager;
    std::vector<Node_Z*> bones;
    for (int b = 0; b < kBones; ++b) bones.push_back(nullptr);
    std::vector<Character> chars(kCharacters);
    for (Character& c : chars) {
        c.body = {&s.plainWalk, 0.0f, std::vector<int>(kBones, 0)};
        c.part = {&s.plainWave, 0.0f, std::vector<int>(kPartBones, 0)};
        c.fromPos.resize(kBones);
        c.fromRot.resize(kBones);
    }
    std::vector<s32> ids;
    // Node ids are looked up by name once, before timing begins.
    for (int b = 0; b < kBones; ++b) ids.push_back(am.GetNodeByName(Name_Z(BoneName(b).c_str())));
    int frame = 0;
    for (auto _ : state) {
        const bool change = ++frame % kChangeEvery == 0;
        for (int ci = 0; ci < kCharacters; ++ci) {
            Character& c = chars[size_t(ci)];
            Skel_Z* skel = s.skels[size_t(ci)];
            // On a change the current pose of every bone is held as the start of the blend, and
            // the body channel restarts at time 0.
            if (change) {
                c.body.tracks = (frame / kChangeEvery) % 2 ? &s.plainRun : &s.plainWalk;
                c.body.time = 0.0f;
                for (int b = 0; b < kBones; ++b) {
                    Node_Z* n = skel->GetNode(ids[size_t(b)]);
                    c.fromPos[size_t(b)] = n->GetTranslation();
                    c.fromRot[size_t(b)] = n->GetRotation();
                }
                c.blend = 0.0f;
            }
            // The blend grows by kStep / kBlend = 1/6 a frame and is already 1/6 on the change
            // frame, so it reaches 1 six frames later.
            c.blend = std::fmin(1.0f, c.blend + kStep / kBlend);
            for (PlainChannel* ch : {&c.body, &c.part}) {
                ch->time += kStep;
                // Wraps by subtracting one duration, so that 2.01 becomes 0.01.
                if (ch->time > kDuration) ch->time -= kDuration;
                for (size_t b = 0; b < ch->tracks->size(); ++b) {
                    Vec3f pos;
                    Quat rot;
                    Sample((*ch->tracks)[b], ch->time, ch->cursor[b], pos, rot);
                    // Only the body channel is blended. The part channel runs after it and writes
                    // bones 0 to 14 last, so its values replace the body's on those bones.
                    if (ch == &c.body && c.blend < 1.0f) {
                        pos = c.fromPos[b] + (pos - c.fromPos[b]) * c.blend;
                        rot = Slerp(c.fromRot[b], rot, c.blend);
                    }
                    Node_Z* n = skel->GetNode(ids[b]);
                    n->SetTranslation(pos);
                    n->SetRotation(rot);
                }
            }
            // The tree is updated once per character, after both channels have set their bones.
            skel->UpdateTree();
        }
        benchmark::DoNotOptimize(s.skels[0]->GetNode(0)->GetRotation());
    }
}

} // namespace

BENCHMARK(BM_PlayAnim_TwoChannelsAndTransitions);
BENCHMARK(BM_PlainSlerpLerp_SameKeys);

int main(int argc, char** argv)
{
    // The player's time is divided by the plain loop's time for the same keys.
    return RunWithRatios(argc, argv, {{"BM_PlayAnim_TwoChannelsAndTransitions", "BM_PlainSlerpLerp_SameKeys"}});
}
