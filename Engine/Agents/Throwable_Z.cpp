/*
 * Agent that can be thrown. The constructor clears the object-move flag, and Init installs a mover
 * made by the class manager under the name ObjectThrow. CheckThrown runs one behaviour: it starts
 * on MSG_THROW_START by calling ThrowBegin and raising AGENT_FLAG_THROWN, and it stops on
 * MSG_THROW_END. While it runs, a hit on an agent or on scenery is handled only once the mover
 * holds no owner excluded from its collisions. Collision message ids are zeroed at Init, at Reset
 * and after each handled hit.
 */
#include "Agents/Throwable_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/ObjectThrow_Z.h"
#include "ABC_Message_Engine.h"

Throwable_Z::Throwable_Z()
{
    // Init reads AGENT_FLAG_THROWABLE later to decide whether to create the throw mover.
    ClearFlags(AGENT_FLAG_OBJECT_MOVE);
    SetFlags(AGENT_FLAG_THROWABLE);
}

void Throwable_Z::InitClass()
{
    MovingAgent_Z::InitClass();
    DeclareClass<Throwable_Z>({&Throwable_Z::CheckThrown});
}

void Throwable_Z::Init()
{
    MovingAgent_Z::Init();
    ResetCollisionMessages();
    ActivateCategory(CATEGORY_DEFAULT);
    if (HasFlags(AGENT_FLAG_THROWABLE) && gData.m_pClassManager)
        SetObjectMove(gData.m_pClassManager->NewObject(Name_Z("ObjectThrow")));
}

void Throwable_Z::Reset()
{
    AnimatedAgent_Z::Reset();
    ResetCollisionMessages();
}

void Throwable_Z::ResetCollisionMessages()
{
    SetCollisionMessageContactActive(0);
    SetCollisionMessageContactPassive(0);
}

bool Throwable_Z::GetCollisionMessageContactActive(int& id)
{
    // Zero means no message is pending, and id is left untouched in that case.
    if (!m_nContactActive) return false;
    id = m_nContactActive;
    return true;
}

bool Throwable_Z::GetCollisionMessageContactPassive(int& id)
{
    if (!m_nContactPassive) return false;
    id = m_nContactPassive;
    return true;
}

void Throwable_Z::GetThrowParameters(ObjectMoveData_Z* r)
{
    if (!r) return;
    r->Reset();
    r->m_fGroundFactor = 0.0f;
    r->m_fAim[1] = r->m_fAim[2] = 12.0f;
    r->m_fAim[3] = r->m_fAim[4] = 0.0f;
}

int Throwable_Z::CheckThrown(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&Throwable_Z::CheckThrown, call, b, {{CAT_CHECK_THROWN, 1}, {CAT_THROWN, 0}}, [this](int value) -> int {
        switch (value) {
        case BEHAVIOR_START_CONDITION: return Message(MSG_THROW_START);
        case BEHAVIOR_ON_START:
            ThrowBegin();
            SetFlags(AGENT_FLAG_THROWN);        // Suspend leaves the mover running
            return 1;
        case BEHAVIOR_STOP_CONDITION: return Message(MSG_THROW_END);
        case BEHAVIOR_ON_STOP:
            ThrowEnd();
            ClearFlags(AGENT_FLAG_THROWN);
            return 1;
        case BEHAVIOR_STEP_CONDITION: {
            ObjectMove_Z* m = m_ObjectMove;
            // A hit counts only while a mover exists and no owner is excluded from its collisions.
            return (Message(MSG_HIT_AGENT) || Message(MSG_HIT_SCENERY)) && m && !m->GetOwnerNoCollision().IsValid();
        }
        case BEHAVIOR_STEP_ACTION:
            ResetCollisionMessages();
            // Only an ObjectThrow_Z mover has its lifetime ended; any other mover is left as it
            // is.
            if (ObjectThrow_Z* t = dynamic_cast<ObjectThrow_Z*>(m_ObjectMove.GetPtr())) t->EndLiveTimeObject();
            return 1;
        default: return BEHAVIOR_NO_CODE;
        }
    });
}
