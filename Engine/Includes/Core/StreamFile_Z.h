// StreamFile_Z: the manipulator that streams a big file over frames.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/Manipulator_Z.h"

HANDLE_CLASS_Z(StreamFile_Z)

class StreamFile_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(StreamFile_Z, Manipulator_Z)
public:
                    StreamFile_Z();
    void            Load(void** ppData) override;
};
