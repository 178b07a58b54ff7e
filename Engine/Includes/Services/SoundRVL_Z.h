// SoundRVL_Z: the console sound, created for the class name "Sound".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Services/Sound_Z.h"

HANDLE_CLASS_Z(SoundRVL_Z)

class SoundRVL_Z : public Sound_Z {
    REGISTRY_CLASS_Z(SoundRVL_Z, Sound_Z)
public:
                    SoundRVL_Z();
    void            Load(void** ppData) override;
};
