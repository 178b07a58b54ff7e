// Keyframer_Z: the key records and the key-framers, the time-sorted curves of every
// animated quantity (bone tracks, material channels, cameras, lights, world animation,
// particles). Keys keep the field order of their payload records; Load reads them field by
// field, big-endian, so the values are those of the file. Evaluation is cursor based: a
// cursor k names the segment from key k-1 to key k; callers start with 1, keep what
// GetValue returns and restart with 1 when the time goes back.
// Key arrays live in the main heap (DynArray_Z, exactly the loaded count). Owned by their
// track (animation, material animation, cut-scene ...); main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/BaseObject_ZHdl.h"

// Key times are signed sixtieths of a second; in memory every time is f32 seconds.
constexpr f32 KEY_TIME_STEP = 1.0f / 60.0f;    // 0.016666668
inline f32 KeyTimeToSeconds(s16 time) { return (f32)time * KEY_TIME_STEP; }

constexpr u16 KEYFRAMER_STEP = 3;               // flags value: hold the key at or before the time
constexpr f32 KEY_TWO_PI = 6.2831855f;          // omega above this: the next key is negated

// ---- Key records ------------------------------------------------------------------------

// Hermite key: value and its two tangents (16 bytes for a float, 40 for a Vec3f on disc).
template <class T> struct KeyTgtTpl_Z {
    s16             m_Time = 0;
    T               m_Value{};
    T               m_TgtIn{};
    T               m_TgtOut{};
};

// Compressed Hermite Vec3f key (20 bytes): every component an s16 scaled by 0.001.
struct KeyVec3fComp_Z {
    s16             m_Time = 0;
    s16             m_Value[3] = {0, 0, 0};
    s16             m_TgtIn[3] = {0, 0, 0};
    s16             m_TgtOut[3] = {0, 0, 0};

    // Values truncated toward zero after x1000; each tangent component clamped to [0, 32]
    // first (a negative tangent becomes 0). The time is not touched.
    void            Set(const Vec3f& value, const Vec3f& tgtIn, const Vec3f& tgtOut);
    void            GetValue(Vec3f& out) const;
    void            GetTgtIn(Vec3f& out) const;
    void            GetTgtOut(Vec3f& out) const;
};

// Compressed rotation key (20 bytes): x, y, z, w as signed 12-bit values in the top bits of
// s16 (x 0.0005 after the shift by 4; the low 4 bits are kept as they are), then the
// segment's omega and one over its sine (toward the next key).
struct KeyRot_Z {
    s16             m_Time = 0;
    s16             m_Quat[4] = {0, 0, 0, 0};   // x, y, z, w
    f32             m_Omega = 0.0f;             // 0: hold; above 2 pi: negate the next key
    f32             m_InvSinOmega = 0.0f;

    void            Set(const Quat& q);         // x2000, truncated, into the top 12 bits
    void            Get(Quat& out) const;
};

// Linear key (float 8 bytes, Vec2f 12, Vec3f 16, u32 flag word 8; a handle key is 6 bytes
// on disc: u32 object id, then s16 time).
template <class T> struct KeyLinearTpl_Z {
    s16             m_Time = 0;
    T               m_Value{};
};

// ---- Key-framers ------------------------------------------------------------------------

// The common part: the interpolation flags (only KEYFRAMER_STEP is tested) and the keys.
template <class K> class KeyframerTpl_Z {
public:
    typedef K       Key;
    static constexpr u16 DEFAULT_FLAGS = 1;

    s32             GetNbKeys() const           { return m_Keys.GetSize(); }
    K&              GetKey(int i)               { return m_Keys[i]; }
    const K&        GetKey(int i) const         { return m_Keys[i]; }
    DynArray_Z<K, 4>& GetKeys()                 { return m_Keys; }
    u16             GetFlags() const            { return m_Flags; }
    void            SetFlags(u16 flags)         { m_Flags = flags; }
    // Reads u16 flags, u32 key count n and n key records. A count the record cannot hold
    // is refused (console message, the load bounds failed) and false returned.
    bool            Load(void** ppData);
    // First segment index i >= cursor with time(i-1) <= t < time(i); the key count when none.
    s32             Search(f32 t, s32 cursor) const;
    // The evaluation every smooth track shares: `hold(key)` past the last key and on a step
    // track, `blend(a, b, s)` inside a segment. An empty track leaves the value alone.
    template <class Hold, class Blend> s32 Evaluate(f32 t, s32 cursor, Hold hold, Blend blend) const;

protected:
    static void     ReadKey(void** ppData, K& key);
    static u32      KeyRecordSize();

    u16             m_Flags = DEFAULT_FLAGS;
    DynArray_Z<K, 4> m_Keys;
};

// Hermite float track (mesh visibility, material channels, cameras, omni lights).
class KeyframerFloat_Z : public KeyframerTpl_Z<KeyTgtTpl_Z<f32>> {
public:
    s32             GetValue(f32 t, f32& value, s32 cursor) const;
    // Also rising: 1 when the curve goes up at t (after the last key: the last tangent in
    // >= 0); left as it was in step mode.
    s32             GetValue(f32 t, f32& value, char& rising, s32 cursor) const;
};

// Hermite Vec3f track (cut-scene node tracks).
class KeyframerVec3f_Z : public KeyframerTpl_Z<KeyTgtTpl_Z<Vec3f>> {
public:
    s32             GetValue(f32 t, Vec3f& value, s32 cursor) const;
};

// Compressed Hermite Vec3f track (bone position and scale, colours).
class KeyframerVec3fComp_Z : public KeyframerTpl_Z<KeyVec3fComp_Z> {
public:
    s32             GetValue(f32 t, Vec3f& value, s32 cursor) const;
};

// Rotation track: spherical interpolation with the stored omega; the flags are not read.
class KeyframerRot_Z : public KeyframerTpl_Z<KeyRot_Z> {
public:
    s32             GetValue(f32 t, Quat& value, s32 cursor) const;
    // Every segment's omega and one over its sine from the stored quaternions (tracks
    // built at run time); the last key's pair is left as it is.
    void            OmegaAndSinH();
};

class KeyframerFloatLinear_Z : public KeyframerTpl_Z<KeyLinearTpl_Z<f32>> {
public:
    s32             GetValue(f32 t, f32& value, s32 cursor) const;
};

class KeyframerVec2fLinear_Z : public KeyframerTpl_Z<KeyLinearTpl_Z<Vec2f>> {
public:
    s32             GetValue(f32 t, Vec2f& value, s32 cursor) const;
    // Slope at t (searched from the first segment); zero in step mode and from the last key on.
    void            GetDerivate(f32 t, Vec2f& out) const;
};

class KeyframerVec3fLinear_Z : public KeyframerTpl_Z<KeyLinearTpl_Z<Vec3f>> {
public:
    s32             GetValue(f32 t, Vec3f& value, s32 cursor) const;
};

// Flag words: always the key at or before the time.
class KeyframerFlag_Z : public KeyframerTpl_Z<KeyLinearTpl_Z<u32>> {
public:
    s32             GetValue(f32 t, u32& value, s32 cursor) const;
};

// Handles (material animation): always the key at or before the time. Load keeps the
// object ids beside the keys; UpdateLinks turns them into counted handles (null when the
// object is not loaded), so a key never holds an id in its handle.
class KeyframerHdl_Z : public KeyframerTpl_Z<KeyLinearTpl_Z<BaseObject_ZHdl>> {
public:
    bool            Load(void** ppData);
    void            UpdateLinks();
    void            MarkHandles();
    s32             GetValue(f32 t, BaseObject_ZHdl& value, s32 cursor) const;

private:
    DynArray_Z<u32, 4> m_Ids;       // from Load until UpdateLinks
};
