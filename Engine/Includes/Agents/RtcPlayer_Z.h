// RtcPlayer_Z: the real-time cut-scene player.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/ManipulatorDraw_Z.h"

HANDLE_CLASS_Z(RtcPlayer_Z)

class RtcPlayer_Z : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(RtcPlayer_Z, ManipulatorDraw_Z)
public:
                    RtcPlayer_Z();
    void            Load(void** ppData) override;
};
