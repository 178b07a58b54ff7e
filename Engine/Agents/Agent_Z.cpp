/*
 * Base agent bound to one scene node: it marks that node during handle marking, points the node's
 * agent handle back to itself, and, with the sound-class flag and a lookup present, stores a sound
 * class id for the node's object. Reset flushes messages, resets behaviors outside the kept
 * categories and clears the broken, thrown and run-in-pause flags.
 */
#include "Agents/Agent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectDatas_Z.h"

Agent_Z::Agent_Z() = default;

Agent_Z::~Agent_Z()
{
    m_Node = Node_ZHdl();
    m_KeptCategories.Flush();
}

void Agent_Z::InitClass()
{
    ABC_Agent::InitClass();
    DeclareClass<Agent_Z>({});
}

int Agent_Z::MarkHandles()
{
    if (!ABC_Agent::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node) n->MarkHandles();
    return 1;
}

void Agent_Z::Reset()
{
    FlushAllMessages();
    ResetAllBehaviorsExceptCategories(m_KeptCategories);
    ClearFlags(AGENT_FLAG_BROKEN | AGENT_FLAG_THROWN | AGENT_FLAG_RUN_IN_PAUSE);
}

void Agent_Z::UseNode(Node_ZHdl& node)
{
    m_Node = node;
    Node_Z* n = m_Node;
    if (!n) return;
    n->GetAgent() = GetHandle();
    if (HasFlags(AGENT_FLAG_SOUND_CLASS) && soundClassLookup) {
        if (Object_Z* o = n->GetObject()) {
            // id starts at -1, and whatever the lookup leaves in it becomes m_nSoundClassId.
            long id = -1;
            const Name_Z registered = gData.m_pClassManager->GetHandleName(n->GetObject());
            soundClassLookup(o->GetName(), registered, id);
            m_nSoundClassId = s32(id);
        }
    }
}

void Agent_Z::SetVpVisibility(long viewport, char visible)
{
    // Viewports 0 to 4 only: a shift past the flag word would touch other bits.
    if (viewport < 0 || viewport > 4) return;
    Node_Z* n = m_Node;
    if (!n) return;
    ObjectDatas_Z* data = n->GetObjectDatas();
    if (!data) return;
    // Viewport 2, for example, works on DATAFLAG_HIDDEN_VIEWPORT0 << 2; the bit is always cleared,
    // then enabled again only when visible is nonzero.
    const u32 bit = DATAFLAG_HIDDEN_VIEWPORT0 << viewport;
    data->DisableFlag(bit);
    if (visible) data->EnableFlag(bit);
}
