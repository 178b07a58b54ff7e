/*
 * Draws a level-of-detail object on the console renderer. The base draw picks the level, and this
 * code draws that level's object with that level's instance data and with the light that the
 * instance data supplies. Some levels qualify for a mirror pass: the level is a skin or a mesh,
 * and its data carries the LOD flag. Such a level is drawn a second time, reflected in the data's
 * ground plane, with the local-to-camera matrix swapped for the mirrored one and then put back.
 */
#include "Geometry/LodRVL_Z.h"
#include "Geometry/LodData_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Node_Z.h"
#include "Gx.h"

LodRVL_Z::LodRVL_Z() = default;

LodRVL_Z::~LodRVL_Z() = default;

void LodRVL_Z::Draw(DrawInfo_Z& info, ObjectDatas_Z* data)
{
    if (!m_Levels.GetSize()) return;
    Lod_Z::Draw(info, data);
    const s32 level = info.m_nLevelOfDetail;
    Object_Z* object = GetLevelObject(level);
    LodData_Z* lodData = dynamic_cast<LodData_Z*>(data);
    ObjectDatas_Z* datum = lodData ? lodData->GetLevelData(level) : nullptr;
    if (lodData) info.m_pLight = lodData->GetDrawLight(info.m_pLight);
    if (object) object->Draw(info, datum);

    // The planar mirror: the level drawn again, reflected in the ground plane.
    Node_Z* node = info.m_pNode;
    const u16 kind = object ? object->GetGeometryType() : 0;
    if (object && lodData && lodData->IsFlag(DATAFLAG_LOD) && (kind == OBJECT_SKIN || kind == OBJECT_MESH) && node &&
        node->GetWorldMatrix()) {
        const Vec3f p = *node->GetWorldMatrix() * lodData->GetGroundPoint();
        const Vec3f& n = lodData->GetGroundNormal();
        // s is twice the signed distance of the node's world position from the plane, measured
        // along n, so the translation moves to the mirror point. For example, with n = (0,1,0) and
        // the node 3 units above p, s = 6 and t lies 6 units lower.
        const f32 s = 2.0f * (n * (node->GetWorldTranslation() - p));
        const Vec3f t = node->GetTranslation() - n * s;
        Quat q = node->GetRotation();
        q.x = -q.x;
        q.z = -q.z;
        Vec3f scale = node->GetScale();
        scale.y = -scale.y;
        Mat4x4 local;
        local.SetTRS(t, q, scale);
        Mat4x4 world = local;
        if (Node_Z* father = node->GetFather(); father && father->GetWorldMatrix()) world = *father->GetWorldMatrix() * local;
        Mat4x4 cameraInverse;
        cameraInverse.SetIdentity();
        if (info.m_pCameraNode)
            if (Mat4x4* inv = info.m_pCameraNode->GetInverseWorldMatrix()) cameraInverse = *inv;
        // The matrix is restored so that later draws in this frame use the unmirrored transform.
        const Mat4x4 saved = info.m_LocalToCamera;
        info.m_LocalToCamera = cameraInverse * world;
        object->Draw(info, datum);
        info.m_LocalToCamera = saved;
    }
    GXDrawDone();
}
