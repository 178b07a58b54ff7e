#include "Actors/ParticlesForAgentInterface_Z.h"
#include "Hud/InGameManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"

namespace {

Game_ZHdl MainGame()
{
    ScriptManager_Z* sm = dynamic_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    return sm ? sm->GetMainGame() : Game_ZHdl();
}

// The root of a HUD layer above the node, when the node lives in the HUD.
Node_Z* HudRootOf(Node_Z* node)
{
    InGameManager* mgr = GetInGameManager();
    if (!mgr) return nullptr;
    for (Node_Z* n = node; n; n = n->GetFather())
        if (mgr->IsNodeInGameRoot(Node_ZHdl(n->GetHandle()))) return n;
    return nullptr;
}

} // namespace

ParticlesForAgentInterface_Z::~ParticlesForAgentInterface_Z()
{
    for (ParticlesAgent_ZHdl& p : m_Particles) p = ParticlesAgent_ZHdl();
    for (Node_ZHdl& n : m_Nodes) n = Node_ZHdl();
    m_Particles.Flush();
    m_Nodes.Flush();
}

void ParticlesForAgentInterface_Z::MarkHandles()
{
    for (ParticlesAgent_ZHdl& p : m_Particles)
        if (BaseObject_Z* o = p.GetPtr()) o->MarkHandles();
    for (Node_ZHdl& n : m_Nodes)
        if (BaseObject_Z* o = n.GetPtr()) o->MarkHandles();
}

int ParticlesForAgentInterface_Z::Find(const Name_Z& particles, Node_Z* node) const
{
    for (int i = 0; i < m_Particles.GetSize(); ++i) {
        ParticlesAgent_Z* p = m_Particles[i];
        if (p && p->GetParticlesName() == particles && m_Nodes[i].GetPtr() == node) return i;
    }
    return -1;
}

ParticlesAgent_ZHdl ParticlesForAgentInterface_Z::Create(const Name_Z& particles, const Node_ZHdl& nodeHdl)
{
    Node_Z* node = nodeHdl;
    Game_ZHdl game = MainGame();
    Game_Z* g = game;
    if (!node || !g) return ParticlesAgent_ZHdl();
    Node_Z* hudRoot = HudRootOf(node);
    Node_ZHdl father = hudRoot ? Node_ZHdl(hudRoot->GetHandle()) : Node_ZHdl();
    Agent_ZHdl agent = g->CreateAgentForSystemObject(
        particles, Name_Z(hudRoot ? "InGameParticlesAgent" : "ParticlesAgent_Z"), father);
    ParticlesAgent_ZHdl p(agent);
    ParticlesAgent_Z* pa = p;
    if (!pa) return ParticlesAgent_ZHdl();
    pa->Follow(node, nullptr);
    m_Particles.Add(p);
    m_Nodes.Add(nodeHdl);
    return p;
}

void ParticlesForAgentInterface_Z::ParticlesMsg(AnimatedMsgAgent_Z* agent)
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!agent || !am) return;
    DynArray_Z<ParticlesAgent_Z*, 4> startedOrReset;
    auto touched = [&](ParticlesAgent_Z* p) {
        for (ParticlesAgent_Z* q : startedOrReset)
            if (q == p) return true;
        return false;
    };
    for (ABC_Message* m = agent->GetFirstMessage(ABC_Agent::MSGLIST_CURRENT); m; m = agent->GetNextMessage(ABC_Agent::MSGLIST_CURRENT)) {
        if (m->m_nId != 32 && m->m_nId != 33 && m->m_nId != 34) continue;
        const long handle = long(m->m_fParam);
        if (handle < 0 || handle > 511) continue;
        RegMessage_Z& reg = am->GetRegMessage(handle);
        Node_ZHdl node = reg.m_Bone.IsValid() ? reg.m_Bone : reg.m_Node;
        const int i = Find(reg.m_Name, node);
        ParticlesAgent_Z* p = i >= 0 ? (ParticlesAgent_Z*)m_Particles[i] : nullptr;
        if (m->m_nId == 32) {
            if (!p) p = Create(reg.m_Name, node);
            if (p) {
                p->Replay();
                startedOrReset.Add(p);
            }
        } else if (m->m_nId == 34) {
            if (p) {
                p->Reset();
                startedOrReset.Add(p);
            }
        } else if (p && !touched(p)) {
            p->Pause();
        }
    }
}

void ParticlesForAgentInterface_Z::PauseAllParticles()
{
    for (ParticlesAgent_ZHdl& h : m_Particles)
        if (ParticlesAgent_Z* p = h) p->Pause();
}

void ParticlesForAgentInterface_Z::RemoveAllParticles()
{
    Game_ZHdl game = MainGame();
    for (ParticlesAgent_ZHdl& h : m_Particles)
        if (Game_Z* g = game; g && h.GetPtr()) g->DeleteAgentFromSystemObject(Agent_ZHdl(h));
}
