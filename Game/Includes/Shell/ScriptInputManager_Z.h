// ScriptInputManager_Z: turns the remotes' button, axis and gesture changes into agent
// messages (gData.m_pScriptInputManager). What a change sends, and to whom, is the device's
// current input context: a table of press, release and gesture messages with a player and
// receivers per device. Created by the game's GameProgramInit before the script manager,
// updated every frame right after the cursors, deleted by GameProgramClose. Main thread only.
// Least form: the contexts, their setters, SendEvent and Update; the game's users of the
// contexts (logic agents, mini-games) come later.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"
#include "Agents/ABC_AgentHdl.h"

// One input context: per device 0 to 5 a player and a list of receivers; per button a press
// and a release message; per gesture a message and its parameter. Message 0 sends nothing.
class InputContext : public HeapObject_Z {
public:
    static constexpr int NB_DEVICES = 6;
    static constexpr int NB_BUTTONS = 20;
    static constexpr int NB_GESTURES = 20;

                    InputContext();

    DynArray_Z<ABC_AgentHdl, 4> m_Receivers[NB_DEVICES];
    ABC_AgentHdl    m_Players[NB_DEVICES];
    s32             m_ReleaseMessages[NB_BUTTONS];
    s32             m_PressMessages[NB_BUTTONS];
    s32             m_GestureMessages[NB_GESTURES];
    f32             m_GestureValues[NB_GESTURES];     // -1.0 by default
};

// The five contexts ScriptInitInputManager makes, by index.
extern long INPUT_CONTEXT_NULL;
extern long INPUT_CONTEXT_KEYBOARD;
extern long INPUT_CONTEXT_CURSOR;
extern long INPUT_CONTEXT_PLAYER;
extern long INPUT_CONTEXT_RACEPLAYER;

class ScriptInputManager_Z : public HeapObject_Z {
public:
    static constexpr int NB_DEVICES = InputContext::NB_DEVICES;   // devices served
    static constexpr int NB_DEVICE_BUTTONS = 16;
    static constexpr int NB_DEVICE_GESTURES = 24;

                    ScriptInputManager_Z();
    virtual         ~ScriptInputManager_Z();       // the contexts with it
    virtual void    Update(f32 dt);                // once a frame, after the cursors

    // Setters. Indices outside the tables are refused with a console message.
    long            CreateContext();               // a new empty context's index (-1: no memory)
    void            SetCurrentContext(long device, long context);
    long            GetCurrentContext(long device) const;       // -1 for none or a bad device
    void            SetContextMessageDown(long context, long button, int message);
    void            SetContextMessageUp(long context, long button, int message);
    // The gesture index is the input manager's movement id of that name (0 when unknown).
    void            SetContextMessageMovement(long context, Name_Z gesture, int message, float value);
    void            SetContextMessageMovementId(long context, long gesture, int message, float value);
    void            SetPlayerForDeviceAndContext(ABC_AgentHdl& agent, long device, long context);
    void            RemovePlayerForDeviceAndContext(ABC_AgentHdl& agent, long device, long context);
    void            AddAgentToContextAndDevice(long context, long device, ABC_AgentHdl agent);   // once
    void            RemoveAgentFromContextAndDevice(long context, long device, ABC_AgentHdl agent);

    // The player of the device's context first, then its receivers of the device (those of
    // device 0 when the device has none). Message 0 sends nothing.
    void            SendEvent(int message, long device, float parameter);

    s32             GetNbContexts() const           { return m_Contexts.GetSize(); }
    InputContext*   GetContext(long context) const;            // null outside the table

private:
    struct PreviousState {
        u8          m_Buttons[NB_DEVICE_BUTTONS];
        s16         m_Values[3];
    };
    InputContext*   CheckedContext(long context, const char* who) const;
    bool            CheckedDevice(long device, const char* who) const;

    DynArray_Z<PreviousState, 4> m_Previous;       // one per input device of the engine
    s32             m_CurrentContext[NB_DEVICES];
    DynArray_Z<InputContext*, 8> m_Contexts;       // owned
};

// Makes the five game contexts and puts every device in the null context (the script
// manager's constructor).
void ScriptInitInputManager();
