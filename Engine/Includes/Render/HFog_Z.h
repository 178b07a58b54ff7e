// HFog_Z: a height-fog volume ("HFog", object kind 14): a local frame whose y axis is the
// height, its origin on the fog's floor and local height 1 its top. Below the floor a vertex
// is fully fogged, above the top untouched, linearly in between. Nodes link one as their fog;
// each viewport owns one that it turns toward its camera as distance fog.
// The free functions turn the fog of a drawing context into a plane in the drawn node's space
// and into per-vertex factors 0 (fog colour) to 255 (unchanged) for the console's geometry.
// Created by the class registry, allocated in the main heap. Main thread only.
#pragma once
#include "Render/Object_Z.h"

#include "Render/HFog_ZHdl.h"

class DrawInfo_Z;
struct Patch_Z;

class HFog_Z : public Object_Z {
    REGISTRY_CLASS_Z(HFog_Z, Object_Z)
public:
    static constexpr int PAYLOAD_SIZE = 184;        // after the object head

    // Kind 14, flag 0x20, colour (1, 1, 1). NOTE: the frame fields, which the original left
    // unset until a load, start as a disabled fog with an identity frame.
                    HFog_Z();
    // The object head, then colour, enabled, 3 bytes of padding, translation, scale,
    // rotation (w, x, y, z), local and world matrices: 184 bytes.
    void            Load(void** ppData) override;
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;     // nothing
    // Local matrix rebuilt; world = local followed by the node's world matrix; the sphere
    // around the point (0, 0.8, 0) of the frame.
    void            UpdateObject(Node_Z* node, ObjectDatas_Z* data) override;
    void            SetColor(const Vec3f& color) override   { m_Color = color; }
    void            UpdateLocalMatrix();            // scale, then rotation, then translation

    const Vec3f&    GetColor() const                { return m_Color; }
    u8              IsEnabled() const               { return m_bEnabled; }
    void            SetEnabled(u8 on)               { m_bEnabled = on; }
    const Vec3f&    GetTranslation() const          { return m_Translation; }
    void            SetTranslation(const Vec3f& t)  { m_Translation = t; }
    const Vec3f&    GetScale() const                { return m_Scale; }
    void            SetScale(const Vec3f& s)        { m_Scale = s; }
    const Quat&     GetRotation() const             { return m_Rotation; }
    void            SetRotation(const Quat& q)      { m_Rotation = q; }
    Mat4x4&         GetLocalMatrix()                { return m_LocalMatrix; }
    Mat4x4&         GetWorldMatrix()                { return m_WorldMatrix; }

private:
    Vec3f           m_Color;
    u8              m_bEnabled;
    Vec3f           m_Translation;
    Vec3f           m_Scale;
    Quat            m_Rotation;
    Mat4x4          m_LocalMatrix;
    Mat4x4          m_WorldMatrix;
};

// The fog plane of the context's node: (0, 0, 0, 255) without an enabled fog; else, for a
// node-space point p, plane.xyz . p + plane.w = 256 x the height of p in the fog frame.
void GetFogPlane(const DrawInfo_Z& info, Vec4f& plane);
// One factor per position of the context's current vertex array (m_pPositions): the plane
// value clamped to [0, 255] and truncated, as whole words. 255 everywhere without an enabled
// fog. NOTE: without a vertex array every factor is 255 as well.
void ApplyFogOnVertices(const DrawInfo_Z& info, unsigned long* factors, unsigned long count);
// The plane value of a node-space point as a fog factor: clamped to [0, 255], truncated.
u8 FogFactor(const Vec4f& plane, const Vec3f& p);
// The host's colour arrays hold the bytes R, G, B, A of each vertex: its fog factor is the
// alpha byte, whatever the host's byte order. Every writer of factors into colours uses these.
inline void SetFogAlpha(void* rgba, u8 factor) { static_cast<u8*>(rgba)[3] = factor; }
inline u8 GetFogAlpha(const void* rgba) { return static_cast<const u8*>(rgba)[3]; }
// The same factors into the alpha byte of count grid colours; nothing without an enabled fog
// or with a plane without direction.
void ApplyFogOnGrid(const DrawInfo_Z& info, const Vec3f* positions, u32* colors, unsigned long count);
// A tessellated patch of the context's level of detail t: (t + 1)^2 vertices (the patch
// drawing keeps its body beside its slot record).
void ApplyFogOnPatch(const DrawInfo_Z& info, Patch_Z* patch);
