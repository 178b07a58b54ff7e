/*
 * Draws meshes on the console renderer. Load reads a strip order with one entry per strip. EndLoad
 * records one display list per strip in that order and turns the strips' material indices into
 * draw slots. Draw fills the instance's colour buffer with fog factors, and DrawWithMaterials then
 * binds the arrays, programs the nearest omni lights and the light, and calls the lists, switching
 * the material context only when the slot changes. DrawShadow records a position-only list on
 * first use and replays it.
 */
#include "Geometry/MeshRVL_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Geometry/MeshDataRVL_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Node_Z.h"
#include "Render/Omni_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/Viewport_Z.h"
#include "Gx.h"
#include <cstdio>
#include <initializer_list>

namespace {

const char* const WHO = "Mesh";

// The renderer of the context's viewport, else the global one; null when not the console's.
RVLRenderer_Z* RendererOf(const DrawInfo_Z& info)
{
    Renderer_Z* r = info.m_pViewport ? info.m_pViewport->GetRenderer() : nullptr;
    if (!r) r = gData.m_pRenderer;
    return dynamic_cast<RVLRenderer_Z*>(r);
}

f32 FirstColumnLength(const Mat4x4& m)
{
    const Vec3f c(m.m[0][0], m.m[1][0], m.m[2][0]);
    return c.GetNorm();
}

} // namespace

MeshRVL_Z::MeshRVL_Z() = default;

MeshRVL_Z::~MeshRVL_Z()
{
    m_StripOrder.Flush();
    FreeDisplayLists();
    m_ShadowList.Free();
}

void MeshRVL_Z::FreeDisplayLists()
{
    for (DisplayList_Z& l : m_DisplayLists) l.Free();
    m_DisplayLists.Flush();
}

void MeshRVL_Z::Load(void** ppData)
{
    m_StripOrder.Flush();
    Mesh_Z::Load(ppData);
    // When the base load failed, nothing more is read.
    if (m_LoadFailed) return;
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    const u32 nbStrips = (u32)m_Strips.GetSize();
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 4, WHO, "strip order")) return FlushGeometry();
    // There must be exactly one order entry per strip; 5 entries for 6 strips fails the load and
    // drops the geometry.
    if (n != nbStrips) {
        SceneLoadFailF_Z(ppData, WHO, "%u strip order entries for %u strips", n, nbStrips);
        return FlushGeometry();
    }
    m_StripOrder.SetSize((int)n);
    for (u32& s : m_StripOrder) {
        Sys_Z::Read(ppData, s);
        // Each entry must name an existing strip. The guard keeps the failure to a single report,
        // and any failure flushes the order and the geometry.
        if (s >= nbStrips && !SceneLoadFailed_Z()) {
            SceneLoadFailF_Z(ppData, WHO, "strip order entry %u is outside the %u strips", s, nbStrips);
        }
        if (SceneLoadFailed_Z()) {
            m_StripOrder.Flush();
            return FlushGeometry();
        }
    }
}

void MeshRVL_Z::EndLoad()
{
    Mesh_Z::EndLoad();
    BuildDisplayLists();
}

// Each strip's material index becomes a slot in m_MaterialSlots, the list of distinct indices in
// order of first use. For example, materials 3,3,7,3 give slots [3,7] and strip values 0,0,1,0. A
// repeated call first maps the slots back, so the result is the same.
void MeshRVL_Z::RebuildMaterialsID()
{
    // Built once already: the strips name slots; back to material indices first.
    if (m_MaterialSlots.GetSize())
        for (MeshStrip_Z& strip : m_Strips)
            if (strip.m_Material >= 0 && strip.m_Material < m_MaterialSlots.GetSize())
                strip.m_Material = (s32)m_MaterialSlots[strip.m_Material];
    m_MaterialSlots.Empty();
    for (MeshStrip_Z& strip : m_Strips) {
        s32 slot = -1;
        for (s32 i = 0; i < m_MaterialSlots.GetSize(); ++i)
            if (m_MaterialSlots[i] == strip.m_Material) {
                slot = i;
                break;
            }
        if (slot < 0) slot = m_MaterialSlots.Add(strip.m_Material);
        strip.m_Material = slot;
    }
}

void MeshRVL_Z::BuildDisplayLists()
{
    FreeDisplayLists();
    const s16 nbStrips = (s16)m_Strips.GetSize();
    // NOTE: a mesh made in code without a strip order draws its strips in index order.
    if (m_StripOrder.GetSize() != nbStrips) {
        m_StripOrder.SetSize(nbStrips);
        for (s32 i = 0; i < nbStrips; ++i) m_StripOrder[i] = (u32)i;
    }
    m_DisplayLists.SetSize(nbStrips);
    for (s32 i = 0; i < nbStrips; ++i) {
        DisplayList_Z& list = m_DisplayLists[i];
        list = DisplayList_Z();
        // Each buffer is sized for its strip's index count. A failed allocation leaves capacity 0,
        // and that list is skipped both when recording and when drawing.
        const u32 size = DisplayListSize((u32)m_Strips[(int)m_StripOrder[i]].m_Indices.GetSize());
        list.m_pBuffer = AllocAlignL_Z(size, 32, "Mesh display list");
        list.m_nCapacity = list.m_pBuffer ? size : 0;
    }
    RebuildMaterialsID();

    // The lists are checked against the vertex description while they are recorded.
    GXClearVtxDesc();
    // Each vertex sends four 16-bit indices. Position and colour use the point index, while normal
    // and texture coordinate come from the low and high halves of the strip's attribute word, or 0
    // when there is none.
    for (GXAttr a : {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0}) GXSetVtxDesc(a, GX_INDEX16);
    for (s32 i = 0; i < nbStrips; ++i) {
        DisplayList_Z& list = m_DisplayLists[i];
        const s32 k = (s32)m_StripOrder[i];
        const MeshStrip_Z& strip = m_Strips[k];
        const MeshAttribList_Z* attribs = k < m_Attribs.GetSize() ? &m_Attribs[k] : nullptr;
        if (!list.m_pBuffer) continue;
        GXFlush();
        GXBeginDisplayList(list.m_pBuffer, list.m_nCapacity);
        const s32 c = strip.m_Indices.GetSize();
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, (u16)c);
        for (s32 j = 0; j < c; ++j) {
            const u16 p = strip.m_Indices[j];
            const u32 a = (attribs && j < attribs->GetSize()) ? (*attribs)[j] : 0;
            GXPosition1x16(p);
            GXNormal1x16((u16)(a & 0xFFFF));
            GXColor1x16(p);
            GXTexCoord1x16((u16)(a >> 16));
        }
        GXEnd();
        // The recorded size is what Draw replays. A size of 0 means the list is not called.
        list.m_nSize = GXEndDisplayList();
    }
    // The description changed behind the renderer's back.
    if (RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer)) r->ResetAppliedRenderContext();
}

// ---------------------------------------------------------------- drawing

s32 MeshRVL_Z::PickOmnis(f32* keys, s32 count, s32* picks)
{
    // With at most MAX_OMNIS candidates, all of them are taken in index order. Otherwise the
    // smallest keys (the nearest squared distances) are chosen one at a time, and each pick is
    // marked taken. For example, keys {9,4,1} with a limit of 2 pick index 2 and then index 1.
    s32 candidates = 0;
    for (s32 i = 0; i < count; ++i) candidates += keys[i] != OMNI_NO_CANDIDATE;
    s32 n = 0;
    if (candidates <= MAX_OMNIS) {
        for (s32 i = 0; i < count; ++i)
            if (keys[i] != OMNI_NO_CANDIDATE) {
                picks[n++] = i;
                keys[i] = OMNI_NO_CANDIDATE;
            }
        return n;
    }
    for (; n < MAX_OMNIS; ++n) {
        s32 best = 0;
        for (s32 i = 1; i < count; ++i)
            if (keys[i] < keys[best]) best = i;
        picks[n] = best;
        keys[best] = OMNI_NO_CANDIDATE;
    }
    return n;
}

u32 MeshRVL_Z::OmniBits(s32 n)
{
    // One and two lights have their own bits; three or more use the three-light bit, and zero adds
    // nothing.
    return n == 1 ? RC_OMNI1 : n == 2 ? RC_OMNI2 : n >= 3 ? RC_OMNI3 : 0u;
}

void MeshRVL_Z::PrepareOmnis(DrawInfo_Z& info, u32& bits)
{
    // The count is capped at MAX_LIGHTS. The programmed count is reset first, so an early return
    // programs no light.
    const s32 n = (s32)Min<long>(info.m_nNbTouchingLights, DrawInfo_Z::MAX_LIGHTS);
    Node_Z* node = info.m_pNode;
    info.m_nNbProgrammedLights = 0;
    if (n <= 0 || !node || !node->GetWorldMatrix()) return;
    RVLRenderer_Z* r = RendererOf(info);
    info.m_nNbPointLights = n;
    Mat4x4* inverse = node->GetInverseWorldMatrix();
    // u undoes the node's scale, so w is the light's scale relative to the mesh. With a node scale
    // of 2 and a light scale of 1, w is 0.5 and a range of 10 becomes 5.
    const f32 u = 1.0f / FirstColumnLength(*node->GetWorldMatrix());
    const s32 target = r ? (s32)r->GetTargetType() : Omni_Z::GetTargetType();
    const Vec3f& centre = m_BSphere.m_Center;
    const f32 rho = m_BSphere.m_Radius;
    f32 keys[DrawInfo_Z::MAX_LIGHTS];
    for (s32 i = 0; i < n; ++i) {
        keys[i] = OMNI_NO_CANDIDATE;
        OmniStruct& o = info.m_PointLights[i];
        o = OmniStruct{VEC3F_NULL, 0.0f, VEC3F_NULL, 0.0f};
        Node_Z* lightNode = info.m_pTouchingLights[i];
        Omni_Z* omni = lightNode ? dynamic_cast<Omni_Z*>((Object_Z*)lightNode->GetObject()) : nullptr;
        if (!omni || !lightNode->GetWorldMatrix() || target < 0 || target >= Omni_Z::NB_TARGET_TYPES) continue;
        const f32 w = u * FirstColumnLength(*lightNode->GetWorldMatrix());
        o.m_Position = *inverse * lightNode->GetWorldTranslation();
        o.m_Color = omni->GetColor();
        o.m_Scale = w * omni->GetRange(target);
        const f32 first = w * omni->GetAttenuation(target);
        o.m_SqRadius = first * first;
        const f32 d2 = (o.m_Position - centre).GetNorm2();
        // A light is a candidate only if its scaled reach plus the mesh radius contains the
        // bounding sphere's centre. Its key is then the squared distance used by PickOmnis.
        const f32 reach = OMNI_REACH_FACTOR * o.m_Scale + rho;
        if (d2 < reach * reach) keys[i] = d2;
    }
    s32 picks[MAX_OMNIS];
    const s32 count = PickOmnis(keys, n, picks);
    for (s32 k = 0; k < count; ++k) {
        // Lights are given renderer slots from 0 in pick order, and each pick advances the count.
        if (r) r->SetOmni((unsigned long)info.m_nNbProgrammedLights, &info.m_PointLights[picks[k]], info.m_LocalToCamera, node);
        ++info.m_nNbProgrammedLights;
    }
    bits |= OmniBits(count);
}

void MeshRVL_Z::ApplyFogColors(const DrawInfo_Z& info, u32* buffer, s32 count)
{
    if (!buffer || count <= 0) return;
    // NOTE: the host's colour arrays are bytes R, G, B, A and its long is 8 bytes: the fog
    // factor of each point goes to the alpha byte of a white colour, packed in place.
    unsigned long* factors = (unsigned long*)buffer;
    // The factors are written as host longs over the buffer, which GetColorBuffer sized for that.
    // Packing forward in place works because entry i's four bytes end before factor i+1 begins: i
    // = 1 writes bytes 4..7 after factor 1 at bytes 8..15 has been read.
    ApplyFogOnVertices(info, factors, (unsigned long)count);
    u8* bytes = (u8*)buffer;
    for (s32 i = 0; i < count; ++i) {
        const u8 f = (u8)factors[i];
        bytes[4 * i + 0] = 255;
        bytes[4 * i + 1] = 255;
        bytes[4 * i + 2] = 255;
        SetFogAlpha(bytes + 4 * i, f);
    }
}

void MeshRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data)
{
    MeshDataRVL_Z* d = dynamic_cast<MeshDataRVL_Z*>(data);
    if (!d) return;
    // These arrays are kept in info because DrawWithMaterials and DrawShadow bind their positions
    // and normals from there.
    info.m_pPositions = m_Points.GetArrayPtr();
    info.m_pNormals = m_Normals.GetArrayPtr();
    const s32 count = m_Points.GetSize();
    // The buffer belongs to the instance data and is reallocated only when it is too small. Data
    // of another type draws nothing.
    u32* colours = d->GetColorBuffer(count);
    ApplyFogColors(info, colours, count);
    DrawWithMaterials(info, data, m_Materials, (float*)colours);
    GXDrawDone();
}

void MeshRVL_Z::DrawWithMaterials(DrawInfo_Z& info, ObjectDatas_Z*, MaterialHdlArray_Z& materials, float* colours)
{
    RVLRenderer_Z* r = RendererOf(info);
    if (!r) return;
    u32 bits = RC_LAYOUT_IDX16;
    if (HFog_Z* fog = info.m_pFog; fog && fog->IsEnabled()) {
        r->SetFogColor(fog->GetColor());
        bits |= RC_VERTEX_FOG;
    }
    if (info.m_nNbTouchingLights > 0) PrepareOmnis(info, bits);

    r->SetLocal2Cam(info.m_LocalToCamera);
    GXInvalidateVtxCache();
    // The strides are 12 bytes for three floats, 4 bytes for a packed colour and 8 bytes for a UV
    // pair.
    GXSetArray(GX_VA_POS, info.m_pPositions, 12);
    GXSetArray(GX_VA_NRM, info.m_pNormals, 12);
    GXSetArray(GX_VA_CLR0, colours, 4);
    GXSetArray(GX_VA_TEX0, m_UVs.GetArrayPtr(), 8);

    Mat4x4 lightMatrix;
    lightMatrix.SetIdentity();
    if (Node_Z* camera = info.m_pCameraNode)
        if (Mat4x4* inverse = camera->GetInverseWorldMatrix()) lightMatrix = *inverse;
    // The z column of the camera's inverse is negated before the light is set with it.
    for (auto& row : lightMatrix.m) row[2] = -row[2];
    r->SetLight(info.m_pLight, lightMatrix, info.m_pNode);

    // Every strip is drawn here, transparent ones included: they blend by their material's
    // context with the omni lights, light and culling of this draw.
    const s16 nbLists = (s16)m_DisplayLists.GetSize();
    s32 previous = -1;
    bool havePrevious = false;
    for (s32 i = 0; i < nbLists; ++i) {
        DisplayList_Z& list = m_DisplayLists[i];
        const MeshStrip_Z& strip = m_Strips[(int)m_StripOrder[i]];
        const s32 slot = strip.m_Material;
        const long index = (slot >= 0 && slot < m_MaterialSlots.GetSize()) ? m_MaterialSlots[slot] : -1;
        // NOTE: an index outside the given list (a skin's material table) binds no material.
        Material_Z* m = (index >= 0 && index < materials.GetSize()) ? (Material_Z*)materials[(int)index] : nullptr;
        // Strips follow m_StripOrder. Consecutive strips with the same slot reuse the bound
        // material context, and the context is rebuilt only on a change.
        if (!havePrevious || slot != previous) {
            r->SetRenderContext(0u);
            r->ResetAppliedRenderContext();
            r->SetActiveMaterial(m, GX_COLOR1A1);
            r->AddRenderContext(bits);
            r->SetRenderContext();
            previous = slot;
            havePrevious = true;
        }
        const bool twoSided = m && (m->GetRenderFlags() & MAT_RFLAG_TWO_SIDED);
        // A two-sided material draws with culling off, and the renderer's saved cull mode is
        // restored right after.
        if (twoSided) GXSetCullMode(GX_CULL_NONE);
        if (list.m_nSize && list.m_pBuffer) GXCallDisplayList(list.m_pBuffer, list.m_nSize);
        if (twoSided) GXSetCullMode((GXCullMode)r->GetSavedCullMode());
    }
    GXDrawDone();
}

// ---------------------------------------------------------------- projected shadow caster

u32 MeshRVL_Z::ShadowListSize() const
{
    u32 size = 0;
    // Each strip needs 2 bytes per index plus 3 header bytes, with at least 64 bytes of slack,
    // rounded to 32. Strips of 10 and 4 indices give 23 + 11 = 34, and (34 + 95) & ~31 = 128.
    for (const MeshStrip_Z& strip : m_Strips) size += 2u * u32(strip.m_Indices.GetSize()) + 3u;
    return (size + 95u) & ~31u;
}

void MeshRVL_Z::DrawShadow(DrawInfo_Z& info, ObjectDatas_Z*)
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    // The list is recorded once. A failed allocation leaves the buffer null and the size 0, so
    // nothing is drawn and recording is tried again on the next call.
    if (!m_ShadowList.m_pBuffer && m_Strips.GetSize()) {
        const u32 size = ShadowListSize();
        m_ShadowList.m_pBuffer = AllocAlignL_Z(size, 32, "Mesh shadow list");
        m_ShadowList.m_nCapacity = m_ShadowList.m_pBuffer ? size : 0;
        m_ShadowList.m_nSize = 0;
        if (m_ShadowList.m_pBuffer) {
            GXFlush();
            GXBeginDisplayList(m_ShadowList.m_pBuffer, m_ShadowList.m_nCapacity);
            for (const MeshStrip_Z& strip : m_Strips) {
                const s32 c = strip.m_Indices.GetSize();
                if (!c) continue;
                // Vertex format 4 carries positions only, matching the single vertex attribute set
                // above.
                GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, (u16)c);
                for (s32 j = 0; j < c; ++j) GXPosition1x16(strip.m_Indices[j]);
                GXEnd();
            }
            m_ShadowList.m_nSize = GXEndDisplayList();
        }
    }
    GXInvalidateVtxCache();
    // The positions come from info, where Draw put them.
    GXSetArray(GX_VA_POS, info.m_pPositions, 12);
    if (m_ShadowList.m_nSize) GXCallDisplayList(m_ShadowList.m_pBuffer, m_ShadowList.m_nSize);
    GXDrawDone();
    // The description changed behind the renderer's back: the next context sets it again.
    if (RVLRenderer_Z* r = RendererOf(info)) r->ResetAppliedRenderContext();
}
