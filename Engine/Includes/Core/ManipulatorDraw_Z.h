// ManipulatorDraw_Z: a manipulator that also draws into a viewport; viewports keep their
// drawing manipulators sorted by ascending draw order. Not created by name itself: a base
// of registered classes, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

#include "Core/ManipulatorDraw_ZHdl.h"

class Viewport_Z;

class ManipulatorDraw_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ManipulatorDraw_Z, Manipulator_Z)
public:
                    ManipulatorDraw_Z();
    void            Load(void** ppData) override;
    // NOTE: not pure, so that the drawing classes still without their own drawing can be
    // created by name; this one draws nothing.
    virtual void    Draw(const Viewport_Z* viewport);
    virtual void    ResizeScreen(long, long)        {}

    s32             GetDrawOrder() const            { return m_nDrawOrder; }
    void            SetDrawOrder(s32 order)         { m_nDrawOrder = order; }

protected:
    s32             m_nDrawOrder = 0;
};
