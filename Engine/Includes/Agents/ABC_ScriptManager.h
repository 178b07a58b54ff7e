// ABC_ScriptManager: the agent runtime, one instance in gData.m_pScriptManager (the game's
// ScriptManager_Z derives from it; created by the game hook GameProgramInit, deleted by
// GameProgramClose). It owns the agent list, the script clock, the queue of timed messages
// and the pools of 3,072 messages and 1,024 behaviour instances, which live inside the
// object itself: no allocation happens in a cycle except when the agent list grows (by
// 100, main heap). Main thread only.
//
// Sending: Send(id, agent, parameter) now, SendTimed(id, agent, delay, parameter) when the
// script clock has advanced by delay; MSG_NO_PARAM (-1612.0) is "no parameter". Objects
// that are not the runtime send through BaseObject_Z::Send / SendTimed, which give the
// receiver the sender's handle (a timed message never has a sender).
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/HashTable_Z.h"
#include "Core/StaticArray_Z.h"
#include "Core/Name_Z.h"
#include "Core/EngineParameters.h"
#include "Agents/ABC_Agent.h"
#include "Agents/Game_Z.h"
#include "Render/World_ZHdl.h"

class Message_Z;   // a note-track message of an animation
class Param_Z;     // one text parameter of a note-track message

class ABC_ScriptManager : public HeapObject_Z {
public:
    static constexpr int NB_MESSAGES    = 3072;
    static constexpr int NB_BEHAVIORS   = 1024;
    static constexpr f32 START_TIME     = 1.5f;     // the clock of the first cycle, before its step

                    ABC_ScriptManager();            // registers the engine's agent classes
    virtual         ~ABC_ScriptManager();

    // Hooks, in this order; the engine's defaults (the game layer overrides some).
    virtual void    Init();                                         // nothing
    virtual void    MarkHandles();                                  // stream agent, engine parameter sets
    virtual void    ReadEnumFromFiles();                            // the engine's three symbol headers
    virtual void    NoteTrackInterpMessage(StaticArray_Z<Param_Z, 16>& params, Message_Z& message);   // nothing
    virtual u32     NoteTrackGlobalFlag(Message_Z& message);        // 0: no flag
    virtual u32     MateriaInterpColFlag(const char* text);         // 0
    virtual u32     MateriaInterpRdrFlag(const char* text);         // 0
    virtual u32     MateriaInterpObjFlag(const char* text);         // 0
    virtual u32     InterGraphFlag(const char* text);               // 0
    virtual void    RemoveGame(const Game_ZHdl& game);              // nothing
    virtual void    GameRemoved();                                  // nothing
    virtual void    ActivateGame(const Game_ZHdl& game);            // nothing
    virtual void    InitWorld(const World_ZHdl& world);
    virtual void    AfterInitWorld(const World_ZHdl& world);
    virtual void    UpdateIndependentResources(const World_ZHdl& world);   // nothing
    virtual void    SetPointerAnimIds(long player);                 // nothing
    virtual void    BeginPause();                                   // clock frozen, only run-in-pause agents run
    virtual void    EndPause();
    virtual void    InterpBoot() = 0;                               // the game's boot script
    virtual void    InterpStart() = 0;                              // then its start script

    // The cycle: due timed messages delivered, then the woken agents run. May be called
    // again from a behaviour (Cycle(0.0) to see a message handled at once).
    void            Cycle(f32 dt);
    f32             GetTime() const                 { return m_fTime; }

    // Agents. The list holds a counted handle to each; an agent leaves it when it dies.
    ABC_AgentHdl    NewAgent(const Name_Z& className, const char* objectName);  // null unless an agent class
    ABC_AgentHdl    NewAgent(const char* className);
    void            RemoveAgent(const ABC_AgentHdl& agent);         // the first entry of that agent
    void            RemoveAgent(ABC_Agent* agent);
    s32             GetNbAgents() const             { return m_Agents.GetSize(); }
    ABC_Agent*      GetAgent(int i) const           { return m_Agents[i]; }
    ABC_Agent*      GetCurrentAgent() const         { return m_pCurrentAgent; }
    void            SetStreamAgent(const Name_Z& className);        // a new agent of that class
    const ABC_AgentHdl& GetStreamAgent() const      { return m_StreamAgent; }

    // Messages.
    void            Send(int id, ABC_Agent* receiver, float parameter);     // now, without sender
    void            SendTimed(int id, ABC_Agent* receiver, float delay, float parameter);
    void            FlushEveryTimedMessage(int id);
    void            FlushTimedMessagesTo(ABC_Agent* receiver, int id);      // id 0: every id
    void            FlushTimedMessagesWithParam(ABC_Agent* receiver, int id, float parameter);
    void            FlushAllTimedMessages();
    s32             GetNbTimedMessages() const;
    ABC_Message*    GetNewMessage();                // null when all are in use
    void            ReleaseMessage(ABC_Message* message);
    s32             GetNbFreeMessages() const;
    ABC_Behavior*   GetNewBehavior();               // null when all are in use
    void            ReleaseBehavior(ABC_Behavior* behavior);
    s32             GetNbFreeBehaviors() const;
    void            InitReserve();                  // links both pools into their free lists
    // Console messages when a pool runs out, at most once per frame each.
    void            ReportMessagePoolEmpty(int id);
    void            ReportBehaviorPoolEmpty();

    // Symbols: a name id -> its number, the count of names the table held when it came.
    // NOTE: the animation symbols are kept here only (the animation manager keeps none);
    // the sound table stays here until the sound manager keeps its own.
    void            ReadEnumFromFile(const char* path, const char* prefix, HashTable_Z& table);
    // The first path of a header, or its second when the first does not exist.
    void            ReadEnumFromFirstOf(const char* path, const char* otherPath, const char* prefix,
                                        HashTable_Z& table);
    static s32      GetSymbol(const HashTable_Z& table, const char* name);     // -1 when absent
    HashTable_Z&    GetMessageSymbols()             { return m_MessageSymbols; }
    HashTable_Z&    GetAnimSymbols()                { return m_AnimSymbols; }
    HashTable_Z&    GetSoundSymbols()               { return m_SoundSymbols; }

    // Engine parameter sets ("AddParametersForEngine", "SetCurrentEngine").
    void            AddEngineParameters(const char* name);          // the loaded "%s>Parameters>%s"
    void            SetEngineParametersFromName(const char* name);  // first set of exactly that name
    s32             GetNbEngineParameters() const   { return m_EngineParameters.GetSize(); }
    EngineParameters* GetEngineParameters(int i) const;
    EngineParameters* GetCurrentEngineParameters() const;          // null without sets
    static inline s32 m_nCurrentEngineParameters = 0;

    u8              m_bPaused = 0;                  // only run-in-pause agents are promoted
    u8              m_bClockPaused = 0;             // the clock does not advance
    // Set by the HOME-button manager while its menu is up, for the game's script side to see.
    u8              m_bHomeMenuOpen = 0;

private:
    void            Insert(ABC_Message* message);   // into the timed queue, by due time
    template <class Match> void FlushTimed(Match match);

    s32             m_nCursor = 0;                  // next agent the running cycle examines
    ABC_Agent*      m_pCurrentAgent = nullptr;
    f32             m_fTime = 0.0f;
    ABC_AgentHdl    m_StreamAgent;
    ABC_Message*    m_pTimedHead = nullptr;
    HashTable_Z     m_MessageSymbols{64};
    HashTable_Z     m_AnimSymbols{64};
    HashTable_Z     m_SoundSymbols{64};
    DynArray_Z<ABC_AgentHdl, 100> m_Agents;
    ABC_Message     m_Messages[NB_MESSAGES];
    ABC_Message*    m_pFreeMessages = nullptr;
    ABC_Behavior    m_Behaviors[NB_BEHAVIORS];
    ABC_Behavior*   m_pFreeBehaviors = nullptr;
    DynArray_Z<EngineParametersHdl, 2> m_EngineParameters;
    s32             m_nCycleDepth = 0;
    u8              m_bMessagePoolReported = 0;     // in this frame
    u8              m_bBehaviorPoolReported = 0;
};

// The runtime's console commands "AddParametersForEngine" and "SetCurrentEngine".
char    AddEngineParameters();
char    SetCurrentEngineParameters();
void    RegisterScriptCommands();
// The engine's agent classes: InitClass then registration, in the fixed order; and the
// release of their category lists.
void    InitEngineScriptClasses();
void    CleanEngineScriptClasses();
