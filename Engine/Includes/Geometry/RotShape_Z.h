// RotShape_Z: a set of camera-facing sprites (kind 4): the sprite centres (the points of its
// Points_Z base), per sprite a material index and two corner vectors, four texture
// coordinates per sprite, its own materials and a facing mode. The collision sweep tells
// which sprites a sphere touches (the character collects them). Drawing belongs to the
// console class. Not created by name itself: a base of registered classes; arrays in the
// main heap, freed with the object. Main thread only.
#pragma once
#include "Geometry/Points_Z.h"
#include "Render/Material_Z.h"

HANDLE_CLASS_Z(RotShape_Z)

class RotShape_Z : public Points_Z {
    REGISTRY_CLASS_Z(RotShape_Z, Points_Z)
public:
    static constexpr u32 SPRITE_COLLIDES = 0x200;   // material collision word: the sweep sees the sprite

                    RotShape_Z();                   // kind 4, empty arrays, facing mode 0
                    ~RotShape_Z() override;
    // The "RotShape" record. A record whose counts run past it, or whose material indexes,
    // corners or coordinates do not match its sprite count, is refused: a console message,
    // the load bounds failed and no sprite kept.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the material links (animated materials)
    // Each link becomes the material it drives; with object flag 0x4 the material indexes
    // (name ids) become global material ids of the animation manager.
    void            AfterEndLoad() override;
    int             MarkHandles() override;
    void            SetFadeValue(float f) override; // the opacity of every material of the set
    // The opacity of material 0. NOTE: a set without materials answers -1.0 (no fade).
    float           GetFadeValue() override;

    // The sprites the sphere touches, while slots remain: element index, object, data, the
    // sprite centre as point, the distance from the sphere's centre to it and the normal
    // from the sprite towards that centre; flags 0x10 high, the material's word low.
    s32             GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f& dir, float length,
                                  ColLineResult_Z* results, long nbFree, unsigned long long include,
                                  unsigned long long exclude) override;

    s32             GetNbSprites() const            { return m_Points.GetSize(); }
    DynArray_Z<s32, 16>& GetMaterialIndexes()       { return m_MaterialIndexes; }
    DynArray_Z<Vec3f, 16>& GetCorners()             { return m_Corners; }
    DynArray_Z<Vec2f, 16>& GetUVs()                 { return m_UVs; }
    MaterialHdlArray_Z& GetMaterials()              { return m_Materials; }
    u16             GetFacingMode() const           { return m_FacingMode; }
    // The material of sprite k; null when its index lies outside the material list.
    Material_Z*     GetSpriteMaterial(s32 k);

protected:
    void            Flush();

    DynArray_Z<s32, 16> m_MaterialIndexes;          // one per sprite
    DynArray_Z<Vec3f, 16> m_Corners;                // two per sprite
    DynArray_Z<Vec2f, 16> m_UVs;                    // four per sprite
    DynArray_Z<BaseObject_ZHdl, 4, 1, 0> m_MaterialLinks;   // as stored: animated materials
    MaterialHdlArray_Z m_Materials;
    u16             m_FacingMode = 0;
};
