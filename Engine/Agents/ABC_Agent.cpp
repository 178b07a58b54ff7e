// ABC_Agent, and BaseObject_Z: its sends to agents
// Agents: receipt, the execution of their behaviours, their message lists and behaviour
// instances; and the sending operations of every engine object.
#include "Agents/ABC_Agent.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstring>

namespace {

// Every pool operation below goes through this global; it is null once the runtime's destructor
// has cleared it, and each caller then does nothing.
ABC_ScriptManager* Runtime() { return gData.m_pScriptManager; }

// Returns every record of a list to the pool.
void ReleaseList(ABC_ScriptManager* runtime, ABC_Message*& head, ABC_Message*& tail)
{
    // The record is unlinked before it is released, because ReleaseMessage rewrites m_pNext to
    // link the record into the free list.
    while (ABC_Message* m = head) {
        head = m->m_pNext;
        runtime->ReleaseMessage(m);
    }
    // The loop has already left head null; tail is cleared here so that the next append in Receive
    // sees an empty list and sets head.
    tail = nullptr;
}

// Removes the records that match from a list, keeping its tail valid; true when any went.
template <class Match>
bool FlushList(ABC_ScriptManager* runtime, ABC_Message*& head, ABC_Message*& tail, bool firstOnly, Match match)
{
    bool removed = false;
    ABC_Message* previous = nullptr;
    ABC_Message* m = head;
    while (m) {
        // The next pointer is read first, because releasing a matched record rewrites its m_pNext.
        ABC_Message* next = m->m_pNext;
        if (match(m)) {
            if (previous) previous->m_pNext = next;
            else head = next;
            // When the tail itself is removed, the last kept record becomes the tail. For A→B with
            // B matching, previous is A, so A ends the list and the tail is A; if the list
            // empties, the tail is null.
            if (tail == m) tail = previous;
            runtime->ReleaseMessage(m);
            removed = true;
            // Lists are appended at the tail, so with firstOnly only the oldest matching record
            // goes.
            if (firstOnly) break;
        } else {
            // previous moves only past kept records, so a run of matches is unlinked from the same
            // predecessor.
            previous = m;
        }
        m = next;
    }
    return removed;
}

} // namespace

// ---------------------------------------------------------------- sending (BaseObject_Z)

void BaseObject_Z::Send(int id, ABC_Agent* receiver, float parameter)
{
    // Delivery is immediate: the message lands in the receiver's inbox with this object's handle
    // as its sender. A null receiver is ignored.
    if (receiver) receiver->Receive(id, m_Handle, parameter);
}

void BaseObject_Z::SendTimed(int id, ABC_Agent* receiver, float delay, float parameter)
{
    // The runtime's queue stores the receiver in the handle field and clears it on delivery, so a
    // timed message arrives with an empty sender. Nothing is queued when there is no runtime.
    if (ABC_ScriptManager* runtime = Runtime()) runtime->SendTimed(id, receiver, delay, parameter);
}

void BaseObject_Z::SendTo(int id, const BaseObject_ZHdl& receiver, float parameter)
{
    // dynamic_cast yields null for an empty handle or for an object that is not an agent, and the
    // send is then skipped.
    if (ABC_Agent* agent = dynamic_cast<ABC_Agent*>(receiver.GetPtr())) Send(id, agent, parameter);
}

void BaseObject_Z::SendTimedTo(int id, const BaseObject_ZHdl& receiver, float delay, float parameter)
{
    if (ABC_Agent* agent = dynamic_cast<ABC_Agent*>(receiver.GetPtr())) SendTimed(id, agent, delay, parameter);
}

// ---------------------------------------------------------------- life

ABC_Agent::ABC_Agent() = default;

ABC_Agent::~ABC_Agent()
{
    ABC_ScriptManager* runtime = Runtime();
    if (!runtime) return;   // the pools are gone with the runtime
    // The inbox goes behind the current list, and both back to the pool.
    if (m_pCurMsgHead) m_pCurMsgTail->m_pNext = m_pInboxHead;
    else m_pCurMsgHead = m_pInboxHead;
    // The inbox is now chained behind the current list, so both pointers are cleared and the
    // joined chain is released only once, through the current list.
    m_pInboxHead = m_pInboxTail = nullptr;
    ReleaseList(runtime, m_pCurMsgHead, m_pCurMsgTail);
    ReleaseBehaviorList();
    // When this destructor runs because RemoveAgent emptied this agent's slot, the search finds no
    // entry and the outer RemoveAgent call drops the slot itself.
    runtime->RemoveAgent(this);
}

void ABC_Agent::ReportNoMemoryForClass(const char* className)
{
    ConsoleReport("%s::InitClass : no memory for the temporary instance; no behaviour declared", className);
}

// ---------------------------------------------------------------- run state

void ABC_Agent::Activate()
{
    // An agent already promoted to running in this cycle keeps that state. Any other state becomes
    // woken, including asleep after its own execution has begun, and the next Cycle promotes woken
    // agents.
    if (m_nRunState != AGENT_RUNNING) m_nRunState = AGENT_WOKEN;
}

void ABC_Agent::Deactivate()
{
    // An asleep agent is not executed by Cycle, which only releases its current list; its inbox is
    // kept.
    if (m_nRunState != AGENT_NEW) m_nRunState = AGENT_ASLEEP;
}

void ABC_Agent::Execution()
{
    // Execute sets FLAG_RAN, so after this clearing each behaviour runs at most once per
    // execution, even when the scan restarts from the head.
    for (ABC_Behavior* b = m_pBehaviors; b; b = b->m_pNext) b->m_nFlags &= ~ABC_Behavior::FLAG_RAN;
    m_bListChanged = 0;
    currentBehavior = m_pBehaviors;
    // Setting asleep before any behaviour runs means that a message received during this execution
    // wakes the agent again for the next cycle.
    m_nRunState = AGENT_ASLEEP;
    m_bExecuting = 1;

    // The previous execution's messages are released, then the inbox becomes the current list read
    // by Message(). Anything received from here on goes into the emptied inbox and waits for the
    // next execution.
    ReleaseMessageList();
    m_pCurMsgHead = m_pInboxHead;
    m_pCurMsgTail = m_pInboxTail;
    m_pInboxHead = m_pInboxTail = nullptr;

    ABC_Behavior* from = currentBehavior;
    for (;;) {
        ABC_Behavior* b = from;
        while (b && (!b->IsActive() || (b->m_nFlags & ABC_Behavior::FLAG_RAN))) b = b->m_pNext;
        // The scan ends when no active behaviour is left that has not yet run.
        if (!b) break;
        currentBehavior = b;
        b->Execute(this);
        if (m_bListChanged) {
            // A behaviour was activated: it sits at the head and runs in this execution.
            m_bListChanged = 0;
            from = m_pBehaviors;
        } else {
            // The scan resumes at b, which is now flagged as run and so is skipped. For behaviours
            // A, B, C where B activates a new X: X is pushed at the head, the scan restarts there
            // and X runs, then A and B are skipped and C runs.
            from = b;
        }
    }
    currentBehavior = nullptr;
    m_bExecuting = 0;
}

// ---------------------------------------------------------------- receipt

void ABC_Agent::Receive(int id, const BaseObject_ZHdl& sender, float parameter)
{
    ABC_ScriptManager* runtime = Runtime();
    // Without a runtime the message is dropped.
    if (!runtime) return;
    ABC_Message* message = runtime->GetNewMessage();
    if (!message) {
        // With the pool empty the message is lost; the loss is reported at most once per frame.
        runtime->ReportMessagePoolEmpty(id);
        return;
    }
    message->m_nId = id;
    message->m_Handle = sender;
    // The time stamp is the runtime's clock when the message is received.
    message->m_fTime = runtime->GetTime();
    message->m_fParam = parameter;
    Receive(message);
}

void ABC_Agent::Receive(ABC_Message* message)
{
    if (!message) return;
    // m_pNext is cleared so the record ends the inbox, whatever list it came from.
    message->m_pNext = nullptr;
    if (m_pInboxTail) m_pInboxTail->m_pNext = message;
    else m_pInboxHead = message;
    m_pInboxTail = message;
    // Each receipt wakes the agent.
    Activate();
}

// ---------------------------------------------------------------- messages

char ABC_Agent::Message(int id)
{
    // Only the current list is searched, which is the inbox as it stood when this execution began,
    // oldest first. A match copies its sender, parameter and id into the last-message fields and
    // stays in the list, so repeated calls find it again until it is flushed.
    for (ABC_Message* m = m_pCurMsgHead; m; m = m->m_pNext) {
        if (m->m_nId != id) continue;
        m_LastMsgSender = m->m_Handle;
        m_fLastMsgParam = m->m_fParam;
        m_nLastMsgId = m->m_nId;
        return 1;
    }
    return 0;
}

char ABC_Agent::FlushMessage(int id)
{
    ABC_ScriptManager* runtime = Runtime();
    if (!runtime) return 0;
    auto match = [id](const ABC_Message* m) { return m->m_nId == id; };
    // At most one record goes: the oldest match in the current list, and only when there is none
    // there, the oldest in the inbox.
    if (FlushList(runtime, m_pCurMsgHead, m_pCurMsgTail, true, match)) return 1;
    return FlushList(runtime, m_pInboxHead, m_pInboxTail, true, match) ? 1 : 0;
}

char ABC_Agent::FlushEveryMessage(int id, ABC_Agent* sender)
{
    ABC_ScriptManager* runtime = Runtime();
    if (!runtime) return 0;
    auto match = [id, sender](const ABC_Message* m) {
        // A null sender matches every sender; otherwise the record's sender handle must point to
        // it.
        return m->m_nId == id && (!sender || m->m_Handle.GetPtr() == sender);
    };
    // Both lists are flushed into locals before the || is evaluated, so short-circuiting can never
    // skip the inbox.
    const bool current = FlushList(runtime, m_pCurMsgHead, m_pCurMsgTail, false, match);
    const bool inbox = FlushList(runtime, m_pInboxHead, m_pInboxTail, false, match);
    return current || inbox;
}

char ABC_Agent::FlushAllMessages()
{
    ABC_ScriptManager* runtime = Runtime();
    if (!runtime) return 0;
    // The answer is taken before release: 1 when either list held any record.
    const char any = (m_pCurMsgHead || m_pInboxHead) ? 1 : 0;
    ReleaseList(runtime, m_pCurMsgHead, m_pCurMsgTail);
    ReleaseList(runtime, m_pInboxHead, m_pInboxTail);
    return any;
}

ABC_Message* ABC_Agent::GetFirstMessage(MSGLISTID list)
{
    // The cursor of the chosen list is reset to its head, and GetNextMessage then returns that
    // head and advances.
    if (list == MSGLIST_CURRENT) m_pMsgCursor[0] = m_pCurMsgHead;
    else if (list == MSGLIST_INBOX) m_pMsgCursor[1] = m_pInboxHead;
    else return nullptr;
    return GetNextMessage(list);
}

ABC_Message* ABC_Agent::GetNextMessage(MSGLISTID list)
{
    if (list != MSGLIST_CURRENT && list != MSGLIST_INBOX) return nullptr;
    ABC_Message* m = m_pMsgCursor[list];
    // The cursor moves past the returned record, so successive calls walk the list. At the end
    // null is returned, and it keeps being returned.
    if (m) m_pMsgCursor[list] = m->m_pNext;
    return m;
}

void ABC_Agent::ReleaseMessageList()
{
    // Only the current list is released; the inbox waits for the next execution.
    if (ABC_ScriptManager* runtime = Runtime()) ReleaseList(runtime, m_pCurMsgHead, m_pCurMsgTail);
}

ABC_Message* ABC_Agent::GetNewMessage()
{
    ABC_ScriptManager* runtime = Runtime();
    return runtime ? runtime->GetNewMessage() : nullptr;
}

// ---------------------------------------------------------------- behaviours

ABC_Behavior* ABC_Agent::GetBehavior(BehaviorFunc_Z behavior) const
{
    // _ActivateBehavior creates an instance only when this search finds none, so each behaviour
    // function has at most one instance per agent.
    for (ABC_Behavior* b = m_pBehaviors; b; b = b->m_pNext)
        if (b->m_pBehavior == behavior) return b;
    return nullptr;
}

ABC_Behavior* ABC_Agent::GetNewBehavior()
{
    ABC_ScriptManager* runtime = Runtime();
    return runtime ? runtime->GetNewBehavior() : nullptr;
}

void ABC_Agent::ReleaseBehaviorList()
{
    ABC_ScriptManager* runtime = Runtime();
    while (ABC_Behavior* b = m_pBehaviors) {
        // Each instance is unlinked before release because the pool's Reset clears m_pNext.
        // Without a runtime the instances are only unlinked.
        m_pBehaviors = b->m_pNext;
        if (runtime) runtime->ReleaseBehavior(b);
    }
}

void ABC_Agent::_ActivateBehavior(BehaviorFunc_Z behavior, int category)
{
    if (!behavior) return;
    ABC_Behavior* instance = GetBehavior(behavior);
    if (!instance) {
        // The new behaviour's declaration uses the shared work block: the running one's
        // variables are put away around it.
        if (currentBehavior) currentBehavior->StoreLocalVariables(behaviorLocalData);
        // The shared work pointer and size are saved because the declaration call through
        // BeginBehaviorCall overwrites them.
        void* const workData = behaviorLocalData;
        const long workSize = behaviorLocalVariablesSize;
        instance = GetNewBehavior();
        if (!instance) {
            // NOTE: the pool had no exhaustion test; the activation is refused and reported.
            if (ABC_ScriptManager* runtime = Runtime()) runtime->ReportBehaviorPoolEmpty();
        } else {
            // m_pBehavior is set before the declaration call, so the instance is bound to its
            // function while it declares its locals and categories.
            instance->m_pBehavior = behavior;
            (this->*behavior)(BEHAVIOR_DECLARE_LOCALS, instance);
            // The instance is pushed at the head, where Execution's restart after m_bListChanged
            // reaches it.
            instance->m_pNext = m_pBehaviors;
            m_pBehaviors = instance;
        }
        behaviorLocalData = workData;
        behaviorLocalVariablesSize = workSize;
        // This reload puts the running behaviour's values back into the restored block, in case
        // the declaration wrote there.
        if (currentBehavior) currentBehavior->LoadLocalVariables(behaviorLocalData);
        // With the pool exhausted there is no instance to activate.
        if (!instance) return;
    }
    // Category -1 means any category; otherwise the instance must hold the id as a public
    // category. Only an inactive instance changes: it becomes active, its start condition is
    // tested afresh, and Execution rescans from the head. An already active one keeps its step.
    if ((category == -1 || instance->HasPublicCategory(category)) && !instance->IsActive()) {
        instance->m_nFlags |= ABC_Behavior::FLAG_ACTIVE;
        instance->m_nFlags &= ~ABC_Behavior::FLAG_STARTED;
        m_bListChanged = 1;
    }
}

void ABC_Agent::_DeactivateBehavior(BehaviorFunc_Z behavior)
{
    // Only the active flag is cleared. The started flag and step stay until a later activation
    // clears FLAG_STARTED. An unknown behaviour is ignored.
    if (ABC_Behavior* b = GetBehavior(behavior)) b->m_nFlags &= ~ABC_Behavior::FLAG_ACTIVE;
}

void ABC_Agent::_RestartBehavior(BehaviorFunc_Z behavior)
{
    // With FLAG_STARTED cleared, the next Execute tests the start condition again and, on success,
    // sets the step back to 0.
    if (ABC_Behavior* b = GetBehavior(behavior)) b->m_nFlags &= ~ABC_Behavior::FLAG_STARTED;
}

void ABC_Agent::_ActivateCategory(int id, ABC_CategoryHolder* list)
{
    ABC_CategoryHolder* holder = ABC_CategoryHolder::Find(list, id);
    if (!holder) return;
    // Every public behaviour filed under the category is activated, and a missing instance is
    // created. The id is passed on, so an instance that lacks it as a public category stays
    // inactive.
    for (ABC_BehaviorHolder* h = holder->m_pPublic; h; h = h->m_pNext) _ActivateBehavior(h->m_pBehavior, id);
}

// The answer is always -1, whatever the name and list.
int ABC_Agent::_GetCategory(const char*, ABC_CategoryHolder*) { return -1; }

void ABC_Agent::DeactivateCategory(int id)
{
    // Public and private memberships both count here.
    for (ABC_Behavior* b = m_pBehaviors; b; b = b->m_pNext)
        if (b->IsActive() && b->HasCategory(id)) b->m_nFlags &= ~ABC_Behavior::FLAG_ACTIVE;
}

void ABC_Agent::DeactivateAllBehaviors()
{
    for (ABC_Behavior* b = m_pBehaviors; b; b = b->m_pNext) b->m_nFlags &= ~ABC_Behavior::FLAG_ACTIVE;
}

void ABC_Agent::ResetAllBehaviorsExceptCategories(const DynArray_Z<int, 4>& keep)
{
    for (ABC_Behavior* b = m_pBehaviors; b; b = b->m_pNext) {
        bool kept = false;
        // A behaviour is kept when it holds any of the listed ids, public or private.
        for (int id : keep) kept = kept || b->HasCategory(id);
        if (kept) continue;
        // The others are stopped and return to step 0; their stored local variables are left as
        // they are.
        b->m_nFlags &= ~(ABC_Behavior::FLAG_STARTED | ABC_Behavior::FLAG_RAN | ABC_Behavior::FLAG_ACTIVE);
        b->m_nStep = 0;
    }
}

void ABC_Agent::DeclareBehavior(BehaviorFunc_Z behavior)
{
    if (!behavior) return;
    // A temporary instance collects the categories that the behaviour declares in
    // BeginBehaviorCall, CATEGORY_DEFAULT included.
    ABC_Behavior declared;
    (this->*behavior)(BEHAVIOR_DECLARE_CATEGORIES, &declared);
    for (int i = 0; i < declared.GetNbCategories(); ++i) {
        const BehaviorCategory_Z& c = declared.GetCategoryEntry(i);
        // Each declared category files the behaviour in the class-wide holder list. Declaring the
        // same behaviour twice files it twice.
        AddBehaviorToCategory(behavior, c.m_nId, (char)c.m_bPublic, nullptr);
    }
}

void ABC_Agent::AddBehaviorToCategory(BehaviorFunc_Z behavior, int id, char isPublic, const char* name)
{
    // Holders are found by id in the class's list; a new one is pushed at its head.
    ABC_CategoryHolder* holder = ABC_CategoryHolder::Find(GetCategories(), id);
    if (!holder) {
        holder = new ABC_CategoryHolder(id, name);
        if (!holder) {
            ReportNoMemoryForClass("ABC_CategoryHolder");
            return;
        }
        holder->m_pNext = GetCategories();
        SetCategories(holder);
    }
    // A reference to the chain field lets the new holder be pushed at the head of the public or
    // private chain through one assignment.
    ABC_BehaviorHolder*& chain = isPublic ? holder->m_pPublic : holder->m_pPrivate;
    ABC_BehaviorHolder* filed = new ABC_BehaviorHolder(behavior, chain);
    if (!filed) {
        ReportNoMemoryForClass("ABC_BehaviorHolder");
        return;
    }
    chain = filed;
}

bool ABC_Agent::BeginBehaviorCall(BehaviorFunc_Z self, behavior_state_type call, ABC_Behavior* instance,
                                  std::initializer_list<BehaviorCategory_Z> categories, void* locals, s32 localsSize,
                                  int& result)
{
    // true means the call is fully answered here and result is what the behaviour returns. false
    // means the body runs, dispatching on result.
    switch (call) {
    case BEHAVIOR_ACTIVATE: _ActivateBehavior(self, -1); result = 1; return true;
    case BEHAVIOR_DEACTIVATE: _DeactivateBehavior(self); result = 1; return true;
    case BEHAVIOR_RESTART: _RestartBehavior(self); result = 1; return true;
    case BEHAVIOR_IS_ACTIVE:
    case BEHAVIOR_IS_STARTED: {
        const ABC_Behavior* b = instance ? instance : GetBehavior(self);
        // When there is no instance, both queries answer 0.
        result = !b ? 0 : call == BEHAVIOR_IS_ACTIVE ? b->IsActive() : b->IsStarted();
        return true;
    }
    case BEHAVIOR_EXISTS: result = 1; return true;
    case BEHAVIOR_GET_STEP: result = instance ? instance->GetStep() : BEHAVIOR_NO_STEP; return true;
    default: break;
    }

    // The work block is reset so that a behaviour without locals leaves none behind from an
    // earlier call.
    behaviorLocalVariablesSize = 0;
    behaviorLocalData = nullptr;
    if ((call == BEHAVIOR_DECLARE_LOCALS || call == BEHAVIOR_DECLARE_CATEGORIES) && instance) {
        // CATEGORY_DEFAULT is added as public first. AddCategory overwrites the flag of a repeated
        // id, so listing CATEGORY_DEFAULT as private makes it private.
        instance->AddPublicCategory(CATEGORY_DEFAULT, "cat_default");
        for (const BehaviorCategory_Z& c : categories) {
            if (c.m_bPublic) instance->AddPublicCategory(c.m_nId, nullptr);
            else instance->AddPrivateCategory(c.m_nId, nullptr);
        }
    }
    // Step -1 answers the stop condition with 1 without running the body, so Execute stops the
    // behaviour.
    if (call == BEHAVIOR_STOP_CONDITION && instance && instance->GetStep() == -1) {
        result = 1;
        return true;
    }
    // The behaviour's own work block, if it keeps variables between its calls.
    if (locals && localsSize > 0) {
        behaviorLocalData = locals;
        behaviorLocalVariablesSize = localsSize;
    }
    // The instance's saved variables are copied into the work block before the body runs.
    if (instance) instance->LoadLocalVariables(behaviorLocalData);
    result = call;
    // Calls from BEHAVIOR_STEP_CONDITION upward are shifted by twice the step, so each step has
    // its own values spaced two apart. At step 3 a step condition becomes BEHAVIOR_STEP_CONDITION
    // + 6.
    if (call >= BEHAVIOR_STEP_CONDITION && instance) result += 2 * instance->GetStep();
    // The declaration sizes the instance's store from the work block and zeroes it.
    if (call == BEHAVIOR_DECLARE_LOCALS && instance) instance->SetLocalDataSize(behaviorLocalVariablesSize);
    return false;
}

void ABC_Agent::EndBehaviorCall(ABC_Behavior* instance)
{
    // Variables changed by the body are copied back into the instance's store.
    if (instance) instance->StoreLocalVariables(behaviorLocalData);
}
