// CursorManager_Z: the players' pointer cursors (gData.m_pCursorManager). Each of the four
// players has an orthographic overlay layer of its own ("CursorManager%d", draw order 101, on
// the overlay viewport) holding that player's cursor states: clones of system-data models,
// at most one shown. The cursor follows its player's remote pointer and turns the HUD's
// hover, leave and click events into a pointer state that drives its animation. Made once at
// start-up; the state and stack arrays grow in the main heap. Main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"
#include "Agents/Agent_Z.h"
#include "Anim/Animation_Z.h"
#include "Render/InGameOrthoObjects_Z.h"
#include "Render/Node_ZHdl.h"

// One cursor state: a named look.
struct Cursor_Z {
    Name_Z          m_Name;
    Node_ZHdl       m_Node;     // the clone, a son of the cursor world's root
    f32             m_fSize = 0.0f;
};

class CursorManager_Z : public HeapObject_Z {
public:
    enum PointerState {
        POINTER_NONE = 0,
        POINTER_HOVER = 1,
        POINTER_LEAVE = 2,
        POINTER_ACTIONDOWN = 3,
        POINTER_ACTIONEND = 4,
    };
    static constexpr s32 NB_PLAYERS = 4;
    static constexpr s32 NB_POINTER_STATES = 5;
    static constexpr s32 NB_ARMED = 16;
    static constexpr f32 ACTION_TIME = 0.15f;       // seconds the action-down look lasts
    static constexpr s32 DRAW_ORDER = 101;
    static constexpr u32 AGENT_RUNS_IN_PAUSE = 0x20000;

    struct PointerData {
        InGameOrthoObjects_ZHdl m_World;
        DynArray_Z<Cursor_Z, 16, 1, 0> m_States;
        s32         m_nCurrent = -1;
        Agent_ZHdl  m_Agent;
        Vec2f       m_Position{0.0f, 0.0f};     // pixels from the viewport centre, y down
        s32         m_nPointerState = POINTER_NONE;
        u8          m_Armed[NB_ARMED] = {};
        u8          m_bHidden = 0;
        s32         m_AnimIds[NB_POINTER_STATES] = {};
        f32         m_fActionTimer = 0.0f;
    };

                    CursorManager_Z();             // registers "AddCursorState"
    virtual         ~CursorManager_Z();
    void            Init();
    void            UpdateScreenValues();          // the viewport's centre and size; states rescaled
    void            Update(f32 dt);
    void            MarkHandles();

    void            ChangeState(const Name_Z& name, long player);
    void            DeleteState(const Name_Z& name, long player);
    bool            IsCursorState(const Name_Z& name, long player);
    void            HideCursor(char hide, long player);
    char            IsCursorHidden(long player);
    void            ResetCursor(long player);
    void            SetAgentToCursor(Name_Z className, long player);
    void            SetAnim(long anim, long player);
    Animation_ZHdl  GetAnim(long anim, long player);
    void            PushPointerState(PointerState state, long player);
    PointerState    FlattenStack(long player);
    // The state of the "AddCursorState" command: the model cloned for one player (0-3);
    // false (nothing added) for an unknown model.
    bool            AddState(const Name_Z& stateName, const Name_Z& objectName, f32 size, long player);

    PointerData*    GetPointerData(long player);   // null outside 0-3
    s32             GetStackSize(long player) const;
    s32             GetCenterX() const              { return m_nCenterX; }
    s32             GetCenterY() const              { return m_nCenterY; }
    s32             GetVpWidth() const              { return m_nVpWidth; }
    s32             GetVpHeight() const             { return m_nVpHeight; }

private:
    static bool     ValidPlayer(long p)             { return p >= 0 && p < NB_PLAYERS; }
    Node_Z*         CurrentNode(long player);
    Agent_Z*        CurrentAgent(long player);
    void            Rescale(PointerData& data, Cursor_Z& state);

    PointerData     m_Pointers[NB_PLAYERS];
    DynArray_Z<s32, 8, 1, 0> m_Stacks[NB_PLAYERS];
    s32             m_nCenterX = 0;
    s32             m_nCenterY = 0;
    s32             m_nVpWidth = 0;
    s32             m_nVpHeight = 0;
};
