/*
 * Animated agent flagged for LOD dynamics, with its sequence flag cleared.
 */
#include "Agents/LodDynAgent_Z.h"

LodDynAgent_Z::LodDynAgent_Z()
{
    SetFlags(AGENT_FLAG_LOD_DYN);
    ClearFlags(AGENT_FLAG_SEQUENCE);
}

void LodDynAgent_Z::InitClass()
{
    AnimatedAgent_Z::InitClass();
    DeclareClass<LodDynAgent_Z>({});
}
