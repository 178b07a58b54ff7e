// PlayParticles_Z: the base of the particle players.
// Least form for now: it keeps its node and its emitting flag; the class's own fields and
// playing come later. Not created by name itself: a base of registered classes.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Render/Node_ZHdl.h"

#include "Anim/PlayParticles_ZHdl.h"

class PlayParticles_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(PlayParticles_Z, Manipulator_Z)
public:
                    PlayParticles_Z();
                    ~PlayParticles_Z() override;
    void            Load(void** ppData) override;
    int             MarkHandles() override;

    virtual void    SetNode(const Node_ZHdl& node)  { m_Node = node; }
    Node_ZHdl&      GetNode()                       { return m_Node; }
    virtual void    SetNodeEmiter(const Node_ZHdl&) {}
    virtual void    Resume()                        { m_bEmitting = 1; }
    virtual void    Replay()                        { m_bEmitting = 1; }
    bool            IsEmitting() const              { return m_bEmitting != 0; }
    void            SetEmitting(bool on)            { m_bEmitting = on ? 1 : 0; }

protected:
    Node_ZHdl       m_Node;
    u8              m_bEmitting = 1;
};
