/*
 * Swings each fixed dynamic bone of a skeleton as a damped two-angle pendulum driven by the bone's
 * own motion and by the stored forces. SetSkel records every bone's rest rotation, world position
 * and DYN_ properties. Update then advances only bones flagged NODE_DYNAMIC_BONE, refreshes the
 * skeleton tree and clears the forces. Each step moves the bone's world velocity and acceleration
 * into its local frame, integrates the two swing values and applies them as a small extra
 * rotation, snapping back to rest once the bone has turned past a right angle.
 */
#include "Anim/DynamicAnim2_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Core/UserDefine_Z.h"
#include <cmath>

namespace {
constexpr f32 HALF_PI = 1.5707963f;

// For a unit quaternion the conjugate is the inverse, so m_InvRest undoes the rest rotation.
Quat Conjugate(const Quat& q) { return Quat(q.w, -q.x, -q.y, -q.z); }
} // namespace

DynamicAnim2_Z::DynamicAnim2_Z() = default;
DynamicAnim2_Z::~DynamicAnim2_Z() = default;

void DynamicAnim2_Z::Load(void** ppData) { DynamicAnim_Z::Load(ppData); }

void DynamicAnim2_Z::SetSkel(Skel_Z* skel)
{
    m_NbBones = m_NbFound = 0;
    m_Factor = 1.0f;
    m_pSkel = skel;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!skel || !am) return;
    for (s32 k = 0; k < NB_BONES; ++k) {
        Node_Z* n = skel->GetNode(am->GetFixedNodeId(AnimationManager_Z::FIXED_DYN0 + k));
        if (!n) continue;
        Bone_Z& b = m_Bones[m_NbBones++];
        b = Bone_Z();
        b.m_pNode = n;
        b.m_Rotation = n->GetRotation();
        b.m_Position = n->GetWorldTranslation();
        b.m_InvRest = Conjugate(n->GetRotation());
        // Properties missing from the node's text keep the values of a fresh Bone_Z.
        ReadBoneProperties(n->GetUserDefine(), b.m_XFilter, b.m_YFilter, b.m_Tension);
    }
    m_NbFound = m_NbBones;
}

void DynamicAnim2_Z::Reset()
{
    for (s32 i = 0; i < m_NbBones; ++i) {
        Bone_Z& b = m_Bones[i];
        b.m_Swing[0] = b.m_Swing[1] = 0.0f;
        b.m_LocalVelocity = Vec3f(0.0f, 0.0f, 0.0f);
        // The conjugate of the inverse rest is the rest rotation itself.
        b.m_Rotation = Conjugate(b.m_InvRest);
    }
}

void DynamicAnim2_Z::Update(f32 dt)
{
    // NOTE: a step of 0 or less would divide by zero; the bones then wait for the next one.
    if (m_pSkel && dt > 0.0f) {
        for (s32 i = 0; i < m_NbBones; ++i)
            if (m_Bones[i].m_pNode && (m_Bones[i].m_pNode->GetFlags() & NODE_DYNAMIC_BONE)) UpdateNode(i, dt);
    }
    // The tree is refreshed even when dt is 0 or less, so the last rotations still reach the world
    // matrices.
    if (m_pSkel) m_pSkel->UpdateTree();
    ClearForces();
}

void DynamicAnim2_Z::UpdateNode(s32 index, f32 dt)
{
    if (index < 0 || index >= m_NbBones || dt <= 0.0f) return;
    Bone_Z& b = m_Bones[index];
    Node_Z* n = b.m_pNode;
    if (!n) return;
    Mat4x4* inv = n->GetInverseWorldMatrix();
    if (!inv) return;

    const Vec3f w = n->GetWorldTranslation();
    const Vec3f v = (w - b.m_Position) * (1.0f / dt);
    b.m_Position = w;
    const Vec3f l = inv->MulWithoutTrans(v);
    // A factor of 0 is taken as 1 so the division below stays finite.
    const f32 factor = m_Factor != 0.0f ? m_Factor : 1.0f;
    const Vec3f a = (l - b.m_LocalVelocity) * (1.0f / dt / factor);
    b.m_LocalVelocity = l;

    // q is the rotation relative to rest, so axis is the bone's swung Y and theta its angle from
    // the rest Y, measured before this step's turn is applied.
    const Quat q = b.m_InvRest * b.m_Rotation;
    const Vec3f axis = q * Vec3f(0.0f, 1.0f, 0.0f);
    const f32 theta = std::acos(Clamp(axis.y, -1.0f, 1.0f));
    const Vec3f e = inv->MulWithoutTrans(-CalcExternalForce(w));

    // Each swing adds inertia from the local acceleration, drag from the local velocity, tension
    // from the tilt of the axis and the external force, less 80 times itself as damping, all
    // scaled by dt / 100.
    b.m_Swing[0] += (b.m_YFilter * 0.8f * b.m_Inertia * a.x - 150.0f * dt * l.x + 120.0f * b.m_Tension * axis.x + e.x -
                     80.0f * b.m_Swing[0]) / 100.0f * dt;
    b.m_Swing[1] += (b.m_XFilter * 0.8f * b.m_Inertia * a.z - 150.0f * dt * l.y + 120.0f * b.m_Tension * axis.z + e.z -
                     80.0f * b.m_Swing[1]) / 100.0f * dt;

    if (theta > HALF_PI) {
        // Swung past a right angle from rest: back to rest, motion forgotten.
        b.m_Swing[0] = b.m_Swing[1] = 0.0f;
        b.m_LocalVelocity = Vec3f(0.0f, 0.0f, 0.0f);
        b.m_Rotation = Conjugate(b.m_InvRest);
    } else {
        Quat r;
        // Swing 0 turns about Z and swing 1 about negated X; the turn goes after the current
        // rotation, in the bone's own frame.
        SetRotVector(r, Vec3f(-b.m_Swing[1], 0.0f, b.m_Swing[0]));
        b.m_Rotation = b.m_Rotation * r;
    }
    n->SetRotation(b.m_Rotation);
}

void DynamicAnim2_Z::AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor)
{
    SphericForce_Z f{sphere.m_Center, sphere.m_Radius, strength, bandFactor * sphere.m_Radius};
    if (m_pNode) {
        if (Mat4x4* inv = m_pNode->GetInverseWorldMatrix()) {
            // Centre and radius go into the local space of m_pNode; the band keeps its
            // untransformed size, bandFactor times the world radius.
            f.m_Center = *inv * sphere.m_Center;
            const Vec3f r = inv->MulWithoutTrans(Vec3f(0.0f, 0.0f, sphere.m_Radius));
            f.m_Radius = std::sqrt(r * r);
        }
    }
    StoreSpheric(f);
}

void DynamicAnim2_Z::SetRotVector(Quat& q, const Vec3f& r)
{
    // Rotation vector to quaternion, with angle |r| and axis r / |r|: r = (0, 0, 0.5) gives about
    // (0.969, 0, 0, 0.247).
    const f32 s = r * r;
    if (s > 0.000001f) {
        const f32 len = std::sqrt(s);
        const f32 k = std::sin(len * 0.5f) / len;
        q = Quat(std::cos(len * 0.5f), r.x * k, r.y * k, r.z * k);
    } else {
        // Near zero length the sine ratio becomes 0.5 and the cosine 1 - s / 4, avoiding 0 / 0.
        q = Quat(1.0f - 0.25f * s, 0.5f * r.x, 0.5f * r.y, 0.5f * r.z);
    }
}
