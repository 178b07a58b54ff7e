/*
 * Throwable agent that can break apart. Init creates an ObjectsBreak breaker when the breakable
 * flag is set, UseNode binds it to the mover, and registration declares it to the game as a
 * volume-collision object manipulator. Once broken, Suspend and Restore keep the whole mover still
 * and run the breaker only while it reports a first object.
 */
#include "Agents/Breakable_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

Breakable_Z::Breakable_Z() { SetFlags(AGENT_FLAG_BREAKABLE); }

Breakable_Z::~Breakable_Z() { m_Breaker = ObjectsBreak_ZHdl(); }

void Breakable_Z::InitClass()
{
    Throwable_Z::InitClass();
    DeclareClass<Breakable_Z>({});
}

void Breakable_Z::Init()
{
    Throwable_Z::Init();
    if (HasFlags(AGENT_FLAG_BREAKABLE) && gData.m_pClassManager)
        m_Breaker = gData.m_pClassManager->NewObject(Name_Z("ObjectsBreak"));
}

int Breakable_Z::MarkHandles()
{
    if (!Throwable_Z::MarkHandles()) return 0;
    if (BaseObject_Z* b = m_Breaker) b->MarkHandles();
    return 1;
}

void Breakable_Z::Reset()
{
    Throwable_Z::Reset();
    ClearFlags(AGENT_FLAG_BROKEN);
    if (ObjectsBreak_Z* b = m_Breaker) {
        b->Reset();
        b->Deactivate();
    }
}

void Breakable_Z::UseNode(Node_ZHdl& node)
{
    MovingAgent_Z::UseNode(node);
    // The breaker is bound after MovingAgent_Z::UseNode, taking m_ObjectMove as a throw handle.
    if (ObjectsBreak_Z* b = m_Breaker) b->InitObjectBreak(ObjectThrow_ZHdl(m_ObjectMove));
}

void Breakable_Z::RegisterWithGame(Game_ZHdl& game)
{
    Game_Z* g = game;
    // The breaker is declared before the mover and withdrawn after it, in reverse order.
    if (g && m_Breaker.IsValid()) {
        g->DeclareObjectManipulator(ObjectMove_ZHdl(m_Breaker), GAMEOBJ_COL_VOLUME);
        m_Breaker->SetAgent(GetHandle());
    }
    MovingAgent_Z::RegisterWithGame(game);
}

void Breakable_Z::UnRegisterFromGame(Game_ZHdl& game)
{
    MovingAgent_Z::UnRegisterFromGame(game);
    if (Game_Z* g = game)
        if (m_Breaker.IsValid()) g->UnDeclareObjectManipulator(ObjectMove_ZHdl(m_Breaker));
}

void Breakable_Z::RunBreaker()
{
    ObjectsBreak_Z* b = m_Breaker;
    if (!b) return;
    // A first object index of 0 or more activates the breaker; a negative one deactivates it.
    if (b->GetFirstObject() >= 0) b->Activate();
    else b->Deactivate();
}

void Breakable_Z::Suspend()
{
    // A thrown object is not suspended at all, nor is its breaker run.
    if (HasFlags(AGENT_FLAG_THROWN)) return;
    MovingAgent_Z::Suspend();
    if (HasFlags(AGENT_FLAG_BROKEN)) RunBreaker();
}

void Breakable_Z::Restore()
{
    if (!HasFlags(AGENT_FLAG_BROKEN)) {
        MovingAgent_Z::Restore();
        return;
    }
    MovingAgent_Z::Suspend();       // the whole object stays still
    RunBreaker();
}
