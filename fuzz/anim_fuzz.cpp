// Random bytes as a sequence of animation records: "Animation", "Skel", "Points", each
// key-framer kind and the message track. Each record is a selector byte, a big-endian u16
// length and that many payload bytes, loaded inside its own bounds; EndLoad runs on every
// object, AfterEndLoad on those whose record loaded whole, as the big-file reader does.
// Then the skeletons are posed, hidden, bounded and cloned, every animation is played on
// every skeleton in both forms, and every key-framer is evaluated at times that go forward
// and back. Must never crash, hang or read past a record.
#include "Anim/Animation_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/Keyframer_Z.h"
#include "Anim/KeyframerMessage_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TestEngine.h"
#include "System/SystemDatas_Z.h"
#include "Geometry/Points_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/WorldManager_Z.h"
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The input byte modulo SEL_COUNT picks the record kind. The first three kinds make class-manager
// objects, in the order of kClasses. The rest become loose tracks.
enum Selector : uint8_t {
    SEL_ANIMATION, SEL_SKEL, SEL_POINTS, SEL_FLOAT, SEL_VEC3F, SEL_VEC3F_COMP, SEL_ROT, SEL_FLOAT_LINEAR,
    SEL_VEC2F_LINEAR, SEL_VEC3F_LINEAR, SEL_FLAG, SEL_HDL, SEL_MESSAGES, SEL_COUNT
};
// Caps the records per input so each input's work stays bounded, even when every record has zero
// length and costs only its three header bytes.
constexpr size_t kMaxRecords = 16;
// Forward steps, a repeat, a jump back, a large time and a negative one, so both cursor reuse and
// out-of-range times get sampled.
const float kTimes[] = {0.0f, 0.25f, 0.5f, 1.0f, 0.75f, 3.0f, -1.0f, 0.5f};

// Runs once per process, from the static in LLVMFuzzerTestOneInput. SwapMsgArray at the end of
// each input needs the animation manager set here.
void SetUp()
{
    StartQuietEngine({.scene = true});
    gData.m_pAnimationManager = new AnimationManager_Z;
}

// One loose key-framer or message track of the input.
struct Track {
    virtual ~Track() = default;
    virtual bool Load(void** ppData) = 0;
    virtual void Use() = 0;
};

// Samples key-framer K as value type V. Use returns at once on a track without keys; otherwise the
// cursor each GetValue returns is passed to the next call, starting from 1.
template <class K, class V> struct ValueTrack : Track {
    K k;
    bool Load(void** ppData) override { return k.Load(ppData); }
    void Use() override
    {
        if (!k.GetNbKeys()) return;
        V v{};
        s32 cursor = 1;
        for (float t : kTimes) cursor = k.GetValue(t, v, cursor);
    }
};

// Samples before and after OmegaAndSinH, so lookups run both without and with what it computes.
struct RotTrack : ValueTrack<KeyframerRot_Z, Quat> {
    void Use() override
    {
        ValueTrack::Use();
        k.OmegaAndSinH();
        ValueTrack::Use();
    }
};

struct Vec2Track : ValueTrack<KeyframerVec2fLinear_Z, Vec2f> {
    void Use() override
    {
        ValueTrack::Use();
        Vec2f d;
        for (float t : kTimes) k.GetDerivate(t, d);
    }
};

// Resolves and marks the handle keys before they are sampled.
struct HdlTrack : ValueTrack<KeyframerHdl_Z, BaseObject_ZHdl> {
    void Use() override
    {
        k.UpdateLinks();
        k.MarkHandles();
        ValueTrack::Use();
    }
};

// GetValue runs on each pair of consecutive times, seven intervals with the backward ones
// included, and count carries over from one call to the next.
struct MessageTrack : Track {
    KeyframerMessage_Z k;
    bool Load(void** ppData) override { return k.Load(ppData); }
    void Use() override
    {
        k.EndLoad();
        k.MarkHandles();
        RegMessageArray_Z out;
        s32 count = 0;
        for (size_t i = 0; i + 1 < std::size(kTimes); ++i) k.GetValue(kTimes[i], kTimes[i + 1], 1.0f, out, count, 0);
    }
};

// Only called for selectors from SEL_FLOAT up. Selectors are reduced modulo SEL_COUNT, so the
// default case is reached only by SEL_MESSAGES.
std::unique_ptr<Track> NewTrack(uint8_t selector)
{
    switch (selector) {
    case SEL_FLOAT: return std::make_unique<ValueTrack<KeyframerFloat_Z, f32>>();
    case SEL_VEC3F: return std::make_unique<ValueTrack<KeyframerVec3f_Z, Vec3f>>();
    case SEL_VEC3F_COMP: return std::make_unique<ValueTrack<KeyframerVec3fComp_Z, Vec3f>>();
    case SEL_ROT: return std::make_unique<RotTrack>();
    case SEL_FLOAT_LINEAR: return std::make_unique<ValueTrack<KeyframerFloatLinear_Z, f32>>();
    case SEL_VEC2F_LINEAR: return std::make_unique<Vec2Track>();
    case SEL_VEC3F_LINEAR: return std::make_unique<ValueTrack<KeyframerVec3fLinear_Z, Vec3f>>();
    case SEL_FLAG: return std::make_unique<ValueTrack<KeyframerFlag_Z, u32>>();
    case SEL_HDL: return std::make_unique<HdlTrack>();
    default: return std::make_unique<MessageTrack>();
    }
}

// Drives a wholly loaded skeleton through posing, hiding, lookups and cloning. The copy is reset
// and updated only when Clone produced a Skel_Z.
void UseSkel(Skel_Z* s)
{
    s->Reset();
    s->UpdateTree();
    s->UpdateBSphere(1);
    s->HideObjects("HIDE_", 0);
    s->UnhideObjects("HIDE_", 1);
    s->ResetObjects();
    Mat4x4 m;
    Quat q;
    s->GetLocalMatrix(10, m);
    s->GetLocalRot(0, q);
    SphereNode_Z sphere;
    s->GetSphereOnNode(Name_Z("SHADOW"), s->GetRoot(), sphere);
    s->GetOtherDatasLinkNode(0);
    s->UpdateObject(nullptr);
    ObjectDatas_ZHdl copy;
    Object_ZHdl none;
    s->Clone(copy, none);
    if (Skel_Z* c = dynamic_cast<Skel_Z*>(copy.GetPtr())) {
        c->Reset();
        c->UpdateTree();
    }
}

// Steps each node, mesh and material track of the animation through kTimes. Each step covers the
// interval from the previous time to the current one, and bones the skeleton lacks are skipped.
void Play(Animation_Z* a, Skel_Z* s)
{
    RegMessageArray_Z messages;
    const f32 duration = a->GetDuration();
    DynArray_Z<AnimationNodeKeyId_Z, 8> ids;
    // One key cursor per node track. It is kept across times, so the cursor form of UpdateFrame
    // resumes where it stopped.
    ids.SetSize(a->GetNodeTracks().GetSize());
    f32 previous = 0.0f;
    for (float t : kTimes) {
        s32 count = 0;
        for (s32 i = 0; i < a->GetNodeTracks().GetSize(); ++i) {
            const AnimationNode_Z& track = a->GetNodeTracks()[i];
            Node_Z* bone = s->GetNode(track.m_Id);
            if (!bone) continue;
            if (t < previous) ids[i] = AnimationNodeKeyId_Z();   // the cursors restart when time goes back
            track.UpdateFrame(previous, t, duration, ids[i], bone, messages, count);
            // Runs the same interval again without a cursor.
            track.UpdateFrame(previous, t, duration, bone, messages, count);
            AnimationNode_Z smooth;
            smooth.BuildSmooth(bone, track, 0.1f);
            smooth.UpdateFrame(0.0f, 0.05f, 0.1f, bone, messages, count);
        }
        for (AnimationMesh_Z& track : a->GetMeshTracks()) {
            AnimationMeshKeyId_Z id;
            track.UpdateFrame(t, id, s);
            track.EndAnim(t, s);
        }
        for (AnimationMaterial_Z& track : a->GetMaterialTracks()) {
            AnimationMaterialKeyId_Z id;
            AnimMaterialValues_Z v;
            track.UpdateFrame(t, id, v);
        }
        a->GetMessageFromNode(0, previous, t, duration, messages, count);
        s->UpdateTree();
        previous = t;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs SetUp on the first input only.
    static bool ready = (SetUp(), true);
    (void)ready;
    ClassManager_Z& cm = *gData.m_pClassManager;
    static const char* const kClasses[] = {"Animation", "Skel", "Points"};

    std::vector<BaseObject_ZHdl> loaded;
    std::vector<bool> whole;
    std::vector<std::unique_ptr<Track>> tracks;
    size_t pos = 0, records = 0;
    // Each record needs three header bytes. For example, bytes 05 00 04 give selector 5 % 13 =
    // SEL_VEC3F_COMP and a payload length of 4.
    while (pos + 3 <= size && records++ < kMaxRecords) {
        const uint8_t selector = uint8_t(data[pos] % SEL_COUNT);
        size_t len = (size_t(data[pos + 1]) << 8) | data[pos + 2];
        pos += 3;
        // A length running past the input is cut to the bytes left, so the last record may be
        // short.
        if (len > size - pos) len = size - pos;
        std::vector<uint8_t> record(data + pos, data + pos + len);   // exact size: ASan sees any overread
        pos += len;
        void* cursor = record.data();
        bool failed;
        if (selector < SEL_FLOAT) {
            // The object takes the record's own name, as the big-file reader names it.
            u32 id = 0;
            // Up to four leading record bytes, read big-endian, make the object's name id.
            for (size_t i = 0; i < 4 && i < record.size(); ++i) id = (id << 8) | record[i];
            BaseObject_ZHdl h = cm.NewObject(Name_Z(kClasses[selector]), Name_Z::FromID(id));
            // The three classes in kClasses must always be creatable; a failure ends the run.
            if (!h.IsValid()) abort();
            {
                // The bounds hold only while in scope, so IsFailed is read inside the block.
                LoadBounds_Z bounds(record.data(), record.size());
                h.GetPtr()->Load(&cursor);
                failed = bounds.IsFailed();
            }
            loaded.push_back(h);
            // Whole means the reader did not fail and consumed every byte. Only whole objects get
            // AfterEndLoad and are then used or played.
            whole.push_back(!failed && (uint8_t*)cursor == record.data() + record.size());
        } else {
            std::unique_ptr<Track> t = NewTrack(selector);
            {
                LoadBounds_Z bounds(record.data(), record.size());
                const bool ok = t->Load(&cursor);
                failed = bounds.IsFailed();
                // A failed or rejected reader is told apart by the bounds agreeing with its return
                // value.
                if (ok == failed) abort();   // a reader's answer agrees with its bounds
            }
            // Tracks whose load overran their bounds are dropped before use.
            if (!failed) tracks.push_back(std::move(t));
        }
        // Whatever the reader did, the cursor must lie within the record, its end included.
        if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
    }
    // EndLoad runs on every object, partial ones too, before any AfterEndLoad.
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->EndLoad();
    for (size_t i = 0; i < loaded.size(); ++i)
        if (whole[i]) loaded[i].GetPtr()->AfterEndLoad();

    for (auto& t : tracks) t->Use();
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (!whole[i]) continue;
        if (Points_Z* p = dynamic_cast<Points_Z*>(loaded[i].GetPtr())) {
            Vec3f min, max;
            p->GetGeometrySize(min, max);
        }
        Skel_Z* s = dynamic_cast<Skel_Z*>(loaded[i].GetPtr());
        if (!s) continue;
        UseSkel(s);
        for (size_t j = 0; j < loaded.size(); ++j)
            if (Animation_Z* a = dynamic_cast<Animation_Z*>(loaded[j].GetPtr()); a && whole[j]) Play(a, s);
    }
    // The tracks and handles are released before CheckHandles, so the collector can free this
    // input's objects.
    tracks.clear();
    loaded.clear();
    gData.m_pAnimationManager->SwapMsgArray();
    cm.CheckHandles(0);   // everything of this input goes; the rest poses are the manager's
    return 0;
}
