/*
 * Checks the script runtime ABC_ScriptManager: its clock, the timed-message queue, the fixed
 * message and behaviour pools, and agent creation with the class rows behind it. It also covers
 * collection of agents, the order of runs and deliveries within a cycle, pause, nested cycles and
 * the engine-parameter console commands. The fixture registers Probe_Z, whose behaviours log
 * protocol codes and run per-behaviour lambdas from codes. A test installs a step action that
 * sends, creates agents or cycles while the runtime is in its pass, then reads states and message
 * lists afterwards. Probe handles are kept in handles so the agents live until a test lets them
 * go.
 */
#include "ProbeAgent.h"
#include "Support/RuntimeTestEnv.h"
#include "Core/Console_Z.h"
#include "Core/EngineParameters.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>
#include <array>
#include <cstring>

namespace {

// One frame at 60 per second.
constexpr f32 FRAME = 1.0f / 60.0f;

class ABC_ScriptManagerTest : public ::testing::Test {
protected:
    ABC_ScriptManagerTest() { env.RegisterAgent<Probe_Z>("Probe_Z", "Agent_Z"); }
    Probe_Z* NewProbe()
    {
        // The handle stays in handles, which keeps the agent from being collected until a test
        // clears the vector.
        handles.push_back(env.runtime->NewAgent("Probe_Z"));
        return static_cast<Probe_Z*>((ABC_Agent*)handles.back());
    }
    // Ids of the agent's messages in the order its current list holds them.
    static std::vector<int> Current(ABC_Agent* a)
    {
        // Collects each message's parameter as an int, which is how the tests below tell messages
        // of one id apart; GetNextMessage moves the agent's current-list cursor.
        std::vector<int> ids;
        for (ABC_Message* m = a->GetFirstMessage(ABC_Agent::MSGLIST_CURRENT); m;
             m = a->GetNextMessage(ABC_Agent::MSGLIST_CURRENT))
            ids.push_back(int(m->m_fParam));
        return ids;
    }

    RuntimeTestEnv env;
    std::vector<ABC_AgentHdl> handles;
};

} // namespace

TEST_F(ABC_ScriptManagerTest, ClockStartsAtOneAndAHalf)
{
    ABC_ScriptManager& rt = *env.runtime;
    EXPECT_EQ(rt.GetTime(), 0.0f);
    rt.Cycle(FRAME);
    // Time is 0 before any cycle; the first cycle adds 1.5 and then the step, giving 1.5 + 1/60.
    EXPECT_FLOAT_EQ(rt.GetTime(), 1.5f + FRAME);

    struct Case { const char* name; f32 step; bool frozen; f32 expected; };
    const Case cases[] = {
        {"step 0", 0.0f, false, 1.5f},
        {"frozen clock", FRAME, true, 1.5f},
        {"running", 0.25f, false, 1.75f},
    };
    // Each case builds its own TestRuntime, so its single Cycle is a first cycle: step 0 gives
    // 1.5, a paused clock gives 1.5 whatever the step, and 0.25 gives 1.75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime fresh;
        fresh.m_bClockPaused = c.frozen;
        fresh.Cycle(c.step);
        EXPECT_FLOAT_EQ(fresh.GetTime(), c.expected);
    }
}

TEST_F(ABC_ScriptManagerTest, TimedMessagesOfOneDueTimeArriveNewestFirst)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* p = NewProbe();
    Probe_Z* sender = NewProbe();
    rt.Cycle(0.0f);                             // clock 1.5
    // Due times are clock plus delay: 2.0 for parameters 1, 2 and 3, 1.6 for 4, and 2.2 for 5.
    rt.SendTimed(20, p, 0.5f, 1.0f);
    sender->SendTimed(20, p, 0.5f, 2.0f);       // through the object: still no sender
    rt.SendTimed(20, p, 0.5f, 3.0f);
    rt.SendTimed(20, p, 0.1f, 4.0f);            // earlier than all: to the front
    rt.SendTimed(20, p, 0.7f, 5.0f);
    EXPECT_EQ(rt.GetNbTimedMessages(), 5);
    // Queued timed messages do not wake the agent before they are due.
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_NEW);

    rt.Cycle(0.5f);                             // clock 2.0: four are due, delivered before p runs
    // Parameter 4, due earlier, comes first; the three due at 2.0 follow newest first.
    EXPECT_EQ(Current(p), (std::vector<int>{4, 3, 2, 1}));
    for (ABC_Message* m = p->GetFirstMessage(ABC_Agent::MSGLIST_CURRENT); m;
         m = p->GetNextMessage(ABC_Agent::MSGLIST_CURRENT)) {
        EXPECT_EQ(m->m_Handle, nullptr);        // a delivered timed message has no sender
        EXPECT_EQ(m->m_nId, 20);
    }
    // Parameter 5, due at 2.2, is left, and it arrives with the next 0.2 step.
    EXPECT_EQ(rt.GetNbTimedMessages(), 1);
    rt.Cycle(0.2f);
    EXPECT_EQ(Current(p), (std::vector<int>{5}));
}

TEST_F(ABC_ScriptManagerTest, TimedMessageWithNoDelayDuringACycleArrivesInTheNext)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* p = NewProbe();
    Probe_Z* q = NewProbe();
    p->codes["C"].actions[BEHAVIOR_STEP_ACTION] = [&](ABC_Behavior*) { rt.SendTimed(30, q, 0.0f, 7.0f); };
    p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    p->Activate();
    rt.Cycle(FRAME);
    // Although due at once, a timed message sent during a pass is not delivered in that cycle, so
    // q is not woken.
    EXPECT_EQ(q->GetRunState(), ABC_Agent::AGENT_NEW);
    EXPECT_EQ(rt.GetNbTimedMessages(), 1);
    rt.Cycle(0.0f);
    EXPECT_EQ(Current(q), (std::vector<int>{7}));
}

TEST_F(ABC_ScriptManagerTest, TimedFlushes)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* p = NewProbe();
    Probe_Z* q = NewProbe();
    auto queue = [&] {
        // queue starts by emptying the timed list, so every case flushes from the same four
        // messages: three to p and one to q.
        rt.FlushAllTimedMessages();
        rt.SendTimed(1, p, 1.0f, MSG_NO_PARAM);
        rt.SendTimed(1, p, 2.0f, 5.0f);
        rt.SendTimed(2, p, 1.0f, MSG_NO_PARAM);
        rt.SendTimed(1, q, 1.0f, MSG_NO_PARAM);
    };
    struct Case { const char* name; std::function<void()> flush; int left; };
    const Case cases[] = {
        {"to p, every id", [&] { rt.FlushTimedMessagesTo(p, 0); }, 1},
        {"to p, id 1", [&] { rt.FlushTimedMessagesTo(p, 1); }, 2},
        {"id 1 for everyone", [&] { rt.FlushEveryTimedMessage(1); }, 1},
        {"to p, id 1, no parameter", [&] { rt.FlushTimedMessagesWithParam(p, 1, MSG_NO_PARAM); }, 3},
        {"everything", [&] { rt.FlushAllTimedMessages(); }, 0},
    };
    // Read before the first queue, while no timed message holds a record.
    const s32 freeAtStart = rt.GetNbFreeMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue();
        // Worked case for the parameter flush: only p's id 1 message without a parameter goes,
        // leaving its 5.0 twin, the id 2 one and q's, so 3 remain.
        c.flush();
        EXPECT_EQ(rt.GetNbTimedMessages(), c.left);
        EXPECT_EQ(rt.GetNbFreeMessages(), freeAtStart - c.left);   // every removed record went back
    }
}

TEST_F(ABC_ScriptManagerTest, FullMessagePoolLosesTheSendAndSaysSoOncePerFrame)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* p = NewProbe();
    std::vector<ABC_Message*> taken;
    while (ABC_Message* m = rt.GetNewMessage()) taken.push_back(m);
    EXPECT_EQ((int)taken.size(), ABC_ScriptManager::NB_MESSAGES);

    // The notice is counted per frame: the three lost sends of this frame say it once, and the
    // send in the next frame says it again.
    rt.Cycle(0.0f);                             // a new frame
    p->Receive(5, BaseObject_ZHdl(), 0.0f);
    rt.Send(5, p, 0.0f);
    rt.SendTimed(6, p, 0.0f, 0.0f);
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_NEW);   // not woken
    EXPECT_EQ(p->GetFirstMessage(ABC_Agent::MSGLIST_INBOX), nullptr);
    EXPECT_EQ(rt.GetNbTimedMessages(), 0);
    EXPECT_EQ(env.TimesSaid("messages are in use"), 1);
    rt.Cycle(0.0f);
    rt.Send(5, p, 0.0f);
    EXPECT_EQ(env.TimesSaid("messages are in use"), 2);

    rt.ReleaseMessage(taken.back());
    taken.pop_back();
    // With one record back, the send reaches p and wakes it.
    rt.Send(5, p, 0.0f);
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_WOKEN);
    for (ABC_Message* m : taken) rt.ReleaseMessage(m);
}

TEST_F(ABC_ScriptManagerTest, FullBehaviourPoolRefusesTheActivationAndSaysSo)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* p = NewProbe();
    std::vector<ABC_Behavior*> taken;
    while (ABC_Behavior* b = rt.GetNewBehavior()) taken.push_back(b);
    EXPECT_EQ((int)taken.size(), ABC_ScriptManager::NB_BEHAVIORS);
    rt.Cycle(0.0f);
    p->ActivateCategory(CATEGORY_DEFAULT);
    EXPECT_EQ(p->GetBehaviorList(), nullptr);
    EXPECT_EQ(env.TimesSaid("behaviours are in use"), 1);
    rt.ReleaseBehavior(taken.back());
    taken.pop_back();
    // With one record back, a single activation succeeds.
    p->CallBehavior(&Probe_Z::B, BEHAVIOR_ACTIVATE);
    ASSERT_NE(p->GetBehaviorList(), nullptr);
    EXPECT_TRUE(p->GetBehaviorList()->IsActive());
    for (ABC_Behavior* b : taken) rt.ReleaseBehavior(b);
}

TEST_F(ABC_ScriptManagerTest, NewAgentMakesOnlyAgents)
{
    ABC_ScriptManager& rt = *env.runtime;
    EXPECT_EQ(rt.NewAgent("Mesh"), nullptr);            // a class, but no agent class
    EXPECT_EQ(rt.NewAgent("NoSuchClass"), nullptr);
    EXPECT_EQ(rt.NewAgent(Name_Z("ABC_Agent"), nullptr), nullptr);   // named, but abstract
    EXPECT_EQ(rt.GetNbAgents(), 0);

    // The Name_Z overload takes the handle name as its second argument.
    ABC_AgentHdl a = rt.NewAgent(Name_Z("LodAgent_Z"), "Bob");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), Name_Z("LodAgent_Z"));      // its own name field: the class
    EXPECT_EQ(env.Manager().GetHandleName(a), Name_Z("Bob"));
    EXPECT_EQ(rt.GetNbAgents(), 1);
    EXPECT_EQ(rt.GetAgent(0), (ABC_Agent*)a);
    EXPECT_EQ(a->GetRunState(), ABC_Agent::AGENT_NEW);

    // The engine's agent classes and their bases.
    struct Row { const char* name; const char* base; };
    const Row rows[] = {
        {"Agent_Z", "ABC_Agent"}, {"AnimatedMsgAgent_Z", "Agent_Z"}, {"AnimatedAgent_Z", "AnimatedMsgAgent_Z"},
        {"LodDynAgent_Z", "AnimatedAgent_Z"}, {"SkinAgent_Z", "AnimatedAgent_Z"}, {"MovingAgent_Z", "AnimatedAgent_Z"},
        {"Throwable_Z", "MovingAgent_Z"}, {"LodAgent_Z", "Throwable_Z"}, {"Breakable_Z", "Throwable_Z"},
        {"CameraAgent_Z", "Agent_Z"}, {"RtcAgent_Z", "AnimatedMsgAgent_Z"}, {"VolumeAgent_Z", "Agent_Z"},
        {"ParticlesAgent_Z", "Agent_Z"}, {"GraphDummyAgent_Z", "Agent_Z"},
    };
    ClassManager_Z& cm = env.Manager();
    s32 previous = -1;
    // Class rows follow the order of rows, each row names its base, and every listed class
    // inherits ABC_Agent and can be made by NewAgent.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const s32 row = cm.GetClassIndex(Name_Z(r.name));
        ASSERT_GT(row, previous);               // in this order
        previous = row;
        EXPECT_EQ(cm.GetClassDesc(row).m_BaseName, Name_Z(r.base));
        EXPECT_TRUE(cm.IsObjectInherit(Name_Z(r.name), Name_Z("ABC_Agent")));
        EXPECT_NE(rt.NewAgent(r.name), nullptr);
    }
}

TEST_F(ABC_ScriptManagerTest, AgentsLeaveTheListWhenCollected)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* kept = NewProbe();
    Probe_Z* dropped = NewProbe();
    dropped->Receive(3, BaseObject_ZHdl(), 0.0f);
    dropped->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    rt.SetStreamAgent(Name_Z("Agent_Z"));       // the runtime marks its stream agent
    // Clearing handles leaves the root marker below as the only mark for the probes.
    handles.clear();
    // Three agents: the two probes and the stream agent made by SetStreamAgent.
    EXPECT_EQ(rt.GetNbAgents(), 3);
    const s32 freeMessages = rt.GetNbFreeMessages(), freeBehaviors = rt.GetNbFreeBehaviors();

    // The marker marks only the first agent, so dropped, left unmarked, is collected with its one
    // message and one behaviour.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, [] {
        ABC_ScriptManager* sm = gData.m_pScriptManager;
        sm->GetAgent(0)->MarkHandles();         // `kept`, first in the list
    });
    env.Manager().CheckHandles();
    // Unset so that no later collection uses this marker.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, nullptr);
    ASSERT_EQ(rt.GetNbAgents(), 2);
    EXPECT_EQ(rt.GetAgent(0), kept);
    EXPECT_EQ(rt.GetAgent(1), (ABC_Agent*)rt.GetStreamAgent());
    EXPECT_EQ(rt.GetNbFreeMessages(), freeMessages + 1);     // its messages and behaviours came back
    EXPECT_EQ(rt.GetNbFreeBehaviors(), freeBehaviors + 1);

    // A new stream agent replaces the old one, so the count stays 2.
    rt.SetStreamAgent(Name_Z("VolumeAgent_Z"));
    ASSERT_EQ(rt.GetNbAgents(), 2);
    EXPECT_EQ(rt.GetStreamAgent()->GetName(), Name_Z("VolumeAgent_Z"));
}

TEST_F(ABC_ScriptManagerTest, MessagesDuringThePassReachLaterRunningAgentsAtOnce)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* early = NewProbe();
    Probe_Z* sender = NewProbe();
    Probe_Z* late = NewProbe();
    Probe_Z* sleeper = NewProbe();
    // All four get an active behaviour, but sleeper is never activated, so only early, sender and
    // late run.
    for (Probe_Z* p : {early, sender, late, sleeper}) p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    s32 lateState = -1;
    ABC_AgentHdl created;
    sender->codes["C"].actions[BEHAVIOR_STEP_ACTION] = [&](ABC_Behavior*) {
        // late, which runs after sender, is already marked running while sender runs.
        lateState = late->GetRunState();
        sender->Send(40, early, 1.0f);          // ran already: next cycle
        sender->Send(40, late, 2.0f);           // running and later: this cycle
        sender->Send(40, sleeper, 3.0f);        // asleep: next cycle
        created = rt.NewAgent("Probe_Z");       // examined in this pass, but new: it does not run
    };
    for (Probe_Z* p : {early, sender, late}) p->Activate();
    rt.Cycle(FRAME);
    EXPECT_EQ(lateState, ABC_Agent::AGENT_RUNNING);
    EXPECT_EQ(late->Message(40), 1);
    // late got the message in this cycle, ran with it and went to sleep.
    EXPECT_EQ(late->GetRunState(), ABC_Agent::AGENT_ASLEEP);
    EXPECT_EQ(early->Message(40), 0);
    // early had run before the send, so the message woke it for the next cycle.
    EXPECT_EQ(early->GetRunState(), ABC_Agent::AGENT_WOKEN);
    EXPECT_EQ(sleeper->GetRunState(), ABC_Agent::AGENT_WOKEN);
    EXPECT_EQ(sleeper->Log(), "");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetRunState(), ABC_Agent::AGENT_NEW);
    // Five agents: the four probes and created.
    EXPECT_EQ(rt.GetNbAgents(), 5);

    rt.Cycle(FRAME);
    EXPECT_EQ(early->Message(40), 1);
    EXPECT_EQ(sleeper->Message(40), 1);
    EXPECT_EQ(late->Message(40), 0);            // examined without running: its list went back
}

TEST_F(ABC_ScriptManagerTest, PauseKeepsWokenAgentsAndTheirMessages)
{
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* plain = NewProbe();
    Probe_Z* hud = NewProbe();
    hud->SetFlags(AGENT_FLAG_RUN_IN_PAUSE);
    for (Probe_Z* p : {plain, hud}) p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    rt.Cycle(0.0f);
    // Due at 1.6 on a clock of 1.5.
    rt.SendTimed(9, plain, 0.1f, MSG_NO_PARAM);
    rt.BeginPause();
    plain->Receive(1, BaseObject_ZHdl(), 0.0f);
    hud->Receive(1, BaseObject_ZHdl(), 0.0f);
    // Three paused cycles of 0.5: the clock holds, plain stays woken with its message in the
    // inbox, and hud runs.
    for (int i = 0; i < 3; ++i) rt.Cycle(0.5f);
    EXPECT_FLOAT_EQ(rt.GetTime(), 1.5f);        // frozen: the timed message is not due
    EXPECT_EQ(rt.GetNbTimedMessages(), 1);
    EXPECT_EQ(plain->GetRunState(), ABC_Agent::AGENT_WOKEN);
    EXPECT_EQ(plain->Log(), "");
    EXPECT_EQ(plain->GetFirstMessage(ABC_Agent::MSGLIST_INBOX)->m_nId, 1);
    EXPECT_EQ(hud->Message(1), 0);              // it ran once and went back to sleep
    EXPECT_NE(hud->Log(), "");

    rt.EndPause();
    // The clock moves from 1.5 to 2.0, so the timed message due at 1.6 is delivered.
    rt.Cycle(0.5f);
    EXPECT_EQ(plain->Message(1), 1);
    EXPECT_EQ(plain->Message(9), 1);            // due now, delivered before it ran
    EXPECT_NE(plain->Log(), "");
}

TEST_F(ABC_ScriptManagerTest, ACycleFromABehaviourKeepsTheCallersMessages)
{
    // A's first behaviour runs a cycle of step 0 while B (later, running) and C (woken in
    // this pass) wait: they run inside it; A's messages and its other behaviour remain.
    ABC_ScriptManager& rt = *env.runtime;
    Probe_Z* a = NewProbe();
    Probe_Z* b = NewProbe();
    Probe_Z* c = NewProbe();
    std::vector<std::string> order;
    int seen10 = -1, seen11 = -1;
    for (Probe_Z* p : {b, c}) {
        p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
        p->codes["C"].actions[BEHAVIOR_STEP_ACTION] = [&order, p, b](ABC_Behavior*) {
            order.push_back(p == b ? "B" : "C");
        };
    }
    a->CallBehavior(&Probe_Z::B, BEHAVIOR_ACTIVATE);
    a->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);   // at the head: it runs first
    a->codes["C"].answers[BEHAVIOR_STOP_CONDITION] = 0;
    a->codes["C"].actions[BEHAVIOR_STEP_ACTION] = [&](ABC_Behavior*) {
        order.push_back("A1");
        // Message 50 wakes c in the middle of the pass, so the nested cycle runs it after b.
        a->Send(50, c, 0.0f);
        // A nested cycle of step 0 runs inside a's step; a's messages and its other behaviour must
        // survive it.
        rt.Cycle(0.0f);
        order.push_back("A1 after");
        seen10 = a->Message(10);
        seen11 = a->Message(11);
        EXPECT_EQ(rt.GetCurrentAgent(), a);
    };
    a->codes["B"].actions[BEHAVIOR_STEP_ACTION] = [&](ABC_Behavior*) {
        // a's other behaviour runs after the nested cycle and still sees message 11.
        order.push_back(a->Message(11) ? "A2 with 11" : "A2 without 11");
    };
    a->Receive(10, BaseObject_ZHdl(), 0.0f);
    a->Receive(11, BaseObject_ZHdl(), 0.0f);
    b->Activate();
    rt.Cycle(FRAME);
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "B", "C", "A1 after", "A2 with 11"}));
    EXPECT_EQ(seen10, 1);
    EXPECT_EQ(seen11, 1);
    EXPECT_EQ(rt.GetCurrentAgent(), nullptr);
    // After the outer cycle, neither a current agent nor a current behaviour is left set.
    EXPECT_EQ(ABC_Agent::currentBehavior, nullptr);
}

TEST_F(ABC_ScriptManagerTest, EngineParameterSetsByCommand)
{
    ABC_ScriptManager& rt = *env.runtime;
    char savedDF[sizeof(gData.m_szDFPath)];
    // The DF path in gData is global, so it is saved here and restored at the end.
    memcpy(savedDF, gData.m_szDFPath, sizeof(savedDF));
    strcpy(gData.m_szDFPath, "DB:>DF");
    // Adds the engine-parameter commands to the console.
    RegisterScriptCommands();
    struct Set { const char* object; const char* name; float first; };
    const Set sets[] = {
        {"DB:>DF>Parameters>Fast", "Fast", 1.0f}, {"DB:>DF>Parameters>Same1", "Same", 2.0f},
        {"DB:>DF>Parameters>Same2", "Same", 3.0f}, {"Elsewhere>Parameters>Slow", "Slow", 4.0f},
    };
    std::vector<EngineParametersHdl> loaded;
    for (const Set& s : sets) {
        std::array<float, 15> values{};
        values[0] = s.first;
        PayloadWriter w;
        // Each set is written as a record whose first parameter tells the sets apart, then loaded
        // into an EngineParameters object named by its path.
        WriteEngineParameters(w, s.object, s.name, values);
        std::vector<uint8_t> bytes = w.Data();
        loaded.push_back(env.Manager().NewObject(Name_Z("EngineParameters"), Name_Z(s.object)));
        void* cursor = bytes.data();
        loaded.back()->Load(&cursor);
    }
    Console_Z& console = *gData.m_pConsole;
    EXPECT_EQ(rt.GetCurrentEngineParameters(), nullptr);
    // Adding looks the name up under the DF path's Parameters folder: same1 finds Same1, so that
    // lookup ignores letter case.
    for (const char* line : {"AddParametersForEngine Fast", "AddParametersForEngine same1",
                             "AddParametersForEngine Same2", "AddParametersForEngine Slow",
                             "AddParametersForEngine Nothing"})
        console.InterpCommand(line);
    ASSERT_EQ(rt.GetNbEngineParameters(), 3);   // Slow lies under another path; Nothing is not loaded
    // The first set added becomes current.
    EXPECT_EQ(rt.GetCurrentEngineParameters()->GetParam(0), 1.0f);

    struct Case { const char* line; float current; };
    // SetCurrentEngine compares each set's own name field, which is Same for both Same1 and Same2.
    const Case cases[] = {
        {"SetCurrentEngine Same", 2.0f},        // the first of two sets of that name
        {"SetCurrentEngine Unknown", 2.0f},     // no match: unchanged
        {"SetCurrentEngine fast", 2.0f},        // the names are compared exactly
        {"SetCurrentEngine Fast", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console.InterpCommand(c.line);
        EXPECT_EQ(rt.GetCurrentEngineParameters()->GetParam(0), c.current);
    }
    // Cleared so that TimesSaid counts only the two help texts.
    env.console.Clear();
    console.InterpCommand("SetCurrentEngine");  // no argument: the help
    console.InterpCommand("AddParametersForEngine");
    EXPECT_EQ(env.TimesSaid("No Comment"), 2);
    EXPECT_EQ(rt.GetNbEngineParameters(), 3);
    memcpy(gData.m_szDFPath, savedDF, sizeof(savedDF));
}

// The agent rows are named by the classes' own AGENT_CLASS_Z lines: the class's C++ name
// on its C++ parent's, for the engine's table and for a class registered the same way.
TEST_F(ABC_ScriptManagerTest, AgentRowsAreNamedByTheirClassLines)
{
    ClassManager_Z& cm = env.Manager();
    // Registers ProbeChild_Z from its own class line, beside the engine's rows.
    cm.RegisterDeclared<ProbeChild_Z>();
    const struct { const char* name; const char* parent; const char* ancestor; } cases[] = {
        {"Agent_Z", "ABC_Agent", "ABC_Agent"},
        {"StreamAgent_Z", "ABC_Agent", "ABC_Agent"},
        {"Throwable_Z", "MovingAgent_Z", "AnimatedAgent_Z"},
        {"Breakable_Z", "Throwable_Z", "Agent_Z"},
        {"RtcAgent_Z", "AnimatedMsgAgent_Z", "Agent_Z"},
        {"ProbeChild_Z", "Probe_Z", "Agent_Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const s32 row = cm.GetClassIndex(Name_Z(c.name));
        ASSERT_GE(row, 0);
        EXPECT_EQ(cm.GetClassDesc(row).m_BaseName, Name_Z(c.parent));
        EXPECT_TRUE(cm.IsObjectInherit(Name_Z(c.name), Name_Z(c.ancestor)));
    }
    // GetClassText_Z gives the class's C++ name, and RegistryParent_Z names the parent its row is
    // filed under.
    EXPECT_STREQ(ProbeChild_Z::GetClassText_Z(), "ProbeChild_Z");
    EXPECT_STREQ(ProbeChild_Z::RegistryParent_Z::GetClassText_Z(), "Probe_Z");
}
