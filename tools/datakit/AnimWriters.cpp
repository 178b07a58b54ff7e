/*
 * Serialises animation resources into a PayloadWriter in the field order the engine's loaders
 * read. Every keyframer is written as flags, key count and then its keys, and the larger records
 * (Animation, Skel, MaterialAnim, AnimFrame) are built from keyframers, message tracks and links.
 * The packing helpers turn floats into the compressed s16 key fields. ComputeRotOmegas then
 * derives the per-segment angles from the packed rotations, so they match what the engine decodes.
 * LinkBones fills each bone's son and brother names and its world matrix, and WriteSkel writes
 * them as they are.
 */
#include "AnimWriters.h"
#include "SmallResourceWriters.h"
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// An empty class name writes the no-object marker, which is how DynBoneUserDefine's empty record
// is stored.
void Nested(PayloadWriter& w, const NestedObjectRecord& o)
{
    if (o.className.empty()) w.NoObject();
    else w.Object(o.className, o.objectName, o.payload);
}

template <size_t N> void Floats(PayloadWriter& w, const std::array<float, N>& a)
{
    for (float v : a) w.F32(v);
}

// Clamps to the s16 range, then truncates toward zero: 1.2345 * 1000 gives 1234, and 40 * 1000
// gives 32767.
int16_t Truncate(float v)
{
    const float c = std::clamp(v, -32768.0f, 32767.0f);
    return int16_t(int32_t(c));
}

// Shared layout of every keyframer: u16 flags, u32 key count, then each key through the type's own
// writer.
template <class K, class F> void Keys(PayloadWriter& w, const KeyframerRecord<K>& k, F writeKey)
{
    w.U16(k.flags);
    w.U32(uint32_t(k.keys.size()));
    for (const K& key : k.keys) writeKey(key);
}

// Inverse of PackRot: the arithmetic shift recovers the signed 12-bit value, and 0.0005 is 1/2000;
// a packed 16000 decodes to 0.5.
float RotComponent(int16_t raw) { return float(int16_t(raw >> 4)) * 0.0005f; }

} // namespace

// ---------------------------------------------------------------- keys

KeyCompVec3 PackCompVec3(int16_t time, const SceneVec3& value, const SceneVec3& tgtIn, const SceneVec3& tgtOut)
{
    KeyCompVec3 k;
    k.time = time;
    const float v[3] = {value.x, value.y, value.z}, in[3] = {tgtIn.x, tgtIn.y, tgtIn.z},
                out[3] = {tgtOut.x, tgtOut.y, tgtOut.z};
    for (int c = 0; c < 3; ++c) {
        k.value[c] = Truncate(v[c] * 1000.0f);
        // Tangents are clamped to [0, 32] first, so their largest value of 32000 always fits in an
        // s16.
        k.tgtIn[c] = Truncate(std::clamp(in[c], 0.0f, 32.0f) * 1000.0f);
        k.tgtOut[c] = Truncate(std::clamp(out[c], 0.0f, 32.0f) * 1000.0f);
    }
    return k;
}

KeyRotRecord PackRot(int16_t time, const SceneQuat& q)
{
    KeyRotRecord k;
    k.time = time;
    const float c[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i) {
        // 1.0 becomes 2000 and -1.0 becomes -2000, within the 12-bit range. Shifting left by 4
        // stores -2000 as -32000.
        const int32_t v = std::clamp(int32_t(c[i] * 2000.0f), -2048, 2047);
        k.xyzw[i] = int16_t(uint16_t(uint32_t(v) << 4));
    }
    return k;
}

void ComputeRotOmegas(std::vector<KeyRotRecord>& keys)
{
    // Covers each consecutive pair; the last key's omega fields are never set here.
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        double d = 0.0;
        // The dot product uses the decoded packed values, not the original floats, so it equals
        // what the engine computes.
        for (int i = 0; i < 4; ++i) d += double(RotComponent(keys[k].xyzw[i])) * RotComponent(keys[k + 1].xyzw[i]);
        d = std::clamp(d, -1.0, 1.0);
        const double angle = std::acos(std::fabs(d));
        keys[k].omega = 0.0f;
        // For equal keys (d = 1, angle 0), omega stays 0 and invSinOmega keeps whatever it held.
        if (angle == 0.0) continue;
        // With a negative dot product the angle is measured to the negated next key and stored as
        // 2 pi plus that angle.
        keys[k].omega = d < 0.0 ? 6.2831855f + float(angle) : float(angle);
        keys[k].invSinOmega = float(1.0 / std::sin(angle));
    }
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyHermiteFloat>& k)
{
    // 16 bytes per key: time, two zero padding bytes, then value and the in and out tangents.
    Keys(w, k, [&w](const KeyHermiteFloat& key) {
        w.S16(key.time);
        w.U16(0);
        w.F32(key.value);
        w.F32(key.tgtIn);
        w.F32(key.tgtOut);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyHermiteVec3>& k)
{
    Keys(w, k, [&w](const KeyHermiteVec3& key) {
        w.S16(key.time);
        w.U16(0);
        WriteSceneVec(w, key.value);
        WriteSceneVec(w, key.tgtIn);
        WriteSceneVec(w, key.tgtOut);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyCompVec3>& k)
{
    // 20 bytes per key with no padding: time, then the three s16 triples.
    Keys(w, k, [&w](const KeyCompVec3& key) {
        w.S16(key.time);
        for (int16_t v : key.value) w.S16(v);
        for (int16_t v : key.tgtIn) w.S16(v);
        for (int16_t v : key.tgtOut) w.S16(v);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyRotRecord>& k)
{
    // Time and four s16s, a zero u16 to align the floats, then omega and one over its sine.
    Keys(w, k, [&w](const KeyRotRecord& key) {
        w.S16(key.time);
        for (int16_t v : key.xyzw) w.S16(v);
        w.U16(0);
        w.F32(key.omega);
        w.F32(key.invSinOmega);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyLinearFloat>& k)
{
    Keys(w, k, [&w](const KeyLinearFloat& key) {
        w.S16(key.time);
        w.U16(0);
        w.F32(key.value);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyLinearVec2>& k)
{
    Keys(w, k, [&w](const KeyLinearVec2& key) {
        w.S16(key.time);
        w.U16(0);
        w.F32(key.value.x);
        w.F32(key.value.y);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyLinearVec3>& k)
{
    Keys(w, k, [&w](const KeyLinearVec3& key) {
        w.S16(key.time);
        w.U16(0);
        WriteSceneVec(w, key.value);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyFlagRecord>& k)
{
    Keys(w, k, [&w](const KeyFlagRecord& key) {
        w.S16(key.time);
        w.U16(0);
        w.U32(key.flags);
    });
}

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyHandleRecord>& k)
{
    Keys(w, k, [&w](const KeyHandleRecord& key) {
        // Unlike the other keys, the link comes before the time.
        w.Link(key.object);
        w.S16(key.time);
    });
}

// ---------------------------------------------------------------- message track

MessageRecord ObjectMessage(uint32_t id, const std::string& object, const std::string& name)
{
    MessageRecord m;
    m.id = id;
    // The parameter holds the object's name id, not a number supplied by the caller.
    m.param = NameId(object);
    m.name = name;
    return m;
}

void WriteMessageTrack(PayloadWriter& w, const MessageTrackRecord& t)
{
    w.U16(t.flags);
    w.U32(uint32_t(t.keys.size()));
    for (const MessageKeyRecord& key : t.keys) {
        w.S16(key.time);
        w.U32(uint32_t(key.messages.size()));
        for (const MessageRecord& m : key.messages) {
            w.U32(m.id);
            w.U32(m.param);
            // Ids 19 to 21 carry one file slot and 43 carries four; other ids carry none, so names
            // given for them are dropped.
            const size_t files = (m.id >= 19 && m.id <= 21) ? 1 : (m.id == 43 ? 4 : 0);
            for (size_t i = 0; i < files; ++i) {
                // Missing names are written as a zero length and no text, so the slot count always
                // matches the id.
                const std::string name = i < m.files.size() ? m.files[i] : std::string();
                w.U32(uint32_t(name.size()));
                w.Text(name);
            }
            w.Name(m.name);
        }
    }
}

// ---------------------------------------------------------------- animation

void WriteAnimation(PayloadWriter& w, const std::string& objectName, const AnimationRecord& a)
{
    // Name, duration and flags, then the mesh, node and material track lists, each prefixed by its
    // u32 count.
    w.Name(objectName);
    w.F32(a.duration);
    w.U16(a.flags);
    w.U32(uint32_t(a.meshes.size()));
    for (const MeshTrackRecord& t : a.meshes) {
        w.Name(t.name);
        w.S16(t.id);
        WriteKeyframer(w, t.visibility);
    }
    w.U32(uint32_t(a.nodes.size()));
    for (const NodeTrackRecord& t : a.nodes) {
        w.Name(t.name);
        w.S16(t.id);
        WriteKeyframer(w, t.position);
        WriteKeyframer(w, t.rotation);
        WriteKeyframer(w, t.scale);
        WriteMessageTrack(w, t.messages);
    }
    w.U32(uint32_t(a.materials.size()));
    for (const MaterialTrackRecord& t : a.materials) {
        w.Name(t.name);
        w.S16(t.id);
        // The five float keyframers come first, in array order, then the two colours and the
        // opacity.
        for (const auto& f : t.floats) WriteKeyframer(w, f);
        WriteKeyframer(w, t.color);
        WriteKeyframer(w, t.color2);
        WriteKeyframer(w, t.opacity);
    }
}

// ---------------------------------------------------------------- points and skeletons

void WritePoints(PayloadWriter& w, const std::string& objectName, const PointsRecord& p)
{
    WriteObjectHead(w, objectName, p.head);
    w.U32(uint32_t(p.points.size()));
    for (const SceneVec3& v : p.points) WriteSceneVec(w, v);
}

void LinkBones(std::vector<BoneRecord>& bones)
{
    // Maps names to positions; with duplicate names the later bone wins.
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < bones.size(); ++i) index[bones[i].name] = i;
    std::map<std::string, size_t> lastSon;
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneRecord& b = bones[i];
        // All links are cleared first, so running this twice gives the same result.
        b.headSon.clear();
        b.nextBrother.clear();
        b.prevBrother.clear();
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneRecord& b = bones[i];
        // Bones with no father, or with a father that is not in the list, become nobody's son.
        if (b.father.empty() || !index.count(b.father)) continue;
        auto last = lastSon.find(b.father);
        // The first son becomes the father's head son; each later son is chained as the next
        // brother of the previous one, which it names as its previous brother.
        if (last == lastSon.end()) {
            bones[index[b.father]].headSon = b.name;
        } else {
            bones[last->second].nextBrother = b.name;
            b.prevBrother = bones[last->second].name;
        }
        lastSon[b.father] = i;
    }
    for (BoneRecord& b : bones) {
        SceneVec3 t = b.translation;
        size_t guard = 0;
        // Walks up the fathers adding translations. The guard stops after bones.size() steps, so a
        // cycle cannot loop forever. A bone at (1,0,0) under a root at (0,2,0) gets (1,2,0).
        for (std::string f = b.father; !f.empty() && index.count(f) && guard < bones.size(); ++guard) {
            const BoneRecord& father = bones[index[f]];
            t = {t.x + father.translation.x, t.y + father.translation.y, t.z + father.translation.z};
            f = father.father;
        }
        // Only the translation in elements 12 to 14 is set; rotation and scale stay identity.
        b.world = SceneIdentity4();
        b.world[12] = t.x;
        b.world[13] = t.y;
        b.world[14] = t.z;
    }
}

void WriteSkel(PayloadWriter& w, const std::string& objectName, const SkelRecord& s)
{
    WriteObjectDataHead(w, objectName, s.head);
    w.U32(uint32_t(s.bones.size()));
    for (const BoneRecord& b : s.bones) {
        w.Name(b.name);
        w.Link(b.father);
        w.Link(b.headSon);
        w.Link(b.nextBrother);
        w.Link(b.prevBrother);
        Nested(w, b.userDefine);
        WriteSceneVec(w, b.translation);
        w.U32(b.beside);
        // The quaternion is written w first, unlike its x, y, z, w field order.
        w.F32(b.rotation.w);
        w.F32(b.rotation.x);
        w.F32(b.rotation.y);
        w.F32(b.rotation.z);
        WriteSceneVec(w, b.scale);
        Floats(w, b.rotInWorld);
        Floats(w, b.invRotInWorld);
        Floats(w, b.world);
    }
    w.Link(s.root);
    w.U32(uint32_t(s.materials.size()));
    for (const NestedObjectRecord& m : s.materials) Nested(w, m);
    // All three sphere lists are written, each with its own count, even when empty.
    for (const auto& list : s.spheres) {
        w.U32(uint32_t(list.size()));
        for (const SphereColRecord& r : list) {
            WriteSceneVec(w, r.sphere.center);
            w.F32(r.sphere.radius);
            w.Link(r.bone);
            w.Name(r.name);
        }
    }
    w.U32(uint32_t(s.otherDatas.size()));
    for (const NestedObjectRecord& d : s.otherDatas) Nested(w, d);
    // One bone list per other data: missing lists are written as count 0, and lists beyond
    // otherDatas are not written.
    for (size_t i = 0; i < s.otherDatas.size(); ++i) {
        const std::vector<std::string> none;
        const std::vector<std::string>& list = i < s.boneLists.size() ? s.boneLists[i] : none;
        w.U32(uint32_t(list.size()));
        for (const std::string& bone : list) w.Name(bone);
    }
}

// ---------------------------------------------------------------- the sample dog

std::string DynBoneText(const DynBoneRecord& d)
{
    std::string lines;
    // Each value given adds one "NAME n" entry, joined by ";"; xFilter 50 with tension 20 gives
    // "[DYN_XFILTER 50;DYN_TENSION 20]".
    auto line = [&lines](const char* name, const std::optional<int>& v) {
        if (!v) return;
        lines += (lines.empty() ? "" : ";") + std::string(name) + " " + std::to_string(*v);
    };
    line("DYN_XFILTER", d.xFilter);
    line("DYN_YFILTER", d.yFilter);
    line("DYN_TENSION", d.tension);
    return lines.empty() ? "" : "[" + lines + "]";
}

NestedObjectRecord DynBoneUserDefine(const std::string& objectName, const DynBoneRecord& d)
{
    NestedObjectRecord o;
    const std::string text = DynBoneText(d);
    // With no value the record keeps an empty class name, which Nested writes as no object.
    if (text.empty()) return o;
    o.className = "UserDefine";
    o.objectName = objectName;
    WriteUserDefine(o.payload, objectName, text);
    return o;
}

void WriteMaterialAnim(PayloadWriter& w, const std::string& objectName, const MaterialAnimRecord& m)
{
    w.Name(objectName);
    // Play flags take a single byte here, unlike the u16 flags of the animation records.
    w.U8(m.playFlags);
    w.F32(m.duration);
    WriteKeyframer(w, m.bitmaps);
    WriteKeyframer(w, m.offset);
    WriteKeyframer(w, m.scale);
    WriteKeyframer(w, m.rotation);
    WriteKeyframer(w, m.color1);
    WriteKeyframer(w, m.color2);
    WriteKeyframer(w, m.opacity);
    for (const auto& f : m.flags) WriteKeyframer(w, f);
    w.Link(m.material);
}

void WriteAnimFrame(PayloadWriter& w, const std::string& objectName, const AnimFrameRecord& a)
{
    w.Name(objectName);
    w.Link(a.node);
    w.F32(a.duration);
    WriteKeyframer(w, a.position);
    WriteKeyframer(w, a.rotation);
    WriteKeyframer(w, a.scale);
    WriteKeyframer(w, a.progress);
    WriteKeyframer(w, a.color);
    WriteKeyframer(w, a.ambient);
    WriteMessageTrack(w, a.notes);
    w.U32(uint32_t(a.follow.size()));
    // 28 bytes per follow key: link, three floats, orient byte, one zero byte and a zero u16, then
    // the look-ahead.
    for (const FollowKeyRecord& f : a.follow) {
        w.Link(f.spline);
        w.F32(f.xFlag);
        w.F32(f.yFlag);
        w.F32(f.zFlag);
        w.U8(f.orient);
        w.U8(0);
        w.U16(0);
        w.F32(f.lookAhead);
    }
    w.U32(uint32_t(a.startStop.size()));
    for (const StartStopKeyRecord& k : a.startStop) {
        // The order count is written before the key's time.
        w.U32(uint32_t(k.orders.size()));
        w.S16(k.time);
        for (const StartStopOrderRecord& o : k.orders) {
            w.Link(o.target);
            w.U32(o.action);
        }
    }
    // Flags and a zero u16, then the time, delay and previous floats.
    w.U16(a.flags);
    w.U16(0);
    w.F32(a.time);
    w.F32(a.delay);
    w.F32(a.previous);
}
