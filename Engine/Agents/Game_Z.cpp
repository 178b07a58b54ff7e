/*
 * Game_Z ties one world to per-player slots for a mover, an agent, a camera agent and a camera
 * node, plus the world's other agents and a list of cut-scene slots. Set-up calls SetGameWorld
 * before SetGamePlayerNb, because camera node names take the game's name and the nodes hang under
 * the world root. Activate binds players and cameras to a range of renderer viewports and restores
 * them; Deactivate unbinds them and suspends. Agents register with the game, manipulators are
 * forwarded to the ObjectsGame object, and SendMessage fans messages out to groups chosen by a
 * mask.
 */
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Agents/RtcAgent_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/SystemObjects_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Lod_Z.h"
#include "Move/LodMove_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "ABC_Message_Engine.h"
#include "Render/World_Z.h"
#include <cstdio>
#include <cstring>

namespace {

// Takes entry i out of a handle array: released first, then the raw move down.
template <class H, int S> void RemoveHdlAt(DynArray_Z<H, S, 1, 0>& list, s32 i)
{
    list[i] = H();
    list.Remove(i);
}

// A null handle is skipped.
template <class H> void Mark(const H& h)
{
    if (BaseObject_Z* o = h) o->MarkHandles();
}

} // namespace

// The ObjectsGame object is created only when a class manager exists, so every later use of
// m_ObjectsGame tests it for null.
Game_Z::Game_Z()
{
    if (ClassManager_Z* cm = gData.m_pClassManager) m_ObjectsGame = cm->NewObject("ObjectsGame");
}

Game_Z::~Game_Z()
{
    m_RtcSlots.Flush();
    m_OtherAgents.Flush();
    m_ObjectsGame = ObjectsGame_ZHdl();
    m_CameraNodes.Flush();
    m_PlayerAgents.Flush();
    m_PlayerMovers.Flush();
    m_CameraAgents.Flush();
    m_World = World_ZHdl();
}

// Hands the ObjectsGame object this game's handle; SetGameWorld hands it over again once the world
// is set.
void Game_Z::Init()
{
    BaseObject_Z::Init();
    if (ObjectsGame_Z* og = m_ObjectsGame) og->SetGame(GetHandle());
}

// Only the first m_nNbPlayers entries of the per-player arrays are marked. Each index is
// bounds-checked because m_CameraAgents grows by Add only for agents that were created, so it can
// be shorter than the player count.
int Game_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (s32 i = 0; i < m_nNbPlayers; ++i) {
        if (i < m_PlayerMovers.GetSize()) Mark(m_PlayerMovers[i]);
        if (i < m_CameraAgents.GetSize()) Mark(m_CameraAgents[i]);
        if (i < m_PlayerAgents.GetSize()) Mark(m_PlayerAgents[i]);
        if (i < m_CameraNodes.GetSize()) Mark(m_CameraNodes[i]);
    }
    for (auto& a : m_OtherAgents) Mark(a);
    for (auto& r : m_RtcSlots) Mark(r);
    Mark(m_ObjectsGame);
    Mark(m_World);
    return 1;
}

// ---- Set-up ------------------------------------------------------------------------------

bool Game_Z::SetGameWorld(const World_ZHdl& world, const char* name)
{
    // A null name is stored as an empty name.
    if (!name) name = "";
    // The strcpy below depends on this check: the name must fit in m_szName with its terminator.
    if (strlen(name) >= size_t(NAME_SIZE)) {
        ConsoleReport("Game : world name too long (127 characters at most)");
        return false;
    }
    m_World = world;
    strcpy(m_szName, name);
    if (ObjectsGame_Z* og = m_ObjectsGame) og->SetGame(GetHandle());
    return true;
}

// Returns a null handle when there is no script manager, the class is null, or creation fails.
Agent_ZHdl Game_Z::NewAgent(const Name_Z& cls, const char* objectName)
{
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    if (!sm || cls.IsNull()) return Agent_ZHdl();
    ABC_AgentHdl h = sm->NewAgent(cls, objectName);
    // Only engine agents (bound to a node) can live in a game.
    if (ABC_Agent* a = h) {
        if (dynamic_cast<Agent_Z*>(a)) return Agent_ZHdl(h);
        sm->RemoveAgent(h);
    }
    return Agent_ZHdl();
}

// Works only once, while m_nNbPlayers is still 0, and ignores a count of 0 or less. A count above
// MAX_PLAYERS is cut down to MAX_PLAYERS.
void Game_Z::SetGamePlayerNb(long nb, char oneViewport, const Name_Z& cameraClass)
{
    if (m_nNbPlayers != 0 || nb <= 0) return;
    if (nb > MAX_PLAYERS) nb = MAX_PLAYERS;
    m_nNbPlayers = s32(nb);
    m_PlayerMovers.SetSize(m_nNbPlayers);
    m_PlayerAgents.SetSize(m_nNbPlayers);
    m_CameraNodes.SetSize(m_nNbPlayers);
    // A one-viewport game shows all players in viewport 1 of its range; otherwise each player gets
    // its own viewport.
    m_nNbVp = oneViewport ? 1 : m_nNbPlayers;
    ClassManager_Z* cm = gData.m_pClassManager;
    World_Z* world = m_World;
    for (s32 i = 0; i < m_nNbPlayers; ++i) {
        Agent_ZHdl agent = NewAgent(cameraClass, "CameraAgent");
        // A class whose agent is not a CameraAgent_Z is discarded, and CameraAgent_Z is built in
        // its place.
        if (!dynamic_cast<CameraAgent_Z*>(agent.GetPtr())) {
            if (agent.IsValid() && gData.m_pScriptManager) gData.m_pScriptManager->RemoveAgent((ABC_Agent*)agent.GetPtr());
            agent = NewAgent(Name_Z("CameraAgent_Z"), "CameraAgent");
        }
        if (agent.IsValid()) DeclareCameraAgent(CameraAgent_ZHdl(agent));
        char name[NAME_SIZE + 24];      // the game's name, "_CAMERA_VP_" and any int
        // For a game named Arena, player 1's camera node is "Arena_CAMERA_VP_1". A Camera object
        // of the same name is hung on it.
        snprintf(name, sizeof(name), "%s_CAMERA_VP_%d", m_szName, int(i));
        Node_ZHdl node(cm->NewObject(Name_Z("Node"), Name_Z(name)));
        m_CameraNodes[i] = node;
        Node_Z* n = node;
        if (!n) continue;
        n->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
        Object_ZHdl camera(cm->NewObject(Name_Z("Camera"), Name_Z(name)));
        n->SetObject(camera);
        n->Changed();
        // Without a world the node is created but attached nowhere.
        if (world)
            if (Node_Z* root = world->GetRoot()) root->AddSon(node, 0);
    }
    // The world's node list is refreshed once, after every camera node has been added.
    if (world) world->GetAllNodes();
}

// ---- Activation --------------------------------------------------------------------------

void Game_Z::Activate(long firstVp, long nbVp)
{
    GameManager_Z* gm = gData.m_pGameManager;
    // Counted with this game's own viewports in use when it is already active.
    const s32 free = gm ? gm->GetNbFreeViewPort() : GameManager_Z::MAX_VIEWPORTS;
    // A game is refused when it has more players than free viewports, or when nbVp is not
    // positive.
    if (m_nNbPlayers > free || nbVp <= 0) return;
    m_nNbVp = s32(nbVp);
    m_nFirstVp = s32(firstVp);
    for (s32 i = 0; i < m_nNbPlayers; ++i) {
        // Players are spread round-robin over the range: with firstVp 2, nbVp 2 and 3 players,
        // they get viewports 2, 3 and 2.
        const long vp = firstVp + (i % nbVp);
        if (LodAgent_Z* p = dynamic_cast<LodAgent_Z*>(GetPlayerAgent(i).GetPtr())) p->SetViewportId(vp);
        if (CameraAgent_Z* c = GetCameraAgent(i)) c->SetViewport(vp);
    }
    if (ObjectsGame_Z* og = m_ObjectsGame) og->SetNbVp(m_nNbVp, m_nFirstVp);
    // Restore runs after the viewport fields are set because it binds the renderer's viewports
    // from m_nFirstVp and m_nNbVp.
    Restore();
    if (gData.m_pScriptManager) gData.m_pScriptManager->ActivateGame(GetHandle());
    SendMessage(GAME_MSG_ALL, MSG_GAME_ACTIVATED, MSG_NO_PARAM);
}

void Game_Z::Deactivate()
{
    for (s32 i = 0; i < m_nNbPlayers; ++i) {
        // A viewport id of -1 detaches players and cameras from any viewport.
        if (LodAgent_Z* p = dynamic_cast<LodAgent_Z*>(GetPlayerAgent(i).GetPtr())) p->SetViewportId(-1);
        if (CameraAgent_Z* c = GetCameraAgent(i)) c->SetViewport(-1);
    }
    for (auto& r : m_RtcSlots)
        if (ABC_Agent* a = r) a->Suspend();
    // A first viewport of -1 marks the game inactive: Update returns early and Restore binds no
    // viewport.
    m_nFirstVp = -1;
    if (ObjectsGame_Z* og = m_ObjectsGame) og->SetFirstVp(-1);
    Suspend();
}

// Suspends cameras, players and the ObjectsGame object, but keeps the viewport binding; Deactivate
// is the call that also unbinds.
void Game_Z::Suspend()
{
    for (s32 i = 0; i < m_nNbPlayers; ++i) {
        if (CameraAgent_Z* c = GetCameraAgent(i)) c->Suspend();
        if (Agent_Z* p = GetPlayerAgent(i)) p->Suspend();
    }
    if (ObjectsGame_Z* og = m_ObjectsGame) og->Deactivate();
}

void Game_Z::Restore()
{
    // The renderer's viewports of the game show its world from its camera nodes.
    if (Renderer_Z* r = gData.m_pRenderer) {
        // Camera node v is bound to viewport m_nFirstVp + v for each of the game's viewports; this
        // is skipped while the game holds no range.
        for (s32 v = 0; v < m_nNbVp && m_nFirstVp >= 0; ++v) {
            if (Viewport_Z* vp = r->GetViewport(m_nFirstVp + v)) vp->SetCamera(GetCameraNode(v));
            r->SetWorldToVp(m_nFirstVp + v, m_World);
            if (CameraAgent_Z* c = GetCameraAgent(v)) c->Restore();
        }
    }
    for (s32 i = 0; i < m_nNbPlayers; ++i) {
        if (CameraAgent_Z* c = GetCameraAgent(i)) c->Restore();
        if (Agent_Z* p = GetPlayerAgent(i)) p->Restore();
    }
    if (ObjectsGame_Z* og = m_ObjectsGame) og->Activate();
}

void Game_Z::Reset()
{
    // Resets the world, the ObjectsGame object, the cameras, the players, cut-scene agents that
    // are Agent_Z, and the other agents, then sends MSG_GAME_RESET to all groups.
    if (World_Z* w = m_World) w->Reset();
    if (ObjectsGame_Z* og = m_ObjectsGame) og->Reset();
    for (auto& c : m_CameraAgents)
        if (CameraAgent_Z* a = c) a->Reset();
    for (auto& p : m_PlayerAgents)
        if (Agent_Z* a = p) a->Reset();
    for (auto& r : m_RtcSlots)
        if (Agent_Z* a = dynamic_cast<Agent_Z*>(r.GetPtr())) a->Reset();
    for (s32 i = 0; i < m_OtherAgents.GetSize(); ++i)
        if (Agent_Z* a = m_OtherAgents[i]) a->Reset();
    SendMessage(GAME_MSG_ALL, MSG_GAME_RESET, MSG_NO_PARAM);
}

void Game_Z::Update(float dt)
{
    // Inactive games do not advance their world.
    if (m_nFirstVp == -1) return;
    if (World_Z* w = m_World) w->Update(dt);
}

// ---- Players -----------------------------------------------------------------------------

bool Game_Z::AddGamePlayerUnlocated(long id, const Name_Z& model, const Name_Z& agentClass, long team)
{
    // id is 1-based, and the slot index is id - 1.
    const long i = id - 1;
    if (!ValidIndex(i)) return false;
    // A slot that already holds a mover or an agent is refused.
    if (m_PlayerMovers[i].IsValid() || m_PlayerAgents[i].IsValid()) return false;
    World_Z* world = m_World;
    SystemObjects_Z* sd = SystemObjects_Z::Get();
    if (!world || !sd) return false;
    // The model is looked up by name among the system objects and cloned into the world under the
    // root.
    Node_ZHdl modelNode(sd->GetObjectByName(model));
    Node_Z* m = dynamic_cast<Node_Z*>(modelNode.GetPtr());
    Node_Z* root = world->GetRoot();
    if (!m || !root) return false;
    Node_ZHdl clone;
    m->Clone(clone, 1);
    Node_Z* c = clone;
    if (!c) return false;
    char name[24];                  // "PLAYER" and any int
    // Player 3's clone is named "PLAYER03".
    snprintf(name, sizeof(name), "PLAYER%02d", int(id));
    c->SetName(Name_Z(name), 1);
    root->AddSon(clone, 0);
    world->GetAllNodes();
    root->Update();

    Agent_ZHdl agent = NewAgent(agentClass, nullptr);
    if (Agent_Z* a = agent) {
        // A LodAgent_Z gets the slot index as both player id and input id, and team - 1 as its
        // team.
        if (LodAgent_Z* p = dynamic_cast<LodAgent_Z*>(a)) {
            p->SetPlayerId(i);
            p->SetTeamId(team - 1);
            p->SetInputId(i);
        }
        a->UseNode(clone);
        Game_ZHdl self(GetHandle());
        a->RegisterWithGame(self);
    } else {
        // When the class builds no Agent_Z, a LodAgent_Z is used instead. This agent is not
        // registered with the game; its animation player and mover are declared directly.
        agent = NewAgent(Name_Z("LodAgent_Z"), nullptr);
        LodAgent_Z* p = dynamic_cast<LodAgent_Z*>(agent.GetPtr());
        if (!p) return false;
        p->UseNode(clone);
        DeclarePlayerManipulators(i, p->GetPlayAnim(), p->GetLodMove());
    }
    m_PlayerAgents[i] = agent;
    // The camera agent takes whatever mover the slot holds at this point, which may be null.
    if (CameraAgent_Z* cam = GetCameraAgent(i)) cam->SetLodMove(m_PlayerMovers[i]);
    return true;
}

bool Game_Z::AddGamePlayer(long id, const Name_Z& model, const Name_Z& agentClass, long team)
{
    // The player stays added even when no world or mover is there to place it.
    if (!AddGamePlayerUnlocated(id, model, agentClass, team)) return false;
    // The character stands on "Plot<id>" facing "Start_Base"; a missing node goes as null.
    World_Z* world = m_World;
    LodMove_Z* mover = GetPlayerMover(id - 1);
    if (!world || !mover) return true;
    char plotName[24];              // "Plot" and any int
    // Player 2 stands on node "Plot2". A missing plot or base node is passed on as a null handle.
    snprintf(plotName, sizeof(plotName), "Plot%d", int(id));
    Node_ZHdl plot = world->GetNodeByName(Name_Z(plotName));
    Node_ZHdl base = world->GetNodeByName(Name_Z("Start_Base"));
    mover->SetNodeObjectInWorld(plot, base, m_World);
    return true;
}

// i is 0-based, and every path returns 1. Without an agent, only the camera agent is suspended.
s32 Game_Z::RemoveGamePlayer(long i, char collect)
{
    if (!ValidIndex(i)) return 1;
    if (CameraAgent_Z* c = GetCameraAgent(i)) c->Suspend();
    // A local copy keeps the agent reachable after UnRegisterFromGame clears its slot.
    Agent_ZHdl agent = m_PlayerAgents[i];
    if (Agent_Z* a = agent) a->Suspend();
    else return 1;
    m_PlayerMovers[i] = LodMove_ZHdl();
    if (CameraAgent_Z* c = GetCameraAgent(i)) c->SetLodMove(LodMove_ZHdl());
    // The node is removed before the agent is unregistered; this is the reverse of
    // DeleteAgentFromSystemObject.
    DeleteAgentAndNode(agent);
    UnRegisterFromGame(agent);
    if (collect && gData.m_pClassManager) gData.m_pClassManager->CheckHandles();
    return 1;
}

// i is 0-based; a camera agent and a player agent are restored only if present.
void Game_Z::ActivatePlayer(long i)
{
    if (!ValidIndex(i)) return;
    if (CameraAgent_Z* c = GetCameraAgent(i)) c->Restore();
    if (Agent_Z* p = GetPlayerAgent(i)) p->Restore();
}

void Game_Z::DeactivatePlayer(long i)
{
    if (!ValidIndex(i)) return;
    if (CameraAgent_Z* c = GetCameraAgent(i)) c->Suspend();
    if (Agent_Z* p = GetPlayerAgent(i)) p->Suspend();
}

void Game_Z::SetPersoCameraPos(long vp)
{
    // vp is the game-relative index, and the renderer viewport used is m_nFirstVp + vp.
    if (!ValidIndex(vp) || !m_PlayerMovers[vp].IsValid() || !GetCameraAgent(vp).IsValid() || !m_World.IsValid())
        return;
    ObjectMove_Z* mover = static_cast<LodMove_Z*>(m_PlayerMovers[vp]);
    Renderer_Z* r = gData.m_pRenderer;
    Viewport_Z* view = r ? r->GetViewport(m_nFirstVp + s32(vp)) : nullptr;
    Node_Z* camera = view ? static_cast<Node_Z*>(view->GetCamera()) : nullptr;
    World_Z* world = m_World;
    if (!mover || !camera || !camera->GetWorldMatrix() || !world) return;
    // Three units ahead of the camera, from five above, straight down over fifty.
    const Mat4x4& m = *camera->GetWorldMatrix();
    // The camera's world position is taken from the matrix's fourth row, and its forward direction
    // from the third row of its world rotation.
    const Vec3f p(m.m[3][0], m.m[3][1], m.m[3][2]);
    const Mat3x3& rot = camera->GetRotInWorld();
    const Vec3f f(rot.m[2][0], rot.m[2][1], rot.m[2][2]);
    ColLineResult_Z hit;
    // The ray starts 3 units ahead and 5 up and runs 50 units down, so ground from 5 above to 45
    // below the point can be hit.
    const Segment_Z seg(p + f * 3.0f + Vec3f(0.0f, 5.0f, 0.0f), Vec3f(0.0f, -1.0f, 0.0f), 50.0f);
    if (!world->GetCollisionLines(seg, hit, 0x2, (u64(4) << 32) | 8, NODE_COLLIDABLE, NODE_NOT_DRAWN)) return;
    // The hit point becomes the world position of the mover's first node.
    if (Node_Z* n = mover->GetNodeObject(0)) n->SetFromWorldTrans(hit.m_Point);
}

CameraAgent_ZHdl Game_Z::GetCameraAgent(long i) const
{
    // Each getter returns a null handle for an index outside its array.
    return i >= 0 && i < m_CameraAgents.GetSize() ? m_CameraAgents[i] : CameraAgent_ZHdl();
}
Agent_ZHdl Game_Z::GetPlayerAgent(long i) const
{
    return i >= 0 && i < m_PlayerAgents.GetSize() ? m_PlayerAgents[i] : Agent_ZHdl();
}
LodMove_ZHdl Game_Z::GetPlayerMover(long i) const
{
    return i >= 0 && i < m_PlayerMovers.GetSize() ? m_PlayerMovers[i] : LodMove_ZHdl();
}
Node_ZHdl Game_Z::GetCameraNode(long i) const
{
    return i >= 0 && i < m_CameraNodes.GetSize() ? m_CameraNodes[i] : Node_ZHdl();
}

// ---- Agents of the game ------------------------------------------------------------------

void Game_Z::InitWorldAgents()
{
    World_Z* world = m_World;
    if (!world) return;
    NodeArray_Z nodes;
    // Each collision volume gets the agent class its volume names, or VolumeAgent_Z. If the named
    // class fails, VolumeAgent_Z is tried instead.
    world->GetNodesByObjectType(nodes, OBJECT_COLLISIONVOL);
    for (Node_ZHdl& node : nodes) {
        Name_Z cls("VolumeAgent_Z");
        if (CollisionVol_Z* vol = dynamic_cast<CollisionVol_Z*>(node->GetObject().GetPtr())) {
            Name_Z named;
            if (vol->HasAgentClass(named)) cls = named;
        }
        Agent_ZHdl agent = NewAgent(cls, nullptr);
        if (!agent.IsValid()) agent = NewAgent(Name_Z("VolumeAgent_Z"), nullptr);
        if (Agent_Z* a = agent) {
            a->UseNode(node);
            m_OtherAgents.Add(agent);
        }
    }
    // Nodes of these four kinds get agents through CreateAgentForNode with no class, so each falls
    // back on its object's name or geometry.
    for (long kind : {OBJECT_LOD, OBJECT_SKIN, OBJECT_MESH, OBJECT_PARTICLES}) {
        nodes.Flush();
        world->GetNodesByObjectType(nodes, kind);
        for (Node_ZHdl& node : nodes) CreateAgentForNode(node, Name_Z());
    }
    // While this flag is set, SetAgentToNode only adds agents. The loop below registers them, and
    // because it rereads GetSize, agents added during a registration are registered too.
    m_bDeferRegistration = 1;
    Game_ZHdl self(GetHandle());
    for (s32 i = 0; i < m_OtherAgents.GetSize(); ++i) {
        Agent_ZHdl agent = m_OtherAgents[i];     // a copy: registration may grow the array
        if (Agent_Z* a = agent) a->RegisterWithGame(self);
    }
    m_bDeferRegistration = 0;
}

// Picks an agent class from the geometry type. A null name means no agent.
Name_Z Game_Z::FallbackClassFor(Node_Z* node)
{
    Object_Z* object = node->GetObject();
    if (!object) return Name_Z();
    switch (object->GetGeometryType()) {
    case OBJECT_SKIN: return Name_Z("SkinAgent_Z");
    case OBJECT_PARTICLES: return Name_Z("ParticlesAgent_Z");
    case OBJECT_MESH:
    case OBJECT_SURFACE: return Name_Z("Agent_Z");
    // A LOD is judged by its first level: a mesh gives Agent_Z; a skin on a node flagged
    // NODE_LOD_AGENT gives LodAgent_Z. Otherwise it gives AnimatedAgent_Z when the animation
    // manager knows its class, and nothing in any other case.
    case OBJECT_LOD: {
        Lod_Z* lod = dynamic_cast<Lod_Z*>(object);
        if (!lod || lod->GetNbLevels() < 1) return Name_Z();
        Object_Z* first = lod->GetLevelObject(0);
        if (!first) return Name_Z();
        if (first->GetGeometryType() == OBJECT_MESH) return Name_Z("Agent_Z");
        if (first->GetGeometryType() == OBJECT_SKIN && (node->GetFlags() & NODE_LOD_AGENT))
            return Name_Z("LodAgent_Z");
        // A skinned object whose animation class the animation manager knows.
        AnimationManager_Z* am = gData.m_pAnimationManager;
        ClassManager_Z* cm = gData.m_pClassManager;
        long id = -1;
        if (am && cm && am->GetClassID(object->GetName(), cm->GetHandleName(node->GetObject()), id, 0))
            return Name_Z("AnimatedAgent_Z");
        return Name_Z();
    }
    default: return Name_Z();
    }
}

// Tries the given class, then a class named like the node's object, then FallbackClassFor. The
// agent is added to the other agents but not registered.
bool Game_Z::CreateAgentForNode(const Node_ZHdl& node, Name_Z agentClass)
{
    Node_Z* n = node;
    if (!n) return false;
    Agent_ZHdl agent;
    if (!agentClass.IsNull()) agent = NewAgent(agentClass, nullptr);
    if (!agent.IsValid()) {
        if (Object_Z* object = n->GetObject()) agent = NewAgent(object->GetName(), nullptr);
        if (!agent.IsValid()) {
            const Name_Z fallback = FallbackClassFor(n);
            if (!fallback.IsNull()) agent = NewAgent(fallback, nullptr);
        }
    }
    Agent_Z* a = agent;
    if (!a) return false;
    Node_ZHdl bound(node);
    a->UseNode(bound);
    m_OtherAgents.Add(agent);
    return true;
}

Agent_ZHdl Game_Z::SetAgentToNode(const Node_ZHdl& node, Name_Z agentClass)
{
    if (!CreateAgentForNode(node, agentClass)) return Agent_ZHdl();
    // The agent was just added by CreateAgentForNode, so it is the last entry.
    Agent_ZHdl agent = m_OtherAgents.Last();
    if (!m_bDeferRegistration) {
        Game_ZHdl self(GetHandle());
        if (Agent_Z* a = agent) a->RegisterWithGame(self);
    }
    return agent;
}

Agent_ZHdl Game_Z::CreateAgentForSystemObject(const Name_Z& name, Name_Z agentClass, Node_ZHdl parent)
{
    SystemObjects_Z* sd = SystemObjects_Z::Get();
    World_Z* world = m_World;
    if (!sd || !world) return Agent_ZHdl();
    BaseObject_ZHdl found = sd->GetObjectByName(name);
    Node_Z* model = dynamic_cast<Node_Z*>(found.GetPtr());
    if (!model) return Agent_ZHdl();
    Node_ZHdl clone;
    model->Clone(clone, 1);
    Node_Z* c = clone;
    if (!c) return Agent_ZHdl();
    Node_Z* root = world->GetRoot();
    // A clone with a parent goes under that parent and has its lighting updated; otherwise it goes
    // under the world root.
    if (Node_Z* p = parent) {
        p->AddSon(clone, 0);
        c->LightningChanged();
    } else if (root) {
        root->AddSon(clone, 0);
    }
    // The node list is refreshed only when the clone ends up in the world's tree.
    if (root && c->GetRoot() == world->GetRoot()) {
        world->GetAllNodes();
        root->Update();
    }
    return SetAgentToNode(clone, agentClass);
}

// Removes the agent's node and refreshes the world's node list. The agent itself is not
// unregistered here.
void Game_Z::DeleteAgentAndNode(const Agent_ZHdl& agent)
{
    Agent_Z* a = agent;
    if (!a) return;
    if (Node_Z* n = a->GetNode()) n->Remove(0);
    if (World_Z* w = m_World) w->GetAllNodes();
}

void Game_Z::DeleteAgentFromSystemObject(const Agent_ZHdl& agent)
{
    UnRegisterFromGame(agent);
    DeleteAgentAndNode(agent);
}

// An agent already in the list is not added a second time.
void Game_Z::DeclareOtherAgent(const Agent_ZHdl& agent)
{
    Agent_Z* a = agent;
    if (!a) return;
    for (auto& e : m_OtherAgents)
        if (e.GetPtr() == a) return;
    m_OtherAgents.Add(agent);
}

// There is no duplicate check: each call adds the agent and registers it.
void Game_Z::DeclareCameraAgent(const CameraAgent_ZHdl& agent)
{
    if (!agent.IsValid()) return;
    m_CameraAgents.Add(agent);
    Game_ZHdl self(GetHandle());
    agent->RegisterWithGame(self);
}

// Searches the other agents, then the players, then the cut-scene slots, and acts on the first
// match only. An entry in the other agents is removed, which shifts later entries down; player and
// cut-scene slots are cleared in place so their indices keep meaning. Camera agents are not
// searched.
void Game_Z::UnRegisterFromGame(Agent_ZHdl agent)
{
    Agent_Z* a = agent;
    if (!a) return;
    Game_ZHdl self(GetHandle());
    for (s32 i = 0; i < m_OtherAgents.GetSize(); ++i)
        if (m_OtherAgents[i].GetPtr() == a) {
            RemoveHdlAt(m_OtherAgents, i);
            a->UnRegisterFromGame(self);
            return;
        }
    for (auto& p : m_PlayerAgents)
        if (p.GetPtr() == a) {
            p = Agent_ZHdl();
            a->UnRegisterFromGame(self);
            return;
        }
    for (auto& r : m_RtcSlots)
        if (r.GetPtr() == a) {
            r = RtcAgent_ZHdl();
            a->UnRegisterFromGame(self);
            return;
        }
}

// ---- Cut-scene slots -----------------------------------------------------------------------

void Game_Z::SetRtc(long i, const Rtc_ZHdl& rtc, const Name_Z& agentClass)
{
    // Only existing slots can be set, and the new agent is created before the old one is touched.
    // When the class gives no RtcAgent_Z, the slot keeps its old agent.
    if (i < 0 || i >= m_RtcSlots.GetSize()) return;
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    ABC_AgentHdl created = sm && !agentClass.IsNull() ? sm->NewAgent(agentClass, nullptr) : ABC_AgentHdl();
    RtcAgent_Z* agent = dynamic_cast<RtcAgent_Z*>(created.GetPtr());
    if (!agent) {
        if (created.IsValid()) {
            ConsoleReport("Game : %08X is no cut-scene agent class; slot %ld kept", agentClass.m_ID, i);
            sm->RemoveAgent(created);
        }
        return;
    }
    // NOTE: the cut-scene the slot held is ended and shut first; its clones stayed in the world.
    if (RtcAgent_Z* old = m_RtcSlots[i]) {
        if (old->IsPlaying()) old->End();
        old->ShutRtc();
    }
    m_RtcSlots[i] = RtcAgent_ZHdl(agent->GetHandle());
    agent->SetRtc(rtc);
    Game_ZHdl self(GetHandle());
    agent->RegisterWithGame(self);
}

long Game_Z::AddRtc(const Rtc_ZHdl& rtc, const Name_Z& agentClass)
{
    if (!rtc.IsValid()) return -1;
    // The first empty slot is reused; otherwise a slot is appended. The index is returned either
    // way.
    for (s32 i = 0; i < m_RtcSlots.GetSize(); ++i)
        if (!m_RtcSlots[i].IsValid()) {
            SetRtc(i, rtc, agentClass);
            return i;
        }
    const s32 i = m_RtcSlots.Add();
    SetRtc(i, rtc, agentClass);
    return i;
}

void Game_Z::StartRtc(long i, long v)
{
    if (i < 0 || i >= m_RtcSlots.GetSize()) return;
    RtcAgent_ZHdl slot = m_RtcSlots[i];
    RtcAgent_Z* agent = slot;
    if (!agent) return;
    // The viewport is the game's first viewport plus v, with a negative v counted as 0: first 2
    // and v 1 give 3.0.
    const f32 viewport = f32(m_nFirstVp + (v < 0 ? 0 : v));
    Send(MSG_RTC_START, agent, viewport);
    // The start message goes to the cut-scene agent, then to players, cameras and others with the
    // slot as sender. One script cycle with zero time follows.
    SendMessage(GAME_MSG_PLAYERS | GAME_MSG_CAMERAS | GAME_MSG_OTHERS, BaseObject_ZHdl(slot), MSG_RTC_START, viewport);
    if (ABC_ScriptManager* sm = gData.m_pScriptManager) sm->Cycle(0.0f);
}

void Game_Z::ShutRtc(long i)
{
    if (i < 0 || i >= m_RtcSlots.GetSize()) return;
    if (RtcAgent_Z* agent = m_RtcSlots[i]) agent->ShutRtc();
    // The slot is emptied, but the list keeps its size.
    m_RtcSlots[i] = RtcAgent_ZHdl();
}

bool Game_Z::IsRtcActive(long i)
{
    // A negative i asks whether any slot is playing.
    if (i >= 0) {
        if (i >= m_RtcSlots.GetSize()) return false;
        const RtcAgent_Z* agent = m_RtcSlots[i];
        return agent && agent->IsPlaying();
    }
    for (s32 k = 0; k < m_RtcSlots.GetSize(); ++k)
        if (const RtcAgent_Z* agent = m_RtcSlots[k]; agent && agent->IsPlaying()) return true;
    return false;
}

void Game_Z::SendMessage(u32 mask, s32 id, f32 param) { SendMessage(mask, GetHandle(), id, param); }

void Game_Z::SendMessage(u32 mask, const BaseObject_ZHdl& sender, s32 id, f32 param)
{
    BaseObject_Z* from = sender;
    // A null sender is replaced by this game.
    if (!from) from = this;
    if (mask & GAME_MSG_PLAYERS)
        for (s32 i = 0; i < m_PlayerAgents.GetSize(); ++i)
            if (Agent_Z* a = m_PlayerAgents[i]) from->Send(id, a, param);
    if (mask & GAME_MSG_CAMERAS)
        for (s32 i = 0; i < m_CameraAgents.GetSize(); ++i)
            if (CameraAgent_Z* a = m_CameraAgents[i]) from->Send(id, a, param);
    // Cut-scene slots receive the message only while they are playing.
    if (mask & GAME_MSG_RTC)
        for (s32 i = 0; i < m_RtcSlots.GetSize(); ++i)
            if (ABC_Agent* a = m_RtcSlots[i])
                if (IsRtcActive(i)) from->Send(id, a, param);
    if (mask & GAME_MSG_OTHERS)
        for (s32 i = 0; i < m_OtherAgents.GetSize(); ++i)
            if (Agent_Z* a = m_OtherAgents[i]) from->Send(id, a, param);
}

// ---- Manipulators ------------------------------------------------------------------------

void Game_Z::DeclarePlayerManipulators(long i, const PlayAnim_ZHdl& player, const LodMove_ZHdl& mover)
{
    if (!ValidIndex(i)) return;
    // Stores the mover in the slot, then hands the mover and animation player to the ObjectsGame
    // object.
    m_PlayerMovers[i] = mover;
    if (ObjectsGame_Z* og = m_ObjectsGame) {
        og->AddGameObject(ObjectMove_ZHdl(mover), 1);
        og->AddGamePlayAnim(player);
    }
}

// These declare and undeclare calls forward to the ObjectsGame object and do nothing when it is
// absent.
void Game_Z::DeclareObjectManipulator(const ObjectMove_ZHdl& m, u32 flags)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->AddGameObject(m, flags);
}
void Game_Z::UnDeclareObjectManipulator(const ObjectMove_ZHdl& m)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->RemoveGameObject(m);
}
void Game_Z::DeclareNodeManipulator(const Node_ZHdl& n)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->AddGameNode(n);
}
void Game_Z::UnDeclareNodeManipulator(const Node_ZHdl& n)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->RemoveGameNode(n);
}
void Game_Z::DeclareSkelManipulator(const PlayAnim_ZHdl& p)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->AddGamePlayAnim(p);
}
void Game_Z::UnDeclareSkelManipulator(const PlayAnim_ZHdl& p)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->RemoveGamePlayAnim(p);
}
void Game_Z::DeclareParticlesManipulator(const PlayParticles_ZHdl& p)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->AddGamePlayParticles(p);
}
void Game_Z::UnDeclareParticlesManipulator(const PlayParticles_ZHdl& p)
{
    if (ObjectsGame_Z* og = m_ObjectsGame) og->RemoveGamePlayParticles(p);
}
