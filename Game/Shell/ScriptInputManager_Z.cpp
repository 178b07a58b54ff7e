/*
 * Turns device input into script messages. Each input context maps button presses and releases,
 * gesture flags and two directions of one axis to message ids, and each device follows one current
 * context. Update compares every active device with its state from the previous frame and calls
 * SendEvent for each change. SendEvent delivers to the context's player for that device and then
 * to its receiver list. Contexts are created by CreateContext and owned by the manager;
 * ScriptInitInputManager builds the five standard ones, fills their message tables and puts every
 * device on the null context.
 */
#include "Shell/ScriptInputManager_Z.h"
#include "Agents/ABC_Agent.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/InputPlatForm_Z.h"
#include "ABC_Message_Game.h"
#include <cstring>

// Context ids filled by ScriptInitInputManager. Until then they are -1, which GetContext treats as
// no context.
long INPUT_CONTEXT_NULL = -1;
long INPUT_CONTEXT_KEYBOARD = -1;
long INPUT_CONTEXT_CURSOR = -1;
long INPUT_CONTEXT_PLAYER = -1;
long INPUT_CONTEXT_RACEPLAYER = -1;

namespace {
// The axis beyond which the third axis counts as a button (8 below, 7 above).
constexpr s16 AXIS_THRESHOLD = 10;
constexpr long AXIS_LOW_BUTTON = 8;
constexpr long AXIS_HIGH_BUTTON = 7;
} // namespace

InputContext::InputContext()
{
    // Message 0 means no message, since SendEvent ignores it.
    for (int i = 0; i < NB_BUTTONS; ++i) m_ReleaseMessages[i] = m_PressMessages[i] = 0;
    for (int i = 0; i < NB_GESTURES; ++i) {
        m_GestureMessages[i] = 0;
        m_GestureValues[i] = -1.0f;
    }
}

ScriptInputManager_Z::ScriptInputManager_Z()
{
    // No device has a context until SetCurrentContext, so Update skips every device until then.
    for (s32& c : m_CurrentContext) c = -1;
}

ScriptInputManager_Z::~ScriptInputManager_Z()
{
    // Deletes each context that CreateContext made.
    for (InputContext* c : m_Contexts) delete c;
    m_Contexts.Flush();
}

InputContext* ScriptInputManager_Z::GetContext(long context) const
{
    // Null for any id outside the list, including the -1 of an unset context.
    return context >= 0 && context < m_Contexts.GetSize() ? m_Contexts[int(context)] : nullptr;
}

// NOTE: no index was checked; a bad one now gets a message and changes nothing.
InputContext* ScriptInputManager_Z::CheckedContext(long context, const char* who) const
{
    InputContext* c = GetContext(context);
    if (!c) ConsoleReport("%s : no input context %ld", who, context);
    return c;
}

bool ScriptInputManager_Z::CheckedDevice(long device, const char* who) const
{
    // Device ids run from 0 to NB_DEVICES - 1; any other id is reported and refused.
    if (device >= 0 && device < NB_DEVICES) return true;
    ConsoleReport("%s : no input device %ld", who, device);
    return false;
}

long ScriptInputManager_Z::CreateContext()
{
    InputContext* c = new InputContext;
    if (!c) {
        ConsoleReport("CreateContext : no memory for an input context");
        return -1;
    }
    // The value Add returns becomes the id that GetContext looks up.
    return m_Contexts.Add(c);
}

void ScriptInputManager_Z::SetCurrentContext(long device, long context)
{
    // Both checks must pass, or the device keeps its old context. Because of &&, the context is
    // checked only for a valid device, so a call makes at most one report.
    if (CheckedDevice(device, "SetCurrentContext") && CheckedContext(context, "SetCurrentContext"))
        m_CurrentContext[device] = s32(context);
}

long ScriptInputManager_Z::GetCurrentContext(long device) const
{
    return device >= 0 && device < NB_DEVICES ? m_CurrentContext[device] : -1;
}

void ScriptInputManager_Z::SetContextMessageDown(long context, long button, int message)
{
    InputContext* c = CheckedContext(context, "SetContextMessageDown");
    if (!c) return;
    if (button < 0 || button >= InputContext::NB_BUTTONS) {
        ConsoleReport("SetContextMessageDown : no button %ld", button);
        return;
    }
    // A message of 0 clears the press message, since SendEvent skips 0.
    c->m_PressMessages[button] = message;
}

void ScriptInputManager_Z::SetContextMessageUp(long context, long button, int message)
{
    InputContext* c = CheckedContext(context, "SetContextMessageUp");
    if (!c) return;
    if (button < 0 || button >= InputContext::NB_BUTTONS) {
        ConsoleReport("SetContextMessageUp : no button %ld", button);
        return;
    }
    c->m_ReleaseMessages[button] = message;
}

void ScriptInputManager_Z::SetContextMessageMovement(long context, Name_Z gesture, int message, float value)
{
    const long id = gData.m_pInput ? gData.m_pInput->GetMovementId(gesture) : 0;
    // Looks the gesture name up with the input platform and stores by that id.
    SetContextMessageMovementId(context, id, message, value);
}

void ScriptInputManager_Z::SetContextMessageMovementId(long context, long gesture, int message, float value)
{
    InputContext* c = CheckedContext(context, "SetContextMessageMovement");
    if (!c) return;
    if (gesture < 0 || gesture >= InputContext::NB_GESTURES) {
        ConsoleReport("SetContextMessageMovement : no gesture slot %ld", gesture);
        return;
    }
    c->m_GestureMessages[gesture] = message;
    // Sent as the message's parameter in place of the device index.
    c->m_GestureValues[gesture] = value;
}

void ScriptInputManager_Z::SetPlayerForDeviceAndContext(ABC_AgentHdl& agent, long device, long context)
{
    InputContext* c = CheckedContext(context, "SetPlayerForDeviceAndContext");
    // One player per device in a context; a new player replaces the old one.
    if (c && CheckedDevice(device, "SetPlayerForDeviceAndContext")) c->m_Players[device] = agent;
}

void ScriptInputManager_Z::RemovePlayerForDeviceAndContext(ABC_AgentHdl&, long device, long context)
{
    InputContext* c = CheckedContext(context, "RemovePlayerForDeviceAndContext");
    if (c && CheckedDevice(device, "RemovePlayerForDeviceAndContext")) c->m_Players[device] = ABC_AgentHdl();
}

void ScriptInputManager_Z::AddAgentToContextAndDevice(long context, long device, ABC_AgentHdl agent)
{
    InputContext* c = CheckedContext(context, "AddAgentToContextAndDevice");
    if (!c || !CheckedDevice(device, "AddAgentToContextAndDevice")) return;
    DynArray_Z<ABC_AgentHdl, 4>& list = c->m_Receivers[device];
    // Compared by object pointer, so an agent already listed is not added twice.
    for (const ABC_AgentHdl& h : list)
        if (h.GetPtr() == agent.GetPtr()) return;
    list.Add(agent);
}

void ScriptInputManager_Z::RemoveAgentFromContextAndDevice(long context, long device, ABC_AgentHdl agent)
{
    InputContext* c = CheckedContext(context, "RemoveAgentFromContextAndDevice");
    if (!c || !CheckedDevice(device, "RemoveAgentFromContextAndDevice")) return;
    DynArray_Z<ABC_AgentHdl, 4>& list = c->m_Receivers[device];
    // Removes the first match only; AddAgentToContextAndDevice keeps entries unique, so there is
    // no second one.
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].GetPtr() == agent.GetPtr()) {
            list.Remove(i);
            return;
        }
}

void ScriptInputManager_Z::SendEvent(int message, long device, float parameter)
{
    // Only the device's current context is used. The player for the device gets the message first,
    // then each receiver.
    if (!message || device < 0 || device >= NB_DEVICES) return;
    InputContext* c = GetContext(m_CurrentContext[device]);
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    if (!c || !runtime) return;
    if (ABC_Agent* player = c->m_Players[device]) runtime->Send(message, player, parameter);
    const DynArray_Z<ABC_AgentHdl, 4>& own = c->m_Receivers[device];
    // A device with an empty list uses device 0's list. For example, with receivers only on device
    // 0, a press on device 2 still reaches them.
    const DynArray_Z<ABC_AgentHdl, 4>& list = own.GetSize() ? own : c->m_Receivers[0];
    for (int i = 0; i < list.GetSize(); ++i)
        if (ABC_Agent* receiver = list[i]) runtime->Send(message, receiver, parameter);
}

void ScriptInputManager_Z::Update(f32)
{
    InputPlatForm_Z* input = gData.m_pInput;
    if (!input) return;
    const s32 count = input->GetNbDevice();
    // A new device starts released, with its axis as it is (a button held now is a press).
    while (m_Previous.GetSize() < count) {
        const InputDevice* d = input->GetDevice(m_Previous.GetSize());
        PreviousState s;
        memset(&s, 0, sizeof(s));
        if (d) s.m_Values[2] = d->m_Values[2];
        m_Previous.Add(s);
    }
    // Devices beyond NB_DEVICES are tracked in m_Previous but send nothing.
    const s32 served = count < NB_DEVICES ? count : NB_DEVICES;
    for (s32 d = 0; d < served; ++d) {
        const InputDevice* dev = input->GetDevice(d);
        // Inactive devices, and devices without a current context, send nothing this frame.
        if (!dev || !dev->m_bActive) continue;
        InputContext* c = GetContext(m_CurrentContext[d]);
        if (!c) continue;
        const PreviousState& prev = m_Previous[d];
        // Button and axis messages carry the device index as a float, for example 2.0 for device
        // 2.
        const f32 param = f32(d);
        // Buttons are edge-triggered: a held button sends one press and then nothing until it
        // changes. Gestures below send on every frame that their flag is 1.
        for (int b = 0; b < NB_DEVICE_BUTTONS; ++b)
            if (dev->m_Flags[b] != prev.m_Buttons[b])
                SendEvent(dev->m_Flags[b] ? c->m_PressMessages[b] : c->m_ReleaseMessages[b], d, param);
        // NOTE: the record has 24 gesture flags, a context 20 slots: ids 20 to 23 send nothing.
        for (int g = 0; g < InputContext::NB_GESTURES; ++g)
            if (dev->m_Flags[INPUT_NB_BUTTONS + g] == 1) SendEvent(c->m_GestureMessages[g], d, c->m_GestureValues[g]);
        const s16 was = prev.m_Values[2], now = dev->m_Values[2];
        // Trace with threshold 10: going from -5 to -11 crosses below -10 and sends button 8's
        // press. Going back to -10 sends its release, since -10 is not below -10.
        if ((was < -AXIS_THRESHOLD) != (now < -AXIS_THRESHOLD))
            SendEvent(now < -AXIS_THRESHOLD ? c->m_PressMessages[AXIS_LOW_BUTTON] : c->m_ReleaseMessages[AXIS_LOW_BUTTON], d,
                      param);
        if ((was > AXIS_THRESHOLD) != (now > AXIS_THRESHOLD))
            SendEvent(now > AXIS_THRESHOLD ? c->m_PressMessages[AXIS_HIGH_BUTTON] : c->m_ReleaseMessages[AXIS_HIGH_BUTTON],
                      d, param);
    }
    // Previous state is copied for every reported device, also inactive or unserved ones. A device
    // that becomes active or changes context therefore fires only on changes from this frame on.
    for (s32 d = 0; d < count && d < m_Previous.GetSize(); ++d)
        if (const InputDevice* dev = input->GetDevice(d)) {
            memcpy(m_Previous[d].m_Buttons, dev->m_Flags, NB_DEVICE_BUTTONS);
            memcpy(m_Previous[d].m_Values, dev->m_Values, sizeof(dev->m_Values));
        }
}

void ScriptInitInputManager()
{
    ScriptInputManager_Z* m = gData.m_pScriptInputManager;
    // Without an input manager no context is made and the ids stay -1.
    if (!m) return;
    INPUT_CONTEXT_NULL = m->CreateContext();
    INPUT_CONTEXT_KEYBOARD = m->CreateContext();
    INPUT_CONTEXT_CURSOR = m->CreateContext();
    INPUT_CONTEXT_PLAYER = m->CreateContext();
    INPUT_CONTEXT_RACEPLAYER = m->CreateContext();
    // Contexts must exist before their messages are set, which is why all five are created first.
    m->SetContextMessageDown(INPUT_CONTEXT_CURSOR, INPUT_BUTTON_A, MSG_CURSOR_A_DOWN);
    m->SetContextMessageUp(INPUT_CONTEXT_CURSOR, INPUT_BUTTON_A, MSG_CURSOR_A_UP);
    m->SetContextMessageDown(INPUT_CONTEXT_CURSOR, INPUT_BUTTON_B, MSG_CURSOR_B_DOWN);
    m->SetContextMessageUp(INPUT_CONTEXT_CURSOR, INPUT_BUTTON_B, MSG_CURSOR_B_UP);
    // The player context maps A down and up but B only down. The race context below maps down
    // messages only.
    m->SetContextMessageDown(INPUT_CONTEXT_PLAYER, INPUT_BUTTON_A, MSG_ACTION_DOWN);
    m->SetContextMessageUp(INPUT_CONTEXT_PLAYER, INPUT_BUTTON_A, MSG_ACTION_UP);
    m->SetContextMessageDown(INPUT_CONTEXT_PLAYER, INPUT_BUTTON_B, MSG_PLAYER_MENU);
    m->SetContextMessageDown(INPUT_CONTEXT_RACEPLAYER, INPUT_BUTTON_A, MSG_ACTION_DOWN);
    m->SetContextMessageDown(INPUT_CONTEXT_RACEPLAYER, INPUT_BUTTON_B, MSG_PLAYER_MENU);
    // The null context has no messages, so nothing is sent until a script switches a device's
    // context.
    for (long d = 0; d < ScriptInputManager_Z::NB_DEVICES; ++d) m->SetCurrentContext(d, INPUT_CONTEXT_NULL);
}
