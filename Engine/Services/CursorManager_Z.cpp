/*
 * Drives one on-screen cursor per player, each drawn in its own orthographic overlay world that
 * Init builds with a light and a root node. AddState clones a named model into that world as a
 * state, and ChangeState picks which state is drawn. Each frame, Update reads the player's pointer
 * device, moves the world root to follow the pointer, and resolves queued pointer events into a
 * single pointer state that selects the cursor agent's animation. The constructor hooks screen
 * changes to UpdateScreenValues, which rescales every state, and registers MarkHandles as a root
 * marker so the worlds and agents stay reachable.
 */
#include "Services/CursorManager_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/Activable_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/HandleManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SystemObjects_Z.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include <cstdio>

namespace {

// Aspect ratio of a 4:3 screen; Rescale keeps cursors the same apparent size on wider screens by
// dividing by it.
constexpr f32 kRatio43 = 1.3333334f;

// Console arguments are the state name, the object name, the size and an optional 1-based player.
// Without a player the state is added to every player in turn, stopping at the first failure, so
// players before it keep the new state.
char CmdAddCursorState()
{
    Console_Z* console = gData.m_pConsole;
    CursorManager_Z* cursors = gData.m_pCursorManager;
    if (!console || !cursors || console->GetNbArg() < 3) return 0;
    const Name_Z state(console->GetArgText(1));
    const Name_Z object(console->GetArgText(2));
    const f32 size = console->GetArgValue(3);
    if (console->GetNbArg() > 4) {
        // NOTE: a player outside 1-4 is refused instead of indexing past the four cursors.
        const long player = (long)console->GetArgValue(4) - 1;
        if (player < 0 || player >= CursorManager_Z::NB_PLAYERS) {
            ConsoleReport("AddCursorState : no player %s\n", console->GetArgText(4));
            return 0;
        }
        return cursors->AddState(state, object, size, player) ? 1 : 0;
    }
    for (long p = 0; p < CursorManager_Z::NB_PLAYERS; ++p)
        if (!cursors->AddState(state, object, size, p)) return 0;
    return 1;
}

// The game the cursors' agents belong to: the first one of the game manager.
Game_Z* CurrentGame()
{
    // Null entries are skipped; the first non-null game is used, and null is returned when there
    // is no manager or no game.
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm) return nullptr;
    for (s32 i = 0; i < gm->GetNbGames(); ++i)
        if (Game_Z* g = gm->GetGame(i)) return g;
    return nullptr;
}

// The agent's player, where its animations run; null when it has none.
Activable_Z* ActivableOf(Agent_Z* agent)
{
    // Only animated agents carry a PlayAnim_Z; the player is handed back through its Activable_Z
    // base.
    AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(agent);
    if (!a) return nullptr;
    PlayAnim_Z* player = a->GetPlayAnim();
    return player;
}

// The pause group is set whenever the agent has a player, but Activate is called only when asked,
// so a freshly made agent keeps its own activation.
void RunInPause(Agent_Z* agent, bool activate)
{
    if (Activable_Z* act = ActivableOf(agent)) {
        if (activate) act->Activate();
        act->SetGroup(ACTIVABLE_GROUP_PAUSE);
    }
}

// Registered as the cursor manager's root marker; it works through whichever manager gData holds
// at marking time.
void MarkCursors()
{
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->MarkHandles();
}

} // namespace

CursorManager_Z::CursorManager_Z()
{
    // The hook reads the global manager at call time rather than capturing this, so it reaches
    // whichever manager is current.
    CoreHooks_Z::CursorScreenValuesChanged = [] {
        if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->UpdateScreenValues();
    };
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_CURSOR_MANAGER, MarkCursors);
    if (Console_Z* console = gData.m_pConsole)
        console->AddCommand("AddCursorState", CmdAddCursorState, "StateName ObjectName ObjectSize");
}

CursorManager_Z::~CursorManager_Z()
{
    // The marker is cleared only when this object is the registered manager, or none is, so
    // destroying a second manager leaves the current one's marker in place.
    if (gData.m_pCursorManager == this || !gData.m_pCursorManager)
        HandleManager_Z::SetRootMarker(HANDLE_ROOT_CURSOR_MANAGER, nullptr);
    // Handles and state arrays are emptied so the worlds, agents and cloned nodes are no longer
    // referenced from here.
    for (PointerData& d : m_Pointers) {
        d.m_Agent = Agent_ZHdl();
        d.m_States.Flush();
        d.m_World = InGameOrthoObjects_ZHdl();
    }
    for (auto& s : m_Stacks) s.Flush();
}

void CursorManager_Z::Init()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // For player p, the objects are named with p + 1, giving "CursorManager1" and
    // "ROOTCursorManager1" for player 0.
    for (long p = 0; p < NB_PLAYERS; ++p) {
        PointerData& d = m_Pointers[p];
        char name[48];   // "ROOTCursorManager" and any long
        if (cm) {
            snprintf(name, sizeof(name), "CursorManager%ld", p + 1);
            d.m_World = cm->NewObject(Name_Z("InGameOrthoObjects"), Name_Z(name));
            Light_ZHdl light(cm->NewObject(Name_Z("Light"), Name_Z("CursorLight")));
            if (Light_Z* l = light) {
                l->SetColor(Vec3f(0.25f, 0.25f, 0.25f));
                l->SetAmbiant(Vec3f(0.3f, 0.3f, 0.3f));
            }
            Node_ZHdl lightNode(cm->NewObject(Name_Z("Node"), Name_Z("CursorLightNode")));
            if (Node_Z* n = lightNode) {
                // The light node carries the light object; the world takes it as its first light
                // and leaves the other three slots empty.
                n->SetObject(Object_ZHdl(light));
                n->Changed();
            }
            snprintf(name, sizeof(name), "ROOTCursorManager%ld", p + 1);
            Node_ZHdl root(cm->NewObject(Name_Z("Node"), Name_Z(name)));
            if (InGameOrthoObjects_Z* w = d.m_World) {
                Node_ZHdl none;
                w->SetLights(lightNode, none, none, none);
                w->SetRoot(root);
                w->SetDrawOrder(DRAW_ORDER);
                w->ActivateDatas(Renderer_Z::OVERLAY_VIEWPORT);
                w->SetClearZ(1);
            }
        }
        // An index of -1 means no state is current, so CurrentNode returns null and the cursor is
        // skipped by Update until ChangeState picks a state.
        d.m_nCurrent = -1;
        d.m_Position = Vec2f(0.0f, 0.0f);
        d.m_nPointerState = POINTER_NONE;
        for (u8& a : d.m_Armed) a = 0;
        d.m_bHidden = 0;
        for (s32& id : d.m_AnimIds) id = 0;
        d.m_fActionTimer = 0.0f;
        if (ABC_ScriptManager* sm = gData.m_pScriptManager) sm->SetPointerAnimIds(p);
    }
    // Sizes each new world to the screen, and rescales any states that already exist.
    UpdateScreenValues();
}

void CursorManager_Z::UpdateScreenValues()
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return;
    // NOTE: the overlay viewport is the screen-wide one; a player viewport may not be laid
    // out yet when the cursors start.
    long x = 0, y = 0, w = 0, h = 0;
    // When the overlay viewport is missing or has no area, the full screen size is used at origin
    // 0,0.
    if (Viewport_Z* vp = r->GetViewport(Renderer_Z::OVERLAY_VIEWPORT)) vp->GetPosAndSize(x, y, w, h);
    if (w <= 0 || h <= 0) {
        x = y = 0;
        w = r->GetScreenWidth();
        h = r->GetScreenHeight();
    }
    // Example: a 640x480 viewport at 0,0 gives a centre of 320,240, from which Update measures
    // pointer offsets.
    m_nCenterX = (s32)(x + w / 2);
    m_nCenterY = (s32)(y + h / 2);
    m_nVpWidth = (s32)w;
    m_nVpHeight = (s32)h;
    for (PointerData& d : m_Pointers) {
        if (InGameOrthoObjects_Z* world = d.m_World) world->SetPosAndSize(0, 0, w, h);
        for (int i = 0; i < d.m_States.GetSize(); ++i) Rescale(d, d.m_States[i]);
    }
}

void CursorManager_Z::Rescale(PointerData& d, Cursor_Z& state)
{
    InGameOrthoObjects_Z* world = d.m_World;
    Node_Z* node = state.m_Node;
    Renderer_Z* r = gData.m_pRenderer;
    if (!world || !node || !r || m_nVpWidth <= 0) return;
    // Example: size 64 on a 16:9 screen at width 640 gives factor 64 * (1.7778 / 1.3333) / 640 =
    // 0.1333. A model 2 units wide is then scaled by 0.0667.
    const f32 factor = state.m_fSize * (r->GetAspectRatio() / kRatio43) / (f32)m_nVpWidth;
    f32 extent = 0.0f;
    if (Object_Z* object = node->GetObject()) {
        Vec3f lo, hi;
        extent = object->GetGeometrySize(lo, hi).x;
    }
    // A model with no object, or with zero width, gets a scale of 1 to avoid dividing by zero.
    const f32 s = extent > 0.000001f ? factor / extent : 1.0f;
    world->SetScale(state.m_Node, Vec3f(s, s, s));
}

CursorManager_Z::PointerData* CursorManager_Z::GetPointerData(long player)
{
    return ValidPlayer(player) ? &m_Pointers[player] : nullptr;
}

s32 CursorManager_Z::GetStackSize(long player) const
{
    return ValidPlayer(player) ? m_Stacks[player].GetSize() : 0;
}

Node_Z* CursorManager_Z::CurrentNode(long player)
{
    if (!ValidPlayer(player)) return nullptr;
    PointerData& d = m_Pointers[player];
    // Both players and state indices are range-checked here; the other accessors rely on a
    // non-null result to index m_Pointers safely.
    if (d.m_nCurrent < 0 || d.m_nCurrent >= d.m_States.GetSize()) return nullptr;
    return d.m_States[d.m_nCurrent].m_Node;
}

Agent_Z* CursorManager_Z::CurrentAgent(long player)
{
    Node_Z* node = CurrentNode(player);
    return node ? dynamic_cast<Agent_Z*>(node->GetAgent().GetPtr()) : nullptr;
}

// ---------------------------------------------------------------- states

bool CursorManager_Z::AddState(const Name_Z& stateName, const Name_Z& objectName, f32 size, long player)
{
    // Returns false for a bad player, a missing world, or an object name that does not resolve to
    // a node.
    if (!ValidPlayer(player)) return false;
    PointerData& d = m_Pointers[player];
    SystemObjects_Z* sd = SystemObjects_Z::Get();
    InGameOrthoObjects_Z* world = d.m_World;
    if (!sd || !world) return false;
    BaseObject_ZHdl found = sd->GetObjectByName(objectName);
    Node_Z* model = dynamic_cast<Node_Z*>(found.GetPtr());
    if (!model) {
        ConsoleReport("AddCursorState : no object %s\n", gData.m_pConsole ? gData.m_pConsole->GetArgText(2) : "");
        return false;
    }
    Node_ZHdl clone;
    // The stored state is a clone, so the system object stays untouched and each player gets its
    // own node.
    model->Clone(clone, 1);
    Node_Z* c = clone;
    if (!c) return false;

    // A model whose animation class is known gets the cursor's agent, once per player.
    AnimationManager_Z* am = gData.m_pAnimationManager;
    ClassManager_Z* cm = gData.m_pClassManager;
    Object_Z* object = c->GetObject();
    long id = -1;
    // Only the first state whose object has a known animation class gets an agent; later states of
    // that player share the one m_Agent.
    if (!d.m_Agent.IsValid() && am && cm && object &&
        am->GetClassID(object->GetName(), cm->GetHandleName(c->GetObject()), id, 0)) {
        if (ABC_ScriptManager* sm = gData.m_pScriptManager) {
            Agent_ZHdl agent(sm->NewAgent(Name_Z("AnimatedAgent_Z"), nullptr));
            if (Agent_Z* a = agent) {
                a->UseNode(clone);
                a->SetFlags(AGENT_RUNS_IN_PAUSE);
                a->Restore();
                RunInPause(a, true);
                d.m_Agent = agent;
            }
        }
    }
    Cursor_Z state;
    state.m_Name = stateName;
    state.m_Node = clone;
    state.m_fSize = size;
    // Rescale needs the stored copy, since it writes to the node held in the array.
    const int index = d.m_States.Add(state);
    Rescale(d, d.m_States[index]);
    // New states start undrawn; only ChangeState or HideCursor make a state visible.
    c->EnableFlag(NODE_NOT_DRAWN, 1);
    if (Node_Z* root = world->GetRoot()) {
        root->AddSon(clone, 0);
        root->Update();
    }
    // Refreshes the world's node list so the new son is drawn and updated.
    world->GetAllNodes();
    return true;
}

void CursorManager_Z::ChangeState(const Name_Z& name, long player)
{
    if (!ValidPlayer(player)) return;
    PointerData& d = m_Pointers[player];
    for (int i = 0; i < d.m_States.GetSize(); ++i) {
        Node_Z* node = d.m_States[i].m_Node;
        // Every non-matching state is hidden, including the previously current one. When no name
        // matches, m_nCurrent keeps its old index while that node stays hidden; when several
        // match, the last one becomes current.
        if (d.m_States[i].m_Name != name) {
            if (node) node->EnableFlag(NODE_NOT_DRAWN, 1);
            continue;
        }
        if (node && !d.m_bHidden) node->DisableFlag(NODE_NOT_DRAWN, 1);
        d.m_nCurrent = i;
    }
    if (Agent_Z* a = CurrentAgent(player)) a->Restore();
}

void CursorManager_Z::DeleteState(const Name_Z& name, long player)
{
    if (!ValidPlayer(player)) return;
    PointerData& d = m_Pointers[player];
    // The scan starts at 1, so the first state added can never be deleted.
    for (int i = 1; i < d.m_States.GetSize(); ++i) {
        if (d.m_States[i].m_Name != name) continue;
        Node_ZHdl nodeHdl = d.m_States[i].m_Node;
        if (Node_Z* node = nodeHdl) {
            // The node's agent is taken out of the game and detached before the node is removed,
            // so the game does not keep updating an agent whose node is gone.
            if (Agent_Z* a = dynamic_cast<Agent_Z*>(node->GetAgent().GetPtr())) {
                if (Game_Z* g = CurrentGame()) g->UnRegisterFromGame(Agent_ZHdl(a->GetHandle()));
                node->GetAgent() = BaseObject_ZHdl();
            }
            node->Remove(1);
        }
        if (InGameOrthoObjects_Z* world = d.m_World) {
            if (Node_Z* root = world->GetRoot()) root->Update();
            world->GetAllNodes();
        }
        // Removing shifts later states down, and m_nCurrent is not adjusted here.
        d.m_States.Remove(i);
        return;
    }
}

bool CursorManager_Z::IsCursorState(const Name_Z& name, long player)
{
    if (!CurrentNode(player)) return false;
    return m_Pointers[player].m_States[m_Pointers[player].m_nCurrent].m_Name == name;
}

void CursorManager_Z::HideCursor(char hide, long player)
{
    Node_Z* node = CurrentNode(player);
    if (!node) return;
    if (hide) node->EnableFlag(NODE_NOT_DRAWN, 1);
    else node->DisableFlag(NODE_NOT_DRAWN, 1);
    // The flag is remembered so that ChangeState and Update keep the cursor hidden.
    m_Pointers[player].m_bHidden = hide ? 1 : 0;
}

char CursorManager_Z::IsCursorHidden(long player)
{
    // A player with no current state counts as hidden.
    if (!CurrentNode(player)) return 1;
    return m_Pointers[player].m_bHidden;
}

void CursorManager_Z::ResetCursor(long player)
{
    if (!ValidPlayer(player)) return;
    PointerData& d = m_Pointers[player];
    // Drops every queued event and returns the pointer to its idle animation.
    m_Stacks[player].Empty();
    d.m_nPointerState = POINTER_NONE;
    for (u8& a : d.m_Armed) a = 0;
    if (AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(d.m_Agent.GetPtr())) a->SetAnim(d.m_AnimIds[POINTER_NONE], 0);
}

void CursorManager_Z::SetAgentToCursor(Name_Z className, long player)
{
    Node_Z* node = CurrentNode(player);
    if (!node) return;
    Agent_Z* agent = CurrentAgent(player);
    // An existing agent is activated; otherwise the game builds one of className on the node, and
    // it is only grouped for pause.
    if (agent) {
        RunInPause(agent, true);
    } else if (Game_Z* g = CurrentGame()) {
        Node_ZHdl nodeHdl(node->GetHandle());
        Agent_ZHdl made = g->SetAgentToNode(nodeHdl, className);
        agent = made;
        if (agent) RunInPause(agent, false);
    }
    if (!agent) return;
    agent->SetFlags(AGENT_RUNS_IN_PAUSE);
    agent->Restore();
}

void CursorManager_Z::SetAnim(long anim, long player)
{
    if (AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(CurrentAgent(player))) a->SetAnim(anim, 0);
}

Animation_ZHdl CursorManager_Z::GetAnim(long anim, long player)
{
    if (AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(CurrentAgent(player))) return a->GetAnimation(anim);
    return Animation_ZHdl();
}

void CursorManager_Z::MarkHandles()
{
    for (PointerData& d : m_Pointers) {
        if (InGameOrthoObjects_Z* w = d.m_World) w->MarkHandles();
        if (Agent_Z* a = d.m_Agent) a->MarkHandles();
    }
}

// ---------------------------------------------------------------- pointer states

void CursorManager_Z::PushPointerState(PointerState state, long player)
{
    // Events queue up here and are resolved by FlattenStack in the next Update.
    if (!ValidPlayer(player)) return;
    m_Stacks[player].Add((s32)state);
    // A new press clears the armed flags, so buttons must be released again while hovering before
    // they re-arm.
    if (state == POINTER_ACTIONDOWN)
        for (u8& a : m_Pointers[player].m_Armed) a = 0;
}

CursorManager_Z::PointerState CursorManager_Z::FlattenStack(long player)
{
    if (!ValidPlayer(player)) return POINTER_NONE;
    DynArray_Z<s32, 8, 1, 0>& stack = m_Stacks[player];
    auto count = [&stack](s32 v) {
        int n = 0;
        for (int i = 0; i < stack.GetSize(); ++i) n += stack[i] == v;
        return n;
    };
    auto removeFirst = [&stack](s32 v) {
        for (int i = 0; i < stack.GetSize(); ++i)
            if (stack[i] == v) {
                stack.Remove(i);
                return;
            }
    };
    // Matching pairs cancel out. Example: [HOVER, LEAVE, HOVER, ACTIONDOWN] loses one HOVER and
    // the LEAVE, leaving [HOVER, ACTIONDOWN]. LEAVE outranks ACTIONDOWN, which outranks HOVER,
    // then ACTIONEND, so this call returns ACTIONDOWN. Unpaired entries stay on the stack and are
    // counted again on later calls.
    const int hovers = count(POINTER_HOVER), leaves = count(POINTER_LEAVE);
    const int downs = count(POINTER_ACTIONDOWN), ends = count(POINTER_ACTIONEND);
    for (int k = 0; k < (hovers < leaves ? hovers : leaves); ++k) {
        removeFirst(POINTER_HOVER);
        removeFirst(POINTER_LEAVE);
    }
    for (int k = 0; k < (downs < ends ? downs : ends); ++k) {
        removeFirst(POINTER_ACTIONDOWN);
        removeFirst(POINTER_ACTIONEND);
    }
    if (count(POINTER_LEAVE)) return POINTER_LEAVE;
    if (count(POINTER_ACTIONDOWN)) return POINTER_ACTIONDOWN;
    if (count(POINTER_HOVER)) return POINTER_HOVER;
    if (count(POINTER_ACTIONEND)) return POINTER_ACTIONEND;
    return POINTER_NONE;
}

// ---------------------------------------------------------------- frame

void CursorManager_Z::Update(f32 dt)
{
    // NOTE: a cursor layer clears the depth under it only when it draws this frame: the
    // layers of players without a shown cursor clear nothing.
    auto clearOnlyWhenDrawn = [this] {
        // Runs after the per-player loop, so the drawn flags set this frame decide the clear.
        for (long p = 0; p < NB_PLAYERS; ++p)
            if (InGameOrthoObjects_Z* world = m_Pointers[p].m_World) {
                Node_Z* node = CurrentNode(p);
                world->SetClearZ(node && !(node->GetFlags() & NODE_NOT_DRAWN) ? 1 : 0);
            }
    };
    InputPlatForm_Z* input = gData.m_pInput;
    if (!input) {
        clearOnlyWhenDrawn();
        return;
    }
    for (long p = 0; p < NB_PLAYERS; ++p) {
        PointerData& d = m_Pointers[p];
        InGameOrthoObjects_Z* world = d.m_World;
        Node_Z* node = CurrentNode(p);
        // Players without a current state, world, active world, or a working pointer device are
        // left untouched this frame.
        if (!node || !world || !world->IsActive()) continue;
        const long id = input->GetPointerInputId(p);
        InputDevice* device = input->GetDevice(id);
        if (id == -1 || !device || input->GetDeviceStatus(id) != INPUT_STATUS_OK) continue;

        // A button is armed only while hovering and while its device flag reads 0; any other
        // pointer state disarms it.
        for (int b = 0; b < NB_ARMED; ++b) {
            if (d.m_nPointerState != POINTER_HOVER) d.m_Armed[b] = 0;
            else if (device->m_Flags[b] == 0) d.m_Armed[b] = 1;
        }
        // ACTION_TIME after a press, an ACTIONEND is queued, so a press always ends on its own
        // even without a release event.
        if (d.m_fActionTimer > 0.0f) {
            d.m_fActionTimer -= dt;
            if (d.m_fActionTimer < 0.000001f) {
                PushPointerState(POINTER_ACTIONEND, p);
                d.m_fActionTimer = 0.0f;
            }
        }
        // With an empty stack the state stays as it is.
        const s32 next = m_Stacks[p].GetSize() > 0 ? (s32)FlattenStack(p) : d.m_nPointerState;
        if (next != d.m_nPointerState) {
            if (next == POINTER_ACTIONDOWN) d.m_fActionTimer = ACTION_TIME;
            // The animation restarts only when the new state maps to a different id, so states
            // that share an animation keep it running.
            if (d.m_AnimIds[next] != d.m_AnimIds[d.m_nPointerState])
                if (AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(d.m_Agent.GetPtr())) a->SetAnim(d.m_AnimIds[next], 0);
            d.m_nPointerState = next;
        }

        // Coordinates of 0,0 are taken as no pointer, and the cursor is hidden for that frame.
        const bool noPointer = device->m_nPointerX == 0 && device->m_nPointerY == 0;
        if (d.m_bHidden || noPointer || HomeMenuOpen()) node->EnableFlag(NODE_NOT_DRAWN, 1);
        else node->DisableFlag(NODE_NOT_DRAWN, 1);

        // Example: a pointer at 400,240 with centre 320,240 gives a position of 80,0. At width 640
        // the root moves to x = 0.125. Y is divided by the width too and negated, because screen y
        // grows downward.
        d.m_Position = Vec2f((f32)(device->m_nPointerX - m_nCenterX), (f32)(device->m_nPointerY - m_nCenterY));
        if (Node_Z* root = world->GetRoot()) {
            const f32 w = m_nVpWidth > 0 ? (f32)m_nVpWidth : 1.0f;
            root->SetTranslation(Vec3f(d.m_Position.x / w, -d.m_Position.y / w, 1.0f));
            root->Changed();
            root->Update();
        }
    }
    clearOnlyWhenDrawn();
}
