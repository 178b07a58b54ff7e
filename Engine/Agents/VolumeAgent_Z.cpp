/*
 * Agent whose node carries a collision volume; animation starts and parameter reads are passed on
 * to that volume when there is one.
 */
#include "Agents/VolumeAgent_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Render/Node_Z.h"

VolumeAgent_Z::VolumeAgent_Z() = default;

void VolumeAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<VolumeAgent_Z>({});
}

CollisionVol_Z* VolumeAgent_Z::GetVolume()
{
    Node_Z* n = m_Node;
    // Null when there is no node or when the node's object is not a CollisionVol_Z.
    return n ? dynamic_cast<CollisionVol_Z*>(n->GetObject().GetPtr()) : nullptr;
}

void VolumeAgent_Z::StartAnims(const Agent_ZHdl&)
{
    if (CollisionVol_Z* v = GetVolume()) {
        v->StartNodeAnims();
        v->StartMatAnims();
    }
}

// Outside the volume's arrays (or without a volume): 0 and a null node.
f32 VolumeAgent_Z::GetFloatParam(long i)
{
    CollisionVol_Z* v = GetVolume();
    return v && i >= 0 && i < CollisionVol_Z::NB_PARAMS ? v->GetFloatParam(s32(i)) : 0.0f;
}

Node_ZHdl& VolumeAgent_Z::GetNodeParam(long i)
{
    static Node_ZHdl none;
    CollisionVol_Z* v = GetVolume();
    if (v && i >= 0 && i < CollisionVol_Z::NB_PARAMS) return v->GetNodeParam(s32(i));
    // The shared static handle is cleared on every miss, so a miss hands back an empty handle by
    // reference.
    none = Node_ZHdl();
    return none;
}
