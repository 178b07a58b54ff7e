// MeshRVL_Z: the console mesh, created for "Mesh": each strip compiled at end of load into a
// display list of the processor's own encoding (16-bit indices of point, normal, colour and
// texture coordinate), drawn with the per-point fog colours, the node's directional light and
// at most three nearby omni lights, one list call per strip and one material bind per change
// of slot. Display lists in the main heap, 32-byte aligned, freed with the object. Main thread.
#pragma once
#include "Geometry/Mesh_Z.h"
#include "Render/DisplayList_Z.h"

HANDLE_CLASS_Z(MeshRVL_Z)

class MeshRVL_Z : public Mesh_Z {
    REGISTRY_CLASS_Z(MeshRVL_Z, Mesh_Z)
public:
    static constexpr f32 OMNI_REACH_FACTOR = 1.75f;
    static constexpr f32 OMNI_NO_CANDIDATE = 1.0e9f;
    static constexpr s32 MAX_OMNIS = 3;

                    MeshRVL_Z();
                    ~MeshRVL_Z() override;          // strip order and display lists, then the base
    // The mesh record, then the strip order (one entry per strip, each naming a strip); an
    // order that does not is refused as a malformed record.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // Mesh_Z's, then BuildDisplayLists
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;
    void            DrawWithMaterials(DrawInfo_Z& info, ObjectDatas_Z* data, MaterialHdlArray_Z& materials,
                                      float* colours) override;
    virtual void    DrawReceiveShadowRVL()          {}

    void            BuildDisplayLists();
    void            RebuildMaterialsID();

    // The size a strip of c vertices is given: (c x 8 + 98) rounded down to 32 bytes.
    static u32      DisplayListSize(u32 c)          { return (c * 8u + 98u) & ~31u; }
    // Omni choice: key[i] is the squared distance of light i or OMNI_NO_CANDIDATE. Writes the
    // lights to program into picks (at most three): every candidate in light order when there
    // are three or fewer, else the three nearest, nearest first (lower index on equal keys).
    // Returns their count; the keys of picked lights become OMNI_NO_CANDIDATE.
    static s32      PickOmnis(f32* keys, s32 count, s32* picks);
    // The render-context bits of n programmed omni lights (0, 0x400, 0x800, 0x1000).
    static u32      OmniBits(s32 n);
    // The fog factor of each of count points of the context's positions into buffer (room for
    // count host longs), left as one R, G, B, A colour a point, the factor in alpha.
    static void     ApplyFogColors(const DrawInfo_Z& info, u32* buffer, s32 count);

    // The caster's silhouette, positions only, from the context's positions: a list of the
    // strips built on first use (16-bit indices, format 4) and called each time.
    void            DrawShadow(DrawInfo_Z& info, ObjectDatas_Z* data);
    const DisplayList_Z& GetShadowList() const      { return m_ShadowList; }
    // Bytes of the silhouette list of the strips: sum of (2 x indices + 3), as (size + 95) & ~31.
    u32             ShadowListSize() const;

    DynArray_Z<u32, 16>& GetStripOrder()            { return m_StripOrder; }
    DynArray_Z<DisplayList_Z, 8>& GetDisplayLists() { return m_DisplayLists; }

protected:
    void            FreeDisplayLists();
    void            PrepareOmnis(DrawInfo_Z& info, u32& bits);

    DynArray_Z<u32, 16> m_StripOrder;               // display list i draws strip m_StripOrder[i]
    DynArray_Z<DisplayList_Z, 8> m_DisplayLists;    // one per strip, in strip order
    DisplayList_Z   m_ShadowList;                   // made by the shadow pass
};
