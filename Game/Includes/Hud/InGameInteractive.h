// InGameInteractive: a HUD object or text that answers the four pointer cursors, as a template
// over its element class; its two instances are registered as "InGameInteractiveObject" and
// "InGameInteractiveText". Each frame it tests the cursors against its screen box and turns
// what it finds into hover, leave, action-down and action-up events: a message to an agent,
// an animation on its agents, a light on its node and a pointer state. Logic agents read the
// per-cursor state words (bit 0 over, bit 2 + b button b held). Main thread only.
#pragma once
#include "Hud/InGameHUDObject.h"
#include "Hud/InGameHUDText.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"

// The per-frame path is Update, then the hover and leave tests on the screen box, then the action
// down and up tests. Element must supply the box fields, m_Node, SendTo, Update, SetNode and
// MarkHandles that this code calls.
template <class Element> class InGameInteractive : public Element {
    REGISTRY_CLASS_Z(InGameInteractive, Element)
public:
    // Events index m_EventMessages, m_EventAnims and m_EventLights. A down event is EVENT_DOWN
    // plus the button (2 to 4) and an up event is EVENT_UP plus the button (5 to 7), so eight
    // slots cover buttons 0 to 2.
    static constexpr int NB_CURSORS = 4;
    static constexpr int NB_EVENTS = 8;
    enum Event { EVENT_HOVER = 0, EVENT_LEAVE = 1, EVENT_DOWN = 2, EVENT_UP = 5 };
    static constexpr long ANIM_UP = 48, ANIM_HOVER = 49, ANIM_DOWN = 50, ANIM_LEAVE = 51;
    static constexpr int ACTION_FLAG = 2;           // the pointing device's action button

    ~InGameInteractive() override
    {
        // Handles are reset before Flush so that no reference outlives the array.
        for (InGameHUDTextHdl& t : m_AttachedTexts) t = InGameHUDTextHdl();
        m_AttachedTexts.Flush();
        for (Light_ZHdl& l : m_EventLights) l = Light_ZHdl();
        m_MsgAgent = Agent_ZHdl();
        m_LinkedAgent = Agent_ZHdl();
    }
    int MarkHandles() override
    {
        // When the base element fails to mark, none of this class's own handles are marked either.
        if (!Element::MarkHandles()) return 0;
        for (InGameHUDTextHdl& t : m_AttachedTexts)
            if (BaseObject_Z* o = t.GetPtr()) o->MarkHandles();
        for (Light_ZHdl& l : m_EventLights)
            if (BaseObject_Z* o = l.GetPtr()) o->MarkHandles();
        if (BaseObject_Z* o = m_MsgAgent.GetPtr()) o->MarkHandles();
        if (BaseObject_Z* o = m_LinkedAgent.GetPtr()) o->MarkHandles();
        return 1;
    }

    void Update(float dt, char flag) override
    {
        Element::Update(dt, flag);
        if (!m_bActive) return;
        CursorManager_Z* cursors = gData.m_pCursorManager;
        InputPlatForm_Z* input = gData.m_pInput;
        if (!cursors || !input) return;
        for (long c = 0; c < NB_CURSORS; ++c) {
            const long id = input->GetPointerInputId(c);
            // A hidden cursor, or one with no pointer input id (-1), is skipped, and its state
            // word is left as it was.
            if (cursors->IsCursorHidden(c) || id == -1) continue;
            CursorManager_Z::PointerData* d = cursors->GetPointerData(c);
            if (!d) continue;
            const f32 x = d->m_Position.x, y = d->m_Position.y;
            // The box is put in min/max order so either corner order works, and its edges are
            // inclusive. For example, left 10 and right -10 give l -10 and r 10.
            const f32 l = this->m_BoxLeft < this->m_BoxRight ? this->m_BoxLeft : this->m_BoxRight;
            const f32 r = this->m_BoxLeft < this->m_BoxRight ? this->m_BoxRight : this->m_BoxLeft;
            const f32 t = this->m_BoxTop < this->m_BoxBottom ? this->m_BoxTop : this->m_BoxBottom;
            const f32 b = this->m_BoxTop < this->m_BoxBottom ? this->m_BoxBottom : this->m_BoxTop;
            // Hover or leave is called on every frame, but each one acts only when bit 0 actually
            // changes, so a message is sent once per entry or exit.
            if (x >= l && x <= r && y >= t && y <= b) OnCursorHover(c);
            else OnCursorLeave(c);
            // Buttons are tested only while the cursor is over the box.
            if (!(m_CursorStates[c] & 1)) continue;
            InputDevice* device = input->GetDevice(id);
            // Only button 0 is driven from here. If it is held and armed, a down event follows. If
            // it is held but not armed, nothing happens. If it is released, an up event is tried,
            // and that acts only if the held bit was set.
            if (device && device->m_Flags[ACTION_FLAG]) {
                if (d->m_Armed[ACTION_FLAG]) OnCursorActionDown(0, c);
            } else {
                OnCursorActionUp(0, c);
            }
        }
    }

    void SetNode(const Node_ZHdl& node) override
    {
        Element::SetNode(node);
        Node_Z* n = (Node_Z*)node.GetPtr();
        Object_Z* object = n ? (Object_Z*)n->GetObject() : nullptr;
        // Only LOD objects whose animation class is known set m_BHasAnimations. Any earlier
        // failure leaves both that flag and m_EventAnims as they were.
        if (!object || object->GetGeometryType() != OBJECT_LOD) return;
        AnimationManager_Z* am = gData.m_pAnimationManager;
        ClassManager_Z* cm = gData.m_pClassManager;
        long classId = -1;
        if (!am || !cm || !am->GetClassID(object->GetName(), cm->GetHandleName(n->GetObject()), classId, 0)) return;
        m_bHasAnimations = 1;
        AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr());
        if (!agent || agent->GetAnimClassId() < 0) return;
        // A slot is 1 when the agent's animation class holds that animation. Only the hover, leave
        // and button-0 down slots are filled here.
        auto has = [&](long anim) { return am->GetObjectInClass(agent->GetAnimClassId(), anim).IsValid() ? 1 : 0; };
        m_EventAnims[EVENT_HOVER] = u8(has(ANIM_HOVER));
        m_EventAnims[EVENT_LEAVE] = u8(has(ANIM_LEAVE));
        m_EventAnims[EVENT_DOWN] = u8(has(ANIM_DOWN));
    }

    virtual char OnCursorHover(long cursor)
    {
        if (!ValidCursor(cursor) || (m_CursorStates[cursor] & 1)) return 0;
        SendEvent(EVENT_HOVER, f32(cursor));
        m_CursorStates[cursor] |= 1;
        PushPointer(CursorManager_Z::POINTER_HOVER, cursor);
        if (m_EventAnims[EVENT_HOVER]) PlayOnAgents(ANIM_HOVER, true);
        SetEventLight(EVENT_HOVER);
        return 1;
    }
    virtual char OnCursorLeave(long cursor)
    {
        // Leaving clears the whole state word, including the held-button bits. A button still held
        // when the cursor leaves therefore never gets its up event.
        if (!ValidCursor(cursor) || !(m_CursorStates[cursor] & 1)) return 0;
        SendEvent(EVENT_LEAVE, f32(cursor));
        m_CursorStates[cursor] = 0;
        PushPointer(CursorManager_Z::POINTER_LEAVE, cursor);
        if (m_EventAnims[EVENT_LEAVE]) PlayOnAgents(ANIM_LEAVE, true);
        SetEventLight(EVENT_LEAVE);
        return 1;
    }
    virtual char OnCursorActionDown(long button, long cursor)
    {
        if (!ValidCursor(cursor) || button < 0 || button > 2) return 0;
        // Button b uses bit 1 << (2 + b): button 0 is 0x4 and button 2 is 0x10. A down event needs
        // the cursor over the box and that bit clear.
        const u32 bit = 1u << (2 + button);
        if (!(m_CursorStates[cursor] & 1) || (m_CursorStates[cursor] & bit)) return 0;
        m_CursorStates[cursor] |= bit;
        const int e = EVENT_DOWN + int(button);
        SendEvent(e, f32(cursor));
        // The linked agent always gets ANIM_DOWN. The action-down pointer state is pushed only
        // when the node's own agent exists and m_bHasAnimations is set.
        if (m_EventAnims[e]) {
            if (AnimatedAgent_Z* linked = dynamic_cast<AnimatedAgent_Z*>(m_LinkedAgent.GetPtr())) linked->SetAnim(ANIM_DOWN, 0);
            if (AnimatedAgent_Z* own = NodeAgent(); own && m_bHasAnimations) {
                PushPointer(CursorManager_Z::POINTER_ACTIONDOWN, cursor);
                own->SetAnim(ANIM_DOWN, 0);
            }
        }
        SetEventLight(e);
        return 1;
    }
    virtual char OnCursorActionUp(long button, long cursor)
    {
        if (!ValidCursor(cursor) || button < 0 || button > 2) return 0;
        const u32 bit = 1u << (2 + button);
        if (!(m_CursorStates[cursor] & 1) || !(m_CursorStates[cursor] & bit)) return 0;
        m_CursorStates[cursor] &= ~bit;
        const int e = EVENT_UP + int(button);
        SendEvent(e, f32(cursor));
        if (m_EventAnims[e]) PlayOnAgents(ANIM_UP, true);
        SetEventLight(e);
        return 1;
    }

    void SetActive(char active, char reset)
    {
        // While a cursor is over the box, its pointer state is pushed again. Deactivating clears
        // the state words without sending leave messages, animations or lights. Passing reset
        // plays animation 0 on the agents.
        m_bActive = u8(active ? 1 : 0);
        for (long c = 0; c < NB_CURSORS; ++c) {
            if (!(m_CursorStates[c] & 1)) continue;
            PushPointer(active ? CursorManager_Z::POINTER_HOVER : CursorManager_Z::POINTER_LEAVE, c);
            if (!active) m_CursorStates[c] = 0;
        }
        if (reset) PlayOnAgents(0, true);
    }
    char IsActive() const                           { return char(m_bActive); }
    void SetMsgAgent(const Agent_ZHdl& agent)       { m_MsgAgent = agent; }
    void SetLinkedAgent(const Agent_ZHdl& agent)    { m_LinkedAgent = agent; }
    void SetAttachedText(const InGameHUDTextHdl& text, char attach)
    {
        if (attach) {
            // Attaching a text that is already attached does nothing.
            for (InGameHUDTextHdl& t : m_AttachedTexts)
                if (t == text) return;
            m_AttachedTexts.Add(text);
            return;
        }
        // Detaching walks backward, so Remove never skips an entry, and every copy of the text is
        // dropped.
        for (int i = m_AttachedTexts.GetSize() - 1; i >= 0; --i)
            if (m_AttachedTexts[i] == text) {
                m_AttachedTexts[i] = InGameHUDTextHdl();
                m_AttachedTexts.Remove(i);
            }
    }
    DynArray_Z<InGameHUDTextHdl, 8>& GetAttachedTexts() { return m_AttachedTexts; }
    // An out-of-range cursor reads as 0, which means not over and no button held.
    u32 GetCursorState(long cursor) const           { return ValidCursor(cursor) ? m_CursorStates[cursor] : 0; }
    u8 HasAnimations() const                        { return m_bHasAnimations; }

    u32             m_CursorStates[NB_CURSORS] = {0, 0, 0, 0};
    // A message id of 0 means SendEvent sends nothing for that event.
    s32             m_EventMessages[NB_EVENTS] = {};     // 0: no message
    u8              m_EventAnims[NB_EVENTS] = {};
    Light_ZHdl      m_EventLights[NB_EVENTS];

protected:
    static bool ValidCursor(long c)                 { return c >= 0 && c < NB_CURSORS; }
    AnimatedAgent_Z* NodeAgent()
    {
        Node_Z* n = (Node_Z*)this->m_Node.GetPtr();
        return n ? dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr()) : nullptr;
    }
    void SendEvent(int e, f32 param)
    {
        // The message parameter is the cursor index as a float, for example 2.0f for cursor 2.
        if (m_EventMessages[e]) this->SendTo(m_EventMessages[e], m_MsgAgent, param);
    }
    static void PushPointer(CursorManager_Z::PointerState state, long cursor)
    {
        if (CursorManager_Z* cm = gData.m_pCursorManager) cm->PushPointerState(state, cursor);
    }
    void PlayOnAgents(long anim, bool nodeToo)
    {
        if (AnimatedAgent_Z* linked = dynamic_cast<AnimatedAgent_Z*>(m_LinkedAgent.GetPtr())) linked->SetAnim(anim, 0);
        // The node's own agent plays the animation only when nodeToo and m_bHasAnimations are both
        // true, while the linked agent always plays it.
        if (AnimatedAgent_Z* own = NodeAgent(); own && nodeToo && m_bHasAnimations) own->SetAnim(anim, 0);
    }
    void SetEventLight(int e)
    {
        // An event without a valid light leaves the node's current light in place.
        if (!m_EventLights[e].IsValid()) return;
        if (Node_Z* n = (Node_Z*)this->m_Node.GetPtr()) n->SetLight(m_EventLights[e]);
    }

    Agent_ZHdl      m_MsgAgent;
    Agent_ZHdl      m_LinkedAgent;
    // A new element is active, so it responds to cursors until SetActive(0, ...) is called.
    u8              m_bActive = 1;
    u8              m_bHasAnimations = 0;
    DynArray_Z<InGameHUDTextHdl, 8> m_AttachedTexts;
};

typedef InGameInteractive<InGameHUDObject> InGameInteractiveObject;
typedef InGameInteractive<InGameHUDText> InGameInteractiveText;
class InGameInteractiveObjectHdl : public Hdl_Z<InGameInteractiveObject> {
public:
    using Hdl_Z<InGameInteractiveObject>::Hdl_Z;
};
