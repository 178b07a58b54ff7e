// ParticlesManager_Z: the particle record pool "ParticlesManager" (gData.m_pParticlesManager).
// Start-up creates it with two records, clock 0 and a minimum age of 2 seconds; the frame
// loop advances its clock. Instances of particle systems hold one entry each.
#pragma once
#include "Core/Math_Z.h"
#include "Geometry/DataManager_Z.h"

// One particle (140 bytes on the console: 34 floats and two links).
struct _ParticleElement_Z {
    Vec3f           m_Position;                     // world space
    Vec3f           m_Velocity;                     // units per second
    f32             m_fGravity;
    f32             m_fFallSpeed;                   // accumulated downward speed
    f32             m_fAngle;                       // of the quad in its plane
    f32             m_fSpin;                        // radians per second
    Vec3f           m_BirthColor;                   // 0 to 1
    f32             m_fAge;
    f32             m_fLifeTime;
    f32             m_fBirthWidth, m_fBirthHeight;
    f32             m_fWobbleAmplitude, m_fWobblePeriod;
    Vec3f           m_WobbleAxis1, m_WobbleAxis2;
    Vec3f           m_Color;                        // shown, 0 to 1
    f32             m_fAlpha;                       // shown, 0 to 1
    Vec3f           m_ShownPosition;                // position plus wobble
    f32             m_fWidth, m_fHeight;            // shown
    u16             m_Prev;
    u16             m_Next;
};

class ParticlesManager_Z : public DataManager_Z<_ParticleElement_Z> {
public:
    explicit        ParticlesManager_Z(const char* name);
                    ~ParticlesManager_Z() override;
};
