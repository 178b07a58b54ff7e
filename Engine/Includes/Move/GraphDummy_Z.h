// GraphDummy_Z: a point of a navigation graph (object kind 19).
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(GraphDummy_Z)

class GraphDummy_Z : public Object_Z {
    REGISTRY_CLASS_Z(GraphDummy_Z, Object_Z)
public:
                    GraphDummy_Z();
    void            Load(void** ppData) override;
};
