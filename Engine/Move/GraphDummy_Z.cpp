/*
 * An Object_Z whose record ends with a graph index.
 */
#include "Move/GraphDummy_Z.h"
#include "Core/Sys_Z.h"

GraphDummy_Z::GraphDummy_Z() { m_Type = OBJECT_GRAPHDUMMY; }

GraphDummy_Z::~GraphDummy_Z() = default;

void GraphDummy_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    Sys_Z::Read(ppData, m_nGraphIndex);
}
