// ABC_ScriptManager: the runtime
// The agent runtime: pools, the timed queue, the cycle and the agent list.
#include "Agents/ABC_ScriptManager.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/RVLGlobals.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/MeshData_Z.h"
#include "Geometry/Mesh_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/Skin_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"

namespace {

void MarkScriptManager()
{
    // The handle manager calls this root marker; it marks nothing when no runtime exists.
    if (gData.m_pScriptManager) gData.m_pScriptManager->MarkHandles();
}

} // namespace

ABC_ScriptManager::ABC_ScriptManager()
{
    CoreHooks_Z::CurrentStreamFile = CurrentStreamFile;
    CoreHooks_Z::OpenStream = OpenStream;
    // The marker is registered at construction so that the handles the runtime holds are marked
    // from then on.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SCRIPT_MANAGER, MarkScriptManager);
    InitEngineScriptClasses();
    // The free lists are built last, once the classes are set up.
    InitReserve();
}

ABC_ScriptManager::~ABC_ScriptManager()
{
    // Agents that die from here on leave the pools alone.
    if (gData.m_pScriptManager == this) gData.m_pScriptManager = nullptr;
    // The timed queue is emptied after the classes are cleaned; its records return to pools that
    // live inside this object.
    CleanEngineScriptClasses();
    FlushAllTimedMessages();
    m_EngineParameters.Flush();
    // The pools go with the object; then the agents' handles, the tables and the stream agent.
    m_Agents.Flush();
    m_StreamAgent = ABC_AgentHdl();
}

// ---------------------------------------------------------------- hooks

void ABC_ScriptManager::Init() {}

void ABC_ScriptManager::MarkHandles()
{
    // The stream agent and the engine parameter sets are marked here; the agent list is not.
    if (ABC_Agent* agent = m_StreamAgent) agent->MarkHandles();
    for (EngineParametersHdl& set : m_EngineParameters)
        if (EngineParameters* p = set) p->MarkHandles();
}

// These hooks do nothing; the flag queries always answer 0.
void ABC_ScriptManager::NoteTrackInterpMessage(StaticArray_Z<Param_Z, 16>&, Message_Z&) {}
u32 ABC_ScriptManager::NoteTrackGlobalFlag(Message_Z&) { return 0; }
u32 ABC_ScriptManager::MateriaInterpColFlag(const char*) { return 0; }
u32 ABC_ScriptManager::MateriaInterpRdrFlag(const char*) { return 0; }
u32 ABC_ScriptManager::MateriaInterpObjFlag(const char*) { return 0; }
u32 ABC_ScriptManager::InterGraphFlag(const char*) { return 0; }
void ABC_ScriptManager::RemoveGame(const Game_ZHdl&) {}
void ABC_ScriptManager::GameRemoved() {}
void ABC_ScriptManager::ActivateGame(const Game_ZHdl&) {}

// Mesh opacity preparation: every mesh instance of the world takes the opacities of its
// material slots (a skin's meshes with the skeleton's materials).
void ABC_ScriptManager::InitWorld(const World_ZHdl& worldHdl)
{
    World_Z* world = worldHdl;
    if (!world) return;
    auto prepareMesh = [](Object_Z* object, ObjectDatas_Z* data, MaterialHdlArray_Z* materials) {
        Mesh_Z* mesh = dynamic_cast<Mesh_Z*>(object);
        MeshData_Z* meshData = dynamic_cast<MeshData_Z*>(data);
        // A skin passes the skeleton's materials; a plain mesh uses its own.
        if (mesh && meshData) meshData->SetOpacityData(materials ? *materials : mesh->GetMaterials(), mesh->GetMaterialSlots());
    };
    for (Node_ZHdl& h : world->GetNodeList()) {
        Node_Z* node = h;
        Object_Z* object = node ? (Object_Z*)node->GetObject() : nullptr;
        if (!object) continue;
        ObjectDatas_Z* data = node->GetObjectDatas();
        if (object->GetGeometryType() == OBJECT_MESH) {
            prepareMesh(object, data, nullptr);
            continue;
        }
        Lod_Z* lod = object->GetGeometryType() == OBJECT_LOD ? dynamic_cast<Lod_Z*>(object) : nullptr;
        LodData_Z* lodData = dynamic_cast<LodData_Z*>(data);
        if (!lod || !lodData) continue;
        // Each LOD level is paired with the level data of the same index.
        for (s32 l = 0; l < lod->GetNbLevels(); ++l) {
            Object_Z* level = lod->GetLevelObject(l);
            ObjectDatas_Z* datum = lodData->GetLevelData(l);
            if (!level) continue;
            if (level->GetGeometryType() == OBJECT_MESH) prepareMesh(level, datum, nullptr);
            Skin_Z* skin = level->GetGeometryType() == OBJECT_SKIN ? dynamic_cast<Skin_Z*>(level) : nullptr;
            Skel_Z* skel = dynamic_cast<Skel_Z*>(datum);
            if (!skin || !skel) continue;
            // The loop is bounded by both counts, so a skin with more objects than the skeleton
            // has data skips the extra ones.
            for (s32 k = 0; k < skin->GetNbObjects() && k < skel->GetOtherDatas().GetSize(); ++k)
                prepareMesh(skin->GetObject(k), skel->GetOtherDatas()[k], &skel->GetMaterials());
        }
    }
}

// A route agent for every graph-point node of the world.
void ABC_ScriptManager::AfterInitWorld(const World_ZHdl& world)
{
    World_Z* w = world;
    if (!w) return;
    NodeArray_Z nodes;
    w->GetNodesByObjectType(nodes, OBJECT_GRAPHDUMMY);
    for (Node_ZHdl& node : nodes) {
        ABC_AgentHdl agent = NewAgent(Name_Z("GraphDummyAgent_Z"), nullptr);
        // dynamic_cast yields null when creation failed, and that node then gets no agent.
        if (GraphDummyAgent_Z* a = dynamic_cast<GraphDummyAgent_Z*>(agent.GetPtr())) a->UseNode(node);
    }
}

void ABC_ScriptManager::UpdateIndependentResources(const World_ZHdl&) {}
void ABC_ScriptManager::SetPointerAnimIds(long) {}

void ABC_ScriptManager::BeginPause()
{
    // The clock stops, and only agents flagged AGENT_FLAG_RUN_IN_PAUSE are promoted while paused.
    m_bPaused = 1;
    m_bClockPaused = 1;
}

void ABC_ScriptManager::EndPause()
{
    m_bPaused = 0;
    m_bClockPaused = 0;
}

// ---------------------------------------------------------------- pools

void ABC_ScriptManager::InitReserve()
{
    m_pFreeMessages = nullptr;
    // Records are pushed from last to first, so the free list starts at index 0 and hands records
    // out in array order.
    for (int i = NB_MESSAGES - 1; i >= 0; --i) {
        m_Messages[i].m_pNext = m_pFreeMessages;
        m_pFreeMessages = &m_Messages[i];
    }
    m_pFreeBehaviors = nullptr;
    for (int i = NB_BEHAVIORS - 1; i >= 0; --i) {
        m_Behaviors[i].m_pNext = m_pFreeBehaviors;
        m_pFreeBehaviors = &m_Behaviors[i];
    }
}

ABC_Message* ABC_ScriptManager::GetNewMessage()
{
    ABC_Message* message = m_pFreeMessages;
    if (!message) return nullptr;
    m_pFreeMessages = message->m_pNext;
    // A record is reset when taken, so it starts blank however it was released.
    message->Reset();
    return message;
}

void ABC_ScriptManager::ReleaseMessage(ABC_Message* message)
{
    if (!message) return;
    // Release clears only the handle, dropping its reference; the other fields are reset on the
    // next take.
    message->m_Handle = BaseObject_ZHdl();
    message->m_pNext = m_pFreeMessages;
    m_pFreeMessages = message;
}

s32 ABC_ScriptManager::GetNbFreeMessages() const
{
    s32 n = 0;
    for (const ABC_Message* m = m_pFreeMessages; m; m = m->m_pNext) ++n;
    return n;
}

ABC_Behavior* ABC_ScriptManager::GetNewBehavior()
{
    ABC_Behavior* behavior = m_pFreeBehaviors;
    if (!behavior) return nullptr;
    m_pFreeBehaviors = behavior->m_pNext;
    // A behaviour is reset on release, not on take.
    behavior->m_pNext = nullptr;
    return behavior;
}

void ABC_ScriptManager::ReleaseBehavior(ABC_Behavior* behavior)
{
    if (!behavior) return;
    behavior->Reset();
    behavior->m_pNext = m_pFreeBehaviors;
    m_pFreeBehaviors = behavior;
}

s32 ABC_ScriptManager::GetNbFreeBehaviors() const
{
    s32 n = 0;
    for (const ABC_Behavior* b = m_pFreeBehaviors; b; b = b->m_pNext) ++n;
    return n;
}

// NOTE: the pools' exhaustion went unreported; a lost message or behaviour is now said
// on the console, at most once per frame each so a flood cannot drown it.
void ABC_ScriptManager::ReportMessagePoolEmpty(int id)
{
    // Cycle clears this flag at the start of each outermost cycle.
    if (m_bMessagePoolReported) return;
    m_bMessagePoolReported = 1;
    ConsoleReportBold("ABC_ScriptManager : all %d messages are in use; message %d is lost", NB_MESSAGES, id);
}

void ABC_ScriptManager::ReportBehaviorPoolEmpty()
{
    if (m_bBehaviorPoolReported) return;
    m_bBehaviorPoolReported = 1;
    ConsoleReportBold("ABC_ScriptManager : all %d behaviours are in use; a behaviour is not activated", NB_BEHAVIORS);
}

// ---------------------------------------------------------------- messages

void ABC_ScriptManager::Send(int id, ABC_Agent* receiver, float parameter)
{
    // The runtime's own send carries an empty sender.
    if (receiver) receiver->Receive(id, BaseObject_ZHdl(), parameter);
}

void ABC_ScriptManager::SendTimed(int id, ABC_Agent* receiver, float delay, float parameter)
{
    if (!receiver) return;
    ABC_Message* message = GetNewMessage();
    if (!message) {
        ReportMessagePoolEmpty(id);
        return;
    }
    message->m_nId = id;
    // Until delivery the handle field holds the receiver, not a sender.
    message->m_Handle = receiver->GetHandle();
    message->m_fParam = parameter;
    // With the clock at 5.0 and a delay of 0.5 the message is due at 5.5, and the first Cycle
    // whose clock reaches 5.5 delivers it. A zero or negative delay is delivered by the next
    // Cycle.
    message->m_fTime = m_fTime + delay;
    Insert(message);
}

void ABC_ScriptManager::Insert(ABC_Message* message)
{
    // Before the first entry due at the same time or later: the newest of equal times first.
    ABC_Message** link = &m_pTimedHead;
    while (*link && (*link)->m_fTime < message->m_fTime) link = &(*link)->m_pNext;
    // For due times 1, 2, 2, 3, a new message due at 2 goes before the first 2.
    message->m_pNext = *link;
    *link = message;
}

template <class Match>
void ABC_ScriptManager::FlushTimed(Match match)
{
    // Walking a pointer to each link lets a removal at the head and one in the middle take the
    // same path.
    ABC_Message** link = &m_pTimedHead;
    while (ABC_Message* message = *link) {
        if (match(message)) {
            *link = message->m_pNext;
            ReleaseMessage(message);
        } else {
            link = &message->m_pNext;
        }
    }
}

void ABC_ScriptManager::FlushEveryTimedMessage(int id)
{
    FlushTimed([id](const ABC_Message* m) { return m->m_nId == id; });
}

void ABC_ScriptManager::FlushTimedMessagesTo(ABC_Agent* receiver, int id)
{
    FlushTimed([receiver, id](const ABC_Message* m) {
        // An id of 0 matches every id.
        return (id == 0 || m->m_nId == id) && m->m_Handle.GetPtr() == receiver;
    });
}

void ABC_ScriptManager::FlushTimedMessagesWithParam(ABC_Agent* receiver, int id, float parameter)
{
    FlushTimed([receiver, id, parameter](const ABC_Message* m) {
        // The parameter must be exactly equal.
        return (id == 0 || m->m_nId == id) && m->m_Handle.GetPtr() == receiver && m->m_fParam == parameter;
    });
}

void ABC_ScriptManager::FlushAllTimedMessages()
{
    FlushTimed([](const ABC_Message*) { return true; });
}

s32 ABC_ScriptManager::GetNbTimedMessages() const
{
    s32 n = 0;
    for (const ABC_Message* m = m_pTimedHead; m; m = m->m_pNext) ++n;
    return n;
}

// ---------------------------------------------------------------- agents

ABC_AgentHdl ABC_ScriptManager::NewAgent(const Name_Z& className, const char* objectName)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return ABC_AgentHdl();
    static const Name_Z agentClass("ABC_Agent");
    // Only ABC_Agent or a class inheriting from it can be made here; any other name gives an empty
    // handle.
    if (!(className == agentClass) && !cm->IsObjectInherit(className, agentClass)) return ABC_AgentHdl();
    BaseObject_ZHdl h = objectName ? cm->NewObject(className, Name_Z(objectName)) : cm->NewObject(className);
    BaseObject_Z* object = h;
    if (!object) return ABC_AgentHdl();
    object->SetName(className, 0);
    ABC_AgentHdl agent(h);
    // The agent is appended to the list. Cycle rereads the size, so an agent made during a cycle
    // is reached by that cycle's loop, but it is only executed once it has been promoted to
    // running.
    m_Agents.Add(agent);
    return agent;
}

ABC_AgentHdl ABC_ScriptManager::NewAgent(const char* className)
{
    return NewAgent(Name_Z(className), nullptr);
}

void ABC_ScriptManager::RemoveAgent(const ABC_AgentHdl& agent)
{
    if (ABC_Agent* a = agent) RemoveAgent(a);
}

void ABC_ScriptManager::RemoveAgent(ABC_Agent* agent)
{
    if (!agent) return;
    for (int i = 0; i < m_Agents.GetSize(); ++i) {
        if (m_Agents[i].GetPtr() != agent) continue;
        m_Agents[i] = ABC_AgentHdl();   // may end the agent, which finds no entry any more
        m_Agents.Remove(i);
        // NOTE: a running cycle keeps its place when an agent before it goes.
        if (i < m_nCursor) --m_nCursor;
        return;
    }
}

void ABC_ScriptManager::SetStreamAgent(const Name_Z& className)
{
    if (m_StreamAgent) RemoveAgent(m_StreamAgent);
    m_StreamAgent = ABC_AgentHdl();
    // An invalid class leaves the stream agent empty.
    m_StreamAgent = NewAgent(className, nullptr);
}

// ---------------------------------------------------------------- the cycle

void ABC_ScriptManager::Cycle(f32 dt)
{
    // A cycle started from a behaviour is a complete cycle of its own; what the running
    // execution relies on comes back afterwards.
    // NOTE: restoring the current behaviour and its work block lets the calling agent's
    // execution go on with its remaining behaviours and messages.
    ABC_Agent* const outerAgent = m_pCurrentAgent;
    ABC_Behavior* const outerBehavior = ABC_Agent::currentBehavior;
    void* const outerData = ABC_Agent::behaviorLocalData;
    const long outerSize = ABC_Agent::behaviorLocalVariablesSize;
    // Only the outermost cycle resets the report flags, so each pool is reported at most once per
    // outer frame.
    if (m_nCycleDepth++ == 0) {
        m_bMessagePoolReported = 0;
        m_bBehaviorPoolReported = 0;
    }

    // A clock below 1 is raised to START_TIME before it advances.
    if (m_fTime < 1.0f) m_fTime = START_TIME;
    if (!m_bClockPaused) m_fTime += dt;

    // Due messages are delivered in queue order, earliest first.
    while (m_pTimedHead && m_pTimedHead->m_fTime <= m_fTime) {
        ABC_Message* message = m_pTimedHead;
        m_pTimedHead = message->m_pNext;
        message->m_pNext = nullptr;
        ABC_Agent* receiver = static_cast<ABC_Agent*>(message->m_Handle.GetPtr());
        // The receiver is taken from the handle, which is then cleared, so the message arrives
        // with an empty sender. A receiver that is gone gets nothing, and the record returns to
        // the pool.
        message->m_Handle = BaseObject_ZHdl();
        if (receiver) receiver->Receive(message);
        else ReleaseMessage(message);
    }
    // The animation messages written during the last frame become readable now.
    if (gData.m_pAnimationManager) gData.m_pAnimationManager->SwapMsgArray();

    m_nCursor = 0;
    // Every woken agent is promoted before any of them runs, so an agent woken during this loop
    // waits for the next cycle.
    for (int i = 0; i < m_Agents.GetSize(); ++i) {
        ABC_Agent* agent = m_Agents[i];
        if (agent && agent->m_nRunState == ABC_Agent::AGENT_WOKEN &&
            (!m_bPaused || agent->HasFlags(AGENT_FLAG_RUN_IN_PAUSE)))
            agent->m_nRunState = ABC_Agent::AGENT_RUNNING;
    }

    while (m_nCursor < m_Agents.GetSize()) {
        ABC_Agent* agent = m_Agents[m_nCursor++];
        // An agent whose execution is still under way in an outer cycle is skipped.
        if (!agent || agent->m_bExecuting) continue;
        if (agent->m_nRunState == ABC_Agent::AGENT_RUNNING) {
            m_pCurrentAgent = agent;
            agent->Execution();
        } else {
            // An agent that is not running loses its current list; its inbox is kept.
            agent->ReleaseMessageList();
        }
    }
    m_pCurrentAgent = nullptr;

    --m_nCycleDepth;
    // The outer state is put back only when this cycle was started from inside an agent's
    // execution.
    if (outerAgent) {
        m_pCurrentAgent = outerAgent;
        ABC_Agent::currentBehavior = outerBehavior;
        ABC_Agent::behaviorLocalData = outerData;
        ABC_Agent::behaviorLocalVariablesSize = outerSize;
    }
}
