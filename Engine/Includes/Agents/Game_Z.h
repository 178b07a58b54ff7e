// Game_Z: one world in play: the world, up to four players (player agent, character mover,
// camera agent and camera node each), the agents of the world's nodes, the cut-scene slots
// and the per-game object driver. The game manager creates, activates, resets and removes
// games; a game holds one reference on every handle it stores.
// Created by the class registry ("Game"), allocated in the main heap. Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Render/World_ZHdl.h"
#include "Agents/Agent_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/ObjectsGame_Z.h"
#include "Agents/RtcAgent_Z.h"
#include "Move/LodMove_ZHdl.h"
#include "Move/ObjectMove_ZHdl.h"
#include "Anim/PlayAnim_ZHdl.h"
#include "Anim/PlayParticles_ZHdl.h"


// SendMessage groups.
enum : u32 {
    GAME_MSG_PLAYERS = 1,
    GAME_MSG_CAMERAS = 2,
    GAME_MSG_RTC     = 4,   // agents of the cut-scene slots that are playing
    GAME_MSG_OTHERS  = 8,
    GAME_MSG_ALL     = 15,
};

class Game_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Game_Z, BaseObject_Z)
public:
    static constexpr s32 MAX_PLAYERS = 4;
    static constexpr s32 NAME_SIZE = 128;

                    Game_Z();                       // creates the object driver "ObjectsGame"
                    ~Game_Z() override;
    void            Init() override;                // the driver learns its game
    int             MarkHandles() override;

    // Set-up (the game manager's AddGame, in this order).
    // NOTE: a name of 128 characters or more is refused with a message (false); the world
    // is not taken then.
    bool            SetGameWorld(const World_ZHdl& world, const char* name);
    void            SetGamePlayerNb(long nb, char oneViewport, const Name_Z& cameraClass);   // first call only

    // Activation (see the game manager for the viewports).
    void            Activate(long firstVp, long nbVp);
    void            Deactivate();
    void            Suspend();
    void            Restore();
    void            Reset();
    void            Update(float dt);               // the world, while active

    // Players; ids count from 1, indices from 0. Ids or indices outside the player count fail.
    bool            AddGamePlayer(long id, const Name_Z& model, const Name_Z& agentClass, long team);
    bool            AddGamePlayerUnlocated(long id, const Name_Z& model, const Name_Z& agentClass, long team);
    s32             RemoveGamePlayer(long index, char collect);
    void            ActivatePlayer(long index);
    void            DeactivatePlayer(long index);
    void            SetPersoCameraPos(long vpInGame);

    // Agents of the game.
    void            InitWorldAgents();
    bool            CreateAgentForNode(const Node_ZHdl& node, Name_Z agentClass);
    Agent_ZHdl      SetAgentToNode(const Node_ZHdl& node, Name_Z agentClass);
    Agent_ZHdl      CreateAgentForSystemObject(const Name_Z& name, Name_Z agentClass, Node_ZHdl parent);
    void            DeleteAgentAndNode(const Agent_ZHdl& agent);
    void            DeleteAgentFromSystemObject(const Agent_ZHdl& agent);
    void            DeclareOtherAgent(const Agent_ZHdl& agent);
    void            DeclareCameraAgent(const CameraAgent_ZHdl& agent);
    void            UnRegisterFromGame(Agent_ZHdl agent);
    void            SendMessage(u32 mask, s32 id, f32 param);
    void            SendMessage(u32 mask, const BaseObject_ZHdl& sender, s32 id, f32 param);

    // Manipulators, forwarded to the object driver.
    void            DeclarePlayerManipulators(long index, const PlayAnim_ZHdl& player, const LodMove_ZHdl& mover);
    void            DeclareObjectManipulator(const ObjectMove_ZHdl& mover, u32 flags);
    void            UnDeclareObjectManipulator(const ObjectMove_ZHdl& mover);
    void            DeclareNodeManipulator(const Node_ZHdl& node);
    void            UnDeclareNodeManipulator(const Node_ZHdl& node);
    void            DeclareSkelManipulator(const PlayAnim_ZHdl& player);
    void            UnDeclareSkelManipulator(const PlayAnim_ZHdl& player);
    void            DeclareParticlesManipulator(const PlayParticles_ZHdl& player);
    void            UnDeclareParticlesManipulator(const PlayParticles_ZHdl& player);

    // Cut-scene slots, each an RtcAgent_Z (null: empty). Indices outside the slots are
    // ignored (false for the queries).
    // A new agent of agentClass takes slot i, gets the cut-scene and this game; when none can
    // be made (or it is no cut-scene agent) the slot keeps what it had.
    void            SetRtc(long i, const Rtc_ZHdl& rtc, const Name_Z& agentClass);
    long            AddRtc(const Rtc_ZHdl& rtc, const Name_Z& agentClass);   // the slot used; -1 for a null cut-scene
    // Message 35 (viewport = first viewport + max(v, 0)) to the slot's agent and to the
    // players, cameras and others, then a script cycle: the cut-scene has started on return.
    void            StartRtc(long i, long v);
    void            ShutRtc(long i);                // the clones removed, the slot emptied
    virtual bool    IsRtcActive(long slot);         // a negative slot: any
    bool            TryToSuspend()                  { return !IsRtcActive(-1); }

    // State.
    World_ZHdl&     GetWorld()                      { return m_World; }
    const char*     GetGameName() const             { return m_szName; }
    s32             GetNbPlayers() const            { return m_nNbPlayers; }
    s32             GetNbVp() const                 { return m_nNbVp; }
    void            SetNbVp(long n)                 { m_nNbVp = s32(n); }
    s32             GetFirstVp() const              { return m_nFirstVp; }
    bool            IsActive() const                { return m_nFirstVp >= 0; }
    CameraAgent_ZHdl GetCameraAgent(long i) const;  // null outside the array
    Agent_ZHdl      GetPlayerAgent(long i) const;   // null outside the array
    LodMove_ZHdl    GetPlayerMover(long i) const;   // null outside the array
    Node_ZHdl       GetCameraNode(long i) const;    // null outside the array
    s32             GetNbCameraAgents() const       { return m_CameraAgents.GetSize(); }
    s32             GetNbOtherAgents() const        { return m_OtherAgents.GetSize(); }
    Agent_ZHdl&     GetOtherAgent(long i)           { return m_OtherAgents[i]; }
    DynArray_Z<RtcAgent_ZHdl, 8, 1, 0>& GetRtcSlots() { return m_RtcSlots; }
    ObjectsGame_ZHdl& GetObjectsGame()              { return m_ObjectsGame; }
    bool            IsRegistrationDeferred() const  { return m_bDeferRegistration != 0; }

private:
    bool            ValidIndex(long i) const        { return i >= 0 && i < m_nNbPlayers; }
    Agent_ZHdl      NewAgent(const Name_Z& cls, const char* objectName);
    Name_Z          FallbackClassFor(Node_Z* node);

    World_ZHdl      m_World;
    char            m_szName[NAME_SIZE] = {};
    DynArray_Z<CameraAgent_ZHdl, 8, 1, 0>  m_CameraAgents;
    DynArray_Z<LodMove_ZHdl, 4, 1, 0>      m_PlayerMovers;
    DynArray_Z<Agent_ZHdl, 4, 1, 0>        m_PlayerAgents;
    DynArray_Z<Node_ZHdl, 4, 1, 0>         m_CameraNodes;
    ObjectsGame_ZHdl m_ObjectsGame;
    DynArray_Z<Agent_ZHdl, 100, 1, 0>      m_OtherAgents;
    DynArray_Z<RtcAgent_ZHdl, 8, 1, 0>     m_RtcSlots;
    s32             m_nNbPlayers = 0;
    s32             m_nNbVp = 0;
    s32             m_nFirstVp = -1;
    s8              m_bDeferRegistration = 0;
};
