/*
 * Drives one behaviour instance through an execution and keeps its categories and a private copy
 * of its variables. Execute asks the behaviour function, through Call, for its start, stop and
 * step decisions, and FLAG_STARTED, FLAG_RAN and the step carry state between executions. Locals
 * live in a heap block sized at declaration, copied into the shared work block before a call and
 * back after it.
 */
#include "Agents/ABC_Behavior.h"
#include "Agents/ABC_Agent.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstring>

ABC_Behavior::~ABC_Behavior()
{
    if (m_pLocalData) Free_Z(m_pLocalData);
}

int ABC_Behavior::Call(ABC_Agent* agent, behavior_state_type call)
{
    return (agent->*m_pBehavior)(call, this);
}

void ABC_Behavior::Execute(ABC_Agent* agent)
{
    m_nFlags |= FLAG_RAN;
    if (!(m_nFlags & FLAG_STARTED)) {
        // When the start test answers 0 nothing more happens; FLAG_RAN is already set, so the
        // behaviour is not retried in this execution.
        if (Call(agent, BEHAVIOR_START_CONDITION) == 0) return;
        m_nStep = 0;
        m_nFlags |= FLAG_STARTED;
        Call(agent, BEHAVIOR_ON_START);
    }
    // Only an answer of exactly 1 stops the behaviour.
    if (Call(agent, BEHAVIOR_STOP_CONDITION) == 1) {
        // Still active: its start condition is tested again at the next execution.
        m_nFlags &= ~FLAG_STARTED;
        Call(agent, BEHAVIOR_ON_STOP);
        return;
    }
    if (Call(agent, BEHAVIOR_STEP_CONDITION) != 0) Call(agent, BEHAVIOR_STEP_ACTION);
    else Call(agent, BEHAVIOR_IDLE);
}

void ABC_Behavior::Reset()
{
    // The pool calls this on release.
    if (m_pLocalData) Free_Z(m_pLocalData);
    m_pLocalData = nullptr;
    m_nLocalDataSize = 0;
    m_pBehavior = nullptr;
    m_nFlags = 0;
    m_nStep = 0;
    m_pNext = nullptr;
    m_Categories.Empty();
}

void ABC_Behavior::AddCategory(int id, u8 isPublic)
{
    // A repeated id updates its public flag instead of adding an entry.
    for (BehaviorCategory_Z& c : m_Categories) {
        if (c.m_nId == id) {
            c.m_bPublic = isPublic;
            return;
        }
    }
    m_Categories.Add(BehaviorCategory_Z{id, isPublic});
}

void ABC_Behavior::AddPublicCategory(int id, const char*) { AddCategory(id, 1); }
void ABC_Behavior::AddPrivateCategory(int id, const char*) { AddCategory(id, 0); }

char ABC_Behavior::HasPublicCategory(int id) const
{
    for (const BehaviorCategory_Z& c : m_Categories)
        if (c.m_nId == id) return (char)c.m_bPublic;
    return 0;
}

bool ABC_Behavior::HasCategory(int id) const
{
    for (const BehaviorCategory_Z& c : m_Categories)
        if (c.m_nId == id) return true;
    return false;
}

void ABC_Behavior::SetLocalDataSize(long size)
{
    // A non-positive size keeps the current store.
    if (size <= 0) return;
    if (m_pLocalData) Free_Z(m_pLocalData);
    m_pLocalData = AllocL_Z((unsigned long)size, "Anonymous Alloc");
    if (!m_pLocalData) {
        // After a failed allocation the size is 0, so Load and Store do nothing.
        m_nLocalDataSize = 0;
        ConsoleReport("ABC_Behavior : no memory for %ld bytes of local variables", size);
        return;
    }
    memset(m_pLocalData, 0, (size_t)size);
    m_nLocalDataSize = (s32)size;
}

void ABC_Behavior::LoadLocalVariables(void* work) const
{
    // m_nLocalDataSize bytes are copied, so the work block must be at least that large.
    if (work && m_pLocalData && m_nLocalDataSize > 0) memcpy(work, m_pLocalData, (size_t)m_nLocalDataSize);
}

void ABC_Behavior::StoreLocalVariables(const void* work)
{
    if (work && m_pLocalData && m_nLocalDataSize > 0) memcpy(m_pLocalData, work, (size_t)m_nLocalDataSize);
}
