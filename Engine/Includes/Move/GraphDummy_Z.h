// GraphDummy_Z: a graph-point placeholder (kind 19, "GraphDummy"): the node it hangs on
// stands for the graph of that index in its world; the agent made for the node at world start
// (GraphDummyAgent_Z) searches routes on that graph. Created by the class registry; holds
// nothing else.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(GraphDummy_Z)

class GraphDummy_Z : public Object_Z {
    REGISTRY_CLASS_Z(GraphDummy_Z, Object_Z)
public:
                    GraphDummy_Z();                 // kind 19, graph index -1, sphere of radius 0
                    ~GraphDummy_Z() override;
    void            Load(void** ppData) override;   // the object head, then the graph index (s32)

    s32             GetGraphIndex() const           { return m_nGraphIndex; }
    void            SetGraphIndex(s32 index)        { m_nGraphIndex = index; }

private:
    s32             m_nGraphIndex = -1;             // in the world's graph list
};
