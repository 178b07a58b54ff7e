// CameraBasic_Z: the basic game camera, the follow camera of the dog (or any character
// mover). The world's camera zones give its field of view, clip distances, fog and its height
// and distance behind the character; it adds a lagging direction around the character at an
// exact distance, a decaying camera delta of the mover, a far clip that shrinks with the
// number of players and a soft push out of the scenery. It can be frozen and told to snap
// for one frame. Created by the class registry (its agent's Init), main heap; updated in the
// camera group on the main thread; allocates nothing while it runs.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(CameraBasic_Z)

class CameraBasic_Z : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(CameraBasic_Z, CameraEngineZone_Z)
public:
    static constexpr f32 DELTA_DECAY = 1.1f;
    static constexpr f32 COLLIDE_BASE = 2.71f;      // the falloff's base, as tuned
    // Include mask of the camera sphere's query (high word 0x1E0, low word 0x6) and the node
    // flags it takes and leaves.
    static constexpr u64 COLLIDE_INCLUDE = (u64(0x1E0) << 32) | 0x6;
    static constexpr u32 COLLIDE_NODE_INCLUDE = 0x40000, COLLIDE_NODE_EXCLUDE = 0x10000;
    // Game-parameter words (record 0): direction smoothing, sphere radius, falloff, push
    // smoothing; and the values used while no record is loaded.
    enum : int { PARAM_DIR_SMOOTH = 2, PARAM_RADIUS = 3, PARAM_FALLOFF = 4, PARAM_PUSH_SMOOTH = 5 };
    static constexpr f32 DEFAULT_DIR_SMOOTH = 1.2f, DEFAULT_RADIUS = 0.5f, DEFAULT_FALLOFF = 1.0f,
                         DEFAULT_PUSH_SMOOTH = 1.2f;

                    CameraBasic_Z();
                    ~CameraBasic_Z() override;
    void            Reset() override;               // the zone camera's
    void            Update(f32 dt) override;
    void            Freeze(char on) override        { m_bFrozen = on ? 1 : 0; }
    virtual void    UnSmoothNextFrame()             { SetUnsmooth(1); }
    // Pushes position out of the scenery around it (followed and fov are not used).
    void            CollideCamera(Vec3f& position, const Vec3f& followed, f32 fov, f32 dt);

    bool            IsFrozen() const                { return m_bFrozen != 0; }
    // 1.0 without players, else 0.6 + 0.4 / players.
    static f32      FarClipFactor(s32 players);

private:
    void            ReadParameters(f32& dirSmooth, f32& radius, f32& falloff, f32& pushSmooth);
    void            CollideCameraWith(Vec3f& position, f32 radius, f32 falloff, f32 pushSmooth, f32 dt);

    u8              m_bFrozen = 0;
    u8              m_bToldNoParams = 0;            // the missing record is said once
};
