/*
 * Keeps one owner's particle agents, each keyed by effect name, the node it follows and a
 * reference node, and creates missing ones through the main game. ParticlesMsg reads the owner's
 * current start, stop and pause messages and resolves each to an agent through the animation
 * manager's registered messages. It gathers flags per agent in one static work table, then applies
 * every stop, then every start, then the remaining pauses. Agents whose followed node hangs under
 * an in-game HUD root are created with another class, parented to that root and tagged.
 * MarkHandles, PauseAllParticles and RemoveAllParticles walk the stored arrays.
 */
#include "Actors/ParticlesForAgentInterface_Z.h"
#include "Hud/InGameManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/UserDefine_Z.h"
#include "Render/Node_Z.h"
#include <vector>

namespace {

constexpr int MSG_START = 32;
constexpr int MSG_PAUSE = 33;
constexpr int MSG_STOP = 34;
constexpr u32 AGENT_FLAG_RUN_IN_PAUSE_PARTICLES = 0x20000;

// The root of a HUD layer above a node that belongs to no world; null otherwise.
Node_Z* HudRootOf(Node_Z* node)
{
    // Only nodes with world id -1 qualify. The walk climbs fathers to the topmost node, which
    // counts only if the in-game manager reports it as a game root.
    if (!node || node->GetWorldId() != -1) return nullptr;
    InGameManager* mgr = GetInGameManager();
    Node_Z* root = node;
    while (Node_Z* f = root->GetFather()) root = f;
    return (mgr && mgr->IsNodeInGameRoot(Node_ZHdl(root->GetHandle()))) ? root : nullptr;
}

// One particle agent touched by the messages of one call.
struct PartMsg {
    ParticlesAgent_Z* agent = nullptr;
    Name_Z name;
    Node_Z* first = nullptr;
    Node_Z* second = nullptr;
    u8 stop = 0, start = 0, pause = 0;
};

// Reused by every call, so that handling messages allocates only when an owner touches more
// agents in one call than ever before. Kept outside the engine heaps: it outlives them at exit.
std::vector<PartMsg>& WorkTable()
{
    static std::vector<PartMsg> table;
    return table;
}

// Linear search by agent, so an agent touched by several messages in one call keeps a single
// record. The returned reference lasts only until the next call, because push_back may reallocate.
PartMsg& RecordOf(ParticlesAgent_Z* agent)
{
    std::vector<PartMsg>& table = WorkTable();
    for (PartMsg& r : table)
        if (r.agent == agent) return r;
    // Grows in steps of 8 records once capacity is reached.
    if (table.size() == table.capacity()) table.reserve(table.size() + 8);
    table.push_back(PartMsg());
    table.back().agent = agent;
    return table.back();
}

} // namespace

// Empties every handle before flushing the three arrays.
ParticlesForAgentInterface_Z::~ParticlesForAgentInterface_Z()
{
    for (ParticlesAgent_ZHdl& p : m_Particles) p = ParticlesAgent_ZHdl();
    for (Node_ZHdl& n : m_Nodes) n = Node_ZHdl();
    for (Node_ZHdl& n : m_References) n = Node_ZHdl();
    m_Particles.Flush();
    m_Nodes.Flush();
    m_References.Flush();
}

void ParticlesForAgentInterface_Z::MarkHandles()
{
    // Marks each live object reachable through the three arrays; empty handles are skipped.
    for (ParticlesAgent_ZHdl& p : m_Particles)
        if (BaseObject_Z* o = p.GetPtr()) o->MarkHandles();
    for (Node_ZHdl& n : m_Nodes)
        if (BaseObject_Z* o = n.GetPtr()) o->MarkHandles();
    for (Node_ZHdl& n : m_References)
        if (BaseObject_Z* o = n.GetPtr()) o->MarkHandles();
}

// Matches on name and followed node only, ignoring the reference node, and returns the first such
// index or -1.
int ParticlesForAgentInterface_Z::Find(const Name_Z& particles, Node_Z* node) const
{
    for (int i = 0; i < m_Particles.GetSize(); ++i) {
        ParticlesAgent_Z* p = m_Particles[i];
        if (p && p->GetParticlesName() == particles && m_Nodes[i].GetPtr() == node) return i;
    }
    return -1;
}

ParticlesAgent_ZHdl ParticlesForAgentInterface_Z::GetParticlesAgent(const Name_Z& particles, Node_Z* first,
                                                                   Node_Z* second, char create)
{
    // An existing agent is reused only if the name and both nodes all match.
    for (int i = 0; i < m_Particles.GetSize(); ++i) {
        ParticlesAgent_Z* p = m_Particles[i];
        if (p && p->GetParticlesName() == particles && m_Nodes[i].GetPtr() == first &&
            m_References[i].GetPtr() == second)
            return m_Particles[i];
    }
    if (!create) return ParticlesAgent_ZHdl();
    Game_ZHdl game = GetGameMainGame();
    Game_Z* g = game;
    if (!g) return ParticlesAgent_ZHdl();
    Node_Z* hudRoot = HudRootOf(first);
    Node_ZHdl father = hudRoot ? Node_ZHdl(hudRoot->GetHandle()) : Node_ZHdl();
    Agent_ZHdl agent = g->CreateAgentForSystemObject(
        particles, Name_Z(hudRoot ? "InGameParticlesAgent" : "ParticlesAgent_Z"), father);
    ParticlesAgent_ZHdl p(agent);
    ParticlesAgent_Z* pa = p;
    if (!pa) return ParticlesAgent_ZHdl();
    // With no followed node the agent follows nothing, but it is still stored with an empty node
    // handle.
    if (first) {
        if (hudRoot) {
            // The HUD tells the nodes it added from its own by this mark.
            ClassManager_Z* cm = gData.m_pClassManager;
            UserDefine_ZHdl mark = cm ? UserDefine_ZHdl(cm->NewObject(Name_Z("UserDefine"))) : UserDefine_ZHdl();
            Node_Z* node = pa->GetNode();
            if (UserDefine_Z* u = mark; u && node) {
                u->SetText("InGameAddedNode");
                node->SetUserDefine(mark);
            }
            if (InGameManager* mgr = GetInGameManager()) mgr->RefreshAllInGameNodes();
        }
        pa->Follow(first, second);
    }
    // The three arrays stay parallel: index i of m_Particles, m_Nodes and m_References describes
    // one agent, so Find and the lookup above can index them together.
    m_Particles.Add(p);
    m_Nodes.Add(first ? Node_ZHdl(first->GetHandle()) : Node_ZHdl());
    m_References.Add(second ? Node_ZHdl(second->GetHandle()) : Node_ZHdl());
    return p;
}

void ParticlesForAgentInterface_Z::ParticlesMsg(AnimatedMsgAgent_Z* owner)
{
    std::vector<PartMsg>& table = WorkTable();
    table.clear();
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!owner || !am) return;
    // The message's record: its effect name, the node it follows (a bone of the player's
    // skeleton, taken through the player's node, or the node itself). A handle outside the
    // pools names no record.
    auto read = [&](ABC_Message* m, Name_Z& name, Node_Z*& first, Node_Z*& second) {
        // The register handle travels in the float parameter and is truncated, so 3.7 reads
        // register 3.
        const long handle = long(m->m_fParam);
        if (m->m_fParam < 0.0f || handle > 511) return false;
        RegMessage_Z& reg = am->GetRegMessage(handle);
        name = reg.m_Name;
        Node_Z* bone = reg.m_Bone;
        Node_Z* node = reg.m_Node;
        first = bone ? bone : node;
        second = bone ? node : nullptr;
        return true;
    };
    // Each id makes its own pass over the whole current message list, so starts are recorded first
    // and then stops, then pauses.
    for (int id : {MSG_START, MSG_STOP, MSG_PAUSE}) {
        for (ABC_Message* m = owner->GetFirstMessage(ABC_Agent::MSGLIST_CURRENT); m;
             m = owner->GetNextMessage(ABC_Agent::MSGLIST_CURRENT)) {
            if (m->m_nId != id) continue;
            Name_Z name;
            Node_Z* first = nullptr;
            Node_Z* second = nullptr;
            if (!read(m, name, first, second)) continue;
            // A pause whose record name equals a default Name_Z is skipped, so it never creates an
            // agent.
            if (id == MSG_PAUSE && name == Name_Z()) continue;
            ParticlesAgent_ZHdl h = GetParticlesAgent(name, first, second, 1);
            ParticlesAgent_Z* p = h;
            if (!p) continue;
            PartMsg& r = RecordOf(p);
            r.name = name;
            if (id == MSG_START) {
                r.start = 1;
                r.first = first;
            } else {
                (id == MSG_STOP ? r.stop : r.pause) = 1;
            }
            r.second = second;
        }
    }
    // Stops go first so that an agent both stopped and started in one call is reset and then
    // replayed. Its pause in that same call is ignored.
    for (PartMsg& r : table)
        if (r.stop) r.agent->Reset();
    for (PartMsg& r : table)
        if (r.start) {
            r.agent->SetFlags(AGENT_FLAG_RUN_IN_PAUSE_PARTICLES);
            r.agent->Restore();
            r.agent->Follow(r.first, r.second);
            r.agent->Replay();
        }
    for (PartMsg& r : table)
        if (r.pause && !r.stop && !r.start) r.agent->Pause();
}

void ParticlesForAgentInterface_Z::PauseAllParticles()
{
    for (ParticlesAgent_ZHdl& h : m_Particles)
        if (ParticlesAgent_Z* p = h) p->Pause();
}

void ParticlesForAgentInterface_Z::RemoveAllParticles()
{
    Game_ZHdl game = GetGameMainGame();
    for (ParticlesAgent_ZHdl& h : m_Particles)
        if (Game_Z* g = game; g && h.GetPtr()) g->DeleteAgentFromSystemObject(Agent_ZHdl(h));
}
