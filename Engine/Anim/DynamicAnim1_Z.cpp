/*
 * Drives chains of fixed dynamic bones on a skeleton with a damped, position-based simulation.
 * SetSkel collects the bones, links each one to its father's point to form chains and grades their
 * stiffness along each chain; it must run before Update, whose first call only records positions.
 * Each later Update puts the bones back at rest, integrates a target per point from the rest pose,
 * the stored forces and the previous position, and mixes that target with the animated pose. It
 * then turns each parent so its child heads for the target, and clears the stored forces at the
 * end.
 */
#include "Anim/DynamicAnim1_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include <cmath>

namespace {
// Unit vector of v, or the zero vector when its length is 1e-6 or less, so coincident points give
// no direction.
Vec3f Normalized(Vec3f v)
{
    const f32 n = std::sqrt(v * v);
    return n > 0.000001f ? v * (1.0f / n) : Vec3f(0.0f, 0.0f, 0.0f);
}

// The node and its subtree under its father now; their inverse matrices go stale.
void Resolve(Node_Z* n)
{
    n->SkelUpdate(n->GetFather());
    n->EnableFlag(NODE_INV_MATRIX_DIRTY | NODE_INV_ROT_DIRTY, 1);
}
} // namespace

DynamicAnim1_Z::DynamicAnim1_Z() = default;
DynamicAnim1_Z::~DynamicAnim1_Z() = default;

void DynamicAnim1_Z::Load(void** ppData) { DynamicAnim_Z::Load(ppData); }

void DynamicAnim1_Z::SetSkel(Skel_Z* skel)
{
    m_NbPoints = m_NbChains = 0;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!skel || !am) return;
    for (s32 k = 0; k < NB_BONES; ++k) {
        Node_Z* n = skel->GetNode(am->GetFixedNodeId(AnimationManager_Z::FIXED_DYN0 + k));
        if (!n) continue;
        const s32 index = m_NbPoints++;
        Point_Z& p = m_Points[index];
        p = Point_Z();
        p.m_pNode = n;
        p.m_RestTranslation = n->GetTranslation();
        p.m_RestRotation = n->GetRotation();
        Node_Z* father = n->GetFather();
        s32 parent = -1;
        // A father is looked for among earlier points only, so a bone listed before its father's
        // point starts a chain of its own. A point keeps one child: a later child overwrites
        // m_Child.
        for (s32 i = 0; i < index && parent < 0; ++i)
            if (father && m_Points[i].m_pNode == father) parent = i;
        if (parent >= 0) m_Points[parent].m_Child = index;
        else if (m_NbChains < NB_BONES) m_Chains[m_NbChains++] = index;
    }
    for (s32 c = 0; c < m_NbChains; ++c) {
        s32 n = 0;
        for (s32 i = m_Chains[c]; i >= 0 && n < NB_BONES; i = m_Points[i].m_Child) ++n;
        s32 k = 0;
        // Stiffness grows along the chain up to 0.8: a chain of 4 points gets 0.2, 0.4, 0.6 and
        // 0.8 from root to tip.
        for (s32 i = m_Chains[c]; i >= 0 && k < n; i = m_Points[i].m_Child) m_Points[i].m_Stiffness = 0.8f * f32(++k) / f32(n);
    }
    m_bFirst = 1;
}

void DynamicAnim1_Z::AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor)
{
    StoreSpheric({sphere.m_Center, sphere.m_Radius, strength, bandFactor * sphere.m_Radius});
}

void DynamicAnim1_Z::Update(f32 dt)
{
    // The first step only records world positions as the previous ones, so the next step does not
    // see a velocity from the jump to the first pose.
    if (m_bFirst) {
        m_bFirst = 0;
        for (s32 i = 0; i < m_NbPoints; ++i) m_Points[i].m_Previous = m_Points[i].m_pNode->GetWorldTranslation();
        ClearForces();
        return;
    }
    // NOTE: a step of 0 or less would divide by zero: nothing moves this frame.
    if (dt <= 0.0f) {
        ClearForces();
        return;
    }
    for (s32 i = 0; i < m_NbPoints; ++i) {
        Point_Z& p = m_Points[i];
        Node_Z* n = p.m_pNode;
        p.m_Snapshot = n->GetWorldTranslation();
        const f32 step = dt / BLEND_TIME;
        // Blend falls toward 0 over BLEND_TIME while the node is flagged dynamic and rises toward
        // 1 otherwise; at 1 the animated pose kept in m_Snapshot wins.
        p.m_Blend = Clamp((n->GetFlags() & NODE_DYNAMIC_BONE) ? p.m_Blend - step : p.m_Blend + step, 0.0f, 1.0f);
        n->SetTranslation(p.m_RestTranslation);
        n->SetRotation(p.m_RestRotation);
    }
    // Resolving the roots carries the rest pose through each chain before the rest world positions
    // are read below.
    for (s32 c = 0; c < m_NbChains; ++c) Resolve(m_Points[m_Chains[c]].m_pNode);
    // Velocity is divided by 1.2 for each 0.033 s of step, so the damping follows time rather than
    // frame count: a dt of 0.066 divides it by 1.44.
    const f32 damping = std::pow(1.2f, dt / 0.033f);
    for (s32 i = 0; i < m_NbPoints; ++i) {
        Point_Z& p = m_Points[i];
        p.m_WorldPosition = p.m_pNode->GetWorldTranslation();
        const Vec3f g = CalcStrength(p.m_WorldPosition);
        // The velocity is pulled toward the rest position by 250 times its offset from the
        // previous position, plus the summed stored forces.
        p.m_Velocity += ((p.m_WorldPosition - p.m_Previous) * 250.0f + g) * dt;
        p.m_Target = p.m_Previous + p.m_Velocity * dt;
        p.m_Velocity = p.m_Velocity * (1.0f / damping);
        // A stiffness of 0.8 keeps 80% of the simulated target and 20% of the rest position.
        p.m_Target = p.m_Target * p.m_Stiffness + p.m_WorldPosition * (1.0f - p.m_Stiffness);
        p.m_Target = p.m_Target * (1.0f - p.m_Blend) + p.m_Snapshot * p.m_Blend;
    }
    for (s32 c = 0; c < m_NbChains; ++c) {
        s32 guard = 0;
        // guard caps the walk at NB_BONES links; the walk stops at the last point that has a
        // child.
        for (s32 r = m_Chains[c]; r >= 0 && guard < NB_BONES; r = m_Points[r].m_Child, ++guard) {
            Point_Z& pr = m_Points[r];
            if (pr.m_Child < 0) break;
            Point_Z& pc = m_Points[pr.m_Child];
            Node_Z* n = pr.m_pNode;
            const Vec3f at = n->GetWorldTranslation();
            const Vec3f a = Normalized(pc.m_Target - at);
            const Vec3f b = Normalized(pc.m_WorldPosition - at);
            // q is built from the current child direction b and the wanted direction a; its vector
            // part is moved into the parent's frame before it is set as the local rotation.
            const Quat q(b, a);
            const Vec3f v = n->GetInverseRotInWorld() * Vec3f(q.x, q.y, q.z);
            n->SetRotation(Quat(q.w, v.x, v.y, v.z));
            n->Changed();
            // Re-resolving after each turn moves the rest of the chain, so the next link reads its
            // parent's updated world position; the child's new position becomes its previous one.
            Resolve(n);
            pc.m_Previous = pc.m_pNode->GetWorldTranslation();
        }
    }
    ClearForces();
}
