// Node_Z: a scene-graph node.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Node_Z)

class Node_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Node_Z, BaseObject_Z)
public:
                    Node_Z();
    void            Load(void** ppData) override;
};
