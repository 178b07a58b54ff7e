/*
 * Keeps the list of games, each tied to one world, and one free CameraUser per viewport. It is
 * registered as a handle root so marking reaches all of them, and it installs the animation-frame
 * callbacks. Activation gives a game the consecutive renderer viewports after those already in
 * use. Deactivation drops the layout to one empty viewport and reactivates the remaining active
 * games in index order. Removal waits for the frame, cleans the renderer and sounds, detaches the
 * game from scripts and viewports, then removes its world.
 */
#include "Agents/GameManager_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/HandleManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Renderer_Z.h"
#include "Render/WorldManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Render/Node_Z.h"
#include "Render/Viewport_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Anim/PlayAnim_Z.h"
#include <cstdio>

namespace {

void MarkGameManager()
{
    // Does nothing while no game manager is set in gData.
    if (gData.m_pGameManager) gData.m_pGameManager->MarkHandles();
}

} // namespace

namespace {

// What the world animations' notes 28 to 30 ask of the node's agent.
void AnimFrameAgentNote(u32 id, u32 param, Node_Z* node)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    BaseObject_Z* agent = node ? node->GetAgent().GetPtr() : nullptr;
    BaseObject_Z* object = cm ? cm->GetPtr(param) : nullptr;
    // Id 28 needs an animated agent with flag 0x80 and a param that names an animation. Ids 29 and
    // 30 need a particles agent on a particles object: for 29 a nonzero param resumes and zero
    // pauses, and for 30 the param names the emitter node. Any other id does nothing.
    if (id == 28) {
        AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(agent);
        Animation_Z* anim = dynamic_cast<Animation_Z*>(object);
        if (a && (a->GetFlags() & 0x80) && anim)
            if (PlayAnim_Z* player = a->GetPlayAnim()) player->SetAnim(Animation_ZHdl(anim->GetHandle()), 0, true);
        return;
    }
    ParticlesAgent_Z* p = dynamic_cast<ParticlesAgent_Z*>(agent);
    Object_Z* o = node ? (Object_Z*)node->GetObject() : nullptr;
    if (!p || !o || o->GetGeometryType() != OBJECT_PARTICLES) return;
    if (id == 29) {
        if (param) p->Resume();
        else p->Pause();
    } else if (id == 30) {
        if (Node_Z* emitter = dynamic_cast<Node_Z*>(object)) p->SetNodeEmiter(Node_ZHdl(emitter->GetHandle()));
    }
}

} // namespace

GameManager_Z::GameManager_Z()
{
    // The hooks are static and look up gData.m_pGameManager when called instead of capturing this.
    AnimFrame_Z::AgentNote = AnimFrameAgentNote;
    // The message goes only to the first non-null game.
    AnimFrame_Z::SendToFirstGame = [](s32 id, f32 handle) {
        GameManager_Z* gm = gData.m_pGameManager;
        if (!gm) return;
        for (s32 i = 0; i < gm->GetNbGames(); ++i)
            if (Game_Z* g = gm->GetGame(i)) {
                g->SendMessage(GAME_MSG_CAMERAS, id, handle);
                return;
            }
    };
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, MarkGameManager);
    if (ClassManager_Z* cm = gData.m_pClassManager)
        for (s32 v = 0; v < MAX_VIEWPORTS; ++v) {
            // One CameraUser per viewport, created by class name, each told its viewport index.
            m_FreeCameras[v] = cm->NewObject(Name_Z("CameraUser"), Name_Z("TmpCameraUser"));
            if (CameraUser_Z* c = m_FreeCameras[v]) c->SetViewport(v);
        }
}

GameManager_Z::~GameManager_Z()
{
    // The root marker is removed before the games and cameras are released.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, nullptr);
    m_Games.Flush();
    for (CameraUser_ZHdl& c : m_FreeCameras) c = CameraUser_ZHdl();
}

void GameManager_Z::Update(f32 dt)
{
    // While paused, the material animations stop too.
    if (m_bPaused) return;
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->Update(dt);   // material animations first
    for (s32 i = 0; i < m_Games.GetSize(); ++i) {
        Game_ZHdl game = m_Games[i];
        if (Game_Z* g = game) g->Update(dt);
    }
}

void GameManager_Z::MarkHandles()
{
    for (Game_ZHdl& g : m_Games)
        if (BaseObject_Z* o = g) o->MarkHandles();
    for (CameraUser_ZHdl& c : m_FreeCameras)
        if (BaseObject_Z* o = c) o->MarkHandles();
}

// ---- Games -------------------------------------------------------------------------------

bool GameManager_Z::AddGame(const World_ZHdl& world, const char* name, long nbPlayers, char oneViewport,
                            Name_Z cameraClass)
{
    World_Z* w = world;
    ClassManager_Z* cm = gData.m_pClassManager;
    // One game per world: a null world, a missing class manager or a world that already has a game
    // is refused.
    if (!w || !cm || GetGameIdByWorld(world) != -1) return false;
    Game_ZHdl game(cm->NewObject(Name_Z("Game"), Name_Z("AddGame")));
    Game_Z* g = game;
    if (!g) return false;
    g->SetName(w->GetName(), 0);
    if (!g->SetGameWorld(world, name)) return false;   // the game dies with its handle
    // The game is listed before its players are set up and its world agents initialised.
    m_Games.Add(game);
    g->SetGamePlayerNb(nbPlayers, oneViewport, cameraClass);
    g->InitWorldAgents();
    return true;
}

void GameManager_Z::RemoveGame(long id)
{
    if (!ValidId(id)) return;
    // Nothing of the game may go while the frame being drawn or a sound still uses it.
    if (Renderer_Z* r = gData.m_pRenderer) {
        r->WaitEndFrame();
        r->CleanAllDatas();
    }
    if (CoreHooks_Z::CleanSounds) CoreHooks_Z::CleanSounds();
    Game_ZHdl game = m_Games[id];
    Game_Z* g = game;
    // The order matters: reset and deactivate first, detach from scripts, then remove players
    // while the game still holds its world and cameras.
    g->Reset();
    g->Deactivate();
    if (gData.m_pScriptManager) gData.m_pScriptManager->RemoveGame(game);
    for (s32 i = 0; i < g->GetNbPlayers(); ++i) g->RemoveGamePlayer(i, 0);
    // The world handle is kept so the world can be removed after the game is gone.
    World_ZHdl world = g->GetWorld();
    ReleaseViewportsOf(*g);
    m_Games[id] = Game_ZHdl();
    // Later games' ids each shift down by one.
    m_Games.Remove(id);
    game = Game_ZHdl();
    if (gData.m_pWorldManager && world.IsValid()) gData.m_pWorldManager->RemoveWorld(world);
    if (gData.m_pScriptManager) gData.m_pScriptManager->GameRemoved();
}

// NOTE: the viewports would otherwise keep the removed game's world and camera nodes.
void GameManager_Z::ReleaseViewportsOf(Game_Z& game)
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return;
    const BaseObject_Z* world = game.GetWorld().GetPtr();
    // Checks every renderer viewport and clears any world or camera node that belongs to this
    // game.
    for (long v = 0; v < Renderer_Z::NB_VIEWPORTS; ++v) {
        Viewport_Z* vp = r->GetViewport(v);
        if (world && vp->GetWorld().GetPtr() == world) vp->SetWorld(World_ZHdl());
        const BaseObject_Z* camera = vp->GetCamera().GetPtr();
        if (!camera) continue;
        for (long i = 0; i < Game_Z::MAX_PLAYERS; ++i)
            if (game.GetCameraNode(i).GetPtr() == camera) {
                vp->SetCamera(Node_ZHdl());
                break;
            }
    }
}

void GameManager_Z::RemoveGame(const World_ZHdl& world) { RemoveGame(GetGameIdByWorld(world)); }

s32 GameManager_Z::GetGameId(const Game_ZHdl& game) const
{
    const BaseObject_Z* target = game;
    if (!target) return -1;
    for (s32 i = 0; i < m_Games.GetSize(); ++i)
        if (m_Games[i].GetPtr() == target) return i;
    return -1;
}

s32 GameManager_Z::GetGameIdByWorld(const World_ZHdl& world) const
{
    const BaseObject_Z* target = world;
    if (!target) return -1;
    for (s32 i = 0; i < m_Games.GetSize(); ++i)
        if (Game_Z* g = m_Games[i])
            if (g->GetWorld().GetPtr() == target) return i;
    return -1;
}

bool GameManager_Z::IsGamePlayer(const World_ZHdl& world, long playerId, s32& gameId) const
{
    const BaseObject_Z* target = world;
    if (!target) return false;
    for (s32 i = 0; i < m_Games.GetSize(); ++i)
        if (Game_Z* g = m_Games[i])
            if (g->GetWorld().GetPtr() == target && g->GetNbPlayers() >= playerId) {
                gameId = i;
                return true;
            }
    return false;
}

Game_ZHdl GameManager_Z::GetGame(long id) const { return ValidId(id) ? m_Games[id] : Game_ZHdl(); }

s32 GameManager_Z::GetNbFreeViewPort() const
{
    s32 used = 0;
    for (const Game_ZHdl& h : m_Games)
        if (const Game_Z* g = h)
            if (g->IsActive()) used += g->GetNbVp();
    // Counts the viewports of active games only. For example, with active games using 2 and 1 of
    // 4, one viewport is free.
    return MAX_VIEWPORTS - used;
}

s32 GameManager_Z::GetGameFromViewPort(long vp) const
{
    for (s32 i = 0; i < m_Games.GetSize(); ++i) {
        Game_Z* g = m_Games[i];
        if (!g || !g->GetWorld().IsValid()) continue;
        for (s32 c = 0; c < g->GetNbCameraAgents(); ++c)
            if (CameraAgent_Z* a = g->GetCameraAgent(c))
                if (CameraEngine_Z* e = a->GetCameraManipulator(-1))
                    if (e->GetViewport() == vp) return i;
    }
    return -1;
}

// The outputs are cleared first, so a miss leaves them empty. The match is on a player's LodAgent
// viewport id.
bool GameManager_Z::GetDataFromViewPort(long vp, LodMove_ZHdl& mover, CameraAgent_ZHdl& camera,
                                        World_ZHdl& world) const
{
    mover = LodMove_ZHdl();
    camera = CameraAgent_ZHdl();
    world = World_ZHdl();
    for (const Game_ZHdl& h : m_Games) {
        Game_Z* g = h;
        if (!g || !g->GetWorld().IsValid()) continue;
        for (s32 i = 0; i < g->GetNbPlayers(); ++i) {
            LodAgent_Z* p = dynamic_cast<LodAgent_Z*>(g->GetPlayerAgent(i).GetPtr());
            if (!p || p->GetViewportId() != vp) continue;
            mover = g->GetPlayerMover(i);
            camera = g->GetCameraAgent(i);
            world = g->GetWorld();
            return true;
        }
    }
    return false;
}

bool GameManager_Z::ActivateGame(long id)
{
    if (!ValidId(id)) return false;
    Game_Z* g = m_Games[id];
    s32 used = MAX_VIEWPORTS - GetNbFreeViewPort();
    const s32 n = g->GetNbVp();
    // The game refuses more players than free viewports (its own counted as in use):
    // then the layout and the worlds stay as they are.
    if (g->GetNbPlayers() > GetNbFreeViewPort() || n <= 0) return false;
    // For example, with 4 viewports, another game active on 2 and this inactive game needing 2,
    // viewports 2 and 3 are given and the renderer is set to 4. An active game first removes its
    // own viewports from the count.
    if (g->IsActive()) used -= n;
    if (used + n > MAX_VIEWPORTS) return false;
    if (Renderer_Z* r = gData.m_pRenderer) {
        // The renderer's viewport count ends at this game's last viewport.
        r->InitViewport((unsigned long)(used + n));
        for (s32 v = used; v < used + n; ++v) r->SetWorldToVp(v, g->GetWorld());
        r->EnableFlag(RENDERER_FLAG_GAME_ACTIVATED);
    }
    g->Activate(used, n);
    // The result reflects the game's own state after Activate, not only the checks above.
    return g->IsActive();
}

void GameManager_Z::DeactivateGame(long id)
{
    if (!ValidId(id)) return;
    m_Games[id]->Deactivate();
    if (Renderer_Z* r = gData.m_pRenderer) {
        // One viewport with no world is left; the loop below re-adds each still-active game in
        // index order.
        r->InitViewport(1);
        r->SetWorldToVp(0, World_ZHdl());
    }
    for (s32 i = 0; i < m_Games.GetSize(); ++i)
        if (Game_Z* g = m_Games[i])
            if (g->IsActive()) ActivateGame(i);
}

void GameManager_Z::ResetGame(long id)
{
    if (ValidId(id)) m_Games[id]->Reset();
}

// ---- Cut-scene slots ---------------------------------------------------------------------

void GameManager_Z::SetRtc(long g, long n)
{
    if (!ValidId(g)) return;
    Game_Z* game = m_Games[g];
    auto& slots = game->GetRtcSlots();
    // Each agent is ended if it is playing and then shut before the slots are emptied; n ≤ 0
    // leaves no slots.
    for (RtcAgent_ZHdl& slot : slots)
        if (RtcAgent_Z* agent = slot) {
            if (agent->IsPlaying()) agent->End();
            agent->ShutRtc();
        }
    slots.Flush();
    if (n > 0) slots.SetSize(int(n));
}

void GameManager_Z::SetRtc(long g, long i, const Rtc_ZHdl& rtc, Name_Z agentClass)
{
    if (ValidId(g)) m_Games[g]->SetRtc(i, rtc, agentClass);
}

long GameManager_Z::AddRtc(long g, const Rtc_ZHdl& rtc, const Name_Z& agentClass)
{
    return ValidId(g) ? m_Games[g]->AddRtc(rtc, agentClass) : -1;
}

void GameManager_Z::StartRtc(long g, long i, long v)
{
    if (ValidId(g)) m_Games[g]->StartRtc(i, v);
}

void GameManager_Z::ShutRtc(long g, long i)
{
    if (ValidId(g)) m_Games[g]->ShutRtc(i);
}

bool GameManager_Z::IsRtcActive(long g, long i)
{
    return ValidId(g) && m_Games[g]->IsRtcActive(i);
}

void GameManager_Z::SwitchGameToMono(long id)
{
    if (!ValidId(id)) return;
    DeactivateGame(id);
    m_Games[id]->SetNbVp(1);
    // If activation is refused, the game stays deactivated; the result is not checked.
    ActivateGame(id);
}

void GameManager_Z::SwitchGameToMulti(long id, long nbVp)
{
    if (!ValidId(id)) return;
    DeactivateGame(id);
    Game_Z* g = m_Games[id];
    // A negative nbVp means one viewport per player.
    g->SetNbVp(nbVp < 0 ? g->GetNbPlayers() : nbVp);
    ActivateGame(id);
}

void GameManager_Z::DebugDisplay(Viewport_Z*)
{
    Renderer_Z* renderer = gData.m_pRenderer;
    // Draws only while the DEBUG_POSITION debug flag is set.
    if (!(gData.m_nDebugFlags & DEBUG_POSITION) || !renderer) return;
    long lineOffset[MAX_VIEWPORTS] = {};
    for (s32 i = 0; i < m_Games.GetSize(); ++i) {
        Game_Z* game = m_Games[i];
        if (!game || !game->IsActive()) continue;
        for (s32 p = 0; p < game->GetNbPlayers(); ++p) {
            Agent_ZHdl agentHdl = game->GetPlayerAgent(p);
            Agent_Z* agent = agentHdl;
            if (!agent) continue;
            const LodAgent_Z* lod = dynamic_cast<const LodAgent_Z*>(agent);
            s32 v = lod ? lod->GetViewportId() : 0;
            // Players without a LodAgent, or with an out-of-range viewport id, are drawn in
            // viewport 0.
            if (v < 0 || v >= MAX_VIEWPORTS) v = 0;
            // Each player moves its viewport's line down by 10, so players sharing a viewport
            // stack, starting 10 below its top.
            lineOffset[v] += 10;
            Vec3f t(0.0f, 0.0f, 0.0f);
            if (Node_Z* node = agent->GetNode()) t = node->GetTranslation();
            char text[96];
            // snprintf cuts the text to fit the 96-byte buffer.
            snprintf(text, sizeof(text), "(%.02f,%.02f,%.02f)", t.x, t.y, t.z);
            Viewport_Z* vp = renderer->GetViewport(v);
            const Vec2f at((f32)(vp->GetX() + 10), (f32)(vp->GetY() + lineOffset[v]));
            renderer->DrawString(at, text, PureWhiteness);
            // The project's own: the same position on a status channel, for tests and logs.
            if (Console_Z* console = gData.m_pConsole) console->MessageStatus(POSITION_STATUS_CHANNEL, "Pos:%s", text);
        }
    }
}
