// ClickableObjectAgent: the agent of a world object the player can point at and send the dog
// to. It adds the approach distance: the dog's walk to it ends that far short of its
// position. The searchable objects and the seed bags derive from it and set the distance.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/MovingAgent_Z.h"

HANDLE_CLASS_Z(ClickableObjectAgent)

class ClickableObjectAgent : public MovingAgent_Z {
    AGENT_CLASS_Z(ClickableObjectAgent, MovingAgent_Z)
public:
    static void     InitClass()                     { MovingAgent_Z::InitClass(); DeclareClass<ClickableObjectAgent>({}); }

    // The approach distance, world units; 0.0 until a subclass or its data sets it.
    f32             GetSizeObject() const           { return m_fSizeObject; }

protected:
    void            SetSizeObject(f32 d)            { m_fSizeObject = d; }

    f32             m_fSizeObject = 0.0f;
};
