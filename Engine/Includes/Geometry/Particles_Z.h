// Particles_Z: a particle system (kind 20): how many particles a second are born, where they
// go, how long they live and how they grow, turn, fall, wobble, change colour and fade, and
// the material of their quads. Cycle tracks run over the emitter's cycle, life tracks over a
// particle's life, both with key times 0 to 60 (a track is read at 0 to 1). Each node that
// shows it owns a ParticlesData_Z whose particles live in the particles manager.
// Created by the class registry ("Particles"), allocated in the main heap; main thread only.
#pragma once
#include "Render/Object_Z.h"
#include "Render/Material_Z.h"
#include "Anim/Keyframer_Z.h"

HANDLE_CLASS_Z(Particles_Z)

// Particle flags.
enum : u32 {
    PARTICLE_REPEAT     = 0x1,      // the cycle repeats; clear: emission stops after one cycle
    PARTICLE_FLAT       = 0x2,      // quads lie in the horizontal plane
    PARTICLE_UPRIGHT    = 0x4,      // quads stand upright
    PARTICLE_PRIME      = 0x8,      // a start emits a burst, all of age 0
    PARTICLE_START_HIDDEN = 0x10,   // the player starts stopped and hidden after a reset
    PARTICLE_ALONG_MOTION = 0x20,   // with 0x2: flat quads turned along the horizontal velocity
    PARTICLE_WORLD_FRAME = 0x40,    // emission frame: the world's axes and origin
};

class Particles_Z : public Object_Z {
    REGISTRY_CLASS_Z(Particles_Z, Object_Z)
public:
    static constexpr u32 PARAM_BLOCK_SIZE = 68;

    // The cycle tracks, then the life tracks, in record order.
    enum Track { T_LIFETIME, T_SIZE, T_SPIN, T_SPEED, T_RATE, T_BIRTH_COLOR, T_GRAVITY,
                 T_LIFE_SIZE, T_LIFE_SPIN, T_LIFE_SPEED, T_LIFE_COLOR, T_LIFE_ALPHA, T_LIFE_GRAVITY, NB_TRACKS };

                    Particles_Z();                  // kind 20, flags 0x20 | 0x40, capacity 256
                    ~Particles_Z() override;
    // Object head, the 68-byte parameter block, 13 tracks, the material link. A cycle of 0
    // or less is refused (the cycle position divides by it).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the material link
    void            AfterEndLoad() override;        // a material animation gives its material
    int             MarkHandles() override;

    // A track at t (0 to 1). A track without keys reads as 1 (a colour as 255).
    f32             Eval(Track t, f32 at) const;
    Vec3f           EvalColor(Track t, f32 at) const;

    Material_Z*     GetMaterial()                   { return (Material_Z*)m_Material; }
    Material_ZHdl&  GetMaterialHdl()                { return m_Material; }
    KeyframerFloatLinear_Z& GetFloatTrack(Track t)  { return m_Float[FloatSlot(t)]; }
    KeyframerVec3fLinear_Z& GetColorTrack(Track t)  { return t == T_BIRTH_COLOR ? m_BirthColor : m_LifeColor; }

    u16             m_nCapacity = 256;
    s16             m_nRate = 0;
    f32             m_fSplineDensity = 0.0f;
    f32             m_fSpeed = 1.0f;
    f32             m_fSpin = 0.0f;
    f32             m_fPolar = 0.0f, m_fPolarSpread = 0.0f;
    f32             m_fAzimuth = 0.0f, m_fAzimuthSpread = 0.0f;
    f32             m_fCycle = 1.0f;
    f32             m_fLifeTime = 1.0f;
    f32             m_fWidth = 1.0f, m_fHeight = 1.0f;
    f32             m_fWobbleAmplitude = 0.0f, m_fWobblePeriod = 0.0f, m_fWobbleVariation = 0.0f;
    f32             m_fGravity = 1.0f;
    u32             m_nParticleFlags = PARTICLE_REPEAT;

private:
    static int      FloatSlot(Track t);             // the colour tracks have no float slot
    KeyframerFloatLinear_Z m_Float[11];
    KeyframerVec3fLinear_Z m_BirthColor, m_LifeColor;
    BaseObject_ZHdl m_MaterialLink;                 // as loaded (a material animation or a material)
    Material_ZHdl   m_Material;
};
