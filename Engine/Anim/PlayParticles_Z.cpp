/*
 * Drives a particle-system node as an activable manipulator. It holds the displayed node and an
 * optional spline emitter node. Hide, Resume and Replay switch the node's NODE_HIDDEN flag
 * together with the emitting and hidden fields. The emitter spline is sampled in world space.
 * Reset restarts the manipulator, shows the node again and resets its particles when the node's
 * object datas are a ParticlesData_Z.
 */
#include "Anim/PlayParticles_Z.h"
#include "Geometry/ParticlesData_Z.h"
#include "Move/Spline_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"

// Starts null, so any caller has to test it before calling it.
void (*PlayParticles_Z::FollowAgent)(BaseObject_Z* agent) = nullptr;

PlayParticles_Z::PlayParticles_Z() = default;

PlayParticles_Z::~PlayParticles_Z()
{
    m_Node = Node_ZHdl();
    m_NodeEmiter = Node_ZHdl();
}

void PlayParticles_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void PlayParticles_Z::Init()
{
    Manipulator_Z::Init();
    SetGroup(ACTIVABLE_GROUP_PARTICLES);
}

int PlayParticles_Z::MarkHandles()
{
    // When the base reports 0, the nodes are left unmarked and 0 is passed on.
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node) n->MarkHandles();
    if (BaseObject_Z* n = m_NodeEmiter) n->MarkHandles();
    return 1;
}

void PlayParticles_Z::Reset()
{
    Manipulator_Z::Reset();
    Resume();
    Node_Z* node = m_Node;
    // Particles are reset only when the node exists and its object datas are a ParticlesData_Z.
    // With any other datas, or no node, nothing more is reset.
    if (ParticlesData_Z* d = node ? dynamic_cast<ParticlesData_Z*>((ObjectDatas_Z*)node->GetObjectDatas()) : nullptr)
        d->Reset();
}

void PlayParticles_Z::Resume()
{
    m_bEmitting = 1;
    m_bHidden = 0;
    if (Node_Z* n = m_Node) n->SetFlags(n->GetFlags() & ~NODE_HIDDEN);
}

// This has the same effect as Resume: emitting is turned on, hidden is turned off and the node's
// hidden flag is cleared.
void PlayParticles_Z::Replay()
{
    m_bEmitting = 1;
    m_bHidden = 0;
    if (Node_Z* n = m_Node) n->SetFlags(n->GetFlags() & ~NODE_HIDDEN);
}

void PlayParticles_Z::Hide()
{
    m_bHidden = 1;
    if (Node_Z* n = m_Node) n->SetFlags(n->GetFlags() | NODE_HIDDEN);
}

void PlayParticles_Z::SetNodeEmiter(const Node_ZHdl& node)
{
    Node_Z* n = node;
    Object_Z* o = n ? (Object_Z*)n->GetObject() : nullptr;
    // Only a node whose object is a spline becomes the emitter. Any other node, or a null one,
    // leaves the previous emitter in place.
    if (o && o->GetGeometryType() == OBJECT_SPLINE) m_NodeEmiter = node;
}

f32 PlayParticles_Z::GetEmiterLength()
{
    Node_Z* n = m_NodeEmiter;
    Spline_Z* s = n ? dynamic_cast<Spline_Z*>((Object_Z*)n->GetObject()) : nullptr;
    // Returns 0 when there is no emitter spline.
    return s ? s->GetBestLength() : 0.0f;
}

Vec3f PlayParticles_Z::GetEmiterPos(long& segment, f32& segmentStart, f32 distance)
{
    Node_Z* n = m_NodeEmiter;
    Spline_Z* s = n ? dynamic_cast<Spline_Z*>((Object_Z*)n->GetObject()) : nullptr;
    Vec3f p(0.0f, 0.0f, 0.0f);
    // With no emitter spline, the origin is returned.
    if (!s) return p;
    // segment and segmentStart are handed by reference to the spline lookup. The point stays
    // spline-local until the node's world matrix, when there is one, moves it into world space.
    s->GetPos(segment, segmentStart, distance, p);
    if (Mat4x4* m = n->GetWorldMatrix()) p = *m * p;
    return p;
}
