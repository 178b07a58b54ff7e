// GameManager_Z: the owner of every game (gData.m_pGameManager). Hands the four player
// viewports of the renderer to the active games in order of activation (the worlds and
// camera nodes go into the renderer's viewports, the only place that keeps them), keeps
// one free camera per viewport, updates the active games once per frame, answers which
// game, mover, camera agent and world a viewport shows, and removes games with their
// worlds. Created at start-up; main thread only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/CameraUser_Z.h"

class Viewport_Z;

class GameManager_Z : public HeapObject_Z {
public:
    static constexpr s32 MAX_VIEWPORTS = 4;         // player viewports; the overlay is the fifth
    static constexpr u32 POSITION_STATUS_CHANNEL = 18;  // "Pos:(x,y,z)" of DebugDisplay (PosPersoDebug)

                    GameManager_Z();                // four free cameras "TmpCameraUser", told their viewport
    virtual         ~GameManager_Z();
    void            Update(f32 dt);                // nothing while paused
    void            MarkHandles();

    // Games. Ids are indices in the table; operations given an id outside it do nothing.
    // AddGame: false when the world already has a game or the game could not be made.
    bool            AddGame(const World_ZHdl& world, const char* name, long nbPlayers, char oneViewport,
                            Name_Z cameraClass);
    void            RemoveGame(long id);
    void            RemoveGame(const World_ZHdl& world);     // nothing for a world without game
    s32             GetGameId(const Game_ZHdl& game) const;
    s32             GetGameIdByWorld(const World_ZHdl& world) const;
    bool            IsGamePlayer(const World_ZHdl& world, long playerId, s32& gameId) const;
    s32             GetNbGames() const              { return m_Games.GetSize(); }
    Game_ZHdl       GetGame(long id) const;         // null outside the table
    s32             GetNbFreeViewPort() const;
    s32             GetGameFromViewPort(long vp) const;
    bool            GetDataFromViewPort(long vp, LodMove_ZHdl& mover, CameraAgent_ZHdl& camera,
                                        World_ZHdl& world) const;
    // NOTE: an activation the game would refuse (more players than free viewports) changes
    // nothing, the screen layout included; false then. Sets the renderer's flag 2.
    bool            ActivateGame(long id);
    void            DeactivateGame(long id);
    void            ResetGame(long id);
    void            SwitchGameToMono(long id);
    void            SwitchGameToMulti(long id, long nbVp);
    // Cut-scene slots of game g (the game's operations); a game index outside the table is
    // ignored (false for the query).
    // NOTE: SetRtc(g, n) ends and shuts every slot's cut-scene before releasing it (its clones
    // stayed in the world), then leaves exactly n empty slots.
    void            SetRtc(long g, long n);
    void            SetRtc(long g, long i, const Rtc_ZHdl& rtc, Name_Z agentClass);
    long            AddRtc(long g, const Rtc_ZHdl& rtc, const Name_Z& agentClass);   // -1 without game
    void            StartRtc(long g, long i, long v);
    void            ShutRtc(long g, long i);
    bool            IsRtcActive(long g, long i);
    // With debug flag 8: each player's local position, one line per player on its viewport.
    void            DebugDisplay(Viewport_Z* overlayViewport);

    CameraUser_ZHdl& GetFreeCamera(long vp)         { return m_FreeCameras[vp]; }
    s8&             FreeCameraOn(long vp)           { return m_bFreeCameraOn[vp]; }

    u8              m_bPaused = 0;
    s8              m_bMonoSwitch = 1;

private:
    bool            ValidId(long id) const          { return id >= 0 && id < m_Games.GetSize() && m_Games[id].IsValid(); }
    void            ReleaseViewportsOf(Game_Z& game);  // its world and camera nodes

    CameraUser_ZHdl m_FreeCameras[MAX_VIEWPORTS];
    s8              m_bFreeCameraOn[MAX_VIEWPORTS] = {};
    DynArray_Z<Game_ZHdl, 8, 1, 0> m_Games;
};

// Registers the game manager's console commands ("SetGame" ...); RegisterGlobalCommands
// calls it after its own list.
void RegisterGameMgrCommand();
