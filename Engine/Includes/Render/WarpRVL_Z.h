// WarpRVL_Z: the console sky box, the class created for "Warp": texture coordinates and one
// display list per face, built once at the end of the load and replayed every frame.
// Created by the class registry, allocated in the main heap; the six 96-byte lists come from
// the main heap, 32-byte aligned, and go with the object.
#pragma once
#include "Render/Warp_Z.h"
#include "Render/DisplayList_Z.h"

HANDLE_CLASS_Z(WarpRVL_Z)

class WarpRVL_Z : public Warp_Z {
    REGISTRY_CLASS_Z(WarpRVL_Z, Warp_Z)
public:
    static constexpr u32 LIST_SIZE = 96;
    static const u8 FaceQuads[NB_FACES][4][2];      // per vertex: corner, texture coordinate

                    WarpRVL_Z();                    // default coordinates on, empty lists
                    ~WarpRVL_Z() override;          // the lists freed
    void            Load(void** ppData) override;   // Warp_Z's, then four texture coordinates
    void            EndLoad() override;             // links, default coordinates off, the lists
    // The visible faces around the viewport's camera node: each binds its material and calls
    // its list with the corners and coordinates as indexed arrays, without depth.
    void            Draw(Viewport_Z* viewport) override;
    void            BuildDisplayList();

    const Vec2f&    GetUV(int i) const              { return m_UVs[i]; }
    void            SetUV(int i, const Vec2f& uv)   { m_UVs[i] = uv; }
    const DisplayList_Z& GetFaceList(int face) const { return m_Lists[face]; }
    u8              GetDefaultUVs() const           { return m_bDefaultUVs; }

private:
    u8              m_bDefaultUVs = 1;
    Vec2f           m_UVs[4];
    DisplayList_Z   m_Lists[NB_FACES];
};
