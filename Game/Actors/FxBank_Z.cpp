// The effect bank: pooled effect agents handed out in turn.
#include "Actors/FxBank_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/World_Z.h"
#include "Shell/ScriptManager_Z.h"

// Every failed lookup returns this one empty handle by reference; Init clears it again.
Agent_ZHdl& FxBank_Z::AgentNull()
{
    static Agent_ZHdl ms_hAgentNull;
    return ms_hAgentNull;
}

namespace {

Node_Z* NodeOf(Agent_Z* a) { return a ? static_cast<Node_Z*>(a->GetNode()) : nullptr; }

// A null node or node without an object reads as OBJECT_POINTS, which StartNextObjectAt neither
// shows nor replays.
u16 KindOf(Node_Z* n)
{
    Object_Z* o = n ? static_cast<Object_Z*>(n->GetObject()) : nullptr;
    return o ? o->GetGeometryType() : u16(OBJECT_POINTS);
}

void Show(Node_Z* n) { n->SetFlags(n->GetFlags() & ~u32(NODE_NOT_DRAWN)); }

} // namespace

FxBank_Z::FxBank_Z() = default;

FxBank_Z::~FxBank_Z() { m_Accounts.Flush(); }

void FxBank_Z::Init()
{
    Agent_Z::Init();
    AgentNull() = Agent_ZHdl();
}

int FxBank_Z::MarkHandles() { return BaseObject_Z::MarkHandles(); }

const FxBank_Z::ObjectAccount* FxBank_Z::GetAccount(long id) const
{
    // Any id outside 0..size-1 gives null; Account below applies the same test.
    return id >= 0 && id < m_Accounts.GetSize() ? &m_Accounts[int(id)] : nullptr;
}

FxBank_Z::ObjectAccount* FxBank_Z::Account(long id)
{
    return id >= 0 && id < m_Accounts.GetSize() ? &m_Accounts[int(id)] : nullptr;
}

void FxBank_Z::ReportBadId(const char* who, long id) const
{
    ConsoleReport("FxBank : %s of account %ld, which does not exist (%d accounts)", who, id, int(m_Accounts.GetSize()));
}

long FxBank_Z::CreateAccount(long count, const Name_Z& object, const Name_Z& className, char loop, Node_ZHdl father)
{
    // A negative count becomes 0, making an account with nothing to hand out.
    if (count < 0) count = 0;
    Game_ZHdl gameHdl = GetGameMainGame();
    Game_Z* game = gameHdl;
    if (!game) {
        ConsoleReport("FxBank : no main game to make the objects of an account in");
        return -1;
    }
    // A released account first.
    s32 id = -1;
    // Reuses the first released slot before the array grows, so ids of released accounts come
    // back.
    for (s32 i = 0; i < m_Accounts.GetSize() && id < 0; ++i)
        if (m_Accounts[i].m_nNextIndex == FREE_ACCOUNT) id = i;
    if (id < 0) id = m_Accounts.Add();
    ObjectAccount& account = m_Accounts[id];
    // A reused slot's old handles are replaced by the new agents.
    account.m_Objects.SetSize(int(count));
    for (s32 i = 0; i < s32(count); ++i) {
        Agent_ZHdl made = game->CreateAgentForSystemObject(object, className, father);
        // A failed creation is reported but the invalid handle is still stored, so the slot count
        // always equals count.
        if (!made.IsValid()) ConsoleReport("FxBank : no %08X agent from the system object %08X", className.m_ID, object.m_ID);
        m_Accounts[id].m_Objects[i] = made;
    }
    // Index 0 marks the account as in use and starts the hand-out at the first object.
    m_Accounts[id].m_nNextIndex = 0;
    m_Accounts[id].m_bLoop = loop ? 1 : 0;
    return id;
}

void FxBank_Z::ResetAccount(long id, char pause, char reset, char hide)
{
    ObjectAccount* account = Account(id);
    if (!account) {
        ReportBadId("ResetAccount", id);
        return;
    }
    account->m_nNextIndex = 0;
    // Only particle agents are reset; other kinds keep their state.
    if (reset)
        for (Agent_ZHdl& h : account->m_Objects)
            if (Agent_Z* a = h; a && KindOf(NodeOf(a)) == OBJECT_PARTICLES) a->Reset();
    if (pause)
        for (Agent_ZHdl& h : account->m_Objects)
            if (ParticlesAgent_Z* p = dynamic_cast<ParticlesAgent_Z*>(h.GetPtr()); p && KindOf(NodeOf(p)) == OBJECT_PARTICLES)
                p->Pause();
    // Hiding applies to every object with a node, whatever its kind.
    if (hide)
        for (Agent_ZHdl& h : account->m_Objects)
            if (Node_Z* n = NodeOf(h)) n->SetFlags(n->GetFlags() | NODE_NOT_DRAWN);
}

void FxBank_Z::ReleaseAccount(long id, char pause, char reset, char hide)
{
    if (!Account(id)) {
        ReportBadId("ReleaseAccount", id);
        return;
    }
    // The account is first reset with the same flags, then its agents are taken out of the game.
    ResetAccount(id, pause, reset, hide);
    Game_ZHdl gameHdl = GetGameMainGame();
    Game_Z* game = gameHdl;
    ObjectAccount& account = m_Accounts[int(id)];
    if (game) {
        for (Agent_ZHdl& h : account.m_Objects) {
            if (!h.IsValid()) continue;
            // Each agent is unregistered and its node removed from the scene; invalid handles are
            // skipped.
            game->UnRegisterFromGame(h);
            if (Node_Z* n = NodeOf(h)) n->Remove(1);
        }
    }
    // Marks the slot free for CreateAccount; StartNextObjectAt then hands out nothing from it.
    account.m_nNextIndex = FREE_ACCOUNT;
    if (game)
        if (World_Z* w = game->GetWorld()) w->GetAllNodes();
}

Agent_ZHdl& FxBank_Z::StartNextObjectAt(long id, const Vec3f& position)
{
    ObjectAccount* account = Account(id);
    if (!account) {
        ReportBadId("StartNextObjectAt", id);
        return AgentNull();
    }
    const s32 size = account->m_Objects.GetSize();
    // Looping, size 3, next 2: object 2 is handed out and next becomes 0. Not looping, next 3:
    // nothing is handed out.
    s32 i = account->m_nNextIndex;
    // NOTE: a free account or a looping one without objects has nothing to hand out (the
    // round robin would divide by zero).
    if (i < 0 || size == 0) return AgentNull();
    if (account->m_bLoop) {
        if (i >= size) i = 0;
        account->m_nNextIndex = (i + 1) % size;
    } else {
        if (i >= size) return AgentNull();
        account->m_nNextIndex = i + 1;
    }
    Agent_ZHdl& taken = account->m_Objects[i];
    Node_Z* n = NodeOf(taken);
    // An agent without a node is returned unplaced.
    if (!n) return taken;
    // Changed and Update run before showing so the node is drawn at the new place.
    n->SetFromWorldTrans(position);
    n->Changed();
    n->Update();
    // Particles are shown and replayed; the listed geometry kinds are only shown; other kinds are
    // placed but left as they were.
    switch (KindOf(n)) {
    case OBJECT_PARTICLES:
        Show(n);
        if (ParticlesAgent_Z* p = dynamic_cast<ParticlesAgent_Z*>(taken.GetPtr())) p->Replay();
        break;
    case OBJECT_SURFACE: case OBJECT_SKIN: case OBJECT_ROTSHAPE: case OBJECT_LOD: case OBJECT_MESH:
        Show(n);
        break;
    default: break;
    }
    return taken;
}
