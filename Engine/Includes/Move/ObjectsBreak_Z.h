// ObjectsBreak_Z: the mover of breaking objects.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectsBounce_Z.h"
#include "Move/ObjectThrow_Z.h"

HANDLE_CLASS_Z(ObjectsBreak_Z)

class ObjectsBreak_Z : public ObjectsBounce_Z {
    REGISTRY_CLASS_Z(ObjectsBreak_Z, ObjectsBounce_Z)
public:
                    ObjectsBreak_Z();
    void            Load(void** ppData) override;
    virtual void    InitObjectBreak(const ObjectThrow_ZHdl&) {}    // binds it to the thrown mover
};
