// Height fog: the fog frame, its plane in a drawn node's space and the per-vertex factors.
#include "Render/HFog_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Node_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/Sys_Z.h"
#include <cmath>

namespace {

// Reads 16 floats, row by row.
void ReadMat(void** ppData, Mat4x4& m)
{
    for (auto& row : m.m)
        for (f32& v : row) Sys_Z::Read(ppData, v);
}

// Fog applies only when the context has a fog object and that object is enabled.
bool FogOn(const DrawInfo_Z& info) { return info.m_pFog && info.m_pFog->IsEnabled(); }

} // namespace

u8 FogFactor(const Vec4f& plane, const Vec3f& p)
{
    const f32 v = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
    // The negated test also sends NaN to 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return u8(v);
}

HFog_Z::HFog_Z()
    : m_Color(1.0f, 1.0f, 1.0f), m_bEnabled(0), m_Translation(0.0f, 0.0f, 0.0f), m_Scale(1.0f, 1.0f, 1.0f),
      m_Rotation(1.0f, 0.0f, 0.0f, 0.0f)
{
    m_Type = OBJECT_HFOG;
    m_Flags |= OBJFLAG_NO_COLLISION_GRID;
    m_LocalMatrix.SetIdentity();
    m_WorldMatrix.SetIdentity();
}

void HFog_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    Sys_Z::Read(ppData, m_Color);
    Sys_Z::Read(ppData, m_bEnabled);
    // Three bytes follow the one-byte enabled flag in the data and are skipped.
    Sys_Z::Skip(ppData, 3);
    Sys_Z::Read(ppData, m_Translation);
    Sys_Z::Read(ppData, m_Scale);
    // The rotation is stored with w first.
    Sys_Z::Read(ppData, m_Rotation.w);
    Sys_Z::Read(ppData, m_Rotation.x);
    Sys_Z::Read(ppData, m_Rotation.y);
    Sys_Z::Read(ppData, m_Rotation.z);
    ReadMat(ppData, m_LocalMatrix);
    ReadMat(ppData, m_WorldMatrix);
}

void HFog_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}

void HFog_Z::UpdateLocalMatrix() { m_LocalMatrix.SetTRS(m_Translation, m_Rotation, m_Scale); }

// The world matrix is the node's world times the local matrix, or the local matrix alone without a
// node. The bounding sphere sits at the local translation plus 0.8 of the local y axis, with that
// length as its radius. An identity frame gives centre (0, 0.8, 0) and radius 0.8.
void HFog_Z::UpdateObject(Node_Z* node, ObjectDatas_Z*)
{
    UpdateLocalMatrix();
    if (node && node->GetWorldMatrix()) ConcatMat4x4(node->GetWorldMatrix(), &m_LocalMatrix, &m_WorldMatrix);
    else m_WorldMatrix = m_LocalMatrix;
    const Vec3f v(0.8f * m_LocalMatrix.m[1][0], 0.8f * m_LocalMatrix.m[1][1], 0.8f * m_LocalMatrix.m[1][2]);
    m_BSphere.m_Center = Vec3f(m_LocalMatrix.m[3][0], m_LocalMatrix.m[3][1], m_LocalMatrix.m[3][2]) + v;
    m_BSphere.m_Radius = v.GetNorm();
}

// ---------------------------------------------------------------- factors

void GetFogPlane(const DrawInfo_Z& info, Vec4f& plane)
{
    // The plane (0, 0, 0, 255) makes FogFactor return 255 for every point.
    if (!FogOn(info)) {
        plane.Set(0.0f, 0.0f, 0.0f, 255.0f);
        return;
    }
    HFog_Z* fog = info.m_pFog;
    Mat4x4 m = fog->GetWorldMatrix();
    if (Node_Z* node = info.m_pNode)
        if (Mat4x4* inverse = node->GetInverseWorldMatrix()) ConcatMat4x4(inverse, &fog->GetWorldMatrix(), &m);
    // Row 1 is the height axis and row 3 the fog origin.
    const Vec3f n(m.m[1][0], m.m[1][1], m.m[1][2]), o(m.m[3][0], m.m[3][1], m.m[3][2]);
    const f32 n2 = n.GetNorm2();
    // NOTE: a flattened fog frame (height axis of length 0) has no plane: no fog.
    if (!(n2 > 0.0f) || !std::isfinite(n2)) {
        plane.Set(0.0f, 0.0f, 0.0f, 255.0f);
        return;
    }
    // 256 n first, then divided: 256 x 10 / 100 is 25.6 to the float, so half the height
    // gives 128 exactly.
    const Vec3f p(256.0f * n.x / n2, 256.0f * n.y / n2, 256.0f * n.z / n2);
    // The factor is 0 at the fog origin, rises linearly along n and reaches 256 (clamped to 255)
    // at o + n. Points below the origin get 0.
    plane.Set(p.x, p.y, p.z, -(p * o));
}

// Writes count factors from info.m_pPositions. Without positions, or with fog off, each factor is
// 255.
void ApplyFogOnVertices(const DrawInfo_Z& info, unsigned long* factors, unsigned long count)
{
    if (!factors) return;
    Vec4f plane;
    GetFogPlane(info, plane);
    const Vec3f* positions = info.m_pPositions;
    for (unsigned long i = 0; i < count; ++i) factors[i] = positions ? FogFactor(plane, positions[i]) : 255;
}

void ApplyFogOnGrid(const DrawInfo_Z& info, const Vec3f* positions, u32* colors, unsigned long count)
{
    if (!FogOn(info) || !positions || !colors) return;
    Vec4f plane;
    GetFogPlane(info, plane);
    // A near-zero normal comes only from the no-plane case. The colours are then left untouched
    // instead of all getting 255.
    if (std::fabs(plane.x) <= 1e-6f && std::fabs(plane.y) <= 1e-6f && std::fabs(plane.z) <= 1e-6f) return;
    for (unsigned long i = 0; i < count; ++i) SetFogAlpha(&colors[i], FogFactor(plane, positions[i]));
}
