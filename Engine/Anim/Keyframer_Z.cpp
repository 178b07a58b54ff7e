/*
 * Reads, searches and evaluates keyframe tracks of several key types. Each KeyframerTpl_Z<K> load
 * checks the key count against the fixed record size of K and then reads the records with ReadKey.
 * Handle tracks load their object ids apart and resolve them in UpdateLinks. Evaluation finds the
 * segment holding t with Search, starting at the cursor returned by the previous call, then holds
 * a key or blends the two around t: Hermite for tangent keys, linear for linear keys, and
 * spherical blending for rotations, using an angle per key read from the data or computed by
 * OmegaAndSinH.
 */
#include "Anim/Keyframer_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"

namespace {

// Components are read in x, y, z order.
void ReadVec(void** ppData, Vec3f& v)
{
    Sys_Z::Read(ppData, v.x);
    Sys_Z::Read(ppData, v.y);
    Sys_Z::Read(ppData, v.z);
}

// The engine's Hermite step, in this order of operations.
inline f32 Hermite(f32 p0, f32 p1, f32 m0, f32 m1, f32 s)
{
    // Horner form of the cubic Hermite with tangents scaled to a unit segment: s = 0 gives p0 and
    // s = 1 gives p1.
    return p0 + s * (m0 + s * (3.0f * (p1 - p0) - 2.0f * m0 - m1 + s * (2.0f * (p0 - p1) + m0 + m1)));
}

inline f32 Linear(f32 p0, f32 p1, f32 s) { return p0 + (p1 - p0) * s; }

// s of t in the segment from key a to key b.
template <class K> inline f32 SegmentRatio(const K& a, const K& b, f32 t)
{
    const f32 t0 = KeyTimeToSeconds(a.m_Time), t1 = KeyTimeToSeconds(b.m_Time);
    // Search returns only segments with t0 <= t < t1, so the two times differ and s lies in [0,
    // 1).
    return (t - t0) / (t1 - t0);
}

// A value of x1000 (or x2000) truncated toward zero into an s16.
// NOTE: a value beyond the s16 range is clamped to it (the conversion is undefined there).
inline s16 PackS16(f32 v)
{
    // NaN fails both tests and gives 0. After the x1000 scaling, 1.2345 packs as 1234 and -1.2345
    // as -1234.
    if (!(v > -32768.0f)) return v != v ? 0 : -32768;
    if (!(v < 32767.0f)) return 32767;
    return (s16)(s32)v;
}

// Comp undoes the x1000 packing; RotComp takes the upper 12 bits and undoes the x2000 packing.
inline f32 Comp(s16 v) { return (f32)v * 0.001f; }
inline f32 RotComp(s16 v) { return (f32)(s16)(v >> 4) * 0.0005f; }

} // namespace

// ---------------------------------------------------------------- packed keys

void KeyVec3fComp_Z::Set(const Vec3f& value, const Vec3f& tgtIn, const Vec3f& tgtOut)
{
    const f32 v[3] = {value.x, value.y, value.z};
    const f32 in[3] = {tgtIn.x, tgtIn.y, tgtIn.z};
    const f32 out[3] = {tgtOut.x, tgtOut.y, tgtOut.z};
    for (int c = 0; c < 3; ++c) {
        m_Value[c] = PackS16(v[c] * 1000.0f);
        // Tangents are limited to 0..32 before packing, so a negative tangent is stored as 0 and
        // one above 32 as 32000; values keep a range of about ±32.767.
        m_TgtIn[c] = PackS16(Clamp(in[c], 0.0f, 32.0f) * 1000.0f);
        m_TgtOut[c] = PackS16(Clamp(out[c], 0.0f, 32.0f) * 1000.0f);
    }
}

void KeyVec3fComp_Z::GetValue(Vec3f& out) const { out = Vec3f(Comp(m_Value[0]), Comp(m_Value[1]), Comp(m_Value[2])); }
void KeyVec3fComp_Z::GetTgtIn(Vec3f& out) const { out = Vec3f(Comp(m_TgtIn[0]), Comp(m_TgtIn[1]), Comp(m_TgtIn[2])); }
void KeyVec3fComp_Z::GetTgtOut(Vec3f& out) const
{
    out = Vec3f(Comp(m_TgtOut[0]), Comp(m_TgtOut[1]), Comp(m_TgtOut[2]));
}

void KeyRot_Z::Set(const Quat& q)
{
    const f32 c[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i) {
        // NOTE: components beyond the 12-bit range are clamped to it rather than wrapped.
        s32 v = (s32)PackS16(c[i] * 2000.0f);
        v = Clamp(v, -2048, 2047);
        // The value goes in the upper 12 bits and the low 4 bits of the stored field are kept. A
        // component of 0.5 gives 1000, stored as 16000 and read back by RotComp as 0.5.
        m_Quat[i] = (s16)(u16)(((u32)v << 4) | ((u16)m_Quat[i] & 0xFu));
    }
}

void KeyRot_Z::Get(Quat& out) const
{
    // Components are stored in x, y, z, w order and rebuilt with w first.
    out = Quat(RotComp(m_Quat[3]), RotComp(m_Quat[0]), RotComp(m_Quat[1]), RotComp(m_Quat[2]));
}

// ---------------------------------------------------------------- loading

template <> u32 KeyframerTpl_Z<KeyTgtTpl_Z<f32>>::KeyRecordSize() { return 16; }
// Sizes are the bytes of one record as ReadKey consumes it, checked against the remaining data on
// load: 2 for the time, 2 skipped, then the values, so 2 + 2 + 36 = 40 here and 2 + 2 + 12 = 16
// for one float with two tangents.
template <> u32 KeyframerTpl_Z<KeyTgtTpl_Z<Vec3f>>::KeyRecordSize() { return 40; }
template <> u32 KeyframerTpl_Z<KeyVec3fComp_Z>::KeyRecordSize() { return 20; }
// 2 for the time, four s16 components, 2 skipped, then the angle and its inverse sine: 2 + 8 + 2 +
// 4 + 4 = 20.
template <> u32 KeyframerTpl_Z<KeyRot_Z>::KeyRecordSize() { return 20; }
template <> u32 KeyframerTpl_Z<KeyLinearTpl_Z<f32>>::KeyRecordSize() { return 8; }
template <> u32 KeyframerTpl_Z<KeyLinearTpl_Z<Vec2f>>::KeyRecordSize() { return 12; }
template <> u32 KeyframerTpl_Z<KeyLinearTpl_Z<Vec3f>>::KeyRecordSize() { return 16; }
template <> u32 KeyframerTpl_Z<KeyLinearTpl_Z<u32>>::KeyRecordSize() { return 8; }
// The 4-byte object id, then the time.
template <> u32 KeyframerTpl_Z<KeyLinearTpl_Z<BaseObject_ZHdl>>::KeyRecordSize() { return 6; }

template <> void KeyframerTpl_Z<KeyTgtTpl_Z<f32>>::ReadKey(void** ppData, KeyTgtTpl_Z<f32>& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    // The two bytes after the time are skipped, so the values start 4 bytes into the record.
    Sys_Z::Skip(ppData, 2);
    Sys_Z::Read(ppData, k.m_Value);
    Sys_Z::Read(ppData, k.m_TgtIn);
    Sys_Z::Read(ppData, k.m_TgtOut);
}

template <> void KeyframerTpl_Z<KeyTgtTpl_Z<Vec3f>>::ReadKey(void** ppData, KeyTgtTpl_Z<Vec3f>& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    Sys_Z::Skip(ppData, 2);
    ReadVec(ppData, k.m_Value);
    ReadVec(ppData, k.m_TgtIn);
    ReadVec(ppData, k.m_TgtOut);
}

template <> void KeyframerTpl_Z<KeyVec3fComp_Z>::ReadKey(void** ppData, KeyVec3fComp_Z& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    for (s16& v : k.m_Value) Sys_Z::Read(ppData, v);
    for (s16& v : k.m_TgtIn) Sys_Z::Read(ppData, v);
    for (s16& v : k.m_TgtOut) Sys_Z::Read(ppData, v);
}

template <> void KeyframerTpl_Z<KeyRot_Z>::ReadKey(void** ppData, KeyRot_Z& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    // The four packed components are read raw, low 4 bits included.
    for (s16& v : k.m_Quat) Sys_Z::Read(ppData, v);
    Sys_Z::Skip(ppData, 2);
    Sys_Z::Read(ppData, k.m_Omega);
    Sys_Z::Read(ppData, k.m_InvSinOmega);
}

template <> void KeyframerTpl_Z<KeyLinearTpl_Z<f32>>::ReadKey(void** ppData, KeyLinearTpl_Z<f32>& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    Sys_Z::Skip(ppData, 2);
    Sys_Z::Read(ppData, k.m_Value);
}

template <> void KeyframerTpl_Z<KeyLinearTpl_Z<Vec2f>>::ReadKey(void** ppData, KeyLinearTpl_Z<Vec2f>& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    Sys_Z::Skip(ppData, 2);
    Sys_Z::Read(ppData, k.m_Value.x);
    Sys_Z::Read(ppData, k.m_Value.y);
}

template <> void KeyframerTpl_Z<KeyLinearTpl_Z<Vec3f>>::ReadKey(void** ppData, KeyLinearTpl_Z<Vec3f>& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    Sys_Z::Skip(ppData, 2);
    ReadVec(ppData, k.m_Value);
}

template <> void KeyframerTpl_Z<KeyLinearTpl_Z<u32>>::ReadKey(void** ppData, KeyLinearTpl_Z<u32>& k)
{
    Sys_Z::Read(ppData, k.m_Time);
    Sys_Z::Skip(ppData, 2);
    Sys_Z::Read(ppData, k.m_Value);
}

// Handle keys are read by KeyframerHdl_Z::Load (the id is kept apart from the key).
template <> void KeyframerTpl_Z<KeyLinearTpl_Z<BaseObject_ZHdl>>::ReadKey(void** ppData,
                                                                         KeyLinearTpl_Z<BaseObject_ZHdl>& k)
{
    Sys_Z::Skip(ppData, 4);
    Sys_Z::Read(ppData, k.m_Time);
}

template <class K> bool KeyframerTpl_Z<K>::Load(void** ppData)
{
    u32 n = 0;
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Read(ppData, n);
    // NOTE: the count comes from the data: one that the record cannot hold is refused here
    // instead of reading (and allocating) past its record.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, KeyRecordSize(), "Keyframer", "key")) {
        // On failure the track is left with no key.
        m_Keys.Flush();
        return false;
    }
    m_Keys.SetSize((int)n);
    for (u32 i = 0; i < n; ++i) ReadKey(ppData, m_Keys[(int)i]);
    return !SceneLoadFailed_Z();
}

template <class K> s32 KeyframerTpl_Z<K>::Search(f32 t, s32 cursor) const
{
    const s32 n = m_Keys.GetSize();
    // NOTE: a cursor below 1 would name a segment before the first key: searched from 1.
    if (cursor < 1) cursor = 1;
    // With keys at 0, 1 and 2, t = 1.5 searched from cursor 1 gives 2. A t before the first key,
    // before the cursor's segment, or at or after the last key finds no segment and returns n.
    for (s32 i = cursor; i < n; ++i)
        if (KeyTimeToSeconds(m_Keys[i - 1].m_Time) <= t && KeyTimeToSeconds(m_Keys[i].m_Time) > t) return i;
    return n;
}

template <class K>
template <class Hold, class Blend>
s32 KeyframerTpl_Z<K>::Evaluate(f32 t, s32 cursor, Hold hold, Blend blend) const
{
    const s32 n = m_Keys.GetSize();
    if (!n) return cursor;
    const s32 i = Search(t, cursor);
    // Where Search finds no segment, the last key is held and n is returned as the next cursor.
    if (i >= n) {
        hold(m_Keys[n - 1]);
        return n;
    }
    const K& a = m_Keys[i - 1];
    // Step tracks hold the key that starts the segment.
    if (m_Flags == KEYFRAMER_STEP) {
        hold(a);
        return i;
    }
    const K& b = m_Keys[i];
    blend(a, b, SegmentRatio(a, b, t));
    return i;
}

// These explicit instantiations emit the shared members for each listed key type.
template class KeyframerTpl_Z<KeyTgtTpl_Z<f32>>;
template class KeyframerTpl_Z<KeyTgtTpl_Z<Vec3f>>;
template class KeyframerTpl_Z<KeyVec3fComp_Z>;
template class KeyframerTpl_Z<KeyRot_Z>;
template class KeyframerTpl_Z<KeyLinearTpl_Z<f32>>;
template class KeyframerTpl_Z<KeyLinearTpl_Z<Vec2f>>;
template class KeyframerTpl_Z<KeyLinearTpl_Z<Vec3f>>;
template class KeyframerTpl_Z<KeyLinearTpl_Z<u32>>;
template class KeyframerTpl_Z<KeyLinearTpl_Z<BaseObject_ZHdl>>;

// ---------------------------------------------------------------- evaluation
// NOTE: every evaluator leaves its value alone and returns the cursor when the track has
// no key (callers test the count first; an empty track would otherwise read before it).

s32 KeyframerFloat_Z::GetValue(f32 t, f32& value, s32 cursor) const
{
    char rising = 0;
    return GetValue(t, value, rising, cursor);
}

s32 KeyframerFloat_Z::GetValue(f32 t, f32& value, char& rising, s32 cursor) const
{
    const s32 i = Evaluate(
        t, cursor, [&](const Key& k) { value = k.m_Value; },
        [&](const Key& a, const Key& b, f32 s) {
            const f32 p0 = a.m_Value, p1 = b.m_Value, m0 = a.m_TgtOut, m1 = b.m_TgtIn;
            value = Hermite(p0, p1, m0, m1, s);
            const f32 a2 = 3.0f * (p1 - p0) - 2.0f * m0 - m1;
            const f32 a3 = 2.0f * (p0 - p1) + m0 + m1;
            // rising is the sign of the curve's slope at s, m0 + 2 a2 s + 3 a3 s^2; while a key is
            // held mid-track it keeps its value.
            rising = (m0 + s * (2.0f * a2 + 3.0f * s * a3)) >= 0.0f ? 1 : 0;
        });
    const s32 n = m_Keys.GetSize();
    // When no segment is found, the slope sign comes from the last key's in-tangent.
    if (n && i >= n) rising = m_Keys[n - 1].m_TgtIn >= 0.0f ? 1 : 0;
    return i;
}

s32 KeyframerVec3f_Z::GetValue(f32 t, Vec3f& value, s32 cursor) const
{
    return Evaluate(
        t, cursor, [&](const Key& k) { value = k.m_Value; },
        [&](const Key& a, const Key& b, f32 s) {
            value = Vec3f(Hermite(a.m_Value.x, b.m_Value.x, a.m_TgtOut.x, b.m_TgtIn.x, s),
                          Hermite(a.m_Value.y, b.m_Value.y, a.m_TgtOut.y, b.m_TgtIn.y, s),
                          Hermite(a.m_Value.z, b.m_Value.z, a.m_TgtOut.z, b.m_TgtIn.z, s));
        });
}

s32 KeyframerVec3fComp_Z::GetValue(f32 t, Vec3f& value, s32 cursor) const
{
    return Evaluate(
        t, cursor, [&](const Key& k) { k.GetValue(value); },
        [&](const Key& a, const Key& b, f32 s) {
            Vec3f p0, p1, m0, m1;
            a.GetValue(p0);
            b.GetValue(p1);
            a.GetTgtOut(m0);
            b.GetTgtIn(m1);
            value = Vec3f(Hermite(p0.x, p1.x, m0.x, m1.x, s), Hermite(p0.y, p1.y, m0.y, m1.y, s),
                          Hermite(p0.z, p1.z, m0.z, m1.z, s));
        });
}

s32 KeyframerRot_Z::GetValue(f32 t, Quat& value, s32 cursor) const
{
    const s32 n = m_Keys.GetSize();
    if (!n) return cursor;
    const s32 i = Search(t, cursor);
    if (i >= n) {
        m_Keys[n - 1].Get(value);
        return n;
    }
    const Key& a = m_Keys[i - 1];
    f32 omega = a.m_Omega;
    // An angle of 0 marks keys with no turn between them; the first key is held instead of
    // dividing by a zero sine.
    if (omega == 0.0f) {
        a.Get(value);
        return i;
    }
    const Key& b = m_Keys[i];
    const f32 s = SegmentRatio(a, b, t);
    Quat q0, q1;
    a.Get(q0);
    b.Get(q1);
    // An angle above 2π marks a negative dot product: q1 is negated to take the shorter arc and
    // the offset is removed. A dot of -0.5 is stored as 2π + 1.047 and blended with 1.047.
    if (omega > KEY_TWO_PI) {
        q1 = Quat(-q1.w, -q1.x, -q1.y, -q1.z);
        omega -= KEY_TWO_PI;
    }
    // Spherical blend: q0 sin((1 - s)ω) + q1 sin(sω), divided by sin ω.
    const f32 ka = Sin((1.0f - s) * omega), kb = Sin(s * omega), inv = a.m_InvSinOmega;
    value = Quat((q0.w * ka + q1.w * kb) * inv, (q0.x * ka + q1.x * kb) * inv, (q0.y * ka + q1.y * kb) * inv,
                 (q0.z * ka + q1.z * kb) * inv);
    return i;
}

void KeyframerRot_Z::OmegaAndSinH()
{
    // Each key gets the angle to the next one; the last key's angle is left as it was.
    for (s32 k = 0; k + 1 < m_Keys.GetSize(); ++k) {
        Quat a, b;
        m_Keys[k].Get(a);
        m_Keys[k + 1].Get(b);
        const f32 d = Clamp(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
        KeyRot_Z& key = m_Keys[k];
        key.m_Omega = 0.0f;
        // The table sine, as the evaluation uses it: a segment then starts on its first key.
        if (d < 0.0f) {
            const f32 w = ACos(-d);
            // A zero angle leaves m_InvSinOmega unchanged, and evaluation then holds the key.
            if (w != 0.0f) {
                key.m_Omega = KEY_TWO_PI + w;
                key.m_InvSinOmega = 1.0f / Sin(w);
            }
        } else {
            const f32 w = ACos(d);
            if (w != 0.0f) {
                key.m_Omega = w;
                key.m_InvSinOmega = 1.0f / Sin(w);
            }
        }
    }
}

s32 KeyframerFloatLinear_Z::GetValue(f32 t, f32& value, s32 cursor) const
{
    return Evaluate(
        t, cursor, [&](const Key& k) { value = k.m_Value; },
        [&](const Key& a, const Key& b, f32 s) { value = Linear(a.m_Value, b.m_Value, s); });
}

s32 KeyframerVec2fLinear_Z::GetValue(f32 t, Vec2f& value, s32 cursor) const
{
    return Evaluate(
        t, cursor, [&](const Key& k) { value = k.m_Value; },
        [&](const Key& a, const Key& b, f32 s) {
            value = Vec2f(Linear(a.m_Value.x, b.m_Value.x, s), Linear(a.m_Value.y, b.m_Value.y, s));
        });
}

void KeyframerVec2fLinear_Z::GetDerivate(f32 t, Vec2f& out) const
{
    out = Vec2f(0.0f, 0.0f);
    const s32 n = m_Keys.GetSize();
    // The result stays zero in step mode, on an empty track and outside every segment.
    if (m_Flags == KEYFRAMER_STEP || !n) return;
    // Each call searches from the first segment.
    const s32 i = Search(t, 1);
    if (i >= n) return;
    const Key& a = m_Keys[i - 1];
    const Key& b = m_Keys[i];
    // Slope per second: values 0 and 3 on keys 2 s apart give 1.5.
    const f32 dt = KeyTimeToSeconds(b.m_Time) - KeyTimeToSeconds(a.m_Time);
    out = Vec2f((b.m_Value.x - a.m_Value.x) / dt, (b.m_Value.y - a.m_Value.y) / dt);
}

s32 KeyframerVec3fLinear_Z::GetValue(f32 t, Vec3f& value, s32 cursor) const
{
    return Evaluate(
        t, cursor, [&](const Key& k) { value = k.m_Value; },
        [&](const Key& a, const Key& b, f32 s) {
            value = Vec3f(Linear(a.m_Value.x, b.m_Value.x, s), Linear(a.m_Value.y, b.m_Value.y, s),
                          Linear(a.m_Value.z, b.m_Value.z, s));
        });
}

s32 KeyframerFlag_Z::GetValue(f32 t, u32& value, s32 cursor) const
{
    const s32 n = m_Keys.GetSize();
    if (!n) return cursor;
    const s32 i = Search(t, cursor);
    // Flags are never blended: the result is the key that starts the segment, or the last key when
    // Search finds no segment.
    value = m_Keys[(i < n ? i : n) - 1].m_Value;
    return i;
}

// ---------------------------------------------------------------- handle keys

bool KeyframerHdl_Z::Load(void** ppData)
{
    // Each 6-byte key: the object id (kept apart until UpdateLinks), then the time.
    u32 n = 0;
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, KeyRecordSize(), "Keyframer", "key")) {
        m_Keys.Flush();
        m_Ids.Flush();
        return false;
    }
    m_Keys.SetSize((int)n);
    // m_Ids holds one id per key, matched by index in UpdateLinks.
    m_Ids.SetSize((int)n);
    for (int i = 0; i < (int)n; ++i) {
        Sys_Z::Read(ppData, m_Ids[i]);
        Sys_Z::Read(ppData, m_Keys[i].m_Time);
    }
    return !SceneLoadFailed_Z();
}

void KeyframerHdl_Z::UpdateLinks()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // Ids become handles in place, and without a class manager each handle is reset. The ids are
    // emptied afterwards, so a second call changes nothing.
    for (int i = 0; i < m_Keys.GetSize() && i < m_Ids.GetSize(); ++i) {
        if (cm) cm->UpdateLinkFromId(m_Keys[i].m_Value, (s32)m_Ids[i]);
        else m_Keys[i].m_Value = BaseObject_ZHdl();
    }
    m_Ids.Flush();
}

void KeyframerHdl_Z::MarkHandles()
{
    for (int i = 0; i < m_Keys.GetSize(); ++i)
        if (BaseObject_Z* o = m_Keys[i].m_Value.GetPtr()) o->MarkHandles();
}

s32 KeyframerHdl_Z::GetValue(f32 t, BaseObject_ZHdl& value, s32 cursor) const
{
    const s32 n = m_Keys.GetSize();
    if (!n) return cursor;
    const s32 i = Search(t, cursor);
    // As with flags, the result is the key that starts the segment or the last key.
    value = m_Keys[(i < n ? i : n) - 1].m_Value;
    return i;
}
