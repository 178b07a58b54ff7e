// RotShapeData_Z: the instance data of a sprite set: one flag word per sprite (0x8 hidden,
// 0x20 ground shadow) and one ground record per sprite (position, normal, size). Not created
// by name itself: a base of registered classes; lists in the main heap. Main thread only.
#pragma once
#include "Geometry/PointsDatas_Z.h"
#include "Core/DynArray_Z.h"
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(RotShapeData_Z)

struct RotShapeRecord_Z {
    Vec3f           m_Position;
    Vec3f           m_Normal;
    f32             m_Size;
};

class RotShapeData_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(RotShapeData_Z, PointsDatas_Z)
public:
    static constexpr u16 SPRITE_HIDDEN = 0x8;
    static constexpr u16 SPRITE_SHADOW = 0x20;
    static constexpr int RECORD_SIZE = 28;

                    RotShapeData_Z();
                    ~RotShapeData_Z() override;
    // The "RotShapeData" record; a count beyond the record refuses it (message, no sprite).
    void            Load(void** ppData) override;
    // Sprite k hidden (every sprite for k < 0); a k past the flags changes nothing.
    void            HideObject(long k) override;
    void            UnHideObject(long k) override;
    virtual void    SetNbRotShape(long n);          // new entries cleared
    // A new "RotShapeData" of this name with this data's sphere, flags, sprite flags and records.
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object) override;
    // Ground shadow: sprite 0's record takes the ground point (node space) and normal, its
    // size the first sprite's sphere radius r faded over 5 units of height, within
    // [0.5 r, r]; sprite 0 gets 0x20 and the node 0x80000. A node whose object is no sprite
    // set with a sprite, or a data without records, is refused (a console message once).
    void            SetShadowData(Node_Z* node, const Vec3f& position, const ColLineResult_Z& hit, float) override;
    // False without the node's cast-shadow flag or without a frustum; else the frustum test
    // of the data's sphere, which fills the context's clip flags and camera-space sphere.
    char            IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info) override;

    s32             GetNbSprites() const            { return m_SpriteFlags.GetSize(); }
    u16             GetSpriteFlags(s32 k) const     { return m_SpriteFlags[k]; }
    bool            IsSpriteHidden(s32 k) const
    {
        return k >= 0 && k < m_SpriteFlags.GetSize() && (m_SpriteFlags[k] & SPRITE_HIDDEN);
    }
    DynArray_Z<u16, 16>& GetSpriteFlagList()        { return m_SpriteFlags; }
    DynArray_Z<RotShapeRecord_Z, 16>& GetRecords()  { return m_Records; }

protected:
    DynArray_Z<u16, 16> m_SpriteFlags;
    DynArray_Z<RotShapeRecord_Z, 16> m_Records;
    u8              m_bShadowRefusedSaid = 0;
};
