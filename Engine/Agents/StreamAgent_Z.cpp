/*
 * Runs a stream file through an agent: OpenBigFile creates the file through the class manager,
 * starts it with this agent's handle and activates the running-stream category. Six behaviors,
 * active only in that category, each wait for one stream message and call a handler; End and
 * Aborted close the category and clear the console wait flag, while Resume and Abort pass the
 * request on to the file. CurrentStreamFile finds the script manager's current stream agent and
 * returns its file. OpenStream first makes that agent an instance of the requested class, falling
 * back to StreamAgent_Z when the class is not a stream agent, then opens the path through it.
 */
#include "Agents/StreamAgent_Z.h"
#include "ABC_Message_Engine.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Agents/ABC_ScriptManager.h"

StreamAgent_Z::StreamAgent_Z() = default;
StreamAgent_Z::~StreamAgent_Z() = default;

int StreamAgent_Z::MarkHandles()
{
    // If the base reports 0, the stream file is not marked and 0 is returned.
    if (!ABC_Agent::MarkHandles()) return 0;
    if (StreamFile_Z* file = m_StreamFile) file->MarkHandles();
    return 1;
}

void StreamAgent_Z::InitClass()
{
    ABC_Agent::InitClass();
    // NOTE: the temporary instance lives on the stack, so that an out-of-memory exit
    // unwinding through the declarations (as the start-up tests make it) frees it.
    StreamAgent_Z temporary;
    for (auto behavior : {&StreamAgent_Z::StreamEnd, &StreamAgent_Z::StreamError, &StreamAgent_Z::StreamResume,
                          &StreamAgent_Z::StreamResumed, &StreamAgent_Z::StreamAbort, &StreamAgent_Z::StreamAborted})
        temporary.DeclareBehavior(Func(behavior));
}

int StreamAgent_Z::StreamEnd(behavior_state_type call, ABC_Behavior* b)
{
    // Runs only while CAT_RUNNING_STREAM is active and calls End when MSG_STREAM_END arrives; the
    // five behaviors below follow the same pattern with their own message and handler.
    return BehaveOnMessage(&StreamAgent_Z::StreamEnd, call, b, {{CAT_RUNNING_STREAM, 1}}, MSG_STREAM_END,
                           &StreamAgent_Z::End);
}

int StreamAgent_Z::StreamError(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&StreamAgent_Z::StreamError, call, b, {{CAT_RUNNING_STREAM, 1}}, MSG_STREAM_ERROR,
                           &StreamAgent_Z::Error);
}

int StreamAgent_Z::StreamResume(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&StreamAgent_Z::StreamResume, call, b, {{CAT_RUNNING_STREAM, 1}}, MSG_STREAM_RESUME,
                           &StreamAgent_Z::Resume);
}

int StreamAgent_Z::StreamResumed(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&StreamAgent_Z::StreamResumed, call, b, {{CAT_RUNNING_STREAM, 1}}, MSG_STREAM_RESUMED,
                           &StreamAgent_Z::Resumed);
}

int StreamAgent_Z::StreamAbort(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&StreamAgent_Z::StreamAbort, call, b, {{CAT_RUNNING_STREAM, 1}}, MSG_STREAM_ABORT,
                           &StreamAgent_Z::Abort);
}

int StreamAgent_Z::StreamAborted(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&StreamAgent_Z::StreamAborted, call, b, {{CAT_RUNNING_STREAM, 1}}, MSG_STREAM_ABORTED,
                           &StreamAgent_Z::Aborted);
}

void StreamAgent_Z::Start() {}

void StreamAgent_Z::End()
{
    // Closing the category stops all six behaviors from running until the next OpenBigFile.
    DeactivateCategory(CAT_RUNNING_STREAM);
    if (gData.m_pConsole) gData.m_pConsole->DisableFlag(CONSOLE_FLAG_WAIT);
}

void StreamAgent_Z::Error() {}

void StreamAgent_Z::Resume()
{
    if (StreamFile_Z* file = m_StreamFile) file->SetResume();
}

void StreamAgent_Z::Resumed() {}

void StreamAgent_Z::Abort()
{
    // Without a stream file the abort request is dropped.
    if (StreamFile_Z* file = m_StreamFile) file->SetAbort();
}

void StreamAgent_Z::Aborted()
{
    DeactivateCategory(CAT_RUNNING_STREAM);
    if (gData.m_pConsole) gData.m_pConsole->DisableFlag(CONSOLE_FLAG_WAIT);
}

void StreamAgent_Z::OpenBigFile(const char* path)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // Without a class manager, or if creation fails below, the category is not activated and no
    // file is started.
    if (!cm) return;
    // The path is used both as the file's name and as its start argument.
    m_StreamFile = cm->NewObject(Name_Z("StreamFile"), Name_Z(path));
    StreamFile_Z* file = m_StreamFile;
    if (!file) return;
    file->Start(path, StreamAgent_ZHdl(GetHandle()));
    Start();
    ActivateCategory(CAT_RUNNING_STREAM);
}

// ---------------------------------------------------------------- the class manager's streams

StreamFile_Z* CurrentStreamFile()
{
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
        if (StreamAgent_Z* agent = dynamic_cast<StreamAgent_Z*>(runtime->GetStreamAgent().GetPtr()))
            return agent->GetStreamFile();
    return nullptr;
}

StreamFile_Z* OpenStream(ClassManager_Z& cm, const char* path, const Name_Z& agentClass)
{
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    StreamAgent_Z* agent = nullptr;
    if (runtime) {
        const Name_Z plain("StreamAgent_Z");
        // The agent is replaced only when there is none or its class differs from the requested
        // one.
        if (!runtime->GetStreamAgent() || cm.GetClassName(runtime->GetStreamAgent()) != agentClass)
            runtime->SetStreamAgent(agentClass);
        const ABC_AgentHdl& current = runtime->GetStreamAgent();
        // NOTE: an agent class that is no stream agent could not take the file.
        if (current && cm.GetClassName(current) != plain && !cm.IsObjectInherit(cm.GetClassName(current), plain)) {
            ConsoleReport("OpenBF : %08X is no stream agent class; StreamAgent_Z reads %s", agentClass.m_ID, path);
            runtime->SetStreamAgent(plain);
        } else if (!current) {
            runtime->SetStreamAgent(plain);
        }
        // After the checks above, a non-null agent is StreamAgent_Z or inherits from it, which is
        // what this cast relies on.
        agent = static_cast<StreamAgent_Z*>(runtime->GetStreamAgent().GetPtr());
    }
    if (agent) agent->OpenBigFile(path);
    // Returns nullptr when there is no script manager or no agent; otherwise it returns whatever
    // file OpenBigFile managed to create.
    return agent ? (StreamFile_Z*)agent->GetStreamFile() : nullptr;
}
