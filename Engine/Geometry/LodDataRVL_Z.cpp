/*
 * Platform draw side of LOD data: a blob shadow projected onto the ground. Draw checks the node's
 * shadow flags and shadow strength and queues a request with the renderer. DrawShadowRequest later
 * draws the LOD's last level object as a black silhouette into a corner of the frame buffer
 * through GX, copies it into the instance's shadow bitmap, and then draws each receiver node's
 * elements with the shadow material and a matrix that maps world x and z onto that texture. The
 * bitmap and material are created on first use by MakeShadowResources, held by handles and
 * reported by MarkHandles.
 */
#include "Geometry/LodDataRVL_Z.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/SkinRVL_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Gx.h"
#include "Mtx.h"
#include <cmath>

namespace {

RVLRenderer_Z* RendererOf(const DrawInfo_Z& info)
{
    // Falls back to the global renderer when there is no viewport or the viewport has none. The
    // result is null if the renderer is not an RVLRenderer_Z.
    Renderer_Z* r = info.m_pViewport ? info.m_pViewport->GetRenderer() : nullptr;
    if (!r) r = gData.m_pRenderer;
    return dynamic_cast<RVLRenderer_Z*>(r);
}

Lod_Z* LodOf(Node_Z* node) { return node ? dynamic_cast<Lod_Z*>((Object_Z*)node->GetObject()) : nullptr; }

// The 3x3 part of m with the translation cleared.
Mat4x4 Linear(const Mat4x4& m)
{
    Mat4x4 r = m;
    // Clears both the bottom row and the last column, so the translation is removed whichever of
    // the two holds it.
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}

} // namespace

LodDataRVL_Z::LodDataRVL_Z() = default;

LodDataRVL_Z::~LodDataRVL_Z()
{
    m_ShadowMaterial = Material_ZHdl();
    m_ShadowBitmap = Bitmap_ZHdl();
}

int LodDataRVL_Z::MarkHandles()
{
    // Nothing more is marked when the base marking fails.
    if (!LodData_Z::MarkHandles()) return 0;
    if (Material_Z* m = m_ShadowMaterial) m->MarkHandles();
    if (Bitmap_Z* b = m_ShadowBitmap) b->MarkHandles();
    return 1;
}

void LodDataRVL_Z::MakeShadowResources()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    const s32 side = RVLRenderer_Z::SHADOW_SIZE;
    // Each resource is made only while its handle is invalid, so later calls reuse it. The
    // material is bound to the bitmap only when the material is created.
    if (!m_ShadowBitmap.IsValid()) {
        m_ShadowBitmap = cm->NewObject(Name_Z("Bitmap"), Name_Z("ShadowBitmap"));
        if (Bitmap_Z* b = m_ShadowBitmap) b->InitBmap(side, side, BM_FORMAT_ARGB8, 0);
    }
    if (!m_ShadowMaterial.IsValid()) {
        m_ShadowMaterial = cm->NewObject(Name_Z("Material"), Name_Z("ShadowMaterial"));
        if (Material_Z* m = m_ShadowMaterial) {
            m->SetBitmap(0, m_ShadowBitmap);
            m->EnableRenderFlag(SHADOW_MATERIAL_FLAGS);
        }
    }
}

f32 LodDataRVL_Z::GetStrength(Lod_Z* lod) const
{
    const LodShadowSphere_Z* s = lod ? lod->GetShadowSphere() : nullptr;
    // No shadow sphere, or a radius that is not positive, gives strength 0. m_ShadowRadius 0.5
    // over a sphere radius of 2 gives 0.25, and 4 over 2 is clamped to 1.
    if (!s || !(s->m_Sphere.m_Radius > 0.0f)) return 0.0f;
    const f32 k = m_ShadowRadius / s->m_Sphere.m_Radius;
    return k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
}

void LodDataRVL_Z::Draw(DrawInfo_Z& info)
{
    Node_Z* node = info.m_pNode;
    // Only nodes flagged NODE_CAST_SHADOW and not NODE_NO_SHADOW go on.
    if (!node || (node->GetFlags() & NODE_NO_SHADOW) || !(node->GetFlags() & NODE_CAST_SHADOW)) return;
    MakeShadowResources();
    Lod_Z* lod = LodOf(node);
    if (!lod) return;
    // The level of detail is set to the last level before the other checks, so it is set even when
    // no request is queued, and it is -1 for a LOD with no levels.
    info.m_nLevelOfDetail = lod->GetNbLevels() - 1;
    if (!lod->GetShadowSphere()) return;
    if (GetStrength(lod) < MIN_STRENGTH) return;
    if (RVLRenderer_Z* r = RendererOf(info)) r->AddShadowRequest(info);
}

bool LodDataRVL_Z::TiltAngle(const Vec3f& lightDir, const Mat4x4& world, f32& angle)
{
    angle = 0.0f;
    // Both directions are flattened onto the x/z plane: the light's reversed direction and the
    // world matrix's third row.
    Vec3f d1(-lightDir.x, 0.0f, -lightDir.z);
    Vec3f d2(world.m[2][0], 0.0f, world.m[2][2]);
    const f32 l1 = d1.GetNorm(), l2 = d2.GetNorm();
    // NOTE: a light straight up or down has no horizontal part to tilt toward: no tilt.
    if (!(l1 > 1e-6f) || !(l2 > 1e-6f)) return false;
    d1 *= 1.0f / l1;
    d2 *= 1.0f / l2;
    f32 c = d1 * d2;
    // Rounding can push the dot product of two unit vectors slightly past ±1, outside the domain
    // of ACos.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    angle = ACos(c);
    // The sign of the angle comes from the y part of d1 ^ d2.
    if ((d1 ^ d2).y < 0.0f) angle = -angle;
    return true;
}

void LodDataRVL_Z::DrawShadowRequest(DrawInfo_Z& info)
{
    Node_Z* node = info.m_pNode;
    Lod_Z* lod = LodOf(node);
    RVLRenderer_Z* r = RendererOf(info);
    if (!node || !lod || !r || !node->GetWorldMatrix() || lod->GetNbLevels() < 1) return;
    MakeShadowResources();
    Bitmap_Z* bitmap = m_ShadowBitmap;
    Material_Z* material = m_ShadowMaterial;
    if (!bitmap || !bitmap->GetPixels() || !material) return;
    const s32 level = lod->GetNbLevels() - 1;
    Object_Z* caster = lod->GetLevelObject(level);
    ObjectDatas_Z* datum = GetLevelData(level);
    const f32 strength = GetStrength(lod);
    Sphere_Z sphere;
    if (!lod->GetLocalShadowSphere(node, sphere)) return;
    // n is the length of the world matrix's first column, which sets the node's scale for all
    // later sizes.
    const f32 radius = sphere.m_Radius * CASTER_ENLARGEMENT;
    const Mat4x4& world = *node->GetWorldMatrix();
    const f32 n = Vec3f(world.m[0][0], world.m[1][0], world.m[2][0]).GetNorm();
    if (!(radius > 0.0f) || !(n > 0.0f)) return;
    const f32 side = f32(RVLRenderer_Z::SHADOW_SIZE);

    // Caster pass: the corner, a clear border of one pixel, black where the caster is.
    GXSetViewport(0.0f, 0.0f, side, side, 0.0f, 1.0f);
    // The scissor keeps the one-pixel border out of the caster pass. Only the copy's clear at the
    // end writes it, so the border stays clear between requests.
    GXSetScissor(1, 1, RVLRenderer_Z::SHADOW_SIZE - 2, RVLRenderer_Z::SHADOW_SIZE - 2);
    Mtx44 ortho;
    // The projection spans -side/2 to side/2 in x and y, so one view unit is one pixel.
    C_MTXOrtho(ortho, -side / 2.0f, side / 2.0f, -side / 2.0f, side / 2.0f, 1.0f, 100.0f);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    // With no blending, no depth test and a black material colour, every caster pixel becomes
    // opaque black.
    GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{0, 0, 0, 255});
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    // The GX state was set directly, so the renderer's record of the applied context is reset.
    r->ResetAppliedRenderContext();

    // s makes the enlarged sphere's world diameter 2·n·radius fill side pixels: side 64, n 1 and
    // radius 2 give s = 16.
    const f32 s = side / (2.0f * n * radius);
    Mat4x4 tilt;
    tilt.SetIdentity();
    f32 a = 0.0f;
    // A tilt is applied only when a light is given and its direction has a horizontal part.
    if (info.m_pLight && TiltAngle(info.m_pLight->GetDirection(), world, a)) {
        const Quat q(TILT_ANGLE, Vec3f(Cos(a), 0.0f, Sin(a)));
        tilt.SetTRS(VEC3F_NULL, q, Vec3f(1.0f, 1.0f, 1.0f));
    }
    const Vec3f centre = world * sphere.m_Center;
    Vec3f position;
    world.GetMatrixTrans(position);
    Mat4x4 move;
    move.SetIdentity();
    // Shifts x and z so the shadow sphere's centre, not the node's origin, lands at the image
    // centre. Height is left as it is.
    move.m[3][0] = position.x - centre.x;
    move.m[3][2] = position.z - centre.z;
    // World x to image x, world z to image y, height to depth (kept inside near 1 .. far 100:
    // only the silhouette matters).
    Mat4x4 view;
    view.SetIdentity();
    view.m[0][0] = s;
    view.m[1][0] = 0.0f; view.m[1][1] = 0.0f; view.m[1][2] = 0.25f * s;
    view.m[2][0] = 0.0f; view.m[2][1] = s; view.m[2][2] = 0.0f;
    view.m[3][2] = 50.0f;
    // Linear removes the world translation, and move puts the sphere centre in its place.
    Mat4x4 local = view * (move * (Linear(world) * tilt));
    r->SetLocal2Cam(local);
    // Any other kind of caster leaves the texture clear.
    if (caster && caster->GetGeometryType() == OBJECT_MESH) {
        if (MeshRVL_Z* mesh = dynamic_cast<MeshRVL_Z*>(caster)) {
            // The mesh's points are stored in info before its shadow is drawn.
            info.m_pPositions = mesh->GetPoints().GetArrayPtr();
            mesh->DrawShadow(info, datum);
        }
    } else if (caster && caster->GetGeometryType() == OBJECT_SKIN) {
        if (SkinRVL_Z* skin = dynamic_cast<SkinRVL_Z*>(caster)) skin->DrawShadow(info, datum);
    }

    // Copy into the instance's texture, clearing the corner for the next request.
    GXInvalidateTexAll();
    GXSetTexCopySrc(0, 0, RVLRenderer_Z::SHADOW_SIZE, RVLRenderer_Z::SHADOW_SIZE);
    GXSetTexCopyDst(RVLRenderer_Z::SHADOW_SIZE, RVLRenderer_Z::SHADOW_SIZE, GX_TF_RGBA8, GX_FALSE);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0);
    // GX_TRUE clears the copied rectangle to the copy clear colour, transparent black, after
    // copying.
    GXCopyTex(bitmap->GetPixels(), GX_TRUE);
    GXPixModeSync();
    GXTexModeSync();
    // Sets the pixel format back to RGB8_Z24 after the RGBA6 caster pass.
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    r->RestoreViewport();

    // Receivers: the texture projected straight down from the sphere's centre.
    const f32 k = 1.0f / (2.0f * radius * n);
    Mat4x4 projector;
    projector.SetIdentity();
    projector.m[0][0] = k; projector.m[1][1] = k; projector.m[2][2] = k;
    // s from x, t from z, third output from y.
    projector.m[0][1] = 0.0f; projector.m[2][1] = k; projector.m[1][1] = 0.0f;
    projector.m[1][2] = k; projector.m[2][2] = 0.0f;
    projector.m[3][0] = 0.5f - centre.x * k;
    projector.m[3][1] = 0.5f - centre.z * k;
    projector.m[3][2] = 0.5f - centre.y * k;
    // The shadow's opacity is its strength.
    material->SetOpacity(strength);
    r->SetRenderContext(0u);
    r->ResetAppliedRenderContext();
    r->SetActiveMaterial(m_ShadowMaterial);
    r->AddRenderContext(0x2001);
    // Applied now: the receivers record their strips in this vertex layout.
    r->SetRenderContext();
    Node_Z* self = info.m_pNode;
    for (s32 i = 0; i < m_ReceiverNodes.GetSize(); ++i) {
        // Receivers that did not resolve to a node, or that have no object or world matrix, are
        // skipped.
        Node_Z* receiver = m_ReceiverNodes[i];
        Object_Z* object = receiver ? (Object_Z*)receiver->GetObject() : nullptr;
        if (!object || !receiver->GetWorldMatrix()) continue;
        info.m_pNode = receiver;
        Mat4x4 m = projector * *receiver->GetWorldMatrix();
        Object_Z* target = object;
        // A LOD receiver is drawn through its first level object. Only meshes and surfaces
        // receive.
        if (object->GetGeometryType() == OBJECT_LOD) {
            Lod_Z* l = dynamic_cast<Lod_Z*>(object);
            target = l ? l->GetLevelObject(0) : nullptr;
        }
        if (!target || (target->GetGeometryType() != OBJECT_MESH && target->GetGeometryType() != OBJECT_SURFACE)) continue;
        // Every receiver element index is drawn on every receiver node, with the projector
        // combined with that receiver's world matrix.
        for (s32 e : m_ReceiverElements) target->DrawReceiveShadowRVL(info, strength, e, m_ShadowMaterial, m);
    }
    // The loop overwrote info.m_pNode, so the caster node is put back.
    info.m_pNode = self;
    GXDrawDone();
}
