// CameraUser_Z: a user-driven camera.
// Least form for now: constructs and loads only its base and keeps its viewport; the
// class's other fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(CameraUser_Z)

class CameraUser_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(CameraUser_Z, Manipulator_Z)
public:
                    CameraUser_Z();
    void            Load(void** ppData) override;

    // The renderer viewport whose camera it drives; the owner sets it.
    s32             GetViewport() const             { return m_nViewport; }
    void            SetViewport(long v)             { m_nViewport = s32(v); }

private:
    s32             m_nViewport = 0;
};
