// The script input manager: contexts, their messages and receivers, and the per-frame
// comparison of the devices' buttons, gestures and third axis.
#include "Support/ShellTestEnv.h"
#include "Services/InputPlatForm_Z.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ScriptInputManager_Z_testSuite {

// Tests the script input manager with a fake input platform put in gData, whose device records the
// test fills by hand. Each Frame runs the manager's Update for one sixtieth of a second, comparing
// the devices' flags and axis values with the last frame's, and recorder agents append every
// message they receive to one shared log. Got is one log entry, the receiver's tag, message id and
// float parameter, compared field by field so whole logs can be matched in order. InputEnv swaps
// the global input pointer in and back out, and clears the log at both ends so each test sees only
// its own messages.
struct Got {
    std::string who;
    int id;
    float param;
    bool operator==(const Got& o) const { return who == o.who && id == o.id && param == o.param; }
};
// Prints an entry as tag:id(param) so a mismatched log shows readable entries.
std::ostream& operator<<(std::ostream& os, const Got& g) { return os << g.who << ":" << g.id << "(" << g.param << ")"; }

// The function-local static gives all recorders one log, created on first use.
std::vector<Got>& Log()
{
    static std::vector<Got> log;
    return log;
}

class InputRec_Z : public Agent_Z {
    AGENT_CLASS_Z(InputRec_Z, Agent_Z)
public:
    static void InitClass() { Agent_Z::InitClass(); DeclareClass<InputRec_Z>({}); }
    // Records the message first, then hands it to Agent_Z's own Receive.
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        Log().push_back({tag, id, p});
        Agent_Z::Receive(id, sender, p);
    }
    // Set by InputEnv::Rec right after creation; it tells the receivers apart in the log.
    std::string tag;
};

// Device records the test fills by hand.
class FakeInput : public InputPlatForm_Z {
public:
    // Appends a device with only its active flag set from the argument and returns the stored
    // record, so the test edits it in place.
    InputDevice& Add(bool active = true)
    {
        InputDevice d;
        d.m_bActive = active ? 1 : 0;
        return AppendDevice(d);
    }
    // The device pointer is dereferenced unchecked, so i must name a device already added.
    InputDevice& Dev(long i) { return *GetDevice(i); }
};

class InputEnv : public ShellTestEnv {
public:
    // Registers the recorder class and points gData.m_pInput at the fake, keeping the previous
    // pointer for the destructor.
    InputEnv()
    {
        Log().clear();
        InputRec_Z::InitClass();
        cm().Register<InputRec_Z>("InputRec_Z", "Agent_Z");
        saved = gData.m_pInput;
        gData.m_pInput = &input;
    }
    // Restores the input pointer, then drops the agent handles before CleanClass so no recorder
    // outlives its class.
    ~InputEnv()
    {
        gData.m_pInput = saved;
        agents.clear();
        InputRec_Z::CleanClass();
        Log().clear();
    }
    ABC_AgentHdl Rec(const char* tag)
    {
        ABC_AgentHdl h = sm->NewAgent(Name_Z("InputRec_Z"), nullptr);
        static_cast<InputRec_Z*>(h.GetPtr())->tag = tag;
        agents.push_back(h);
        return h;
    }
    ScriptInputManager_Z& sim() { return *gData.m_pScriptInputManager; }
    void Frame() { sim().Update(1.0f / 60.0f); }
    void Press(long device, int button, bool down)
    {
        // 0xFF marks a button held and 0 released; each Press runs a frame so the manager sees the
        // change at once.
        input.Dev(device).m_Flags[button] = down ? 0xFF : 0;
        Frame();
    }

    FakeInput input;
    InputPlatForm_Z* saved = nullptr;
    std::vector<ABC_AgentHdl> agents;
};

TEST(ScriptInputManager_Z, TheCursorContextSendsTheAButtonsPressAndRelease)
{
    InputEnv env;
    env.input.Add();
    ABC_AgentHdl r = env.Rec("r");
    env.sim().SetCurrentContext(0, INPUT_CONTEXT_CURSOR);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 0, r);
    // This first frame records the starting state, so the presses that follow are changes against
    // it.
    env.Frame();
    env.Press(0, INPUT_BUTTON_A, true);
    env.Press(0, INPUT_BUTTON_A, false);
    env.Press(0, INPUT_BUTTON_B, true);
    env.Press(0, INPUT_BUTTON_B, false);
    env.Press(0, INPUT_BUTTON_PLUS, true);   // no message in this context
    // In the cursor context A gives 314 down and 316 up, B gives 315 and 317; the parameter is the
    // device number, 0 here.
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 314, 0.0f}, {"r", 316, 0.0f}, {"r", 315, 0.0f}, {"r", 317, 0.0f}}));
}

TEST(ScriptInputManager_Z, ThePlayerContextSendsToThePlayerThenTheReceivers)
{
    InputEnv env;
    env.input.Add();
    ABC_AgentHdl p = env.Rec("p"), r = env.Rec("r");
    env.sim().SetCurrentContext(0, INPUT_CONTEXT_PLAYER);
    env.sim().SetPlayerForDeviceAndContext(p, 0, INPUT_CONTEXT_PLAYER);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_PLAYER, 0, r);
    env.Frame();
    // In the player context B sends 180 on press and nothing on release, A sends 103 on press and
    // 102 on release, each to the player before the receivers.
    env.Press(0, INPUT_BUTTON_B, true);
    env.Press(0, INPUT_BUTTON_B, false);    // nothing
    env.Press(0, INPUT_BUTTON_A, true);
    env.Press(0, INPUT_BUTTON_A, false);
    EXPECT_EQ(Log(), (std::vector<Got>{{"p", 180, 0.0f}, {"r", 180, 0.0f}, {"p", 103, 0.0f}, {"r", 103, 0.0f},
                                       {"p", 102, 0.0f}, {"r", 102, 0.0f}}));
    // The race player's context: A press and B press only.
    Log().clear();
    // Here only the presses send, A 103 and B 180; p is player of the player context only, so just
    // r hears them.
    env.sim().SetCurrentContext(0, INPUT_CONTEXT_RACEPLAYER);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_RACEPLAYER, 0, r);
    env.Press(0, INPUT_BUTTON_A, true);
    env.Press(0, INPUT_BUTTON_A, false);
    env.Press(0, INPUT_BUTTON_B, true);
    env.Press(0, INPUT_BUTTON_B, false);
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 103, 0.0f}, {"r", 180, 0.0f}}));   // its own player: none
    // The player taken away: only the receivers.
    Log().clear();
    env.sim().SetCurrentContext(0, INPUT_CONTEXT_PLAYER);
    // Without a player the same press reaches the receivers alone.
    env.sim().RemovePlayerForDeviceAndContext(p, 0, INPUT_CONTEXT_PLAYER);
    env.Press(0, INPUT_BUTTON_A, true);
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 103, 0.0f}}));
}

TEST(ScriptInputManager_Z, ADeviceWithoutReceiversUsesDeviceZeros)
{
    InputEnv env;
    for (int i = 0; i < 3; ++i) env.input.Add();
    ABC_AgentHdl r0 = env.Rec("r0"), r1 = env.Rec("r1");
    // Device 0 gets no context of its own here; only devices 1 and 2 do.
    env.sim().SetCurrentContext(2, INPUT_CONTEXT_CURSOR);
    env.sim().SetCurrentContext(1, INPUT_CONTEXT_CURSOR);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 0, r0);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 1, r1);
    env.Frame();
    // Device 2 has no receivers, so its press goes to device 0's receiver, still with parameter 2;
    // device 1 uses its own r1.
    env.Press(2, INPUT_BUTTON_A, true);
    env.Press(1, INPUT_BUTTON_A, true);
    EXPECT_EQ(Log(), (std::vector<Got>{{"r0", 314, 2.0f}, {"r1", 314, 1.0f}}));
}

TEST(ScriptInputManager_Z, ReceiversAreKeptOnceAndInOrder)
{
    InputEnv env;
    env.input.Add();
    ABC_AgentHdl a = env.Rec("a"), b = env.Rec("b"), c = env.Rec("c");
    ScriptInputManager_Z& s = env.sim();
    s.SetCurrentContext(0, INPUT_CONTEXT_CURSOR);
    // a and b are added twice; the repeats are ignored, leaving a, b, c in the order first added.
    for (ABC_AgentHdl* h : {&a, &b, &a, &c, &b}) s.AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 0, *h);
    EXPECT_EQ(s.GetContext(INPUT_CONTEXT_CURSOR)->m_Receivers[0].GetSize(), 3);
    // SendEvent delivers at once, without a frame, to the stored receivers in order.
    s.SendEvent(314, 0, 0.0f);
    s.RemoveAgentFromContextAndDevice(INPUT_CONTEXT_CURSOR, 0, b);
    s.RemoveAgentFromContextAndDevice(INPUT_CONTEXT_CURSOR, 0, b);   // not there any more: nothing
    s.SendEvent(316, 0, 0.0f);
    s.SendEvent(0, 0, 0.0f);     // message 0: nothing
    EXPECT_EQ(Log(), (std::vector<Got>{{"a", 314, 0.0f}, {"b", 314, 0.0f}, {"c", 314, 0.0f}, {"a", 316, 0.0f},
                                       {"c", 316, 0.0f}}));
}

TEST(ScriptInputManager_Z, AButtonHeldWhenADeviceAppearsIsOnePress)
{
    InputEnv env;
    ABC_AgentHdl r = env.Rec("r");
    env.sim().SetCurrentContext(0, INPUT_CONTEXT_CURSOR);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 0, r);
    env.Frame();   // no device yet
    InputDevice& d = env.input.Add();
    d.m_Flags[INPUT_BUTTON_A] = 0xFF;
    d.m_Values[2] = 50;   // its axis as it is: no message for it
    // The first frame with the device sees A already held and sends one press; the second frame
    // sees no change and sends nothing.
    env.Frame();
    env.Frame();
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 314, 0.0f}}));
}

TEST(ScriptInputManager_Z, OnlyTheFirstSixEnabledDevicesReport)
{
    InputEnv env;
    for (int i = 0; i < 8; ++i) env.input.Add(i != 3);   // device 3 disabled
    ABC_AgentHdl r = env.Rec("r");
    for (long d = 0; d < 6; ++d) env.sim().SetCurrentContext(d, INPUT_CONTEXT_CURSOR);
    env.sim().AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 0, r);
    env.Frame();
    // Only device 5's press reaches r, with parameter 5: device 3 is inactive, and neither 6 nor 7
    // was given a context above.
    for (long d : {3L, 6L, 7L, 5L}) env.Press(d, INPUT_BUTTON_A, true);
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 314, 5.0f}}));
    // Device 3 enabled again: its button was recorded all along, so no late press.
    Log().clear();
    env.input.Dev(3).m_bActive = 1;
    env.Frame();
    EXPECT_TRUE(Log().empty());
}

TEST(ScriptInputManager_Z, TheThirdAxisActsAsButtonsSevenAndEight)
{
    InputEnv env;
    env.input.Add();
    ABC_AgentHdl r = env.Rec("r");
    ScriptInputManager_Z& s = env.sim();
    // A new context comes back as number 5 and starts with no messages of its own.
    const long ctx = s.CreateContext();
    EXPECT_EQ(ctx, 5);
    // Axis 2 takes the place of buttons 7 and 8 here, each with its own down and up message.
    s.SetContextMessageDown(ctx, 8, 501);
    s.SetContextMessageUp(ctx, 8, 502);
    s.SetContextMessageDown(ctx, 7, 503);
    s.SetContextMessageUp(ctx, 7, 504);
    s.SetCurrentContext(0, ctx);
    s.AddAgentToContextAndDevice(ctx, 0, r);
    env.Frame();
    // Traced: -10 sends nothing, -11 presses button 8 (501), -40 keeps it held, 0 releases it
    // (502), 10 nothing, 11 presses button 7 (503), so a value past 10 either way counts and 10
    // does not.
    for (s16 v : {-10, -11, -40, 0, 10, 11, -11}) {
        env.input.Dev(0).m_Values[2] = v;
        env.Frame();
    }
    // From 11 to -11 at once: button 8's change first, then button 7's.
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 501, 0.0f}, {"r", 502, 0.0f}, {"r", 503, 0.0f}, {"r", 501, 0.0f},
                                       {"r", 504, 0.0f}}));
}

TEST(ScriptInputManager_Z, RecognisedGesturesSendTheirMessageAndValue)
{
    InputEnv env;
    env.input.Add();
    ABC_AgentHdl r = env.Rec("r");
    ScriptInputManager_Z& s = env.sim();
    // Gesture slots 3 and 19 get a message and a value; the unknown name falls to id 0.
    s.SetContextMessageMovementId(INPUT_CONTEXT_PLAYER, 3, 345, 0.75f);
    s.SetContextMessageMovementId(INPUT_CONTEXT_PLAYER, 19, 346, 2.0f);
    s.SetContextMessageMovement(INPUT_CONTEXT_PLAYER, Name_Z("NoSuchGesture"), 347, 4.0f);   // id 0
    s.SetContextMessageMovementId(INPUT_CONTEXT_PLAYER, 20, 348, 1.0f);   // no slot 20: refused
    EXPECT_TRUE(env.Said("SetContextMessageMovement : no gesture slot 20"));
    s.SetCurrentContext(0, INPUT_CONTEXT_PLAYER);
    s.AddAgentToContextAndDevice(INPUT_CONTEXT_PLAYER, 0, r);
    env.Frame();
    // Gesture flags follow the INPUT_NB_BUTTONS button flags in the same array, one per gesture
    // id.
    u8* flags = env.input.Dev(0).m_Flags + INPUT_NB_BUTTONS;
    flags[3] = 1;
    flags[19] = 1;
    flags[0] = 2;         // only a flag of 1 counts
    flags[20] = flags[23] = 1;   // ids 20 to 23 have no slot: nothing
    env.Frame();
    // On this frame id 0's flag of 1 sends 347 with 4.0; clearing 3 and 19 sends no message of its
    // own.
    flags[0] = 1;
    flags[3] = flags[19] = flags[20] = flags[23] = 0;
    env.Frame();
    EXPECT_EQ(Log(), (std::vector<Got>{{"r", 345, 0.75f}, {"r", 346, 2.0f}, {"r", 347, 4.0f}}));
}

TEST(ScriptInputManager_Z, IndicesOutsideTheTablesAreRefused)
{
    InputEnv env;
    env.input.Add();
    ABC_AgentHdl r = env.Rec("r");
    ScriptInputManager_Z& s = env.sim();
    // Devices 6 and -1 and context 9 are out of range; each call logs and changes nothing.
    s.SetCurrentContext(6, INPUT_CONTEXT_CURSOR);
    s.SetCurrentContext(-1, INPUT_CONTEXT_CURSOR);
    s.SetCurrentContext(0, 9);
    s.SetContextMessageDown(INPUT_CONTEXT_CURSOR, 20, 400);
    s.SetContextMessageUp(INPUT_CONTEXT_CURSOR, -1, 400);
    s.AddAgentToContextAndDevice(99, 0, r);
    s.AddAgentToContextAndDevice(INPUT_CONTEXT_CURSOR, 6, r);
    s.SetPlayerForDeviceAndContext(r, 7, INPUT_CONTEXT_PLAYER);
    // Out-of-range devices for SendEvent deliver nothing and are not among the logged refusals
    // below.
    s.SendEvent(314, 6, 0.0f);
    s.SendEvent(314, -2, 0.0f);
    // Device 0 keeps the null context because its only request named context 9; a device out of
    // range reads as -1.
    EXPECT_EQ(s.GetCurrentContext(0), INPUT_CONTEXT_NULL);
    EXPECT_EQ(s.GetCurrentContext(6), -1);
    for (const char* said : {"SetCurrentContext : no input device 6", "SetCurrentContext : no input context 9",
                             "SetContextMessageDown : no button 20", "SetContextMessageUp : no button -1",
                             "AddAgentToContextAndDevice : no input context 99",
                             "AddAgentToContextAndDevice : no input device 6",
                             "SetPlayerForDeviceAndContext : no input device 7"})
        EXPECT_TRUE(env.Said(said)) << said;
    // The null context sends nothing.
    env.Frame();
    env.Press(0, INPUT_BUTTON_A, true);
    EXPECT_TRUE(Log().empty());
}

} // namespace ScriptInputManager_Z_testSuite
