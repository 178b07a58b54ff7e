// Material_Z: how a surface is drawn: material colour, opacity, a second colour for the
// combiner stages, a 2D texture transform, a base texture (map 0) and an environment map
// (map 2), render flags, and the collision flag word the collision queries read. The class
// created for "Material" is the console's MaterialRVL_Z. The renderer binds one with
// RVLRenderer_Z::SetActiveMaterial.
// Not created by name itself: a base of registered classes, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/Math_Z.h"
#include "Render/Bitmap_Z.h"

HANDLE_CLASS_Z(Material_Z)

// Render flags (m_RenderFlags); other bits are carried and not interpreted here.
enum : u32 {
    MAT_RFLAG_CLAMP_U   = 0x2,      // texture map 0 clamps in U (else repeats)
    MAT_RFLAG_CLAMP_V   = 0x4,      // texture map 0 clamps in V
    MAT_RFLAG_ADDITIVE  = 0x8,      // transparent, drawn with additive blending
    MAT_RFLAG_TWO_SIDED = 0x100,    // mesh drawing turns face culling off
};

class Material_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Material_Z, BaseObject_Z)
public:
    static constexpr int RAW_BLOCK_SIZE = 101;      // the payload before the two links
    static constexpr u32 DEFAULT_COLLISION_FLAG = 7;

                    Material_Z();                   // colours 0.5, opacity 1, identity matrix, flags 7, 0, 0
                    ~Material_Z() override;
    // Name, the 101-byte block (colours, opacity, parameter, matrix, UV rotation, translation
    // and scale, three flag words, matrix mode) and two bitmap links. The matrix is kept as
    // stored (UpdateTMatrix is not called).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the two bitmap links; unknown ids give null
    int             MarkHandles() override;         // the bitmaps that resolve
    // A new "Material" of this name with the same bitmaps, UV parameters, colours, opacity,
    // parameter and flags; its matrix recomputed in mode 0.
    virtual void    Clone(Material_ZHdl& out);
    virtual void    UpdateTMatrix();                // the 2D transform from rotation, translation, scale

    // Opacity below 1.0, render flag 0x8, or bitmap layer with alpha mode 2; else layer 1.
    bool            IsTransparent(int layer);
    f32             GetOpacity() const              { return m_fOpacity; }
    s32             GetCollisionFlag() const        { return s32(m_CollisionFlag); }

    const Vec3f&    GetMaterialColor() const        { return m_MaterialColor; }
    void            SetMaterialColor(const Vec3f& c) { m_MaterialColor = c; }
    void            SetOpacity(f32 o)               { m_fOpacity = o; }
    const Vec3f&    GetTevColor() const             { return m_TevColor; }
    void            SetTevColor(const Vec3f& c)     { m_TevColor = c; }
    f32             GetMaterialParam() const        { return m_fMaterialParam; }
    Mat3x3&         GetTMatrix()                    { return m_TMatrix; }
    f32             GetUVRotation() const           { return m_fUVRotation; }
    void            SetUVRotation(f32 a)            { m_fUVRotation = a; }
    const Vec2f&    GetUVTranslation() const        { return m_UVTranslation; }
    void            SetUVTranslation(const Vec2f& t) { m_UVTranslation = t; }
    const Vec2f&    GetUVScale() const              { return m_UVScale; }
    void            SetUVScale(const Vec2f& s)      { m_UVScale = s; }
    u32             GetRenderFlags() const          { return m_RenderFlags; }
    void            SetRenderFlags(u32 f)           { m_RenderFlags = f; }
    void            EnableRenderFlag(u32 bits)      { m_RenderFlags |= bits; }
    u32             GetUserFlags() const            { return m_UserFlags; }
    void            SetCollisionFlag(u32 f)         { m_CollisionFlag = f; }
    void            SetUserFlags(u32 f)             { m_UserFlags = f; }
    u8              GetTMatrixMode() const          { return m_TMatrixMode; }
    void            SetTMatrixMode(u8 m)            { m_TMatrixMode = m; }
    Bitmap_ZHdl&    GetBitmap(int layer)            { return m_Bitmaps[layer & 1]; }
    void            SetBitmap(int layer, const Bitmap_ZHdl& b) { m_Bitmaps[layer & 1] = b; }

protected:
    Vec3f           m_MaterialColor;
    f32             m_fOpacity;
    Vec3f           m_TevColor;
    // NOTE: the original left the parameter and the UV values unset until a load, a clone
    // or an animation; a material made at run time gets 0, no rotation, no offset, scale 1.
    f32             m_fMaterialParam;
    Mat3x3          m_TMatrix;
    f32             m_fUVRotation;
    Vec2f           m_UVTranslation;
    Vec2f           m_UVScale;
    u32             m_CollisionFlag;
    u32             m_RenderFlags;
    u32             m_UserFlags;
    u8              m_TMatrixMode;
    Bitmap_ZHdl     m_Bitmaps[2];                   // [0] base texture, [1] environment map
};
