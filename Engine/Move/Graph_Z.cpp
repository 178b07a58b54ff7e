#include "Move/Graph_Z.h"

Graph_Z::Graph_Z() = default;

void Graph_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
