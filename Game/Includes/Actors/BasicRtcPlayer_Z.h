// BasicRtcPlayer_Z: the dialogue cut-scene player.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/RtcPlayer_Z.h"

HANDLE_CLASS_Z(BasicRtcPlayer_Z)

class BasicRtcPlayer_Z : public RtcPlayer_Z {
    REGISTRY_CLASS_Z(BasicRtcPlayer_Z, RtcPlayer_Z)
};
