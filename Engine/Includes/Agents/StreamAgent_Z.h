// StreamAgent_Z: the agent that hears of a big file's stream: its six behaviours (category
// 5, "cat_running_stream") wait for the stream's messages 90 to 95 and call the matching
// operation. The operations are virtual: the game derives agents that show a loading icon
// ("StreamGameAgent_Z"). At the end or abort of a stream the base clears the console wait
// flag, so a script waiting after "OpenBF" goes on. Held by the runtime as its stream
// agent (ABC_ScriptManager::SetStreamAgent); holds the stream file of the last big file.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/ABC_Agent.h"
#include "Core/StreamFile_Z.h"

class StreamAgent_Z : public ABC_Agent {
    AGENT_CLASS_Z(StreamAgent_Z, ABC_Agent)
public:
    static constexpr int CAT_RUNNING_STREAM = 5;

                    StreamAgent_Z();
                    ~StreamAgent_Z() override;      // releases the stream file
    int             MarkHandles() override;         // and the stream file's
    static void     InitClass();                    // the six behaviours, in this order

    // Behaviours: one step each, on the arrival of their message.
    virtual int     StreamEnd(behavior_state_type call, ABC_Behavior* b);       // 90 -> End
    virtual int     StreamError(behavior_state_type call, ABC_Behavior* b);     // 91 -> Error
    virtual int     StreamResume(behavior_state_type call, ABC_Behavior* b);    // 93 -> Resume
    virtual int     StreamResumed(behavior_state_type call, ABC_Behavior* b);   // 92 -> Resumed
    virtual int     StreamAbort(behavior_state_type call, ABC_Behavior* b);     // 94 -> Abort
    virtual int     StreamAborted(behavior_state_type call, ABC_Behavior* b);   // 95 -> Aborted
    // Operations; the game's agents override them and call these.
    virtual void    Start();                        // a stream was started: nothing
    virtual void    End();                          // category 5 off, console wait flag cleared
    virtual void    Error();                        // nothing
    virtual void    Resume();                       // lets the stream go on after a failure
    virtual void    Resumed();                      // nothing
    virtual void    Abort();                        // asks the stream to stop at its next update
    virtual void    Aborted();                      // category 5 off, console wait flag cleared

    // A new stream file named after path reads the big file; the behaviours wait for it.
    void            OpenBigFile(const char* path);
    const StreamFile_ZHdl& GetStreamFile() const    { return m_StreamFile; }

protected:
    StreamFile_ZHdl m_StreamFile;
};

// The class manager's hooks (CoreHooks_Z), set by the runtime when it is made: the stream
// file of the runtime's stream agent, and a big file opened by the stream agent of a class.
StreamFile_Z* CurrentStreamFile();
StreamFile_Z* OpenStream(ClassManager_Z& cm, const char* path, const Name_Z& agentClass);
