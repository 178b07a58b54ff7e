// PlayParticles_Z: the base of the particle players, the manipulators (update group 6) that
// make a particle system on a node live: the node, an optional emitter node carrying a
// spline, and the emitting and hidden states. Hide stops everything and hides the node
// (node flag 0x10000); Replay and Resume show it and emit again. The spray emitter
// (SuperSpray_Z) is its one concrete class. Not created by name itself; allocated in the
// main heap, held by its particle agent. Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/Math_Z.h"
#include "Render/Node_ZHdl.h"

#include "Anim/PlayParticles_ZHdl.h"

class BaseObject_Z;

class PlayParticles_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(PlayParticles_Z, Manipulator_Z)
public:
    static constexpr u32 NODE_HIDDEN = 0x10000;

                    PlayParticles_Z();
                    ~PlayParticles_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // the activable's, then group 6
    int             MarkHandles() override;
    // The base's, Resume, then the instance gives its particles back and asks again.
    void            Reset() override;

    virtual void    Resume();                       // emitting, shown
    virtual void    Replay();                       // emitting, shown
    virtual void    SetNode(const Node_ZHdl& node)  { m_Node = node; }
    // Kept only when the node carries a spline; any other node leaves the emitter as it was.
    virtual void    SetNodeEmiter(const Node_ZHdl& node);
    void            Hide();                         // nothing more is done, the node hidden

    Node_ZHdl&      GetNode()                       { return m_Node; }
    Node_ZHdl&      GetNodeEmiter()                 { return m_NodeEmiter; }
    bool            IsEmitting() const              { return m_bEmitting != 0; }
    void            SetEmitting(bool on)            { m_bEmitting = on ? 1 : 0; }
    bool            IsHidden() const                { return m_bHidden != 0; }

    // The emitter spline's length (0 without one), and its point at a distance in world
    // space through the emitter node's matrix (segment < 0 restarts the cursor).
    f32             GetEmiterLength();
    Vec3f           GetEmiterPos(long& segment, f32& segmentStart, f32 distance);

    // The particle agent of a node places it on the node it follows (set by the agents).
    static void     (*FollowAgent)(BaseObject_Z* agent);

protected:
    Node_ZHdl       m_Node;
    u8              m_bEmitting = 1;
    u8              m_bHidden = 0;
    Node_ZHdl       m_NodeEmiter;
};
