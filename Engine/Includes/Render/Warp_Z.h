// Warp_Z: a world's sky box ("Warp"): eight corners around the camera and one material per
// face, drawn first in every world draw, turning with the camera but never moving relative to
// it, without depth. A plain resource: no node carries it. The class created for "Warp" is
// the console's WarpRVL_Z.
// Not created by name itself: a base of registered classes, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/Math_Z.h"
#include "Render/Material_Z.h"

#include "Render/Warp_ZHdl.h"

class Viewport_Z;
class Frustrum_Z;

class Warp_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Warp_Z, BaseObject_Z)
public:
    static constexpr int NB_FACES = 6;
    static constexpr int NB_CORNERS = 8;
    static const u8 Faces[NB_FACES][4];             // the corners of each face

                    Warp_Z();
                    ~Warp_Z() override;             // the material handles released
    // Name, the reserved word, six material links, eight corners.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the six material links
    int             MarkHandles() override;         // the materials that resolve
    virtual void    Draw(Viewport_Z*)               {}

    // False when the face certainly lies outside the camera's view (world matrix w, inverse
    // world matrix v of the camera node).
    bool            TestFaceVsFrustrum(const Frustrum_Z& frustrum, const Mat4x4& w, const Mat4x4& v,
                                       unsigned char face) const;

    Material_ZHdl&  GetMaterial(int face)           { return m_Materials[face]; }
    const Vec3f&    GetCorner(int i) const          { return m_Corners[i]; }
    void            SetCorner(int i, const Vec3f& c) { m_Corners[i] = c; }
    u32             GetReserved() const             { return m_Reserved; }

protected:
    u32             m_Reserved = 0;                 // read by nothing
    Material_ZHdl   m_Materials[NB_FACES];
    Vec3f           m_Corners[NB_CORNERS];
};
