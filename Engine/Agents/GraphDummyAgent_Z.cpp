#include "Agents/GraphDummyAgent_Z.h"

GraphDummyAgent_Z::GraphDummyAgent_Z() = default;

void GraphDummyAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<GraphDummyAgent_Z>({});
}
