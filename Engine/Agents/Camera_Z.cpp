/*
 * Camera object that loads an FOV, a roll and an optional target node link; EndLoad resolves the
 * link and drops it if it is not a node. On each update it rebuilds the node's world matrix to
 * look from the node's world position toward the target and applies the roll about the view. It
 * then marks the node's inverse matrix stale and stores the rotation.
 */
#include "Agents/Camera_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Sys_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"

Camera_Z::Camera_Z()
{
    m_Type = OBJECT_CAMERA;
    m_Flags = OBJFLAG_NO_COLLISION_GRID;
    m_BSphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
}

Camera_Z::~Camera_Z() { m_TargetNode = Node_ZHdl(); }

void Camera_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    Sys_Z::Read(ppData, m_fFov);
    Sys_Z::Read(ppData, m_fRoll);
    // The link is only read here; it must be resolved by EndLoad before use.
    ClassManager_Z::LoadLink(m_TargetNode, ppData);
}

void Camera_Z::EndLoad()
{
    Object_Z::EndLoad();
    gData.m_pClassManager->UpdateLink(m_TargetNode);
    // A link to something that is not a node is no target.
    if (BaseObject_Z* o = m_TargetNode)
        if (!dynamic_cast<Node_Z*>(o)) m_TargetNode = Node_ZHdl();
}

int Camera_Z::MarkHandles()
{
    if (!Object_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_TargetNode) n->MarkHandles();
    return 1;
}

void Camera_Z::UpdateObject(Node_Z* node, ObjectDatas_Z*)
{
    if (!node) return;
    Mat4x4* world = node->GetWorldMatrix();
    if (!world) return;
    Vec3f p;
    world->GetMatrixTrans(p);
    // A linked node overwrites m_Target each update. Without a link, the last stored target is
    // used.
    if (Node_Z* target = m_TargetNode) m_Target = target->GetWorldTranslation();
    Vec3f dir = m_Target - p;
    // A target on the camera itself gives no direction: keep looking down -Z.
    if (dir.GetNorm2() == 0.0f) dir = Vec3f(0.0f, 0.0f, -1.0f);
    dir.Normalize();
    Mat4x4 look;
    BuildLookAtMatrix(dir, Vec3f(0.0f, 1.0f, 0.0f), look);
    // The position goes in row 3, after the look matrix's rotation is built.
    look.m[3][0] = p.x;
    look.m[3][1] = p.y;
    look.m[3][2] = p.z;
    Mat4x4 roll;
    roll.SetIdentity();
    // m_fRoll 0 gives the identity, leaving the look matrix unchanged.
    const f32 c = Cos(m_fRoll), s = Sin(m_fRoll);
    roll.m[0][0] = c;
    roll.m[0][1] = s;
    roll.m[1][0] = -s;
    roll.m[1][1] = c;
    look *= roll;
    *world = look;
    // The world matrix was replaced directly, so the inverse is flagged as stale.
    node->SetFlags(node->GetFlags() | NODE_INV_MATRIX_DIRTY);
    Mat3x3 rot;
    // The upper 3×3 of the look matrix, roll included, becomes the node's world rotation.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rot.m[i][j] = look.m[i][j];
    node->SetRotInWorld(rot);
}
