// Manipulator_Z: an activable that does per-frame work for an agent, a game or the screen
// (players, movers, cameras, HUD, the script interpreter): its Heartbeat counts its
// running time and calls its Update. Not created by name itself: a base of registered
// classes, allocated in the main heap.
#pragma once
#include "Core/Activable_Z.h"
#include "Anim/SequenceManager_ZHdl.h"

HANDLE_CLASS_Z(Manipulator_Z)

class Manipulator_Z : public Activable_Z {
    REGISTRY_CLASS_Z(Manipulator_Z, Activable_Z)
public:
                    Manipulator_Z();
    void            Load(void** ppData) override;
    void            Heartbeat(f32 dt) override;    // running time += dt, then Update(dt)
    virtual void    SetSequenceManager(const SequenceManager_ZHdl&) {}
    virtual void    Reset()                         {}
    // The per-frame work of each manipulator class.
    // NOTE: not pure, so that the manipulator classes still without their own work can
    // be created by name; this one does nothing.
    virtual void    Update(f32 dt);
    virtual void    Restart();                     // running time 0, then Activate

    f32             GetRunningTime() const          { return m_fRunningTime; }
    void            SetRunningTime(f32 t)           { m_fRunningTime = t; }

protected:
    f32             m_fRunningTime = 0.0f;         // seconds
};
