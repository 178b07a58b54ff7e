// InGameAnimatedObject: a HUD object with three states (hide, show, death) whose handlers
// subclasses fill; setting a state activates the clone's agent. Created by the class
// registry, allocated in the main heap.
#pragma once
#include "Hud/InGameHUDObject.h"
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(InGameAnimatedObject)

enum AnimState : s32 { ANIMSTATE_HIDE = 0, ANIMSTATE_SHOW = 1, ANIMSTATE_DEATH = 2 };

class InGameAnimatedObject : public InGameHUDObject {
    REGISTRY_CLASS_Z(InGameAnimatedObject, InGameHUDObject)
public:
                    ~InGameAnimatedObject() override;
    int             MarkHandles() override;
    // A state outside 0-2 is ignored (there are three handlers).
    virtual void    SetState(AnimState state, float time);
    virtual AnimState GetState() const              { return m_State; }
    virtual void    OnHideState(float)              {}
    virtual void    OnShowState(float)              {}
    virtual void    OnDeathState(float)             {}

    Agent_ZHdl&     GetAgent()                      { return m_Agent; }

private:
    typedef void (InGameAnimatedObject::*StateHandler)(float);
    static const StateHandler s_Handlers[3];
    AnimState       m_State = ANIMSTATE_HIDE;
    Agent_ZHdl      m_Agent;
};
