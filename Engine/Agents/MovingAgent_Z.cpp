/*
 * Animated agent that owns an ObjectMove_Z mover. The constructor sets the object-move flag, and
 * Init then creates the mover. SetObjectMove stores the mover and enables collision messages. Node
 * changes, suspension and restoration are forwarded to the mover. Registering with a game hands
 * the node's place in the game's object driver to the mover, and unregistering reverses this. The
 * CheckFather behavior passes father-unlinked messages on to the mover.
 */
#include "Agents/MovingAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/ObjectMove_Z.h"
#include "Render/Node_Z.h"
#include "ABC_Message_Engine.h"

MovingAgent_Z::MovingAgent_Z() { SetFlags(AGENT_FLAG_OBJECT_MOVE); }

MovingAgent_Z::~MovingAgent_Z() { m_ObjectMove = ObjectMove_ZHdl(); }

void MovingAgent_Z::InitClass()
{
    AnimatedAgent_Z::InitClass();
    DeclareClass<MovingAgent_Z>({&MovingAgent_Z::CheckFather});
}

void MovingAgent_Z::Init()
{
    AnimatedAgent_Z::Init();
    if (HasFlags(AGENT_FLAG_OBJECT_MOVE) && gData.m_pClassManager)
        SetObjectMove(gData.m_pClassManager->NewObject(Name_Z("ObjectMove")));
}

int MovingAgent_Z::MarkHandles()
{
    if (!AnimatedAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_ObjectMove) m->MarkHandles();
    return 1;
}

void MovingAgent_Z::SetObjectMove(const BaseObject_ZHdl& mover)
{
    m_ObjectMove = ObjectMove_ZHdl(mover);
    SetFlags(AGENT_FLAG_COLLISION_MSG);
}

void MovingAgent_Z::UseNode(Node_ZHdl& node)
{
    AnimatedAgent_Z::UseNode(node);
    if (ObjectMove_Z* m = m_ObjectMove) m->SetNodeObject(node);
}

void MovingAgent_Z::Suspend()
{
    // Agents running in pause or thrown keep both mover and base active.
    if (HasFlags(AGENT_FLAG_RUN_IN_PAUSE) || HasFlags(AGENT_FLAG_THROWN)) return;
    if (ObjectMove_Z* m = m_ObjectMove) m->Deactivate();
    AnimatedAgent_Z::Suspend();
}

void MovingAgent_Z::Restore()
{
    // A held agent skips restoration entirely, base included.
    if (HasFlags(AGENT_FLAG_HELD)) return;
    if (ObjectMove_Z* m = m_ObjectMove) m->Activate();
    AnimatedAgent_Z::Restore();
}

void MovingAgent_Z::RegisterWithGame(Game_ZHdl& game)
{
    AnimatedAgent_Z::RegisterWithGame(game);
    Game_Z* g = game;
    if (!g || !m_ObjectMove.IsValid()) return;
    // The mover replaces the node in the game's object driver.
    g->DeclareObjectManipulator(m_ObjectMove, GAMEOBJ_COL_VOLUME);
    g->UnDeclareNodeManipulator(m_Node);
}

void MovingAgent_Z::UnRegisterFromGame(Game_ZHdl& game)
{
    Game_Z* g = game;
    if (!g) return;
    // The node is declared again before the base unregisters, and the mover is undeclared last,
    // reversing the order used in RegisterWithGame.
    g->DeclareNodeManipulator(m_Node);
    AnimatedAgent_Z::UnRegisterFromGame(game);
    if (m_ObjectMove.IsValid()) g->UnDeclareObjectManipulator(m_ObjectMove);
}

int MovingAgent_Z::CheckFather(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&MovingAgent_Z::CheckFather, call, b, {}, [this](int value) -> int {
        switch (value) {
        // The condition needs both the message and a valid mover.
        case BEHAVIOR_STEP_CONDITION: return Message(MSG_FATHER_UNLINKED) && m_ObjectMove.IsValid();
        case BEHAVIOR_STEP_ACTION:
            // The message parameter is passed to the mover as a long.
            if (ObjectMove_Z* m = m_ObjectMove) m->FatherUnLinked(long(GetLastMessageParam()));
            return 1;
        default: return BEHAVIOR_NO_CODE;
        }
    });
}
