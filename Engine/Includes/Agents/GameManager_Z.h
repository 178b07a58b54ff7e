// GameManager_Z: the owner of every game (gData.m_pGameManager). Hands the four player
// viewports to the active games in order of activation, keeps one free camera per
// viewport, updates the active games once per frame, answers which game, mover, camera
// agent and world a viewport shows, and removes games with their worlds.
// Until the renderer's viewports carry them, the viewport table here holds each player
// viewport's world and camera node; the renderer reads them through GetVpWorld and
// GetVpCamera. Created at start-up; main thread only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/CameraUser_Z.h"

class GameManager_Z : public HeapObject_Z {
public:
    static constexpr s32 MAX_VIEWPORTS = 4;         // player viewports; the overlay is the fifth

                    GameManager_Z();                // four free cameras "TmpCameraUser"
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
    // nothing, the screen layout included; false then.
    bool            ActivateGame(long id);
    void            DeactivateGame(long id);
    void            ResetGame(long id);
    void            SwitchGameToMono(long id);
    void            SwitchGameToMulti(long id, long nbVp);
    void            DebugDisplay(void* overlayViewport);   // positions, with debug flag 8 (nothing drawn yet)

    // The player viewports as the games lay them out.
    void            InitViewport(long count);      // count viewports; the renderer is told
    s32             GetNbViewport() const           { return m_nNbViewport; }
    void            SetWorldToVp(long vp, const World_ZHdl& world);
    void            SetCameraToVp(long vp, const Node_ZHdl& camera);
    World_ZHdl      GetVpWorld(long vp) const;      // null outside 0..3
    Node_ZHdl       GetVpCamera(long vp) const;     // null outside 0..3
    u32             GetRendererFlags() const        { return m_nRendererFlags; }
    void            ClearRendererFlags(u32 bits)    { m_nRendererFlags &= ~bits; }

    CameraUser_ZHdl& GetFreeCamera(long vp)         { return m_FreeCameras[vp]; }
    s8&             FreeCameraOn(long vp)           { return m_bFreeCameraOn[vp]; }

    u8              m_bPaused = 0;
    s8              m_bMonoSwitch = 1;

private:
    bool            ValidId(long id) const          { return id >= 0 && id < m_Games.GetSize() && m_Games[id].IsValid(); }

    CameraUser_ZHdl m_FreeCameras[MAX_VIEWPORTS];
    s8              m_bFreeCameraOn[MAX_VIEWPORTS] = {};
    DynArray_Z<Game_ZHdl, 8, 1, 0> m_Games;
    World_ZHdl      m_VpWorlds[MAX_VIEWPORTS];
    Node_ZHdl       m_VpCameras[MAX_VIEWPORTS];
    s32             m_nNbViewport = 1;
    u32             m_nRendererFlags = 0;           // bit 2: a game took the screen
};

// Registers the game manager's console commands ("SetGame" ...); RegisterGlobalCommands
// calls it after its own list.
void RegisterGameMgrCommand();
