// SkinRVL_Z: the console skin, created for "Skin": deforms each object of the skin on the
// processor into the shared buffers (TrsVtx, TrsNrm, TrsFog: 4,096 entries each, 32-byte
// aligned, static), computes its fog and hands the arrays to the object's material drawing,
// waiting for the processor before the buffers are written again; then draws the objects
// carried by bones. Adds the first-touch counts of the shadow skinning. Main thread only.
#pragma once
#include "Geometry/Skin_Z.h"

HANDLE_CLASS_Z(SkinRVL_Z)

class DrawInfo_Z;

struct SkinFirstTouch_Z {
    DynArray_Z<s32, 8> m_Counts;                    // per entry of the part
    DynArray_Z<s32, 8> m_Other;                     // loaded, never read
};

class SkinRVL_Z : public Skin_Z {
    REGISTRY_CLASS_Z(SkinRVL_Z, Skin_Z)
public:
    static constexpr u32 VTX_BUFFER_BYTES = MAX_SKIN_VERTICES * 12;    // 49,152
    static constexpr u32 FOG_BUFFER_BYTES = MAX_SKIN_VERTICES * 4;     // 16,384

                    SkinRVL_Z();
                    ~SkinRVL_Z() override;
    // The skin record, then the first-touch table (item 7).
    void            Load(void** ppData) override;
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* skeleton) override;
    void            UpdateBSphere(const ObjectDatas_ZHdl& skeleton, char reset) override;

    // Object k deformed into the context's points (and normals for meshes).
    void            CalcSkin(DrawInfo_Z& info, Skel_Z* skeleton, long k);
    // Vertices only, without clearing: the first-touch weights store, the others add.
    void            CalcSkinForShadow(DrawInfo_Z& info, Skel_Z* skeleton, long k);
    // The silhouette of the skin's meshes for a projected shadow, with the caster pass's state
    // and matrix already loaded: each mesh skinned into TrsVtx and drawn positions only.
    void            DrawShadow(DrawInfo_Z& info, ObjectDatas_Z* skeleton);

    DynArray_Z<SkinFirstTouch_Z, 4>& GetFirstTouch() { return m_FirstTouch; }

    // The shared buffers.
    static Vec3f*   GetTrsVtx();
    static Vec3f*   GetTrsNrm();
    static u32*     GetTrsFog();                    // room for 4,096 host longs (see ApplyFogColors)

protected:
    DynArray_Z<SkinFirstTouch_Z, 4> m_FirstTouch;
};
