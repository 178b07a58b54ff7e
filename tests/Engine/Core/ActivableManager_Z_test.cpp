/*
 * Tests the activable manager's ordered, doubly linked list of members. The members are Beat_Z
 * manipulators that log their label to gBeats on each heartbeat and count activation callbacks.
 * The fixture registers the class, points the global data at a local manager, and on teardown
 * drops its handles and runs handle collection before unhooking. Order() walks head to tail and
 * checks every back link, so each ordering check also checks the list's integrity. Cases cover
 * group order, pause, repeated activation, removal, collection, and changes made by a heartbeat
 * during the walk.
 */
#include "Core/ActivableManager_Z.h"
#include "Core/Manipulator_Z.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by every member, so its order is the order in which the manager ran them; it is cleared
// before each check.
std::vector<std::string> gBeats;

// A manipulator that logs its heartbeats by name.
class Beat_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(Beat_Z, Manipulator_Z)
public:
    void Update(f32) override
    {
        gBeats.push_back(m_Label);
        // Lets a test run code in the middle of the manager's walk.
        if (onBeat) onBeat();
    }
    void ActionOnActivate() override { ++activations; }
    void ActionOnDeactivate() override { ++deactivations; }
    std::string m_Label;
    int activations = 0, deactivations = 0;
    std::function<void()> onBeat;
};

class ActivableManagerTest : public ::testing::Test {
protected:
    ActivableManagerTest()
    {
        // Registering under "Beat" lets Make() create members by name, and the collection test
        // reaches this manager through gData.
        env.Manager().Register<Beat_Z>("Beat", "Manipulator");
        gData.m_pActivableManager = &manager;
        gBeats.clear();
    }
    ~ActivableManagerTest() override
    {
        // The list's links hold the members: the collector takes them, then the manager goes.
        for (Manipulator_ZHdl& h : made) h = Manipulator_ZHdl();
        env.Manager().CheckHandles();
        gData.m_pActivableManager = nullptr;
    }
    Beat_Z* Make(const char* label, bool active = true)
    {
        made.push_back(env.Manager().NewObject("Beat"));
        // The downcast holds because every object in made was created from the "Beat" class.
        Beat_Z* b = static_cast<Beat_Z*>((Manipulator_Z*)made.back());
        b->m_Label = label;
        if (active) b->Activate();
        return b;
    }
    // Labels from head to tail, checking the backward links on the way.
    std::string Order()
    {
        std::string s;
        Activable_Z* previous = nullptr;
        for (Activable_Z* a = manager.GetHead(); a; a = a->GetNext()) {
            EXPECT_EQ(a->GetPrevious(), previous);
            s += static_cast<Beat_Z*>(a)->m_Label;
            previous = a;
        }
        // The tail must be the last member reached, or an empty list's null.
        EXPECT_EQ(manager.GetTail(), previous);
        return s;
    }

    TestEngine<> env;
    ActivableManager_Z manager;
    std::vector<Manipulator_ZHdl> made;
};

} // namespace

TEST_F(ActivableManagerTest, GroupsOrderTheList)
{
    struct Case { const char* name; bool withTail; const char* order; };
    const Case cases[] = {
        {"a group-9 member at the tail", true, "YZXW"},   // 1, 5, 5, 9
        {"from an empty list", false, "YXZ"},             // the highest group present: later ones last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withTail) Make("W");
        Beat_Z* x = Make("X");
        Beat_Z* y = Make("Y");
        Beat_Z* z = Make("Z");
        x->SetGroup(ACTIVABLE_GROUP_DYNAMIC);
        y->SetGroup(ACTIVABLE_GROUP_MOVE);
        z->SetGroup(ACTIVABLE_GROUP_DYNAMIC);
        EXPECT_EQ(Order(), c.order);
        gBeats.clear();
        manager.Update(0.1f);
        std::string beats;
        for (const std::string& b : gBeats) beats += b;
        EXPECT_EQ(beats, c.order);
        // Removing every member makes the next case start from an empty list.
        for (Manipulator_ZHdl& h : made) manager.Remove(h);
        made.clear();
        EXPECT_EQ(manager.GetHead(), nullptr);
    }
}

TEST_F(ActivableManagerTest, SameGroupChangesNothingAndInitAppends)
{
    Beat_Z* a = Make("A");
    a->SetGroup(ACTIVABLE_GROUP_MOVE);
    Make("B");                                  // group 9, appended
    Beat_Z* c = Make("C");
    c->SetGroup(ACTIVABLE_GROUP_ANIM);
    Beat_Z* d = Make("D");                      // group 9 behind everything
    d->SetGroup(ACTIVABLE_GROUP_DEFAULT);       // unchanged: stays where Init put it
    // C's group sorts ahead of A's move group, and D stays behind B because an unchanged group
    // leaves it where it was appended.
    EXPECT_EQ(Order(), "CABD");
    Beat_Z* e = Make("E");
    e->SetGroup(ACTIVABLE_GROUP_MOVE);
    EXPECT_EQ(Order(), "CEABD");                // first of its group
    a->SetGroup(ACTIVABLE_GROUP_DEFAULT);       // to the tail
    EXPECT_EQ(Order(), "CEBDA");
}

TEST_F(ActivableManagerTest, OnlyGroupEightInPause)
{
    Beat_Z* mover = Make("M");
    mover->SetGroup(ACTIVABLE_GROUP_MOVE);
    Beat_Z* hud = Make("H");
    hud->SetGroup(ACTIVABLE_GROUP_PAUSE);
    Beat_Z* idle = Make("I", false);
    manager.BeginPause();
    manager.Update(0.25f);
    manager.EndPause();
    EXPECT_EQ(gBeats, (std::vector<std::string>{"H"}));
    // Running time grows only for members that got a heartbeat.
    EXPECT_FLOAT_EQ(hud->GetRunningTime(), 0.25f);
    EXPECT_FLOAT_EQ(mover->GetRunningTime(), 0.0f);
    manager.Update(0.25f);
    EXPECT_EQ(gBeats, (std::vector<std::string>{"H", "M", "H"}));
    EXPECT_FLOAT_EQ(idle->GetRunningTime(), 0.0f);   // inactive: nothing
}

TEST_F(ActivableManagerTest, ActivationRestartAndRemoval)
{
    Beat_Z* a = Make("A", false);
    a->Activate();
    a->Activate();
    // A second Activate on an active member fires no second callback; Deactivate behaves the same
    // way below.
    EXPECT_EQ(a->activations, 1);
    manager.Update(0.5f);
    a->Deactivate();
    a->Deactivate();
    EXPECT_EQ(a->deactivations, 1);
    EXPECT_FLOAT_EQ(a->GetRunningTime(), 0.5f);     // kept while inactive
    a->Restart();
    EXPECT_TRUE(a->IsActive());
    // Restart both reactivates the member and resets its running time.
    EXPECT_FLOAT_EQ(a->GetRunningTime(), 0.0f);

    Make("B");
    Make("C");
    manager.Remove(made[0]);                        // the head
    EXPECT_EQ(Order(), "BC");
    // made[0] is still held but no longer listed, so this Remove changes nothing.
    manager.Remove(made[0]);                        // not listed: nothing
    EXPECT_EQ(Order(), "BC");
    Make("D");
    manager.Remove(made[3]);                        // the tail
    EXPECT_EQ(Order(), "BC");
    manager.Remove(made[1]);
    manager.Remove(made[2]);                        // the only member
    EXPECT_EQ(Order(), "");
    EXPECT_EQ(manager.GetTail(), nullptr);
}

TEST_F(ActivableManagerTest, AMemberLeavesTheListWhenCollected)
{
    Make("A");
    Make("B");
    Make("C");
    made[1] = Manipulator_ZHdl();                   // B's owner lets it go: the links still hold it
    EXPECT_EQ(Order(), "ABC");
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, [] {
        for (Activable_Z* a = gData.m_pActivableManager->GetHead(); a; a = a->GetNext())
            if (static_cast<Beat_Z*>(a)->m_Label != "B") a->MarkHandles();
    });
    env.Manager().CheckHandles();
    // The marker is unhooked so later collections do not reach into this test's lambda.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, nullptr);
    EXPECT_EQ(Order(), "AC");
}

TEST_F(ActivableManagerTest, AHeartbeatChangesWhatRunsAfterIt)
{
    // Each member runs as it stands when the walk reaches it: what a heartbeat wakes, sends
    // to sleep, pauses or takes out of the list counts for the members after it.
    struct Case {
        const char* name;
        std::function<void(ActivableManager_Z&, std::vector<Manipulator_ZHdl>&, std::vector<Beat_Z*>&)> onA;
        std::vector<std::string> beats;
    };
    const Case cases[] = {
        {"nothing", nullptr, {"A", "C", "E"}},
        {"wakes D", [](ActivableManager_Z&, std::vector<Manipulator_ZHdl>&, std::vector<Beat_Z*>& b) { b[3]->Activate(); }, {"A", "C", "D", "E"}},
        {"stops C and E", [](ActivableManager_Z&, std::vector<Manipulator_ZHdl>&, std::vector<Beat_Z*>& b) { b[2]->Deactivate(); b[4]->Deactivate(); }, {"A"}},
        {"pauses", [](ActivableManager_Z& m, std::vector<Manipulator_ZHdl>&, std::vector<Beat_Z*>&) { m.BeginPause(); }, {"A"}},
        {"takes C out", [](ActivableManager_Z& m, std::vector<Manipulator_ZHdl>& made, std::vector<Beat_Z*>&) { m.Remove(made[2]); }, {"A", "E"}},
        // its next link goes with it: the walk ends there
        {"takes itself out", [](ActivableManager_Z& m, std::vector<Manipulator_ZHdl>& made, std::vector<Beat_Z*>&) { m.Remove(made[0]); }, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "pauses" case leaves the manager paused, so each case starts by ending any pause.
        manager.EndPause();
        for (Manipulator_ZHdl& h : made) manager.Remove(h);
        made.clear();
        std::vector<Beat_Z*> b = {Make("A"), Make("B", false), Make("C"), Make("D", false), Make("E")};
        b[0]->SetGroup(ACTIVABLE_GROUP_PAUSE);      // still first: the pause group leads
        // The heartbeat captures b by reference, which stays valid because the update runs within
        // this loop pass.
        if (c.onA) b[0]->onBeat = [&c, this, &b] { c.onA(manager, made, b); };
        gBeats.clear();
        manager.Update(0.1f);
        EXPECT_EQ(gBeats, c.beats);
    }
    manager.EndPause();
}
