/*
 * Draws the sprites of a rotating-sprite shape on the GX renderer as one quad per sprite point,
 * turned toward the camera. EndLoad gives each point its own preallocated display list. For each
 * sprite not hidden in the matching RotShapeData, Draw picks the material through the per-sprite
 * index and maps the four texture coordinates through that material's texture matrix. It then
 * builds a local-to-camera matrix according to the facing mode and records the quad. Opaque
 * sprites replay their own list at once with culling off, while transparent ones record into a
 * list taken from the renderer and are queued for the transparent pass.
 */
#include "Geometry/RotShapeRVL_Z.h"
#include "Geometry/RotShapeData_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/HFog_Z.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Gx.h"

namespace {

// The global renderer stands in when the viewport has none; the result is null when the renderer
// is not an RVL one.
RVLRenderer_Z* RendererOf(const DrawInfo_Z& info)
{
    Renderer_Z* r = info.m_pViewport ? info.m_pViewport->GetRenderer() : nullptr;
    if (!r) r = gData.m_pRenderer;
    return dynamic_cast<RVLRenderer_Z*>(r);
}

// Length by the bit-trick square root: d x r(d).
f32 FastLength(const Vec3f& v)
{
    const f32 d = v * v;
    return d * InvSqrtFast(d);
}

// Direction of v; false when v is (nearly) null and has none.
bool FastNormalise(const Vec3f& v, Vec3f& out)
{
    const f32 d = v * v;
    // Written as a negated comparison so that a NaN squared length also counts as null.
    if (!(d > 1e-12f)) return false;
    out = v * (1.0f / (d * InvSqrtFast(d)));
    return true;
}

u8 Channel(f32 v)
{
    // Maps [0, 1] to a byte, clamped and truncated: 0.5 gives 127 and 1.3 gives 255.
    const f32 c = v * 255.0f;
    return u8(c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c));
}

bool AllocList(DisplayList_Z& list, u32 size)
{
    list.m_pBuffer = AllocAlignL_Z(size, 32, "RotShape display list");
    // On a failed allocation the capacity is 0 and the result false, so callers skip the sprite.
    list.m_nCapacity = list.m_pBuffer ? size : 0;
    list.m_nSize = 0;
    return list.m_pBuffer != nullptr;
}

} // namespace

RotShapeRVL_Z::RotShapeRVL_Z() = default;

RotShapeRVL_Z::~RotShapeRVL_Z() { FreeDisplayLists(); }

void RotShapeRVL_Z::FreeDisplayLists()
{
    for (DisplayList_Z& l : m_DisplayLists) l.Free();
    m_DisplayLists.Flush();
}

void RotShapeRVL_Z::Load(void** ppData) { RotShape_Z::Load(ppData); }

void RotShapeRVL_Z::EndLoad()
{
    RotShape_Z::EndLoad();
    // Earlier lists are freed before the array is resized to one list per point.
    FreeDisplayLists();
    m_DisplayLists.SetSize(m_Points.GetSize());
    for (DisplayList_Z& l : m_DisplayLists) {
        l = DisplayList_Z();
        AllocList(l, LIST_SIZE);
    }
}

void RotShapeRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data) { Draw(info, data, m_Materials); }

u32 RotShapeRVL_Z::RecordQuad(DisplayList_Z& list, const Vec3f q[4], const Vec2f t[4], u32 colour)
{
    // The size is reset first, so a list without a buffer reads as empty and Draw's size check
    // skips it.
    list.m_nSize = 0;
    if (!list.m_pBuffer) return 0;
    GXFlush();
    GXBeginDisplayList(list.m_pBuffer, list.m_nCapacity);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, 4);
    // The corners go out in order, but corners 0 and 1 swap their texture coordinates.
    static const int order[4][2] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}};   // (corner, coordinate)
    for (const auto& o : order) {
        GXPosition3f32(q[o[0]].x, q[o[0]].y, q[o[0]].z);
        // Draw passes the fog word as this colour, so every vertex carries the sprite's fog value.
        GXColor1u32(colour);
        GXTexCoord2f32(t[o[1]].x, t[o[1]].y);
    }
    GXEnd();
    list.m_nSize = GXEndDisplayList();
    return list.m_nSize;
}

void RotShapeRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data, MaterialHdlArray_Z& materials)
{
    RVLRenderer_Z* r = RendererOf(info);
    RotShapeData_Z* d = dynamic_cast<RotShapeData_Z*>(data);
    Node_Z* node = info.m_pNode;
    Node_Z* camera = info.m_pCameraNode;
    if (!r || !d || !node || !node->GetWorldMatrix() || !camera) return;
    const s32 nv = m_Points.GetSize();
    // NOTE: the drawing indexes the data's flags by sprite without a check; a shorter data is
    // refused instead.
    if (d->GetNbSprites() < nv) {
        if (!m_bShortDataSaid)
            ConsoleReport("RotShape : data %08X has %d sprite flags for %d sprites; not drawn", d->GetName().m_ID,
                          d->GetNbSprites(), nv);
        m_bShortDataSaid = 1;
        return;
    }
    const Mat4x4& world = *node->GetWorldMatrix();
    // The length of the world matrix's first column scales the sprite's axes, so sprites follow
    // the node's scale.
    const f32 s = FastLength(Vec3f(world.m[0][0], world.m[1][0], world.m[2][0]));
    Mat4x4* view = camera->GetInverseWorldMatrix();
    if (!view) return;

    if (Light_Z* light = info.m_pLight) {
        // Light colour plus ambient becomes the ambient colour of channel 1, the channel the
        // materials are bound to below.
        const Vec3f c = light->GetColor() + light->GetAmbiant();
        GXSetChanAmbColor(GX_COLOR1, GXColor{Channel(c.x), Channel(c.y), Channel(c.z), 255});
    }
    Vec4f fogPlane;
    GetFogPlane(info, fogPlane);
    // NOTE: the context carries no fog-stage word here, so the sprites take no vertex fog.
    const u32 bits = RC_LAYOUT_AMB;
    // One sort key serves every transparent sprite of this draw: the far edge of the camera-space
    // sphere.
    const f32 key = info.m_CameraSphere.m_Center.z + info.m_CameraSphere.m_Radius;
    const Vec3f up(view->m[1][0], view->m[1][1], view->m[1][2]);
    // Row 1 of the view matrix, scaled by the node scale, gives the sprite's vertical axis.
    const Vec3f U = up * s;

    for (s32 i = 0; i < nv && i < m_DisplayLists.GetSize(); ++i) {
        if (d->GetSpriteFlags(i) & RotShapeData_Z::SPRITE_HIDDEN) continue;
        const Vec3f& v = m_Points[i];
        const Vec3f p = info.m_LocalToCamera * v;
        // Fog is the plane evaluated at the local point, clamped to 0..255: a value of 300 becomes
        // 255.
        f32 fog = fogPlane.x * v.x + fogPlane.y * v.y + fogPlane.z * v.z + fogPlane.w;
        fog = fog < 0.0f ? 0.0f : (fog > 255.0f ? 255.0f : fog);
        const u32 fogWord = u32(fog);
        const s32 m = m_MaterialIndexes[i];
        // A material index outside the table skips the sprite instead of reading past it.
        if (m < 0 || m >= materials.GetSize()) continue;
        Material_Z* mat = materials[m];
        if (!mat || (mat->GetRenderFlags() & 0x1)) continue;

        const Mat3x3& tm = mat->GetTMatrix();
        Vec2f t[4];
        for (int k = 0; k < 4; ++k) {
            // Four coordinates per sprite, so sprite i uses entries 4i to 4i+3, as Load requires.
            const Vec2f& uv = m_UVs[4 * i + k];
            // Rows 0 and 1 of the texture matrix are the linear part and row 2 is the offset.
            t[k] = Vec2f(tm.m[0][0] * uv.x + tm.m[1][0] * uv.y + tm.m[2][0],
                         tm.m[0][1] * uv.x + tm.m[1][1] * uv.y + tm.m[2][1]);
        }

        Vec3f A, B, Cz;
        // Mode 0 keeps the vertical axis U and turns only around it: R is perpendicular to the
        // view ray and to U, and Q completes the frame. Other modes point the Z axis along the
        // view ray to the point and build X and Y from the up vector.
        if (m_FacingMode == 0) {
            Vec3f R, Q;
            // NOTE: seen straight along the up axis the sprite has no right axis: skipped.
            if (!FastNormalise(p ^ U, R) || !FastNormalise(R ^ U, Q)) continue;
            A = R * s;
            Cz = Q * (-s);
            B = U;
        } else {
            Vec3f P, W;
            if (!FastNormalise(p, P)) continue;
            Cz = P * s;
            if (!FastNormalise(up ^ Cz, W)) continue;
            A = W * s;
            B = Cz ^ W;
        }
        Mat4x4 local;
        // The rows are the local X, Y and Z axes and the camera-space position, so the quad is
        // placed at p.
        local.m[0][0] = A.x; local.m[0][1] = A.y; local.m[0][2] = A.z; local.m[0][3] = 0.0f;
        local.m[1][0] = B.x; local.m[1][1] = B.y; local.m[1][2] = B.z; local.m[1][3] = 0.0f;
        local.m[2][0] = Cz.x; local.m[2][1] = Cz.y; local.m[2][2] = Cz.z; local.m[2][3] = 0.0f;
        local.m[3][0] = p.x; local.m[3][1] = p.y; local.m[3][2] = p.z; local.m[3][3] = 1.0f;
        r->SetLocal2Cam(local);
        r->SetRenderContext(0u);
        r->ResetAppliedRenderContext();
        r->SetActiveMaterial(mat, GX_COLOR1A1);
        r->AddRenderContext(bits);
        r->SetRenderContext();

        // Each sprite has two corners; the quad mirrors each across local X, giving c0, c0
        // mirrored, c1 mirrored, then c1.
        const Vec3f& c0 = m_Corners[2 * i];
        const Vec3f& c1 = m_Corners[2 * i + 1];
        const Vec3f q[4] = {Vec3f(c0.x, c0.y, c0.z), Vec3f(-c0.x, c0.y, c0.z), Vec3f(-c1.x, c1.y, c1.z),
                            Vec3f(c1.x, c1.y, c1.z)};
        if (mat->IsTransparent(0)) {
            // Each queued sprite keeps a list of its own until the transparent pass.
            DisplayList_Z* list = nullptr;
            r->GetTransDisplayList(&list);
            if (!list || !AllocList(*list, LIST_SIZE) || !RecordQuad(*list, q, t, fogWord)) continue;
            r->AddTransPrim(info, list, key);
        } else {
            DisplayList_Z& list = m_DisplayLists[i];
            RecordQuad(list, q, t, fogWord);
            // Culling is off while the opaque list replays, so the quad shows from either side; it
            // is then restored to the renderer's saved mode.
            GXSetCullMode(GX_CULL_NONE);
            if (list.m_nSize) GXCallDisplayList(list.m_pBuffer, list.m_nSize);
            GXSetCullMode((GXCullMode)r->GetSavedCullMode());
        }
    }
    // Waits until GX has finished the queued drawing before returning.
    GXDrawDone();
}
