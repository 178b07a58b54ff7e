/*
 * Draws a particle instance on the RVL renderer. It records one textured quad per live particle
 * into a display list and queues that list as a transparent primitive. Drawing needs a pool entry
 * holding records (obtained by ParticlesData_Z::Reset), a Particles_Z object for the material and
 * flags, and a camera node. The list buffer is allocated on the first draw from this instance's
 * capacity, rerecorded on every draw, and freed in the destructor.
 */
#include "Geometry/ParticlesDataRVL_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Geometry/Particles_Z.h"
#include "Render/Material_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Gx.h"

namespace {

// Corner offsets and texture coordinates, in the quad's corner order.
const f32 kCorner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
const f32 kUV[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};

u8 Byte255(f32 v)
{
    const f32 c = v * 255.0f;
    return u8(c <= 0.0f ? 0.0f : (c >= 255.0f ? 255.0f : c));
}

} // namespace

ParticlesDataRVL_Z::ParticlesDataRVL_Z() = default;

ParticlesDataRVL_Z::~ParticlesDataRVL_Z() { m_List.Free(); }

void ParticlesDataRVL_Z::Load(void** ppData) { ParticlesData_Z::Load(ppData); }

void ParticlesDataRVL_Z::Draw(DrawInfo_Z& info)
{
    // Reach the records without asking for any: only an entry that holds them draws.
    ParticlesManager_Z* pool = gData.m_pParticlesManager;
    // Without a pool or an entry holding records, nothing is drawn, not even the base part.
    ParticlesManager_Z::Entry* entry = pool ? pool->TouchObjectEntry(m_PoolEntry) : nullptr;
    if (!entry) return;
    ParticlesData_Z::Draw(info);
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    Node_Z* node = info.m_pNode;
    Particles_Z* object = node ? dynamic_cast<Particles_Z*>((Object_Z*)node->GetObject()) : nullptr;
    Node_Z* cameraNode = info.m_pCameraNode;
    if (!r || !object || !cameraNode) return;
    // NOTE: sized from this instance's capacity, which its block follows, so an instance
    // larger than its object never writes past the list.
    if (!m_List.m_pBuffer) {
        // If allocation fails, the capacity stays 0 and the buffer stays null, so the allocation
        // is retried on the next draw.
        const u32 size = ListSize(m_nCapacity);
        m_List.m_pBuffer = AllocAlignL_Z(size, 32, "Particles display list");
        m_List.m_nCapacity = m_List.m_pBuffer ? size : 0;
        m_List.m_nSize = 0;
        if (!m_List.m_pBuffer) return;
    }

    Material_Z* material = object->GetMaterial();
    r->SetRenderContext(0u);
    r->ResetAppliedRenderContext();
    r->SetActiveMaterial(material, GX_COLOR0A0);
    r->AddRenderContext(RC_LAYOUT_UNLIT);
    r->SetRenderContext();
    GXSetCurrentMtx(GX_IDENTITY);
    if (material) {
        const Vec3f& c = material->GetMaterialColor();
        GXSetChanAmbColor(GX_COLOR0, GXColor{u8(c.x * 255.0f), u8(c.y * 255.0f), u8(c.z * 255.0f),
                                             u8(material->GetOpacity() * 255.0f)});
    }

    Mat4x4* view = cameraNode->GetInverseWorldMatrix();
    if (!view) return;
    const Mat4x4& M = *view;
    const u32 flags = object->m_nParticleFlags;
    // Offsets are added to the camera-space centre. By default they use the camera's own X and Y
    // axes. PARTICLE_FLAT takes the right vector from row 0 of the view matrix and the up vector
    // from negated row 2. PARTICLE_UPRIGHT replaces only the up vector, with row 1.
    Vec3f R0(1.0f, 0.0f, 0.0f), U0(0.0f, 1.0f, 0.0f);
    if (flags & PARTICLE_FLAT) {
        R0 = Vec3f(M.m[0][0], M.m[0][1], M.m[0][2]);
        U0 = Vec3f(-M.m[2][0], -M.m[2][1], -M.m[2][2]);
    } else if (flags & PARTICLE_UPRIGHT) {
        U0 = Vec3f(M.m[1][0], M.m[1][1], M.m[1][2]);
    }
    const bool alongMotion = (flags & PARTICLE_FLAT) && (flags & PARTICLE_ALONG_MOTION);

    GXFlush();
    // GXEndDisplayList later returns the bytes written, and 0 if the list did not fit the buffer.
    GXBeginDisplayList(m_List.m_pBuffer, m_List.m_nCapacity);
    const _ParticleElement_Z* records = entry->m_pRecords;
    const s32 nbRecords = pool->GetNbRecords();
    u32 drawn = 0;
    Frustrum_Z* frustrum = info.m_pViewport ? info.m_pViewport->GetFrustrum() : nullptr;
    for (const ParticleGroup_Z& g : m_Groups) {
        // Used groups are packed at the front, so the first unused one (m_First of -1 after Reset)
        // ends the walk.
        if (g.m_First < 0) break;
        // The low three clip flags come from IsBSphere. When any is set, groups whose sphere lies
        // outside the frustum are skipped.
        if ((info.m_nClipFlags & 7) && frustrum) {
            unsigned long f = 0;
            if (!Viewport_Z::IsSphereInViewZone(g.m_Sphere, *frustrum, M, f)) continue;
        }
        u16 at = u16(g.m_First);
        // Follows the records' m_Next chain from the group's first record. It stops after the
        // group count, at an index beyond the pool's records, or once m_nCapacity quads have been
        // drawn across all groups.
        for (s32 k = 0; k < g.m_Count && at < nbRecords && drawn < m_nCapacity; ++k) {
            const _ParticleElement_Z& p = records[at];
            at = p.m_Next;
            const Vec3f c = M * p.m_ShownPosition;
            // Particles at or behind the camera plane are skipped.
            if (c.z <= 0.0f) continue;
            const u8 cr = Byte255(p.m_Color.x), cg = Byte255(p.m_Color.y), cb = Byte255(p.m_Color.z),
                     ca = Byte255(p.m_fAlpha);
            Vec3f R = R0, U = U0;
            // Along-motion quads use the horizontal velocity. For a velocity of (3,0,4), h is
            // about (0.6,0,0.8), the right vector comes from (-0.8,0,0.6), and the up vector from
            // h, both turned into camera space.
            if (alongMotion && (p.m_Velocity.x != 0.0f || p.m_Velocity.z != 0.0f)) {
                Vec3f h(p.m_Velocity.x, 0.0f, p.m_Velocity.z);
                h = h * InvSqrtFast(h.x * h.x + h.z * h.z);
                R = M.MulWithoutTrans(Vec3f(-h.z, 0.0f, h.x));
                U = M.MulWithoutTrans(Vec3f(h.x, 0.0f, h.z));
            }
            const f32 s = Sin(p.m_fAngle), kc = Cos(p.m_fAngle);
            GXBegin(GX_QUADS, GX_VTXFMT1, 4);
            for (int i = 0; i < 4; ++i) {
                const f32 a = p.m_fWidth * kCorner[i][0], b = p.m_fHeight * kCorner[i][1];
                // Rotates each corner by the particle angle. At angle 0, a 2×2 particle's first
                // corner stays at (-1,-1).
                const f32 x = a * kc + b * s, y = b * kc - a * s;
                const Vec3f q = c + R * x + U * y;
                GXPosition3f32(q.x, q.y, -q.z);
                GXColor4u8(cr, cg, cb, ca);
                GXTexCoord2f32(kUV[i][0], kUV[i][1]);
            }
            GXEnd();
            ++drawn;
        }
    }
    m_List.m_nSize = GXEndDisplayList();
    // Only a non-empty list is queued. Its depth key is the camera sphere's centre z plus its
    // radius.
    if (m_List.m_nSize)
        r->AddTransPrim(info, &m_List, info.m_CameraSphere.m_Center.z + info.m_CameraSphere.m_Radius);
}
