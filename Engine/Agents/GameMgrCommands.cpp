// The game manager's console commands. Each handler reads the running command's tokens
// (token 0 is the command) and returns 1 when it did its work, 0 to have the console print
// its help. A command that was well formed but could not be carried out says why and
// still returns 1 (0 is kept for missing or malformed arguments).
#include "Agents/GameManager_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Agents/CameraEngineZone_Z.h"
#include "Agents/Rtc_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/World_Z.h"
#include "Move/LodMove_Z.h"
#include "Render/Renderer_Z.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Console_Z& Con() { return *gData.m_pConsole; }

// Looks up the token's text through the class manager under the "WORLD" class name. The result is
// a null handle when there is no class manager or the object found is not a World_Z, so callers
// only test IsValid.
World_ZHdl WorldArg(int token)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return World_ZHdl();
    BaseObject_ZHdl h = cm->GetObjectByName(Name_Z(Con().GetArgText(token)), Name_Z("WORLD"));
    return dynamic_cast<World_Z*>(h.GetPtr()) ? World_ZHdl(h) : World_ZHdl();
}

// The id of the game of the world named by token 1; -1 when none.
s32 GameOfWorldArg()
{
    GameManager_Z* gm = gData.m_pGameManager;
    World_ZHdl world = WorldArg(1);
    // A missing game manager, an unknown world and a world with no game all give -1. Callers turn
    // -1 into a help return.
    return gm && world.IsValid() ? gm->GetGameIdByWorld(world) : -1;
}

// Body of SetGame (oneViewport 0) and SetMonoGame (oneViewport 1). Tokens are the world name, the
// player count and an optional camera agent class. Token 3 is the class only when there are
// exactly four tokens; otherwise CameraAgent_Z is used.
char SetGameBody(char oneViewport)
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm || c.GetNbArg() < 3 || !c.IsArgNumber(2)) return 0;
    const char* name = c.GetArgText(1);
    // The name becomes the game's name, so it must fit in Game_Z::NAME_SIZE with its terminator.
    // It is checked before the world lookup, and a name that is too long is reported with a return
    // of 1 rather than the help.
    if (strlen(name) >= size_t(Game_Z::NAME_SIZE)) {
        c.Message("SetGame : world name too long (127 characters at most)");
        return 1;
    }
    World_ZHdl world = WorldArg(1);
    const s32 n = c.GetArgInt(2);
    // An unknown world, or a player count outside 1..MAX_PLAYERS, is malformed input and gets the
    // help.
    if (!world.IsValid() || n < 1 || n > Game_Z::MAX_PLAYERS) return 0;
    const Name_Z cls = c.GetNbArg() == 4 ? Name_Z(c.GetArgText(3)) : Name_Z("CameraAgent_Z");
    // NOTE: a class that makes no camera agent was replaced without a word.
    if (ClassManager_Z* cm = gData.m_pClassManager;
        cm && !(cls == Name_Z("CameraAgent_Z")) && !cm->IsObjectInherit(cls, Name_Z("CameraAgent_Z")))
        c.Message("SetGame : %s is no camera agent class; CameraAgent_Z takes its place", c.GetArgText(3));
    // When AddGame returns false, the message says the world already has a game, and the command
    // still counts as done.
    if (!gm->AddGame(world, name, n, oneViewport, cls)) c.Message("SetGame : %s already has a game", name);
    return 1;
}

char CmdSetMultiGame() { return SetGameBody(0); }
char CmdSetMonoGame() { return SetGameBody(1); }

char CmdActivateGame()
{
    // Exactly one argument, the world name. A result of -1 from GameOfWorldArg covers both an
    // unknown world and a world with no game.
    if (Con().GetNbArg() != 2) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    // When the manager refuses because viewports are short, the user is told, and the input is not
    // treated as malformed.
    if (!gData.m_pGameManager->ActivateGame(id))
        Con().Message("ActivateGame : not enough free viewports for %s", Con().GetArgText(1));
    return 1;
}

char CmdDeactivateGame()
{
    if (Con().GetNbArg() != 2) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    gData.m_pGameManager->DeactivateGame(id);
    return 1;
}

char CmdRemoveGame()
{
    if (Con().GetNbArg() != 2) return 0;
    // NOTE: a world without game is refused (the table is never indexed with -1).
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    gData.m_pGameManager->RemoveGame(id);
    return 1;
}

char CmdSwitchGameToMono()
{
    if (Con().GetNbArg() != 2) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    gData.m_pGameManager->SwitchGameToMono(id);
    return 1;
}

char CmdSwitchGameToMulti()
{
    // Token 2, the viewport count, goes to the game manager as read.
    if (Con().GetNbArg() != 3) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    gData.m_pGameManager->SwitchGameToMulti(id, Con().GetArgInt(2));
    return 1;
}

// Body of AddGamePlayer (located) and AddMenuPlayer (unlocated). Token 2 is the 1-based player id
// and must be a player slot of the world's game; IsGamePlayer also resolves that game into gameId.
// Token 3 serves as both the model name and the agent class name. The team defaults to 0, which
// Game_Z stores as team - 1, so -1.
char AddPlayerBody(bool located)
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm || c.GetNbArg() < 4 || !c.IsArgNumber(2)) return 0;
    World_ZHdl world = WorldArg(1);
    const s32 id = c.GetArgInt(2);
    s32 gameId = -1;
    if (!world.IsValid() || id < 1 || id > Game_Z::MAX_PLAYERS || !gm->IsGamePlayer(world, id, gameId)) return 0;
    const Name_Z name(c.GetArgText(3));
    const long team = c.GetNbArg() == 5 ? c.GetArgInt(4) : 0;
    Game_Z* g = gm->GetGame(gameId);
    // The located form also stands the character on the world's "Plot<id>" node, facing
    // "Start_Base".
    const bool ok = located ? g->AddGamePlayer(id, name, name, team) : g->AddGamePlayerUnlocated(id, name, name, team);
    if (!ok) c.Message("%s : could not add player %d (%s) to %s", located ? "AddGamePlayer" : "AddMenuPlayer", int(id),
                       c.GetArgText(3), c.GetArgText(1));
    return 1;
}

char CmdAddGamePlayer() { return AddPlayerBody(true); }
char CmdAddMenuPlayer() { return AddPlayerBody(false); }

// The game of the world argument with at least the player id of token 2; null otherwise.
Game_Z* PlayerGameArg(s32& id)
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm || c.GetNbArg() != 3) return nullptr;
    // The id stays 1-based here, and each caller passes id - 1 to Game_Z, so player 1 is index 0.
    id = c.GetArgInt(2);
    s32 gameId = -1;
    if (id < 1 || !gm->IsGamePlayer(WorldArg(1), id, gameId)) return nullptr;
    return gm->GetGame(gameId);
}

char CmdRemoveGamePlayer()
{
    s32 id = 0;
    Game_Z* g = PlayerGameArg(id);
    if (!g) return 0;
    // A collect value of 1 makes the class manager check its handles once the player is gone.
    g->RemoveGamePlayer(id - 1, 1);
    return 1;
}

char CmdActivateGamePlayer()
{
    s32 id = 0;
    Game_Z* g = PlayerGameArg(id);
    if (!g) return 0;
    g->ActivatePlayer(id - 1);
    return 1;
}

char CmdDeactivateGamePlayer()
{
    s32 id = 0;
    Game_Z* g = PlayerGameArg(id);
    if (!g) return 0;
    g->DeactivatePlayer(id - 1);
    return 1;
}

// Token 1 is a viewport counted from 1, matched against each active game's range (first, first +
// nb]. For example, a game whose first viewport is 2 with 2 viewports matches 3 and 4. Only the
// first match is reset; no match returns 0.
char CmdResetGame()
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm || c.GetNbArg() != 2 || !c.IsArgNumber(1)) return 0;
    const s32 v = c.GetArgInt(1);
    for (s32 i = 0; i < gm->GetNbGames(); ++i) {
        Game_Z* g = gm->GetGame(i);
        if (g && g->IsActive() && g->GetFirstVp() < v && v <= g->GetFirstVp() + g->GetNbVp()) {
            gm->ResetGame(i);
            return 1;
        }
    }
    return 0;
}

char CmdSetPersoCamera()
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm || c.GetNbArg() != 2) return 0;
    const s32 v = c.GetArgInt(1);
    // NOTE: a viewport that no game shows is refused (the table is never indexed with -1).
    Game_Z* g = gm->GetGame(gm->GetGameFromViewPort(v));
    if (!g || !g->IsActive()) return 0;
    // The game's player index is the viewport minus the game's first viewport: viewport 3 in a
    // game starting at 2 is index 1.
    g->SetPersoCameraPos(v - g->GetFirstVp());
    return 1;
}

// X Y Z [Viewport]: the player shown in the viewport is reset at (X, Y, Z) by its mover.
char CmdPlayerGotoCoord()
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    const s32 n = c.GetNbArg();
    if (!gm || (n != 4 && n != 5)) return 0;
    if (!c.IsArgNumber(1) && !c.IsArgNumber(2) && !c.IsArgNumber(3)) return 0;
    if (n == 5 && !c.IsArgNumber(4)) return 0;
    // Without a fourth argument, the player of viewport 0 is the one moved.
    const s32 v = n == 5 ? c.GetArgInt(4) : 0;
    Renderer_Z* r = gData.m_pRenderer;
    if (v < 0 || !r || v >= r->GetNbViewport()) return 0;
    LodMove_ZHdl mover;
    CameraAgent_ZHdl camera;
    World_ZHdl world;
    // GetDataFromViewPort fills the handles of the viewport's mover, camera agent and world; only
    // the mover is used here.
    if (!gm->GetDataFromViewPort(v, mover, camera, world)) return 0;
    LodMove_Z* m = mover;
    if (!m) return 0;
    // The coordinates are read with strtod, so text that does not start with a number reads as 0.
    Vec3f at(f32(std::strtod(c.GetArgText(1), nullptr)), f32(std::strtod(c.GetArgText(2), nullptr)),
             f32(std::strtod(c.GetArgText(3), nullptr)));
    m->ResetNode(at);
    return 1;
}

// The viewport of token 1 when the command has at least `least` tokens, token 1 is numeric and
// names one of the renderer's viewports; -1 otherwise.
s32 ViewportArg(s32 least, bool exactly = false)
{
    Console_Z& c = Con();
    Renderer_Z* r = gData.m_pRenderer;
    const s32 n = c.GetNbArg();
    // With exactly set, the token count must equal least, not merely reach it.
    if (!r || n < least || (exactly && n != least) || !c.IsArgNumber(1)) return -1;
    const s32 v = c.GetArgInt(1);
    // The viewport must be below both the renderer's viewport count and
    // GameManager_Z::MAX_VIEWPORTS.
    return v >= 0 && v < r->GetNbViewport() && v < GameManager_Z::MAX_VIEWPORTS ? v : -1;
}

// The viewport's players and the free camera change places: players suspended while the
// free camera flies, restored when it lands.
char CmdSwitchCameraUser()
{
    GameManager_Z* gm = gData.m_pGameManager;
    const s32 v = ViewportArg(2);
    if (!gm || v < 0) return 0;
    Game_Z* g = gm->GetGame(gm->GetGameFromViewPort(v));
    if (!g) return 0;
    // on holds the state before the switch. When the free camera was on, players are restored and
    // the free camera is deactivated; otherwise the reverse happens.
    const bool on = gm->FreeCameraOn(v) != 0;
    auto toggle = [&](s32 i) {
        if (on) g->ActivatePlayer(i);
        else g->DeactivatePlayer(i);
    };
    // Players are switched in two passes around the free camera: first those whose LodAgent_Z
    // shows this viewport, after the camera those that have a mover.
    for (s32 i = 0; i < g->GetNbPlayers(); ++i)
        if (LodAgent_Z* p = dynamic_cast<LodAgent_Z*>(g->GetPlayerAgent(i).GetPtr()))
            if (p->GetViewportId() == v) toggle(i);
    if (CameraUser_Z* free = gm->GetFreeCamera(v)) {
        if (on) free->Deactivate();
        else free->Activate();
    }
    for (s32 i = 0; i < g->GetNbPlayers(); ++i)
        if (g->GetPlayerMover(i).IsValid()) toggle(i);
    // FreeCameraOn returns the manager's flag by reference, and the flag is flipped only after all
    // the switching is done.
    gm->FreeCameraOn(v) = on ? 0 : 1;
    return 1;
}

// Shared body of the three capture commands: start message `start`, message `x` with token
// 2, message `y` with token 3; the free camera is switched off first.
char MakeCameraBody(int start, int x, int y)
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    const s32 v = ViewportArg(2);
    if (!gm || v < 0) return 0;
    LodMove_ZHdl mover;
    CameraAgent_ZHdl camera;
    World_ZHdl world;
    // The result is not checked: a failed lookup leaves the camera handle null, which returns 0
    // just below.
    gm->GetDataFromViewPort(v, mover, camera, world);
    CameraAgent_Z* a = camera;
    if (!a) return 0;
    if (c.GetNbArg() >= 3 && c.IsArgNumber(2)) a->InterpMessage(x, c.GetArgValue(2));
    if (c.GetNbArg() >= 4 && c.IsArgNumber(3)) a->InterpMessage(y, c.GetArgValue(3));
    // An active free camera is switched back by running SwitchCameraUser through the console, so
    // players and the flag go through the same path. "SwitchCameraUser " is 17 characters and an
    // int is at most 11 more, which fits the 32-byte line.
    if (gm->FreeCameraOn(v)) {
        char line[32];
        snprintf(line, sizeof(line), "SwitchCameraUser %d", int(v));
        c.InterpCommand(line);
    }
    // The start message is sent last, after the parameters and the free-camera switch.
    a->InterpMessage(start, 0.0f);
    return 1;
}

char CmdMakeCameraPatch()
{
    return MakeCameraBody(CAMERA_MSG_CAPTURE_PATCH, CAMERA_MSG_CAPTURE_PATCH_MAX, CAMERA_MSG_CAPTURE_STEP);
}
char CmdMakeCameraFrame()
{
    return MakeCameraBody(CAMERA_MSG_CAPTURE_FRAME, CAMERA_MSG_CAPTURE_FRAME_RATE, CAMERA_MSG_CAPTURE_STEP);
}
char CmdMakeCameraTexture()
{
    return MakeCameraBody(CAMERA_MSG_CAPTURE_TEXTURE, CAMERA_MSG_CAPTURE_STEP, CAMERA_MSG_CAPTURE_STEP);
}

char CmdEndCameraCapture()
{
    GameManager_Z* gm = gData.m_pGameManager;
    // Only the viewport token is accepted. A viewport without a camera agent still counts as done.
    const s32 v = ViewportArg(2, true);
    if (!gm || v < 0) return 0;
    LodMove_ZHdl mover;
    CameraAgent_ZHdl camera;
    World_ZHdl world;
    gm->GetDataFromViewPort(v, mover, camera, world);
    if (CameraAgent_Z* a = camera) a->InterpMessage(CAMERA_MSG_CAPTURE_END, 0.0f);
    return 1;
}

char CmdResetCameraZone()
{
    Console_Z& c = Con();
    GameManager_Z* gm = gData.m_pGameManager;
    if (!gm) return 0;
    // Only a single numeric argument selects the viewport; any other form resets the camera of
    // viewport 0.
    const s32 v = c.GetNbArg() == 2 && c.IsArgNumber(1) ? c.GetArgInt(1) : 0;
    LodMove_ZHdl mover;
    CameraAgent_ZHdl camera;
    World_ZHdl world;
    gm->GetDataFromViewPort(v, mover, camera, world);
    CameraAgent_Z* a = camera;
    if (!a) return 0;
    a->Reset();
    return 1;
}

// ---- Cut-scenes: numbers on the command line count from 1.

char CmdSetRtc()
{
    Console_Z& c = Con();
    // Token 2 goes to the game manager as read.
    if (c.GetNbArg() != 3 || !c.IsArgNumber(2)) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    gData.m_pGameManager->SetRtc(id, c.GetArgInt(2));
    return 1;
}

char CmdLoadRtc()
{
    Console_Z& c = Con();
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || c.GetNbArg() < 4 || !c.IsArgNumber(2) || !WorldArg(1).IsValid()) return 0;
    char path[256];
    // The resource path is built from token 3; for example, Intro gives "DB:>Intro_RTC.TRTC". A
    // snprintf return at or above the buffer size means the name was cut, and that is reported
    // instead of loading.
    const int n = snprintf(path, sizeof(path), "DB:>%s_RTC.TRTC", c.GetArgText(3));
    if (n < 0 || n >= int(sizeof(path))) {
        c.Message("LoadRTC : cut-scene name too long (%d characters at most)", int(sizeof(path)) - 15);
        return 1;
    }
    BaseObject_ZHdl found = cm->GetResourceObject(path);
    // A resource that is missing or is not an Rtc_Z counts as bad input.
    if (!dynamic_cast<Rtc_Z*>(found.GetPtr())) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    const Name_Z cls = c.GetNbArg() == 5 ? Name_Z(c.GetArgText(4)) : Name_Z("RtcAgent_Z");
    // Slot 1 on the command line is index 0, and the slot must already exist in the game.
    const s32 slot = c.GetArgInt(2) - 1;
    Game_Z* g = gData.m_pGameManager->GetGame(id);
    if (!g || slot < 0 || slot >= g->GetRtcSlots().GetSize()) {
        c.Message("LoadRTC : %s has no cut-scene slot %d (SetRTC makes them)", c.GetArgText(1), int(slot + 1));
        return 1;
    }
    gData.m_pGameManager->SetRtc(id, slot, Rtc_ZHdl(found), cls);
    return 1;
}

char CmdPlayRtc()
{
    Console_Z& c = Con();
    if (c.GetNbArg() < 3 || !c.IsArgNumber(2)) return 0;
    const s32 id = GameOfWorldArg();
    if (id < 0) return 0;
    // The optional viewport defaults to -1, and token 2 is turned into a 0-based slot.
    const long v = c.GetNbArg() == 4 ? c.GetArgInt(3) : -1;
    gData.m_pGameManager->StartRtc(id, c.GetArgInt(2) - 1, v);
    return 1;
}

} // namespace

// Registers each handler under its console name, with the argument help the console prints when a
// handler returns 0. Nothing is registered when there is no console.
void RegisterGameMgrCommand()
{
    Console_Z* c = gData.m_pConsole;
    if (!c) return;
    c->AddCommand("SetGame", CmdSetMultiGame, " WorldName NbPlayers [AgentCameraClassName=CameraGame]");
    c->AddCommand("ActivateGame", CmdActivateGame, " WorldName");
    c->AddCommand("DeactivateGame", CmdDeactivateGame, " WorldName");
    c->AddCommand("RemoveGame", CmdRemoveGame, " WorldName ");
    c->AddCommand("SetMonoGame", CmdSetMonoGame, " WorldName NbPlayers [AgentCameraClassName=CameraGame]");
    c->AddCommand("SwitchGameToMono", CmdSwitchGameToMono, " WorldName");
    c->AddCommand("SwitchGameToMUlti", CmdSwitchGameToMulti, " WorldName NbVp");
    c->AddCommand("AddGamePlayer", CmdAddGamePlayer, " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS) PlayerName [TeamId=0]");
    c->AddCommand("AddMenuPlayer", CmdAddMenuPlayer, " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS) PlayerName [TeamId=0]");
    c->AddCommand("ReMoveGamePlayer", CmdRemoveGamePlayer, " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS)");
    c->AddCommand("REsetGame", CmdResetGame, " VpId(1-MAX_VIEWPORT)");
    c->AddCommand("DeactivateGamePlayer", CmdDeactivateGamePlayer, " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS)");
    c->AddCommand("ACtivateGamePlayer", CmdActivateGamePlayer, " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS)");
    c->AddCommand("PlayerGotoCoord", CmdPlayerGotoCoord, "  X Y Z Viewport");
    c->AddCommand("SwitchCameraUser", CmdSwitchCameraUser, " ViewPortId");
    c->AddCommand("SetPersoCamera", CmdSetPersoCamera, " ViewPortId");
    c->AddCommand("MakeCameraPatch", CmdMakeCameraPatch, " ViewPortId PatchMax Step");
    c->AddCommand("MakeCameraFrame", CmdMakeCameraFrame, " ViewPortId FrameRate Step");
    c->AddCommand("MakeCameraTexture", CmdMakeCameraTexture, " ViewPortId Step");
    c->AddCommand("EndCameraCapture", CmdEndCameraCapture, " ViewPortId");
    c->AddCommand("ResetCameraZone", CmdResetCameraZone, " ViewPortId");
    c->AddCommand("SetRTC", CmdSetRtc, " WorldName RtcNb");
    c->AddCommand("LoadRTC", CmdLoadRtc, " WorldName RtcId RtcName [AgentRtcClassName=RtcGame]");
    c->AddCommand("PlayRTC", CmdPlayRtc, " WorldName RtcId [ViewPortId]");
    // The cut-scene commands join with the cut-scenes.
}
