// InGameSurface: a HUD object whose surface's material animations it drives once started
// (at once or after a delay). Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameHUDObject.h"

HANDLE_CLASS_Z(InGameSurface)

class InGameSurface : public InGameHUDObject {
    REGISTRY_CLASS_Z(InGameSurface, InGameHUDObject)
public:
    void            Update(float dt, char flag) override;
    // 0 starts the material animations now; another delay lets the update start them later.
    void            Start(float delay);
    u8              IsStarted() const               { return m_bStarted; }

private:
    u8              m_bStarted = 0;
    f32             m_fDelay = 0.0f;
};
