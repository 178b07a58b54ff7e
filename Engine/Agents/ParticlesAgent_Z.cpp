/*
 * Drives a particle player for an agent's node. The agent creates the player, hands it the agent's
 * node, and shows or hides that node as it is suspended and restored. Suspend and Restore switch
 * the player off and on and toggle the node's hidden flag, except when the agent runs in pause or
 * is held. Follow stores a followed node and an optional reference. DoFollow then copies their
 * combined position, rotation and scale onto the agent's node; it runs again on resume, on replay
 * and, through the player's FollowAgent hook, before each emission.
 */
#include "Agents/ParticlesAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/PlayParticles_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Object_Z.h"

namespace {

// The followed node's world matrix taken to the world through the reference's.
Mat4x4 FollowMatrix(Node_Z* followed, Node_Z* reference)
{
    Mat4x4 m = *followed->GetWorldMatrix();
    // With a reference, the result is the reference's world matrix times the followed one's. For
    // example, a followed node at (1,0,0) under an unrotated reference moved by (0,5,0) ends at
    // (1,5,0).
    if (reference && reference->GetWorldMatrix()) m = *reference->GetWorldMatrix() * m;
    return m;
}

Quat FollowRot(Node_Z* followed, Node_Z* reference)
{
    Mat3x3 r = followed->GetRotInWorld();
    // Rotations compose in the same order as the matrices, so the quaternion carries rotation
    // only.
    if (reference) r = reference->GetRotInWorld() * r;
    return Quat(r);
}

} // namespace

ParticlesAgent_Z::ParticlesAgent_Z()
{
    SetFlags(AGENT_FLAG_PARTICLES);
    // The spray places its node on the followed one before each emission.
    PlayParticles_Z::FollowAgent = [](BaseObject_Z* agent) {
        if (ParticlesAgent_Z* a = dynamic_cast<ParticlesAgent_Z*>(agent)) a->DoFollow();
    };
}

ParticlesAgent_Z::~ParticlesAgent_Z() { m_PlayParticles = PlayParticles_ZHdl(); }

void ParticlesAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<ParticlesAgent_Z>({});
}

void ParticlesAgent_Z::Init()
{
    // Only agents flagged AGENT_FLAG_PARTICLES, which the constructor sets, get a player, created
    // by class name.
    if (HasFlags(AGENT_FLAG_PARTICLES) && gData.m_pClassManager)
        m_PlayParticles = gData.m_pClassManager->NewObject(Name_Z("SuperSpray"));
}

int ParticlesAgent_Z::MarkHandles()
{
    if (!Agent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* p = m_PlayParticles) p->MarkHandles();
    return 1;
}

void ParticlesAgent_Z::Reset()
{
    Agent_Z::Reset();
    if (PlayParticles_Z* p = m_PlayParticles) p->Reset();
}

void ParticlesAgent_Z::UseNode(Node_ZHdl& node)
{
    // The player receives the node first, then the name of the node's object is stored, and Reset
    // runs last.
    Agent_Z::UseNode(node);
    if (PlayParticles_Z* p = m_PlayParticles) p->SetNode(node);
    if (Node_Z* n = m_Node)
        if (Object_Z* o = n->GetObject()) m_ParticlesName = o->GetName();
    Reset();
}

void ParticlesAgent_Z::RegisterWithGame(Game_ZHdl& game)
{
    if (Game_Z* g = game)
        if (m_PlayParticles.IsValid()) g->DeclareParticlesManipulator(m_PlayParticles);
}

void ParticlesAgent_Z::UnRegisterFromGame(Game_ZHdl& game)
{
    // Without a player nothing is undeclared. With a player, it is deactivated even when no game
    // is given.
    if (!m_PlayParticles.IsValid()) return;
    if (Game_Z* g = game) g->UnDeclareParticlesManipulator(m_PlayParticles);
    m_PlayParticles->Deactivate();
}

void ParticlesAgent_Z::SetNodeHidden(bool hidden)
{
    Node_Z* n = m_Node;
    ObjectDatas_Z* data = n ? static_cast<ObjectDatas_Z*>(n->GetObjectDatas()) : nullptr;
    if (!data) return;
    if (hidden) data->EnableFlag(DATAFLAG_HIDDEN);
    else data->DisableFlag(DATAFLAG_HIDDEN);
}

void ParticlesAgent_Z::Suspend()
{
    // Agents that run in pause are never suspended. Held agents are never restored, so a node held
    // by the cut-scene player stays hidden until it is released.
    if (HasFlags(AGENT_FLAG_RUN_IN_PAUSE)) return;
    if (PlayParticles_Z* p = m_PlayParticles) p->Deactivate();
    SetNodeHidden(true);
}

void ParticlesAgent_Z::Restore()
{
    if (HasFlags(AGENT_FLAG_HELD)) return;
    if (PlayParticles_Z* p = m_PlayParticles) p->Activate();
    SetNodeHidden(false);
}

void ParticlesAgent_Z::Pause()
{
    // Pause only stops emission, and the player stays active.
    if (PlayParticles_Z* p = m_PlayParticles) p->SetEmitting(false);
}

void ParticlesAgent_Z::Resume()
{
    if (PlayParticles_Z* p = m_PlayParticles) p->Resume();
    DoFollow();
}

void ParticlesAgent_Z::Replay()
{
    if (PlayParticles_Z* p = m_PlayParticles) p->Replay();
    DoFollow();
}

void ParticlesAgent_Z::SetNodeEmiter(const Node_ZHdl& node)
{
    if (PlayParticles_Z* p = m_PlayParticles) p->SetNodeEmiter(node);
}

void ParticlesAgent_Z::Follow(Node_Z* followed, Node_Z* reference)
{
    m_pFollowed = followed;
    m_pReference = reference;
    DoFollow();
}

void ParticlesAgent_Z::DoFollow()
{
    // Does nothing until Follow has given a followed node.
    if (m_pFollowed) SetPosRotScale(m_pFollowed, m_pReference);
}

void ParticlesAgent_Z::SetPos(const Vec3f& t)
{
    Node_Z* n = m_Node;
    if (!n) return;
    n->SetFromWorldTrans(t);
    n->Update();
}

void ParticlesAgent_Z::SetPosRot(const Vec3f& t, const Quat& q)
{
    Node_Z* n = m_Node;
    if (!n) return;
    n->SetFromWorldTransRot(t, q);
    n->Update();
}

void ParticlesAgent_Z::SetPosRotScale(const Vec3f& t, const Quat& q, const float& s)
{
    Node_Z* n = m_Node;
    if (!n) return;
    n->SetFromWorldTransRotScale(t, q, s);
    n->Update();
}

void ParticlesAgent_Z::SetPos(Node_Z* followed, Node_Z* reference)
{
    if (!followed || !followed->GetWorldMatrix()) return;
    Vec3f t;
    FollowMatrix(followed, reference).GetMatrixTrans(t);
    SetPos(t);
}

void ParticlesAgent_Z::SetPosRot(Node_Z* followed, Node_Z* reference)
{
    if (!followed || !followed->GetWorldMatrix()) return;
    Vec3f t;
    FollowMatrix(followed, reference).GetMatrixTrans(t);
    SetPosRot(t, FollowRot(followed, reference));
}

void ParticlesAgent_Z::SetPosRotScale(Node_Z* followed, Node_Z* reference)
{
    if (!followed || !followed->GetWorldMatrix()) return;
    const Mat4x4 m = FollowMatrix(followed, reference);
    Vec3f t;
    m.GetMatrixTrans(t);
    // Scale is the length of the combined matrix's first row, so a row of (0,2,0) gives 2. Only
    // that row is read.
    const f32 scale = Vec3f(m.m[0][0], m.m[0][1], m.m[0][2]).GetNorm();
    SetPosRotScale(t, FollowRot(followed, reference), scale);
}
