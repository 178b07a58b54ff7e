// SuperSpray_Z: the spray emitter, the particle player of a particle system node. Each
// frame (update group 6) it emits new particles at the node (or along the emitter node's
// spline), moves and ages the live ones under the system's tracks, gives dead ones back to
// the instance's spare chain and regroups the live ones into at most 8 bounding spheres.
// A cycle that does not repeat stops emitting after one cycle and hides the node once the
// last particle died. Created by the class registry ("SuperSpray") for a particle agent;
// allocated in the main heap. Main thread only.
#pragma once
#include "Anim/PlayParticles_Z.h"

HANDLE_CLASS_Z(SuperSpray_Z)

class Node_Z;
class Particles_Z;

class SuperSpray_Z : public PlayParticles_Z {
    REGISTRY_CLASS_Z(SuperSpray_Z, PlayParticles_Z)
public:
                    SuperSpray_Z();
    void            Load(void** ppData) override;
    void            Reset() override;               // and stopped and hidden with flag 0x10
    void            Replay() override;              // from the cycle's start, primed
    void            Resume() override;              // primed only at the cycle's start
    void            Update(f32 dt) override;
    void            DoEmit(f32 dt, Node_Z* node, Particles_Z* object);

    // Particles per group for a capacity: ceil(0.5 + capacity / 8).
    static s32      GroupSize(u32 capacity);

    f32             GetAccumulator() const          { return m_fAccumulator; }
    f32             GetCycleTime() const            { return m_fCycleTime; }

private:
    void            Prime(Particles_Z* object);

    f32             m_fAccumulator = 0.0f;          // particles owed, not yet emitted
    f32             m_fCycleTime = 0.0f;            // seconds into the current cycle
};
