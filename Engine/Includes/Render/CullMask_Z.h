// CullMask_Z: a spline zone (kind 11, "CullMask" under "SplineZone") that hides the world
// objects lying wholly behind it as seen from the camera. Each world draw marks the masks in
// view and builds, for each, a pyramid from the camera through the mask's four-point
// outline; a camera-space sphere inside that pyramid and beyond the mask gets clip flag 0x10.
// Its points are in world space (a world lists its masks; they hang on no node).
// The outline is the first zone's border when it has four segments: its four corners in
// walk order. A mask without such an outline hides nothing (console message at load).
// Created by the class registry; outline and planes are sized once at load (main heap),
// the per-draw work allocates nothing. Main thread only.
#pragma once
#include "Move/SplineZone_Z.h"

#include "Render/CullMask_ZHdl.h"

class DrawInfo_Z;

class CullMask_Z : public SplineZone_Z {
    REGISTRY_CLASS_Z(CullMask_Z, SplineZone_Z)
public:
    static constexpr int NB_OUTLINE = 4;
    static constexpr int NB_PLANES = 5;             // the mask's own plane, then four sides

                    CullMask_Z();                   // kind 11, not in view, no outline
                    ~CullMask_Z() override;
    // The spline zone's payload (nothing of its own); then the outline and room for the planes.
    void            Load(void** ppData) override;

    // Depth (nearest camera-space z of the outline) and the five planes for this draw; the
    // camera (the origin of camera space) is on the positive side of plane 0, the inside of
    // the pyramid on the negative side of every plane.
    void            CalcFrustrum(DrawInfo_Z& info);
    // 1 (and 0x10 in flags) when the camera-space sphere lies wholly inside the pyramid and
    // beyond the mask's nearest outline point; else 0.
    char            IsObjectInFrustrum(DrawInfo_Z& info, Sphere_Z& sphere, unsigned long& flags);

    bool            HasOutline() const              { return m_Outline.GetSize() == NB_OUTLINE; }
    const DynArray_Z<long, 8, 1, 0>& GetOutline() const { return m_Outline; }
    const DynArray_Z<Plane, 8, 1, 0>& GetPlanes() const { return m_Planes; }
    u8              IsInView() const                { return m_bInView; }
    void            SetInView(u8 inView)            { m_bInView = inView; }
    f32             GetDepth() const                { return m_Depth; }

private:
    void            BuildOutline();

    u8              m_bInView = 0;
    f32             m_Depth = 0.0f;
    DynArray_Z<long, 8, 1, 0>  m_Outline;           // point indices of the four corners
    DynArray_Z<Plane, 8, 1, 0> m_Planes;            // five once the outline exists
};
