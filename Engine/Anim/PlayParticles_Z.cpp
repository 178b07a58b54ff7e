#include "Anim/PlayParticles_Z.h"
#include "Render/Node_Z.h"

PlayParticles_Z::PlayParticles_Z() = default;

PlayParticles_Z::~PlayParticles_Z() { m_Node = Node_ZHdl(); }

void PlayParticles_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

int PlayParticles_Z::MarkHandles()
{
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node) n->MarkHandles();
    return 1;
}
