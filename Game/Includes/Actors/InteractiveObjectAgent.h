// InteractiveObjectAgent: an object of the world the dog can search; the base of the
// searchable object classes ("INT_...").
// Least form for now: the interaction camera's field of view, far and near distances that
// the world's splines set; the search and its behaviours come later.
#pragma once
#include "Actors/ClickableObjectAgent.h"

HANDLE_CLASS_Z(InteractiveObjectAgent)

class InteractiveObjectAgent : public ClickableObjectAgent {
    AGENT_CLASS_Z(InteractiveObjectAgent, ClickableObjectAgent)
public:
    static void     InitClass()                     { ClickableObjectAgent::InitClass(); DeclareClass<InteractiveObjectAgent>({}); }

    void            SetInteractionCamFov(f32 radians) { m_fCamFov = radians; }
    void            SetInteractionCamFar(f32 d)     { m_fCamFar = d; }
    void            SetInteractionCamNear(f32 d)    { m_fCamNear = d; }
    f32             GetInteractionCamFov() const    { return m_fCamFov; }
    f32             GetInteractionCamFar() const    { return m_fCamFar; }
    f32             GetInteractionCamNear() const   { return m_fCamNear; }

private:
    f32             m_fCamFov = 0.0f;
    f32             m_fCamFar = 0.0f;
    f32             m_fCamNear = 0.0f;
};
