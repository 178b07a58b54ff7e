// RotShapeRVL_Z: the console sprite set, created for "RotShape": draws every visible sprite
// as a quad turned to the camera, opaque ones at once (double-sided), transparent ones queued
// for the transparent pass. One 192-byte display list per sprite (main heap, 32-aligned, made
// by EndLoad) serves the opaque draws; a queued sprite is recorded into a list of the
// renderer's own for this frame, so that a second node showing the set cannot rewrite it
// before the transparent pass. Main thread only.
#pragma once
#include "Geometry/RotShape_Z.h"
#include "Render/DisplayList_Z.h"

HANDLE_CLASS_Z(RotShapeRVL_Z)

class RVLRenderer_Z;

class RotShapeRVL_Z : public RotShape_Z {
    REGISTRY_CLASS_Z(RotShapeRVL_Z, RotShape_Z)
public:
    static constexpr u32 LIST_SIZE = 192;           // four vertices of 24 bytes and the list's commands

                    RotShapeRVL_Z();
                    ~RotShapeRVL_Z() override;      // the display lists
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the links, then one list per sprite
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;   // with the set's own materials
    // With the given materials (a skeleton's for a set carried by a bone, which is then the
    // context's node). A data with fewer sprite flags than the set has centres is refused
    // (a console message once).
    virtual void    Draw(DrawInfo_Z& info, ObjectDatas_Z* data, MaterialHdlArray_Z& materials);

    s32             GetNbDisplayLists() const       { return m_DisplayLists.GetSize(); }
    DisplayList_Z&  GetDisplayList(s32 i)           { return m_DisplayLists[i]; }
    // Records one sprite quad, (q0, t1), (q1, t0), (q2, t2), (q3, t3), into list; its size.
    static u32      RecordQuad(DisplayList_Z& list, const Vec3f q[4], const Vec2f t[4], u32 colour);

private:
    void            FreeDisplayLists();

    DynArray_Z<DisplayList_Z, 16, 1, 0> m_DisplayLists;
    u8              m_bShortDataSaid = 0;
};
