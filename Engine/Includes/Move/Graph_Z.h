// Graph_Z: a navigation graph.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/ResourceObject_Z.h"

#include "Move/Graph_ZHdl.h"

class Graph_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Graph_Z, ResourceObject_Z)
public:
                    Graph_Z();
    void            Load(void** ppData) override;
};
