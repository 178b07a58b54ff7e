/*
 * Drives agent behaviours through the behaviour protocol and checks what the runtime asks of them.
 * The probe agents log each protocol code a behaviour is called with, and answer or act from the
 * per-behaviour tables in codes. A test sets those answers, wakes the agent with Run and compares
 * the log of one cycle. Door_Z, Lamp_Z and Neon_Z are written with the BehaveOnMessage and Behave
 * helpers and push their effects into gDoor. The fixture registers every agent class with
 * RuntimeTestEnv before any agent is made and holds the handles of the agents it makes.
 */
#include "ProbeAgent.h"
#include "Support/RuntimeTestEnv.h"
#include <gtest/gtest.h>

namespace {

// Shared by the three helper-written classes, so one vector shows the order of their actions
// across agents and cycles.
std::vector<std::string> gDoor;

// The pattern of the header's example: a one-step behaviour on a message, and one with a
// start condition and two steps.
class Door_Z : public Agent_Z {
    AGENT_CLASS_Z(Door_Z, Agent_Z)
public:
    static void InitClass()
    {
        Agent_Z::InitClass();
        DeclareClass<Door_Z>({&Door_Z::Open, &Door_Z::Shut});
    }
    int Open(behavior_state_type call, ABC_Behavior* b)
    {
        // When message 64 is present the helper calls DoOpen; the braced list is what the
        // behaviour is filed under, and activating CATEGORY_DEFAULT reaches it in the test below.
        return BehaveOnMessage(&Door_Z::Open, call, b, {{CAT_A, 1}}, 64, &Door_Z::DoOpen);
    }
    int Shut(behavior_state_type call, ABC_Behavior* b)
    {
        // Behave answers each protocol code through the lambda. The start condition waits for
        // message 65 and step 0's condition always passes. Step 0's action logs lock and moves to
        // step 1, whose action is asked as BEHAVIOR_STEP_ACTION + 2, logs done and sets step -1.
        // Codes without a case answer BEHAVIOR_NO_CODE, which here lets step 1's condition pass,
        // since done is logged.
        return Behave(&Door_Z::Shut, call, b, {}, [&](int value) {
            switch (value) {
            case BEHAVIOR_START_CONDITION: return int(Message(65));
            case BEHAVIOR_STEP_CONDITION + 0: return 1;
            case BEHAVIOR_STEP_ACTION + 0: gDoor.push_back("lock"); b->SetStep(1); return 1;
            case BEHAVIOR_STEP_ACTION + 2: gDoor.push_back("done"); b->SetStep(-1); return 1;
            default: return BEHAVIOR_NO_CODE;
            }
        });
    }
    // Called only once message 64 has been found, so the last message parameter is that message's:
    // 3 in the test below, logged as open 3.
    void DoOpen() { gDoor.push_back("open " + std::to_string(int(GetLastMessageParam()))); }
};

// A behaviour declared by a base class and overridden below it: the pointer to the base's
// member calls the override, and both pointers name the same instance.
class Lamp_Z : public Agent_Z {
    AGENT_CLASS_Z(Lamp_Z, Agent_Z)
public:
    static void InitClass()
    {
        Agent_Z::InitClass();
        DeclareClass<Lamp_Z>({&Lamp_Z::Glow});
    }
    // Virtual, so the member pointer &Lamp_Z::Glow that Lamp_Z files calls Neon_Z's override when
    // the agent is a Neon_Z.
    virtual int Glow(behavior_state_type call, ABC_Behavior* b)
    {
        return BehaveOnMessage(&Lamp_Z::Glow, call, b, {{CAT_B, 1}}, 1, &Lamp_Z::Base);
    }
    void Base() { gDoor.push_back("base"); }
};

class Neon_Z : public Lamp_Z {
    AGENT_CLASS_Z(Neon_Z, Lamp_Z)
public:
    static void InitClass()
    {
        Lamp_Z::InitClass();
        // Declares no behaviour of its own, so Glow stays filed under Lamp_Z's pointer.
        DeclareClass<Neon_Z>({});
    }
    int Glow(behavior_state_type call, ABC_Behavior* b) override
    {
        // Passes its own member pointer, yet the test finds one instance under both pointers, and
        // own is logged instead of base.
        return BehaveOnMessage(&Neon_Z::Glow, call, b, {{CAT_B, 1}}, 1, &Neon_Z::Own);
    }
    void Own() { gDoor.push_back("own"); }
};

class ABC_AgentTest : public ::testing::Test {
protected:
    // Each class is registered with its parent's name, and ProbeChild_Z and Neon_Z come after
    // their parents.
    ABC_AgentTest()
    {
        env.RegisterAgent<Probe_Z>("Probe_Z", "Agent_Z");
        env.RegisterAgent<ProbeChild_Z>("ProbeChild_Z", "Probe_Z");
        env.RegisterAgent<Door_Z>("Door_Z", "Agent_Z");
        env.RegisterAgent<Lamp_Z>("Lamp_Z", "Agent_Z");
        env.RegisterAgent<Neon_Z>("Neon_Z", "Lamp_Z");
        // gDoor is global and outlives the fixture, so each test starts with it empty.
        gDoor.clear();
    }
    Probe_Z* NewProbe(const char* className = "Probe_Z")
    {
        // The handle stays in handles, which keeps the agent alive for the whole test.
        handles.push_back(env.runtime->NewAgent(className));
        return static_cast<Probe_Z*>((ABC_Agent*)handles.back());
    }
    // One cycle with the agent woken; returns what its behaviours were called with.
    std::string Run(Probe_Z* p)
    {
        // Clearing first makes the returned log hold only this cycle's calls.
        p->log.clear();
        // An agent that has already run sleeps through later cycles and a new one does not run, so
        // without Activate the log would stay empty.
        p->Activate();
        env.runtime->Cycle(1.0f / 60.0f);
        return p->Log();
    }

    RuntimeTestEnv env;
    std::vector<ABC_AgentHdl> handles;
};

} // namespace

TEST_F(ABC_AgentTest, StartConditionThenStepZeroAndOnStart)
{
    Probe_Z* p = NewProbe();
    ProbeCode& c = p->codes["C"];
    c.answers[BEHAVIOR_START_CONDITION] = 0;
    // Activating creates the behaviour's instance; before it, Instance gives nullptr, as
    // ProtocolQueriesWithoutAnInstance shows.
    p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    ABC_Behavior* b = p->Instance(&Probe_Z::C);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(Run(p), "C:9");                   // not started: nothing else is called
    EXPECT_FALSE(b->IsStarted());

    // A step set before the start is not kept: stepAtStart reads 0, not 3, so the start resets the
    // step before the on-start action runs.
    b->SetStep(3);
    int stepAtStart = -5;
    c.answers[BEHAVIOR_START_CONDITION] = 1;
    c.actions[BEHAVIOR_ON_START] = [&](ABC_Behavior* i) { stepAtStart = i->GetStep(); };
    // No stop code answers 2 (no stop); no step condition answers 2 (true): the action runs.
    EXPECT_EQ(Run(p), "C:9 C:10 C:11 C:14 C:15");
    EXPECT_EQ(stepAtStart, 0);
    EXPECT_TRUE(b->IsStarted());
    EXPECT_EQ(p->CallBehavior(&Probe_Z::C, BEHAVIOR_IS_STARTED), 1);
    EXPECT_EQ(Run(p), "C:11 C:14 C:15");        // started: the start condition is not asked again
}

TEST_F(ABC_AgentTest, OnlyAStopConditionOfOneStops)
{
    Probe_Z* p = NewProbe();
    ProbeCode& c = p->codes["C"];
    c.answers[BEHAVIOR_STOP_CONDITION] = 2;
    p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    EXPECT_EQ(Run(p), "C:9 C:10 C:11 C:14 C:15");
    EXPECT_EQ(Run(p), "C:11 C:14 C:15");        // 2 does not stop it
    c.answers[BEHAVIOR_STOP_CONDITION] = 1;
    // A stop condition of 1 stops it: the stop test is followed only by the stop action, and no
    // step is asked.
    EXPECT_EQ(Run(p), "C:11 C:12");
    ABC_Behavior* b = p->Instance(&Probe_Z::C);
    EXPECT_FALSE(b->IsStarted());
    EXPECT_TRUE(b->IsActive());                 // still active: it may start again
    c.answers[BEHAVIOR_STOP_CONDITION] = 0;
    // Answering 0 again lets the same instance start anew, so the start condition and on-start
    // calls come back into the log.
    EXPECT_EQ(Run(p), "C:9 C:10 C:11 C:14 C:15");
}

TEST_F(ABC_AgentTest, StepsAddTwiceTheStepAndMinusOneStopsAtTheNextExecution)
{
    Probe_Z* p = NewProbe();
    ProbeCode& c = p->codes["C"];
    c.answers[BEHAVIOR_STOP_CONDITION] = 0;
    // Step 0's action moves to step 1. Steps are asked as BEHAVIOR_STEP_CONDITION + 2 × step, so
    // step 1's condition is the +2 code answered 0 here.
    c.actions[BEHAVIOR_STEP_ACTION] = [](ABC_Behavior* b) { b->SetStep(1); };
    c.answers[BEHAVIOR_STEP_CONDITION + 2] = 0;
    p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    EXPECT_EQ(Run(p), "C:9 C:10 C:11 C:14 C:15");
    EXPECT_EQ(p->CallBehavior(&Probe_Z::C, BEHAVIOR_GET_STEP), BEHAVIOR_NO_STEP);   // without an instance
    // The step lives on the instance, so only Instance shows it.
    EXPECT_EQ(p->Instance(&Probe_Z::C)->GetStep(), 1);
    EXPECT_EQ(Run(p), "C:11 C:16 C:13");        // step 1's condition is false: idle

    c.answers[BEHAVIOR_STEP_CONDITION + 2] = 1;
    // Step 1's action sets -1, which ends the behaviour at its next execution, not at once: this
    // run logs the step and nothing after it.
    c.actions[BEHAVIOR_STEP_ACTION + 2] = [](ABC_Behavior* b) { b->SetStep(-1); };
    EXPECT_EQ(Run(p), "C:11 C:16 C:17");
    // Finished: the stop test answers 1 without asking the code, and the stop action runs.
    EXPECT_EQ(Run(p), "C:12");
    EXPECT_FALSE(p->Instance(&Probe_Z::C)->IsStarted());
    EXPECT_EQ(Run(p), "C:9 C:10 C:11 C:14 C:15");   // then it starts again from step 0
}

TEST_F(ABC_AgentTest, BehaviourActivatedDuringAnExecutionRunsInIt)
{
    Probe_Z* p = NewProbe();
    p->codes["C"].actions[BEHAVIOR_STEP_ACTION] = [p](ABC_Behavior*) {
        // B is activated while C's step runs and is executed later in this same cycle, after C.
        p->CallBehavior(&Probe_Z::B, BEHAVIOR_ACTIVATE);
        p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);   // active already: unchanged, not run again
    };
    p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    EXPECT_EQ(Run(p), "C:9 C:10 C:11 C:14 C:15 B:9 B:10 B:11 B:14 B:15");
    // New instances go to the head of the list, so B, activated last, is first, although it ran
    // after C this cycle.
    EXPECT_EQ(p->GetBehaviorList()->GetFunction(), ABC_Agent::Func(&Probe_Z::B));   // newest first
}

TEST_F(ABC_AgentTest, CategoriesActivateThroughTheClassAndItsAncestors)
{
    struct Case { int category; const char* active; };
    const Case cases[] = {
        {CATEGORY_DEFAULT, "ABCD"},   // every behaviour has "cat_default"
        {CAT_A, "AD"},                // the class's own list and its parent's
        {CAT_B, "B"},
        {CAT_PRIVATE, ""},            // private holders are not activated
        {99, ""},                     // not declared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // A fresh ProbeChild_Z per case, so activations of an earlier case do not carry over; D is
        // its own behaviour, A to C come from Probe_Z.
        ProbeChild_Z* p = static_cast<ProbeChild_Z*>(NewProbe("ProbeChild_Z"));
        p->ActivateCategory(c.category);
        std::string active;
        if (p->CallBehavior(&Probe_Z::A, BEHAVIOR_IS_ACTIVE)) active += "A";
        if (p->CallBehavior(&Probe_Z::B, BEHAVIOR_IS_ACTIVE)) active += "B";
        if (p->CallBehavior(&Probe_Z::C, BEHAVIOR_IS_ACTIVE)) active += "C";
        if (p->CallBehavior(&ProbeChild_Z::D, BEHAVIOR_IS_ACTIVE)) active += "D";
        EXPECT_EQ(active, c.active);
        EXPECT_EQ(p->GetCategory("cat_default"), -1);   // names are not kept
    }
}

TEST_F(ABC_AgentTest, DeactivateCategoryAndResets)
{
    Probe_Z* p = NewProbe();
    p->ActivateCategory(CATEGORY_DEFAULT);
    // The run starts the behaviours, so the resets below have started state to clear.
    Run(p);
    ABC_Behavior* a = p->Instance(&Probe_Z::A);
    ABC_Behavior* b = p->Instance(&Probe_Z::B);
    ABC_Behavior* c = p->Instance(&Probe_Z::C);
    p->DeactivateCategory(CAT_PRIVATE);         // A holds it privately
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive() && c->IsActive());

    p->ActivateCategory(CATEGORY_DEFAULT);
    Run(p);
    b->SetStep(2);
    DynArray_Z<int, 4> keep;
    keep.Add(CAT_B);
    // B holds a kept category and keeps being active, started and at step 2; A and C are left
    // neither active nor started.
    p->ResetAllBehaviorsExceptCategories(keep);
    EXPECT_TRUE(b->IsActive() && b->IsStarted());
    EXPECT_EQ(b->GetStep(), 2);
    EXPECT_FALSE(a->IsActive() || a->IsStarted() || c->IsActive() || c->IsStarted());

    keep.Empty();
    // With nothing kept, B is reset as well and its step goes back to 0.
    p->ResetAllBehaviorsExceptCategories(keep);
    EXPECT_FALSE(b->IsActive() || b->IsStarted());
    EXPECT_EQ(b->GetStep(), 0);

    p->ActivateCategory(CATEGORY_DEFAULT);
    p->DeactivateAllBehaviors();
    EXPECT_FALSE(a->IsActive() || b->IsActive() || c->IsActive());
    // With every behaviour inactive, the cycle calls none of them.
    EXPECT_EQ(Run(p), "");
}

TEST_F(ABC_AgentTest, ProtocolQueriesWithoutAnInstance)
{
    Probe_Z* p = NewProbe();
    // These queries answer from the class's declarations without making an instance, as the
    // nullptr from Instance below confirms.
    EXPECT_EQ(p->CallBehavior(&Probe_Z::A, BEHAVIOR_IS_ACTIVE), 0);
    EXPECT_EQ(p->CallBehavior(&Probe_Z::A, BEHAVIOR_IS_STARTED), 0);
    EXPECT_EQ(p->CallBehavior(&Probe_Z::A, BEHAVIOR_EXISTS), 1);
    EXPECT_EQ(p->CallBehavior(&Probe_Z::A, BEHAVIOR_DEACTIVATE), 1);   // nothing to do
    EXPECT_EQ(p->Instance(&Probe_Z::A), nullptr);
    p->CallBehavior(&Probe_Z::A, BEHAVIOR_ACTIVATE);
    ABC_Behavior* a = p->Instance(&Probe_Z::A);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->HasPublicCategory(CATEGORY_DEFAULT), 1);
    EXPECT_EQ(a->HasPublicCategory(CAT_A), 1);
    EXPECT_EQ(a->HasPublicCategory(CAT_PRIVATE), 0);
    // A holds CAT_PRIVATE: HasCategory sees it, HasPublicCategory does not.
    EXPECT_TRUE(a->HasCategory(CAT_PRIVATE));
    p->CallBehavior(&Probe_Z::A, BEHAVIOR_DEACTIVATE);
    EXPECT_FALSE(a->IsActive());
    Run(p);
    p->CallBehavior(&Probe_Z::A, BEHAVIOR_ACTIVATE);
    // Activating and running again starts A, so RESTART has a started state to clear.
    Run(p);
    EXPECT_TRUE(a->IsStarted());
    p->CallBehavior(&Probe_Z::A, BEHAVIOR_RESTART);
    EXPECT_FALSE(a->IsStarted());
}

TEST_F(ABC_AgentTest, MessageListsFlushesAndCursors)
{
    Probe_Z* p = NewProbe();
    Probe_Z* from = NewProbe();
    from->Send(7, p, 1.5f);
    p->Receive(8, BaseObject_ZHdl(), MSG_NO_PARAM);
    // The cycle moves the inbox into the current list, which is the list Message searches: 7 with
    // its sender and 1.5, and 8 with no sender.
    env.runtime->Cycle(0.0f);                   // p runs: 7 and 8 are its current list
    EXPECT_EQ(p->Message(9), 0);
    EXPECT_EQ(p->GetLastMessageId(), 0);        // untouched by a miss
    // A hit sets the last id, sender and parameter that are read just below.
    ASSERT_EQ(p->Message(7), 1);
    EXPECT_EQ(p->GetLastMessageSender().GetPtr(), from);
    EXPECT_EQ(p->GetLastMessageParam(), 1.5f);
    EXPECT_EQ(p->Message(7), 1);                // the same record again

    // Messages received after the cycle go to the inbox in arrival order, while the current list
    // keeps 7 and 8.
    from->Send(7, p, 2.5f);
    p->Receive(10, from->GetHandle(), 0.0f);
    p->Receive(11, BaseObject_ZHdl(), 0.0f);
    EXPECT_EQ(p->GetFirstMessage(ABC_Agent::MSGLIST_CURRENT)->m_nId, 7);
    std::vector<int> inbox;
    for (ABC_Message* m = p->GetFirstMessage(ABC_Agent::MSGLIST_INBOX); m; m = p->GetNextMessage(ABC_Agent::MSGLIST_INBOX))
        inbox.push_back(m->m_nId);
    EXPECT_EQ(inbox, (std::vector<int>{7, 10, 11}));
    EXPECT_EQ(p->GetNextMessage(ABC_Agent::MSGLIST_CURRENT)->m_nId, 8);   // its own cursor
    EXPECT_EQ(p->GetFirstMessage(ABC_Agent::MSGLIST_NONE), nullptr);

    // Message now misses 7 although the inbox still holds one, so Message reads only the current
    // list.
    EXPECT_EQ(p->FlushMessage(7), 1);           // the current list's copy only
    EXPECT_EQ(p->Message(7), 0);
    EXPECT_EQ(p->GetFirstMessage(ABC_Agent::MSGLIST_INBOX)->m_nId, 7);
    EXPECT_EQ(p->FlushMessage(7), 1);           // then the inbox's
    EXPECT_EQ(p->GetFirstMessage(ABC_Agent::MSGLIST_INBOX)->m_nId, 10);
    EXPECT_EQ(p->FlushMessage(7), 0);

    // The inbox is now 10 from `from`, 11, and this 10 with no sender.
    p->Receive(10, BaseObject_ZHdl(), 0.0f);
    EXPECT_EQ(p->FlushEveryMessage(10, from), 1);   // only the one from `from`
    std::vector<int> left;
    for (ABC_Message* m = p->GetFirstMessage(ABC_Agent::MSGLIST_INBOX); m; m = p->GetNextMessage(ABC_Agent::MSGLIST_INBOX))
        left.push_back(m->m_nId);
    EXPECT_EQ(left, (std::vector<int>{11, 10}));
    p->Receive(12, BaseObject_ZHdl(), 0.0f);        // the tail stayed right
    // That leaves the 10 with no sender, which this call removes; a second call finds none and
    // answers 0.
    EXPECT_EQ(p->FlushEveryMessage(10, nullptr), 1);
    EXPECT_EQ(p->FlushEveryMessage(10, nullptr), 0);

    // Left now: 8 in the current list, 11 and 12 in the inbox; each flushed record goes back to
    // the runtime's free pool.
    const s32 freeBefore = env.runtime->GetNbFreeMessages();
    EXPECT_EQ(p->FlushAllMessages(), 1);
    EXPECT_EQ(env.runtime->GetNbFreeMessages(), freeBefore + 3);   // 8, 11 and 12
    EXPECT_EQ(p->FlushAllMessages(), 0);
}

TEST_F(ABC_AgentTest, WakeRules)
{
    Probe_Z* p = NewProbe();
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_NEW);
    // Deactivating a new agent leaves it new.
    p->Deactivate();
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_NEW);
    env.runtime->Cycle(0.0f);
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_NEW);   // new agents do not run
    // Receiving a message wakes it.
    p->Receive(3, BaseObject_ZHdl(), 0.0f);
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_WOKEN);
    env.runtime->Cycle(0.0f);
    // After its run a woken agent goes to sleep.
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_ASLEEP);
    p->Activate();
    // Deactivate undoes an Activate whose run has not come yet.
    p->Deactivate();
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_ASLEEP);

    // During its own execution a message wakes it for the next cycle.
    p->codes["C"].actions[BEHAVIOR_STEP_ACTION] = [p](ABC_Behavior*) {
        if (p->Message(3)) p->Receive(4, BaseObject_ZHdl(), 0.0f);
    };
    p->CallBehavior(&Probe_Z::C, BEHAVIOR_ACTIVATE);
    p->Receive(3, BaseObject_ZHdl(), 0.0f);
    // Message 4, received while p runs, wakes it again, so it ends this cycle woken rather than
    // asleep.
    env.runtime->Cycle(0.0f);
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_WOKEN);
    env.runtime->Cycle(0.0f);
    // Message 4 is read in the following cycle, after which p sleeps.
    EXPECT_EQ(p->Message(4), 1);
    EXPECT_EQ(p->GetRunState(), ABC_Agent::AGENT_ASLEEP);
}

TEST_F(ABC_AgentTest, AgentClassesWrittenWithTheHelpers)
{
    ABC_AgentHdl door = env.runtime->NewAgent("Door_Z");
    ABC_AgentHdl neon = env.runtime->NewAgent("Neon_Z");
    door->ActivateCategory(CATEGORY_DEFAULT);
    neon->ActivateCategory(CAT_B);                  // filed by Lamp_Z with its own pointer
    // Lamp's Glow and Neon's override share one instance, so CAT_B made only one behaviour.
    EXPECT_EQ(neon->GetBehaviorList()->m_pNext, nullptr);
    env.runtime->Send(64, door, 3.0f);
    env.runtime->Send(65, door, MSG_NO_PARAM);
    env.runtime->Send(1, neon, MSG_NO_PARAM);
    // In the first cycle the door opens with parameter 3, Shut starts on 65 and locks, and the
    // neon runs its own Glow.
    env.runtime->Cycle(0.0f);
    // The door sleeps after each run and no message is left to wake it, so Activate lets Shut's
    // remaining step run.
    door->Activate();
    env.runtime->Cycle(0.0f);
    door->Activate();
    env.runtime->Cycle(0.0f);
    // Neon's override ran, not Lamp_Z::Base: base never appears.
    EXPECT_EQ(gDoor, (std::vector<std::string>{"open 3", "lock", "own", "done"}));
    EXPECT_EQ(neon->GetBehavior(ABC_Agent::Func(&Lamp_Z::Glow)), neon->GetBehavior(ABC_Agent::Func(&Neon_Z::Glow)));
}
