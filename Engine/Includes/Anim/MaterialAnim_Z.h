// MaterialAnim_Z: a material animation: drives one material over time (flip-book texture,
// texture offset, scale and rotation, two colours, opacity, three flag words) from ten
// key-framed tracks. Registers itself with the material manager once loaded, which advances
// it every frame. Created by the class registry ("MaterialAnim", counted as a "Material");
// the object and its key arrays live in the main heap. Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Render/Material_Z.h"
#include "Anim/Keyframer_Z.h"

#include "Anim/MaterialAnim_ZHdl.h"

class MaterialAnim_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(MaterialAnim_Z, BaseObject_Z)
public:
    // Play flags.
    static constexpr u8 PLAYING = 0x1;
    static constexpr u8 ENDED = 0x2;
    static constexpr u8 PLAY_ONCE = 0x4;            // hold the last frame (clear: loop)
    static constexpr u8 NO_REPLAY = 0x8;            // a finished play-once run cannot start again
    static constexpr u8 START_ON_RESET = 0x10;

                    MaterialAnim_Z();
                    ~MaterialAnim_Z() override;
    // Play flags, duration, the ten tracks, the material link. A track that runs past the
    // record refuses it (message, the load bounds failed).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the bitmap keys, then the material
    void            AfterEndLoad() override;        // registers with the material manager
    int             MarkHandles() override;         // the bitmaps and the material

    // Advances the time (play-once runs hold at the duration, looping ones wrap) and
    // applies the tracks; nothing when not playing.
    void            Update(float dt);
    // Every track with keys evaluated at t into the material, then its texture matrix
    // rebuilt; nothing when the material does not resolve.
    void            SetAnimTime(float t);
    void            Reset();                        // time 0; plays when flagged to start on reset
    void            DoStart();                      // from time 0, unless running or finished for good
    void            Stop()                          { m_PlayFlags &= u8(~PLAYING); }

    Material_ZHdl&  GetMaterial()                   { return m_Material; }
    void            SetMaterial(const Material_ZHdl& m) { m_Material = m; }
    u8              GetPlayFlags() const            { return m_PlayFlags; }
    void            SetPlayFlags(u8 f)              { m_PlayFlags = f; }
    f32             GetTime() const                 { return m_Time; }
    f32             GetDuration() const             { return m_Duration; }
    void            SetDuration(f32 d)              { m_Duration = d; }
    KeyframerHdl_Z& GetBitmapTrack()                { return m_Bitmaps; }
    KeyframerVec2fLinear_Z& GetOffsetTrack()        { return m_Offset; }
    KeyframerVec2fLinear_Z& GetScaleTrack()         { return m_Scale; }
    KeyframerFloatLinear_Z& GetRotationTrack()      { return m_Rotation; }
    KeyframerVec3fLinear_Z& GetColorTrack(int i)    { return i ? m_Color2 : m_Color1; }
    KeyframerFloatLinear_Z& GetOpacityTrack()       { return m_Opacity; }
    KeyframerFlag_Z& GetFlagTrack(int i)            { return m_FlagTracks[i]; }

private:
    u8              m_PlayFlags = 0;
    KeyframerHdl_Z  m_Bitmaps;
    KeyframerVec2fLinear_Z m_Offset;
    KeyframerVec2fLinear_Z m_Scale;
    KeyframerFloatLinear_Z m_Rotation;
    KeyframerVec3fLinear_Z m_Color1;
    KeyframerVec3fLinear_Z m_Color2;
    KeyframerFloatLinear_Z m_Opacity;
    KeyframerFlag_Z m_FlagTracks[3];
    f32             m_Time = 0.0f;
    f32             m_Duration = 0.0f;
    Material_ZHdl   m_Material;
};
