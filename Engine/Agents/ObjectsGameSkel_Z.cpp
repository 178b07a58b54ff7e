// ObjectsGame_Z: the skeleton collision pass
// The skeleton collision pass of the object driver: the bone spheres of the game's animated
// skeletons against each other, contacts written to the animation manager's skeleton-message
// pool and announced to the agents involved.
#include "Agents/ObjectsGame_Z.h"
#include "Agents/Agent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "ABC_Message_Engine.h"
#include "Render/Object_Z.h"

namespace {

constexpr s32 LIST_BODY = 0;        // contacts raise message 31
constexpr s32 LIST_ACTION = 1;      // contacts raise each agent's action message

f32 RowLength(const Mat4x4& m) { return Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm(); }

bool IsActiveBone(const Node_Z* bone) { return (bone->GetFlags() & NODE_COLLIDABLE) != 0; }

// One side of a pair while its records are written: the head and tail of its chain.
struct Chain_Z {
    s32 m_First = -1;
    SkelMessage_Z* m_pLast = nullptr;
};

struct Side_Z {
    Skel_Z* m_pSkel;
    Node_Z* m_pNode;
    ABC_Agent* m_pAgent;
};

// Appends one record seen from own against other; false when the pool is full (it says so).
bool AppendRecord(AnimationManager_Z& am, Chain_Z& chain, const Side_Z& own, const Side_Z& other, s32 ownIndex,
                  s32 otherIndex, u8 ownActive, u8 otherActive, const Name_Z& ownName, const Name_Z& otherName,
                  Node_Z* ownBone, Node_Z* otherBone)
{
    s32 handle = -1;
    SkelMessage_Z* r = am.NewSkelMessage(handle);
    if (!r) return false;
    r->m_Next = 0;
    r->m_OtherSphere = otherIndex;
    r->m_OwnSphere = ownIndex;
    r->m_OtherActive = otherActive;
    r->m_OwnActive = ownActive;
    r->m_OtherSphereName = otherName;
    r->m_OwnSphereName = ownName;
    if (Object_Z* o = own.m_pNode->GetObject()) r->m_OwnObjectName = o->GetName();
    r->m_pOtherSkel = other.m_pSkel;
    r->m_pOwnSkel = own.m_pSkel;
    r->m_pOtherBone = otherBone;
    r->m_pOwnBone = ownBone;
    r->m_pAgent = own.m_pAgent;
    if (chain.m_pLast) chain.m_pLast->m_Next = handle;
    else chain.m_First = handle;
    chain.m_pLast = r;
    return true;
}

} // namespace

s32 ObjectsGame_Z::GetCollisionSkelMsg(SphereCol_Z* a, s32 nbA, SphereCol_Z* b, s32 nbB, const Mat4x4& m,
                                       SkelContact_Z* contacts)
{
    // B's spheres in A's space, worked out once for all of A's (the same steps as per pair)
    struct Placed_Z {
        Vec3f m_Center;
        f32 m_Radius;
        bool m_bLive;
    };
    constexpr s32 kPlaced = 64;
    Placed_Z placed[kPlaced];
    const bool keep = nbB <= kPlaced;
    if (keep)
        for (s32 j = 0; j < nbB; ++j) {
            Node_Z* boneB = b[j].m_Bone;
            placed[j].m_bLive = boneB && !(boneB->GetFlags() & NODE_BONE_HIDDEN) && boneB->GetWorldMatrix();
            if (!placed[j].m_bLive) continue;
            const Mat4x4 mb = m * *boneB->GetWorldMatrix();
            placed[j].m_Center = mb * b[j].m_Sphere.m_Center;
            placed[j].m_Radius = b[j].m_Sphere.m_Radius * RowLength(mb);
        }
    s32 count = 0;
    for (s32 i = 0; i < nbA; ++i) {
        Node_Z* boneA = a[i].m_Bone;
        if (!boneA || (boneA->GetFlags() & NODE_BONE_HIDDEN) || !boneA->GetWorldMatrix()) continue;
        const Mat4x4& ma = *boneA->GetWorldMatrix();
        const Vec3f ca = ma * a[i].m_Sphere.m_Center;
        const f32 ra = a[i].m_Sphere.m_Radius * RowLength(ma);
        for (s32 j = 0; j < nbB; ++j) {
            Node_Z* boneB = b[j].m_Bone;
            Vec3f cb;
            f32 rb;
            if (keep) {
                if (!placed[j].m_bLive) continue;
                cb = placed[j].m_Center;
                rb = placed[j].m_Radius;
            } else {
                if (!boneB || (boneB->GetFlags() & NODE_BONE_HIDDEN) || !boneB->GetWorldMatrix()) continue;
                const Mat4x4 mb = m * *boneB->GetWorldMatrix();     // the bone's matrix, then into A's space
                cb = mb * b[j].m_Sphere.m_Center;
                rb = b[j].m_Sphere.m_Radius * RowLength(mb);
            }
            const f32 reach = ra + rb;
            if ((ca - cb).GetNorm2() >= reach * reach) continue;
            if (count == MAX_CONTACTS) return MAX_CONTACTS;
            SkelContact_Z& c = contacts[count++];
            c.m_OwnIndex = i;
            c.m_OtherIndex = j;
            c.m_OwnActive = IsActiveBone(boneA);
            c.m_OtherActive = IsActiveBone(boneB);
            c.m_OwnName = a[i].m_Name;
            c.m_OtherName = b[j].m_Name;
            c.m_pOwnBone = boneA;
            c.m_pOtherBone = boneB;
        }
    }
    return count;
}

void ObjectsGame_Z::UpdateSkelCollision(World_Z*)
{
    m_FrameSkels.Empty();
    m_FrameNodes.Empty();
    m_FrameAgents.Empty();
    m_FrameSpheres.Empty();
    for (s32 i = 0; i < m_PlayAnims.GetSize(); ++i) {
        PlayAnim_Z* p = m_PlayAnims[i];
        if (!p || !p->IsActive()) continue;
        Node_Z* node = p->GetNode();
        Skel_Z* skel = p->GetSkel();
        ABC_Agent* agent = node ? dynamic_cast<ABC_Agent*>(node->GetAgent().GetPtr()) : nullptr;
        if (!agent || !skel || (node->GetFlags() & (NODE_NOT_DRAWN | NODE_FROZEN))) continue;
        const s32 n = m_FrameSkels.GetSize();
        m_FrameSkels.Add(skel);
        m_FrameNodes.Add(node);
        m_FrameAgents.Add(agent);
        FrameSphere_Z stale{};
        stale.m_SendCount = m_SendCount - 1;
        m_FrameSpheres.Add(stale);
        // Broad phase: the nodes' object spheres, strictly overlapping. The pairs of the
        // newest entry with each older one, newest first, read the spheres kept since the
        // last message, as worked out per pair they would be the same.
        for (s32 k = n - 1; k >= 0; --k) {
            const FrameSphere_Z& sn = FrameSphere(n);
            const FrameSphere_Z& sk = FrameSphere(k);
            if (!sn.m_bValid || !sk.m_bValid) continue;
            const f32 reach = sn.m_Radius + sk.m_Radius;
            if ((sn.m_Center - sk.m_Center).GetNorm2() >= reach * reach) continue;
            CollidePair(n, k);
        }
    }
}

void ObjectsGame_Z::PlaceFrameSphere(FrameSphere_Z& f, s32 i)
{
    f.m_SendCount = m_SendCount;
    Node_Z* node = m_FrameNodes[i];
    Object_Z* o = node->GetObject();
    const Mat4x4* w = node->GetWorldMatrix();
    f.m_bValid = o && w;
    if (!f.m_bValid) return;
    f.m_Center = *w * o->GetBSphere().m_Center;
    f.m_Radius = o->GetBSphere().m_Radius * RowLength(*w);
}

void ObjectsGame_Z::CollidePair(s32 ia, s32 ib)
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!am) return;
    const Side_Z A{m_FrameSkels[ia], m_FrameNodes[ia], m_FrameAgents[ia]};
    const Side_Z B{m_FrameSkels[ib], m_FrameNodes[ib], m_FrameAgents[ib]};

    // The broad phase passed (UpdateSkelCollision). B's node space into A's.
    const Mat4x4* wb = B.m_pNode->GetWorldMatrix();
    const Mat4x4 m = *A.m_pNode->GetInverseWorldMatrix() * *wb;
    SkelContact_Z contacts[MAX_CONTACTS];

    // Action contacts: each side's records of its active spheres.
    SphereColArray_Z& actA = A.m_pSkel->GetSphereList(LIST_ACTION);
    SphereColArray_Z& actB = B.m_pSkel->GetSphereList(LIST_ACTION);
    s32 n = GetCollisionSkelMsg(actA.GetArrayPtr(), actA.GetSize(), actB.GetArrayPtr(), actB.GetSize(), m, contacts);
    Chain_Z chainA, chainB;
    for (s32 i = 0; i < n; ++i) {
        const SkelContact_Z& c = contacts[i];
        if (!c.m_OwnActive && !c.m_OtherActive) continue;
        if (c.m_OwnActive)
            AppendRecord(*am, chainA, A, B, c.m_OwnIndex, c.m_OtherIndex, 1, c.m_OtherActive, c.m_OwnName,
                         c.m_OtherName, c.m_pOwnBone, c.m_pOtherBone);
        if (c.m_OtherActive)
            AppendRecord(*am, chainB, B, A, c.m_OtherIndex, c.m_OwnIndex, 1, c.m_OwnActive, c.m_OtherName,
                         c.m_OwnName, c.m_pOtherBone, c.m_pOwnBone);
    }
    int id = 0;
    Agent_Z* agentA = dynamic_cast<Agent_Z*>(A.m_pAgent);
    Agent_Z* agentB = dynamic_cast<Agent_Z*>(B.m_pAgent);
    if (chainA.m_First >= 0 && agentA && agentA->GetCollisionMessageAction(id)) {
        ++m_SendCount;
        Send(id, B.m_pAgent, f32(chainA.m_First));
    }
    if (chainB.m_First >= 0 && agentB && agentB->GetCollisionMessageAction(id)) {
        ++m_SendCount;
        Send(id, A.m_pAgent, f32(chainB.m_First));
    }

    // Body contacts: one record per contact on each side, whatever the active flags; each
    // agent gets message 31 with the first record of its own chain.
    SphereColArray_Z& bodyA = A.m_pSkel->GetSphereList(LIST_BODY);
    SphereColArray_Z& bodyB = B.m_pSkel->GetSphereList(LIST_BODY);
    n = GetCollisionSkelMsg(bodyA.GetArrayPtr(), bodyA.GetSize(), bodyB.GetArrayPtr(), bodyB.GetSize(), m, contacts);
    if (!n) return;
    Chain_Z bodyChainA, bodyChainB;
    for (s32 i = 0; i < n; ++i) {
        const SkelContact_Z& c = contacts[i];
        AppendRecord(*am, bodyChainA, A, B, c.m_OwnIndex, c.m_OtherIndex, c.m_OwnActive, c.m_OtherActive,
                     c.m_OwnName, c.m_OtherName, c.m_pOwnBone, c.m_pOtherBone);
        AppendRecord(*am, bodyChainB, B, A, c.m_OtherIndex, c.m_OwnIndex, c.m_OtherActive, c.m_OwnActive,
                     c.m_OtherName, c.m_OwnName, c.m_pOtherBone, c.m_pOwnBone);
    }
    // NOTE: a side whose records the full pool dropped gets no message: its parameter
    // would name a record of another contact.
    if (bodyChainA.m_First >= 0) {
        ++m_SendCount;
        Send(MSG_SKEL_CONTACT, A.m_pAgent, f32(bodyChainA.m_First));
    }
    if (bodyChainB.m_First >= 0) {
        ++m_SendCount;
        Send(MSG_SKEL_CONTACT, B.m_pAgent, f32(bodyChainB.m_First));
    }
}
