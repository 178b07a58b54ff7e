// SurfaceRVL_Z: loading of the draw order, tessellation into the grid caches and drawing.
#include "Geometry/SurfaceRVL_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"
#include "Geometry/SurfaceCache_Z.h"
#include "Geometry/SurfaceDataRVL_Z.h"
#include "Geometry/SurfaceDatasCache_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Node_Z.h"
#include "Render/Omni_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Gx.h"
#include <cstring>
#include <initializer_list>

namespace {

const char* const WHO = "Surface";

// Used as the node's uniform scale; a first column of (2,0,0) gives 2.
f32 FirstColumnLength(const Mat4x4& m) { return Sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]); }

// Clamps to 0..255 and truncates; 0.5 gives 127.5 and so 127, and 1.2 gives 255.
u8 Byte(f32 v)
{
    const f32 c = v * 255.0f;
    return u8(c <= 0.0f ? 0.0f : (c >= 255.0f ? 255.0f : c));
}

// Forward differences of the cubic through p0..p3 with step h: value, then three differences.
template <class V> void Differences(const V& p0, const V& p1, const V& p2, const V& p3, f32 h, V (&d)[4])
{
    // These are the coefficients of a t^3 + b t^2 + c t + p0. d[1] is f(h) - f(0), and d[2] and
    // d[3] are the second and third differences. With L = 2, h = 0.5 and d[1] = a/8 + b/4 + c/2.
    const V a = p3 - p0 + (p1 - p2) * 3.0f;
    const V b = p0 * 3.0f - p1 * 6.0f + p2 * 3.0f;
    const V c = (p1 - p0) * 3.0f;
    const f32 h2 = h * h, h3 = h2 * h;
    d[0] = p0;
    d[1] = a * h3 + b * h2 + c * h;
    d[2] = a * (6.0f * h3) + b * (2.0f * h2);
    d[3] = a * (6.0f * h3);
}

// After L steps from t = 0, d[0] holds the value at t = 1, up to rounding. The third difference of
// a cubic is constant, so d[3] is never changed.
template <class V> void Step(V (&d)[4])
{
    d[0] = d[0] + d[1];
    d[1] = d[1] + d[2];
    d[2] = d[2] + d[3];
}

// A bilinear quantity over the grid (corner order 0, 1, 2, 3), walked by forward differences.
template <class V, class Write> void Bilinear(const V (&c)[4], s32 L, Write write)
{
    // Vertex (row r, column i) gets c0 + i h (c1-c0) + r h (c3-c0) + r i h^2 (c0+c2-c1-c3). The
    // cross term is folded into inner, which grows by innerStep each row. At i = r = L this gives
    // c2. The (L+1)^2 values are written at k = r(L+1) + i.
    const f32 h = 1.0f / f32(L);
    V rowStart = c[0];
    V inner = (c[1] - c[0]) * h;
    const V rowStep = (c[3] - c[0]) * h;
    const V innerStep = (c[0] + c[2] - c[1] - c[3]) * (h * h);
    s32 k = 0;
    for (s32 r = 0; r <= L; ++r) {
        V v = rowStart;
        for (s32 i = 0; i <= L; ++i) {
            write(k++, v);
            v = v + inner;
        }
        rowStart = rowStart + rowStep;
        inner = inner + innerStep;
    }
}

// Returns false for patches to skip. Otherwise kind is 4 for additive, 1 for transparent and 0 for
// opaque; only kind 0 is drawn at once, and the others are queued.
bool Transparency(Material_Z* m, s32& kind)
{
    if (!m) return false;
    const u32 flags = m->GetRenderFlags();
    if (flags & 0x1) return false;  // not drawn
    kind = (flags & MAT_RFLAG_ADDITIVE) ? 4 : (m->IsTransparent(0) ? 1 : 0);
    return true;
}

} // namespace

SurfaceRVL_Z::SurfaceRVL_Z() = default;

SurfaceRVL_Z::~SurfaceRVL_Z()
{
    m_DrawLinks.Flush();
    m_DrawOrder.Flush();
}

// After the base load, reads a count of 4-byte draw order entries, each a patch index, then sizes
// the draw links to one per patch.
void SurfaceRVL_Z::Load(void** ppData)
{
    Surface_Z::Load(ppData);
    m_DrawOrder.Flush();
    m_DrawLinks.Flush();
    if (SceneLoadFailed_Z()) return;
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 4, WHO, "draw order entry")) return;
    m_DrawOrder.SetSize((int)n);
    for (u32& p : m_DrawOrder) Sys_Z::Read(ppData, p);
    // NOTE: the drawing indexes the patches by the draw order: an entry naming no patch
    // refuses the record.
    for (s32 i = 0; i < m_DrawOrder.GetSize(); ++i)
        if (m_DrawOrder[i] >= u32(m_Patches.GetSize())) {
            // Emptying the patch arrays as well leaves Draw with nothing to index.
            SceneLoadFailF_Z(ppData, WHO, "draw order entry %d names patch %u of %d", i, m_DrawOrder[i],
                             m_Patches.GetSize());
            m_DrawOrder.Flush();
            m_Patches.Flush();
            m_PatchCaches.Flush();
            m_PatchLevels.Flush();
            return;
        }
    m_DrawLinks.SetSize(m_Patches.GetSize());
}

void SurfaceRVL_Z::ForgetDrawSlot(u16 patch, u16 slot)
{
    if (patch < m_DrawLinks.GetSize() && m_DrawLinks[patch].m_Slot == slot) m_DrawLinks[patch].m_Slot = NO_SLOT;
}

void SurfaceRVL_Z::InvalidCache()
{
    for (PatchRVLCache& l : m_DrawLinks) l.m_Slot = NO_SLOT;
}

void SurfaceRVL_Z::SetColor(const Vec3f& color)
{
    for (Patch& p : m_Patches)
        for (Vec3f& c : p.m_Colors) c = color;
    // Colors are baked into the cached grids by FillCache, so every link is dropped for the new
    // color to show.
    InvalidCache();
}

void SurfaceRVL_Z::UpdateObject(Node_Z* node, ObjectDatas_Z* data)
{
    Surface_Z::UpdateObject(node, data);
    if (!(m_Flags & OBJFLAG_GEOMETRY)) return;
    // With the geometry flag set, the data's draw links are reset so its grids are filled again.
    if (SurfaceDataRVL_Z* d = dynamic_cast<SurfaceDataRVL_Z*>(data)) d->InvalidCache();
}

// The level rises as the sphere's nearest point comes closer. With far = 100, maxLevel = 6 and a
// distance of 25, it is 1 + long(6 * 0.75) = 5. A distance of 0 gives 7, clamped to 6, and a far
// of 0 or less gives 1.
long SurfaceRVL_Z::LevelFromDistance(const Sphere_Z& cameraSphere, f32 far, long maxLevel)
{
    f32 d = cameraSphere.m_Center.GetNorm() - cameraSphere.m_Radius;
    d = Clamp(d, 0.0f, far);
    long level = far > 0.0f ? 1 + long(f32(maxLevel) * (1.0f - d / far)) : 1;
    return Clamp(level, 1L, maxLevel < 1 ? 1L : maxLevel);
}

void SurfaceRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data)
{
    // Uses the surface's own points and the shared surface cache, keyed by this surface's handle.
    // The level is capped by the renderer's high level within 1..10, or by 6 with no renderer.
    info.m_pPositions = m_Points.GetArrayPtr();
    info.m_pNormals = m_Normals.GetArrayPtr();
    info.m_pSurfaceCache = gData.m_pSurfaceCache;
    info.m_Surface = BaseObject_ZHdl(GetHandle());
    const f32 far = Viewport_Z::GetCameraFar(info.m_pCamera);
    long hi = 6;
    if (Renderer_Z* r = gData.m_pRenderer) hi = r->GetHighLodLevel();
    info.m_nLevelOfDetail = LevelFromDistance(info.m_CameraSphere, far, Clamp(hi, 1L, 10L));
    Draw(info, data, m_PatchCaches, m_DrawLinks);
}

void SurfaceRVL_Z::DrawWithMaterials(DrawInfo_Z& info, ObjectDatas_Z* data, MaterialHdlArray_Z&, float*)
{
    // Instance drawing: positions come from the caller, grids live in the surface-data cache keyed
    // by the data's handle, and patch caches and links belong to the data.
    SurfaceDataRVL_Z* d = dynamic_cast<SurfaceDataRVL_Z*>(data);
    if (!d) return;
    // The caller's points stand for this surface's: they must hold as many.
    if (!info.m_pPositions) return;
    info.m_pNormals = m_Normals.GetArrayPtr();
    info.m_pSurfaceCache = gData.m_pSurfaceDatasCache;
    info.m_Surface = BaseObject_ZHdl(d->GetHandle());
    // The instance's level falls to 1 at 0.9 of the camera's far distance and can reach 10.
    const f32 far = 0.9f * Viewport_Z::GetCameraFar(info.m_pCamera);
    info.m_nLevelOfDetail = LevelFromDistance(info.m_CameraSphere, far, 10);
    // Patch caches sized for another patch count make the instance undrawable, while the links are
    // simply resized.
    if (d->GetPatchCaches().GetSize() != m_Patches.GetSize()) return;
    if (d->GetDrawLinks().GetSize() != m_Patches.GetSize()) d->GetDrawLinks().SetSize(m_Patches.GetSize());
    // Spheres are rebuilt from the caller's points, so culling and light binding match the
    // positions drawn.
    UpdateCacheBSphere(d->GetPatchCaches(), info.m_pPositions);
    Draw(info, data, d->GetPatchCaches(), d->GetDrawLinks());
    GXDrawDone();
}

u32 SurfaceRVL_Z::BindOmnis(DrawInfo_Z& info, const Sphere_Z& sphere, OmniStruct* bound, s32& nbBound)
{
    // Takes up to MAX_OMNIS lights that reach the sphere, nearest first, by repeated search for
    // the smallest squared distance; -1 marks lights out of reach or already taken. With keys 9,
    // -1 and 4, light 2 binds first, then light 0.
    nbBound = 0;
    const s32 n = (s32)Min<long>(info.m_nNbPointLights, DrawInfo_Z::MAX_LIGHTS);
    f32 keys[DrawInfo_Z::MAX_LIGHTS];
    s32 touching = 0;
    for (s32 i = 0; i < n; ++i) {
        const OmniStruct& o = info.m_PointLights[i];
        const f32 d2 = (o.m_Position - sphere.m_Center).GetNorm2();
        // A light reaches OMNI_REACH times its scale; adding the radius makes this a sphere
        // against sphere test.
        const f32 reach = o.m_Scale * OMNI_REACH + sphere.m_Radius;
        keys[i] = (o.m_Scale > 0.0f && d2 < reach * reach) ? d2 : -1.0f;
        touching += keys[i] >= 0.0f;
    }
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    for (s32 k = 0; k < MAX_OMNIS && k < touching; ++k) {
        s32 best = -1;
        for (s32 i = 0; i < n; ++i)
            if (keys[i] >= 0.0f && (best < 0 || keys[i] < keys[best])) best = i;
        if (best < 0) break;
        keys[best] = -1.0f;
        bound[nbBound] = info.m_PointLights[best];
        if (r) r->SetOmni((unsigned long)nbBound, &bound[nbBound], info.m_LocalToCamera, info.m_pNode);
        ++nbBound;
    }
    info.m_nNbProgrammedLights = nbBound;
    // Tells the shader how many omnis are bound; three or more map to RC_OMNI3.
    return nbBound == 1 ? RC_OMNI1 : nbBound == 2 ? RC_OMNI2 : nbBound >= 3 ? RC_OMNI3 : 0u;
}

void SurfaceRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data, DynArray_Z<PatchCache, 32, 1, 0>& caches,
                        DynArray_Z<PatchRVLCache, 32, 1, 0>& links)
{
    // For each patch: cull, bind the nearest omnis, pick the level, reuse or fill the grid, then
    // draw it now or queue it as a transparent primitive.
    m_nNbFilled = 0;
    m_nLastOmniBits = 0;
    Node_Z* N = info.m_pNode;
    SurfaceCache_Z* cache = info.m_pSurfaceCache;
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    const s32 nbPatches = m_Patches.GetSize();
    // Every per-patch array must cover all patches, since each is indexed by patch number below.
    if (!N || !N->GetWorldMatrix() || !cache || !info.m_pPositions || caches.GetSize() < nbPatches ||
        links.GetSize() < nbPatches || m_PatchLevels.GetSize() < nbPatches)
        return;
    Mat4x4* inverse = N->GetInverseWorldMatrix();
    if (!inverse) return;
    // Inverse of the node's scale, used to turn light ranges into node-space lengths.
    const f32 s = 1.0f / FirstColumnLength(*N->GetWorldMatrix());

    // The omnis in the node's space.
    const s32 target = r ? (s32)r->GetTargetType() : Omni_Z::GetTargetType();
    const s32 nbOmnis = (s32)Min<long>(info.m_nNbTouchingLights, DrawInfo_Z::MAX_LIGHTS);
    info.m_nNbPointLights = nbOmnis;
    for (s32 i = 0; i < nbOmnis; ++i) {
        OmniStruct& o = info.m_PointLights[i];
        o = OmniStruct{VEC3F_NULL, 0.0f, VEC3F_NULL, 0.0f};
        Node_Z* lightNode = info.m_pTouchingLights[i];
        Omni_Z* omni = lightNode ? dynamic_cast<Omni_Z*>((Object_Z*)lightNode->GetObject()) : nullptr;
        // Lights that are not omnis, or have no matrix, keep the zeroed entry; a scale of 0 keeps
        // them out of BindOmnis.
        if (!omni || !lightNode->GetWorldMatrix() || target < 0 || target >= Omni_Z::NB_TARGET_TYPES) continue;
        // Light scale over node scale turns the light's range and attenuation into node-space
        // lengths.
        const f32 w = s * FirstColumnLength(*lightNode->GetWorldMatrix());
        o.m_Position = *inverse * lightNode->GetWorldTranslation();
        o.m_Color = omni->GetColor();
        const f32 first = w * omni->GetAttenuation(target);
        o.m_SqRadius = first * first;
        o.m_Scale = w * omni->GetRange(target);
    }

    Mat4x4 worldToCamera = info.m_WorldToCamera;
    // The third entry of each row is negated before the matrix goes to the lights and into queued
    // primitives.
    for (auto& row : worldToCamera.m) row[2] = -row[2];
    const bool fog = info.m_pFog && info.m_pFog->IsEnabled();
    Vec4f fogPlane(0.0f, 0.0f, 0.0f, 255.0f);
    if (r) {
        r->SetLocal2Cam(info.m_LocalToCamera);
        r->SetLight(info.m_pLight, worldToCamera, N);
        if (fog) {
            r->SetFogColor(info.m_pFog->GetColor());
            GetFogPlane(info, fogPlane);
        }
    }
    SurfaceDatas_Z* sd = dynamic_cast<SurfaceDatas_Z*>(data);
    const u32 dataFlags = sd ? sd->GetFlags() : 0u;
    Frustrum_Z* frustrum = info.m_pViewport ? info.m_pViewport->GetFrustrum() : nullptr;
    const s32 nbOrder = m_DrawOrder.GetSize();
    const s32 count = nbOrder ? nbOrder : nbPatches;

    for (s32 i = 0; i < count; ++i) {
        const u32 p = nbOrder ? m_DrawOrder[i] : u32(i);
        if (p >= u32(nbPatches)) continue;
        const Patch& patch = m_Patches[(int)p];
        const Sphere_Z& sphere = caches[(int)p].m_Sphere;
        // Culling runs only when one of the low three clip flags is set and a frustum exists.
        if ((info.m_nClipFlags & 7) && frustrum) {
            unsigned long f = 0;
            if (!Viewport_Z::IsSphereInViewZone(sphere, *frustrum, info.m_LocalToCamera, f)) continue;
        }
        // NOTE: a patch without a material animation is not drawn (the drawing needs one).
        MaterialAnim_Z* anim = patch.m_Material;
        Material_Z* material = anim ? (Material_Z*)anim->GetMaterial() : nullptr;
        s32 kind = 0;
        if (!Transparency(material, kind)) continue;

        OmniStruct bound[MAX_OMNIS];
        s32 nbBound = 0;
        const u32 omniBits = BindOmnis(info, sphere, bound, nbBound);
        m_nLastOmniBits = omniBits;

        // With its own level bits, a patch reuses its stored level if the overall level equals the
        // last draw's; otherwise GetLodFromFlag chooses from the bits.
        long level = info.m_nLevelOfDetail;
        if (patch.m_Flags & PATCH_LEVELS) {
            const char stored = m_PatchLevels[(int)p];
            level = (m_nLastDrawLevel == info.m_nLevelOfDetail && stored != 0) ? stored
                                                                                : GetLodFromFlag(patch.m_Flags, info.m_nLevelOfDetail);
        }
        level = Clamp(level, 1L, long(SurfaceCache_Z::MAX_LEVEL));
        // FillCache reads the level from here. Later patches in this loop start from this value,
        // and it ends up in m_nLastDrawLevel.
        info.m_nLevelOfDetail = level;
        // The grid's vertex count depends on the level, so a level change drops the link and the
        // grid is refilled.
        if (m_PatchLevels[(int)p] != char(level)) {
            m_PatchLevels[(int)p] = char(level);
            links[(int)p].m_Slot = NO_SLOT;
        }

        const LMInfo* lightMap = nullptr;
        if (sd && (dataFlags & SURFDATA_LIGHTMAP) && (dataFlags & SURFDATA_LIGHTMAP_UV) && p < u32(sd->GetLightMaps().GetSize()))
            lightMap = &sd->GetLightMaps()[(int)p];
        // A missing or reclaimed slot gets a fresh entry, which is filled and moved to the front.
        // Opaque grids get fog baked in when filled, and again on reuse when fog is on.
        u16 slot = links[(int)p].m_Slot;
        Patch_Z* grid = slot != NO_SLOT ? cache->GetSlot(slot) : nullptr;
        if (!grid) {
            slot = cache->GetFreeEntry(info.m_Surface, u16(p));
            grid = cache->GetSlot(slot);
            // With no free grid that has storage, the patch is skipped this frame.
            if (!grid || !grid->m_pPositions) continue;
            cache->MoveToFront(slot);
            FillCache(info, patch, grid, lightMap, material);
            ++m_nNbFilled;
            if (kind == 0) ApplyFogOnPatch(info, grid);
            links[(int)p].m_Slot = slot;
        } else {
            cache->MoveToFront(slot);
            if (fog && kind == 0) ApplyFogOnPatch(info, grid);
        }

        u32 bits = RC_LAYOUT_IDX8 | omniBits;
        if (fog) bits |= RC_VERTEX_FOG;
        if (!r) continue;
        // Grid display lists are indexed from 0, while levels start at 1.
        const DisplayList_Z& gridList = r->GetGridList(int(level - 1));
        // Transparent and additive patches are queued with all they need for later: grid,
        // material, matrices, fog, omnis and a sort key.
        if (kind != 0) {
            Primitive_Z* prim = nullptr;
            r->GetTransPrim(&prim);
            if (!prim) continue;
            prim->m_nRenderContext = bits;
            prim->m_pArraySet = (void**)grid;
            prim->m_pMaterial = material;
            std::memcpy(prim->m_Local2Cam, r->GetLocal2Cam(), sizeof(prim->m_Local2Cam));
            prim->m_LocalToCamera = info.m_LocalToCamera;
            prim->m_WorldToCamera = worldToCamera;
            prim->m_pLight = info.m_pLight;
            prim->m_pNode = N;
            prim->m_FogColor = r->GetFogColor();
            prim->m_FogPlane = fogPlane;
            prim->m_fKey = info.m_CameraSphere.m_Center.z + info.m_CameraSphere.m_Radius;
            prim->m_nGridSize = u8(level);
            prim->m_pDisplayList = const_cast<DisplayList_Z*>(&gridList);
            for (s32 k = 0; k < nbBound; ++k) prim->m_Omnis[k] = bound[k];
            continue;
        }
        // Opaque patches are drawn now, with the render context rebuilt from nothing for this
        // material, its omni and fog bits and the light map.
        r->SetRenderContext(0u);
        r->ResetAppliedRenderContext();
        r->SetActiveMaterial(material, GX_COLOR1A1);
        r->AddRenderContext(bits);
        if (sd && (dataFlags & SURFDATA_LIGHTMAP) && p < u32(sd->GetLightMaps().GetSize()))
            r->SetLightMap((Bitmap_Z*)sd->GetLightMaps()[(int)p].m_LightMap);
        r->SetRenderContext();
        // The arrays now point at another grid, so the vertex cache is cleared. Strides are 12 for
        // three-float positions and normals, 4 for packed colors and 8 for two-float UVs.
        GXInvalidateVtxCache();
        GXSetArray(GX_VA_POS, grid->m_pPositions, 12);
        GXSetArray(GX_VA_NRM, grid->m_pNormals, 12);
        GXSetArray(GX_VA_CLR0, grid->m_pColors, 4);
        GXSetArray(GX_VA_TEX0, grid->m_pUVs, 8);
        GXSetArray(GX_VA_TEX1, grid->m_pLightMapUVs, 8);
        if (gridList.m_nSize && gridList.m_pBuffer) GXCallDisplayList(gridList.m_pBuffer, gridList.m_nSize);
    }
    // Used by the next draw's level check and by DrawReceiveShadowRVL.
    m_nLastDrawLevel = s32(info.m_nLevelOfDetail);
    // Clears the light map so that later draws do not keep the last patch's.
    if (r) r->SetLightMap(nullptr);
}

void SurfaceRVL_Z::FillCache(DrawInfo_Z& info, const Patch& patch, Patch_Z* slot, const LMInfo* lightMap, Material_Z* material)
{
    // Fills the (L+1)^2 vertices of one patch's grid. Positions are forward-differenced from the
    // bicubic; normals, UVs, colors and light-map UVs are bilinear from the four corners.
    const s32 L = s32(Clamp(info.m_nLevelOfDetail, 1L, long(SurfaceCache_Z::MAX_LEVEL)));
    const f32 h = 1.0f / f32(L);
    u8 alpha = 255;
    // Only transparent materials get their opacity as alpha; all others use 255.
    if (material && material->IsTransparent(0)) alpha = Byte(material->GetOpacity());
    Vec3f P[4][4];
    const Vec3f* own = m_Points.GetArrayPtr();
    // When the positions are the surface's own points, nullptr is passed instead of them.
    GetQuadPatchCtrlPoint(patch, P, info.m_pPositions == own ? nullptr : info.m_pPositions);

    // Positions: each column cubic (corner-0 side toward corner 3) stepped row by row; each
    // row's cubic across (toward corner 1) stepped along the row.
    Vec3f col[4][4];
    for (int j = 0; j < 4; ++j) Differences(P[0][j], P[1][j], P[2][j], P[3][j], h, col[j]);
    s32 k = 0;
    for (s32 r = 0; r <= L; ++r) {
        Vec3f row[4];
        // col[j][0] is the current point on column cubic j, and these four points are the control
        // points of this row's cubic.
        Differences(col[0][0], col[1][0], col[2][0], col[3][0], h, row);
        for (s32 i = 0; i <= L; ++i) {
            slot->m_pPositions[k++] = row[0];
            Step(row);
        }
        for (int j = 0; j < 4; ++j) Step(col[j]);
    }

    const s32 nbNormals = m_Normals.GetSize();
    Vec3f normals[4];
    for (int c = 0; c < 4; ++c)
        normals[c] = patch.m_Normals[c] < nbNormals ? m_Normals[patch.m_Normals[c]] : Vec3f(0.0f, 1.0f, 0.0f);
    Bilinear(normals, L, [&](s32 i, const Vec3f& v) { slot->m_pNormals[i] = v; });
    Bilinear(patch.m_UVs, L, [&](s32 i, const Vec2f& v) { slot->m_pUVs[i] = v; });
    Bilinear(patch.m_Colors, L, [&](s32 i, const Vec3f& v) {
        u8* b = (u8*)&slot->m_pColors[i];
        b[0] = Byte(v.x);
        b[1] = Byte(v.y);
        b[2] = Byte(v.z);
        b[3] = alpha;
    });
    if (lightMap) Bilinear(lightMap->m_UVs, L, [&](s32 i, const Vec2f& v) { slot->m_pLightMapUVs[i] = v; });
    else
        for (s32 i = 0; i < (L + 1) * (L + 1); ++i) slot->m_pLightMapUVs[i] = Vec2f(0.0f, 0.0f);
}

void SurfaceRVL_Z::DrawReceiveShadowRVL(DrawInfo_Z& info, float strength, long p, BaseObject_ZHdl shadowMaterial, Mat4x4& M)
{
    // Draws a shadow on patch p at the last draw's level. It ensures a grid at that level is
    // cached, then records strips whose texture coordinates are M times each position, and queues
    // them as a transparent primitive.
    const s32 L = m_nLastDrawLevel;
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    SurfaceCache_Z* cache = gData.m_pSurfaceCache;
    Node_Z* N = info.m_pNode;
    if (L <= 0 || L > SurfaceCache_Z::MAX_LEVEL || !r || !cache || !N || !N->GetWorldMatrix() || p < 0 ||
        p >= m_Patches.GetSize() || m_DrawLinks.GetSize() <= p || (m_Patches[(int)p].m_Flags & PATCH_NO_SHADOW))
        return;
    info.m_pPositions = m_Points.GetArrayPtr();
    info.m_pNormals = m_Normals.GetArrayPtr();
    info.m_pSurfaceCache = cache;
    info.m_Surface = BaseObject_ZHdl(GetHandle());
    info.m_nLevelOfDetail = L;
    Material_Z* shadow = dynamic_cast<Material_Z*>(shadowMaterial.GetPtr());
    u16 slot = m_DrawLinks[(int)p].m_Slot;
    Patch_Z* grid = slot != NO_SLOT ? cache->GetSlot(slot) : nullptr;
    // A grid of another level than the last draw's is made again.
    if (grid && m_PatchLevels[(int)p] != char(L)) grid = nullptr;
    if (!grid) {
        slot = cache->GetFreeEntry(info.m_Surface, u16(p));
        grid = cache->GetSlot(slot);
        if (!grid || !grid->m_pPositions) return;
        // The shadow material only sets the alpha; no light map is used.
        FillCache(info, m_Patches[(int)p], grid, nullptr, shadow);
        m_DrawLinks[(int)p].m_Slot = slot;
        m_PatchLevels[(int)p] = char(L);
    }
    cache->MoveToFront(slot);

    DisplayList_Z* list = nullptr;
    r->GetTransDisplayList(&list);
    if (!list) return;
    // Each vertex is 24 bytes (12 position, 4 color, 8 texture), so a strip is 48(L+1) bytes plus
    // 3 for GXBegin. For L = 2: 2 * 147 + 95 = 389, masked down to 384.
    const u32 size = u32(L * (48 * (L + 1) + 3) + 95) & ~31u;
    list->m_pBuffer = AllocAlignL_Z(size, 32, "Surface shadow list");
    list->m_nCapacity = list->m_pBuffer ? size : 0;
    list->m_nSize = 0;
    if (!list->m_pBuffer) return;
    GXFlush();
    GXBeginDisplayList(list->m_pBuffer, list->m_nCapacity);
    for (s32 row = 0; row < L; ++row) {
        // Each row of quads is one strip, alternating a vertex in this row with the one below, for
        // 2(L+1) vertices.
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, u16(2 * (L + 1)));
        for (s32 c = 0; c <= L; ++c)
            for (s32 v : {row * (L + 1) + c, (row + 1) * (L + 1) + c}) {
                const Vec3f& pos = grid->m_pPositions[v];
                const Vec3f t = M * pos;
                GXPosition3f32(pos.x, pos.y, pos.z);
                GXColor4u8(255, 255, 255, 175);
                GXTexCoord2f32(t.x, t.y);
            }
        GXEnd();
    }
    list->m_nSize = GXEndDisplayList();
    // Uses the camera node's inverse world matrix when there is one, times the node's world
    // matrix. The camera-space z is offset by 0.001 to set the shadow apart in depth from the
    // surface it lies on.
    Mat4x4 local = info.m_WorldToCamera;
    if (Node_Z* camera = info.m_pCameraNode)
        if (Mat4x4* inv = camera->GetInverseWorldMatrix()) local = *inv;
    local = local * *N->GetWorldMatrix();
    local.m[3][2] -= 0.001f;
    r->SetLocal2Cam(local);
    r->AddTransPrim(info, list, strength);
}
