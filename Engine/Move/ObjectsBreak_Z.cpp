/*
 * Animates the pieces of a broken object. InitObjectBreak takes the thrown object's skeleton and
 * adds one record for each "HIDE_" bone it finds. Each record then flies, spins about a horizontal
 * axis, shrinks and fades until a contact or its timers remove it. The bones' world matrices are
 * treated as relative to the thrown node, so the getters and setters convert through that node's
 * world matrix (GetFrame) or its inverse. Removing a piece clears its shadow flag, hands its name
 * to the skeleton, restores its starting pose and fade, and frees the slot.
 */
#include "Move/ObjectsBreak_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/Skin_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include <cmath>
#include <cstdio>

namespace {

constexpr u64 PIECE_KIND_FLAGS = 0x302000;      // spin, shrink, shadow
constexpr u64 PIECE_SHADOW_INCLUDE = 0x0000876000000002ull;
constexpr u64 PIECE_SHADOW_EXCLUDE = 0x0000000400000008ull;
constexpr u32 NODE_SUBTREE_CHANGED = 0x10;

// Length of the first column, used as the matrix's uniform scale.
f32 ColumnLength(const Mat4x4& m) { return Vec3f(m.m[0][0], m.m[1][0], m.m[2][0]).GetNorm(); }

// The centre goes through the full matrix and the radius as a z vector without translation, so a
// uniform scale of 2 doubles the radius.
Sphere_Z Through(const Sphere_Z& s, const Mat4x4& m)
{
    return Sphere_Z(m * s.m_Center, m.MulWithoutTrans(Vec3f(0.0f, 0.0f, s.m_Radius)).GetNorm());
}

} // namespace

ObjectsBreak_Z::ObjectsBreak_Z() { m_MoveFlags |= PIECE_KIND_FLAGS; }

ObjectsBreak_Z::~ObjectsBreak_Z()
{
    m_StartScale.Flush();
    m_StartFade.Flush();
    m_LinkIndex.Flush();
    m_Spin.Flush();
    m_Scale.Flush();
    m_Thrown = ObjectThrow_ZHdl();
}

void ObjectsBreak_Z::Load(void** ppData) { ObjectsBounce_Z::Load(ppData); }

void ObjectsBreak_Z::Init()
{
    ObjectsBounce_Z::Init();
    m_MoveFlags |= PIECE_KIND_FLAGS;
}

int ObjectsBreak_Z::MarkHandles()
{
    if (!ObjectsBounce_Z::MarkHandles()) return 0;
    if (BaseObject_Z* t = m_Thrown) t->MarkHandles();
    return 1;
}

// Without a thrown object, returns a function-static handle that is emptied on each such call, so
// the caller always gets a reference.
BaseObject_ZHdl& ObjectsBreak_Z::GetSkelObject()
{
    static BaseObject_ZHdl none;
    if (ObjectThrow_Z* t = m_Thrown) return t->GetSkelObject();
    none = BaseObject_ZHdl();
    return none;
}

Skel_Z* ObjectsBreak_Z::GetSkel() { return dynamic_cast<Skel_Z*>(GetSkelObject().GetPtr()); }

// Gives identity and false when there is no thrown node or no world matrix, so the conversions
// below then work in plain world space.
bool ObjectsBreak_Z::GetFrame(Mat4x4& t)
{
    ObjectThrow_Z* thrown = m_Thrown;
    Node_Z* n = thrown ? static_cast<Node_Z*>(thrown->GetNodeObject(0)) : nullptr;
    if (!n || !n->GetWorldMatrix()) {
        t.SetIdentity();
        return false;
    }
    t = *n->GetWorldMatrix();
    return true;
}

// ---- Sizing, preparing, removing --------------------------------------------------------------

void ObjectsBreak_Z::SetNodeObjectNb(s32 n)
{
    // The old size is read before the base resizes, so only slots added here get defaults: full
    // scale and fade, no link and identity spin.
    const s32 old = m_Scale.GetSize();
    ObjectsBounce_Z::SetNodeObjectNb(n);
    if (n < 0) n = 0;
    m_StartScale.SetSize(n);
    m_StartFade.SetSize(n);
    m_LinkIndex.SetSize(n);
    m_Spin.SetSize(n);
    m_Scale.SetSize(n);
    for (s32 i = old; i < n; ++i) {
        m_StartScale[i] = 1.0f;
        m_StartFade[i] = 1.0f;
        m_LinkIndex[i] = -1;
        m_Spin[i] = Quat(1.0f, 0.0f, 0.0f, 0.0f);
        m_Scale[i] = 1.0f;
    }
}

// Binds the thrown object and builds the pieces from its skeleton. The count returned by
// HideObjects sizes the arrays and caps how many bones are taken; without a skeleton the count is
// 0.
void ObjectsBreak_Z::InitObjectBreak(const ObjectThrow_ZHdl& thrown)
{
    m_Thrown = thrown;
    Skel_Z* skel = GetSkel();
    // Pieces are placed from their bones' matrices: current from the start, animated or not.
    if (skel) skel->UpdateTree();
    const s32 n = skel ? skel->HideObjects("HIDE_", 1) : 0;
    SetNodeObjectNb(n);
    s32 added = 0;
    // NOTE: the pieces take the "HIDE_" bones that exist, in number order: numbers with a
    // gap (1, 2, 3, 5) no longer give a piece whose bone names no node.
    for (s32 k = 1; skel && k <= Skel_Z::NB_PIECES && added < n; ++k) {
        // The bone of that name: the one the animation manager registers as the fixed id
        // 28 + k - 1.
        char name[24];
        // Two-digit names, e.g. k = 3 gives "HIDE_03".
        snprintf(name, sizeof(name), "HIDE_%02d", int(k) % 100);
        Node_ZHdl node = skel->FindNodeByName(Name_Z(name));
        Node_Z* pn = node;
        if (!pn) continue;
        ObjectMove record;
        record.m_Node = node;
        record.m_MoveFlags = 0;
        // Add may grow every per-object array through SetNodeObjectNb, so j is valid for
        // m_StartFade and m_LinkIndex.
        const s32 j = Add(record);
        m_StartFade[j] = pn->GetFadeValue(0);
        // The link index is the other-data entry that SubObject, GetBSphereInWorld and
        // UpdateShadow look up for this piece.
        m_LinkIndex[j] = skel->GetOtherDatasLinkNode(skel->GetNodeIndex(node));
        StoreStartingPos(j);
        ++added;
    }
    ObjectsMove_Z::Reset();
}

// The slot is freed even without a node; with one, the node's shadow flag is cleared and its
// starting pose restored first.
void ObjectsBreak_Z::RemoveObjectMove(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (n) {
        n->SetFlags(n->GetFlags() & ~NODE_CAST_SHADOW);
        if (Skel_Z* skel = GetSkel()) skel->HideObjectNamed(n->GetName(), 1);
        RestoreStartingPos(i);
    }
    FreeSlot(i);
}

void ObjectsBreak_Z::RestoreStartingPos(s32 i)
{
    // The fade is restored only for indices within m_StartFade, before the base restores the
    // transform.
    if (Node_Z* n = Rec(i).m_Node; n && i >= 0 && i < m_StartFade.GetSize()) n->SetFadeValue(m_StartFade[i], 0);
    ObjectMove_Z::RestoreStartingPos(i);
}

// Nothing happens without a stored father, when the stored father is the node itself, or when it
// is already the node's father.
void ObjectsBreak_Z::ParentLink(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n || i < 0 || i >= m_StartFather.GetSize()) return;
    Node_Z* stored = m_StartFather[i];
    if (!stored || stored == n || n->GetFather().GetPtr() == stored) return;
    // A piece that came to rest was attached to what it landed on: back under its bone.
    Node_ZHdl keep = Rec(i).m_Node;
    n->Remove(0);
    stored->AddSon(keep, 1);
}

// Removes all pieces and resets the thrown object, then sets the skeleton's "HIDE_" and "SHOW_"
// objects again. The thrown node's LOD bounding sphere is recomputed last, once the bone matrices
// have been updated.
void ObjectsBreak_Z::Reset()
{
    ObjectsMove_Z::Reset();
    ObjectThrow_Z* thrown = m_Thrown;
    if (thrown) thrown->Reset();
    if (Skel_Z* skel = GetSkel()) {
        skel->HideObjects("HIDE_", 1);
        skel->UnhideObjects("SHOW_", 1);
        skel->UpdateTree();     // the rest pose the reset put back, into the bones' matrices
    }
    if (!thrown) return;
    Node_ZHdl node = thrown->GetNodeObject(0);
    Node_Z* n = node;
    Lod_Z* lod = n ? dynamic_cast<Lod_Z*>(n->GetObject().GetPtr()) : nullptr;
    if (lod) lod->UpdateBSphere(node);
}

// A piece that stops on a contact is removed at once rather than left resting; the sweep in
// UpdateCollision then finds the slot freed and skips the end-of-step work.
u8 ObjectsBreak_Z::UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f& heading, Vec3f& newPos, s32 i)
{
    const u8 stop = ObjectsBounce_Z::UpdateObjectsMove(hit, heading, newPos, i);
    if (stop) RemoveObjectMove(i);
    return stop;
}

// ---- Per-frame --------------------------------------------------------------------------------

void ObjectsBreak_Z::Update(f32 dt)
{
    // One clock shared by all pieces' shrink and fade.
    m_fElapsed += dt;
    ObjectsMove_Z::Update(dt);
}

// Advances a piece's spin, shrink and fade. Returns 0 when a timer has removed the piece, so
// Update(dt) skips integrating it.
u8 ObjectsBreak_Z::CheckObjectMove(s32 i, f32 dt)
{
    ObjectMove& r = Rec(i);
    const u64 flags = r.m_MoveFlags;
    if ((flags & MOVE_PIECE_SPIN) && i < m_Spin.GetSize()) {
        const f32 s = r.m_Speed.GetNorm();
        if (s > 1e-6f) {
            const Vec3f d = r.m_Speed * (1.0f / s);
            // A horizontal axis perpendicular to the travel direction; e.g. moving along +x gives
            // the axis (0, 0, -1).
            Vec3f axis(d.z, 0.0f, -d.x);
            // NOTE: the axis is normalised, and a piece travelling straight up or down (no
            // axis) does not spin: a zero axis used to shrink its quaternion every frame.
            const f32 len = axis.GetNorm();
            if (len > 1e-6f) {
                axis *= 1.0f / len;
                // The step turns by dt * SPIN_SPEED about the axis; a quaternion uses half that
                // angle.
                const f32 half = dt * SPIN_SPEED * 0.5f;
                const f32 sh = f32(std::sin(double(half)));
                const Quat step(f32(std::cos(double(half))), axis.x * sh, axis.y * sh, axis.z * sh);
                m_Spin[i] = step * m_Spin[i];
            }
        }
    }
    if ((flags & MOVE_PIECE_SHRINK) && r.m_fShrinkTime > 0.0f && i < m_Scale.GetSize()) {
        const f32 t = r.m_fShrinkTime;
        // Scale falls linearly from the start scale to 0 over the shrink time. Example: shrink
        // time 2 and start scale 1 give 0.75 at 0.5 seconds. Below GONE the piece is removed.
        const f32 f = (1.0f - (m_fElapsed < t ? m_fElapsed : t) / t) * m_StartScale[i];
        if (f < GONE) {
            RemoveObjectMove(i);
            return 0;
        }
        m_Scale[i] = f;
    }
    if ((flags & MOVE_PIECE_FADE) && r.m_fFadeTime > 0.0f) {
        const f32 t = r.m_fFadeTime;
        // The fade falls linearly from 1 to 0 over the fade time, measured on the same shared
        // clock.
        const f32 f = 1.0f - (m_fElapsed < t ? m_fElapsed : t) / t;
        if (f < GONE) {
            RemoveObjectMove(i);
            return 0;
        }
        if (Node_Z* n = r.m_Node) n->SetFadeValue(f, 1);
    }
    return 1;
}

// Chooses the setter by whether spin and shrink apply, then marks the thrown node's subtree as
// changed.
void ObjectsBreak_Z::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, f32, s32 i)
{
    const u64 flags = GetFlag(i);
    const bool spin = (flags & MOVE_PIECE_SPIN) && i < m_Spin.GetSize();
    const bool shrink = (flags & MOVE_PIECE_SHRINK) && i < m_Scale.GetSize();
    if (spin && shrink) SetPosRotAndScale(newPos, m_Spin[i], m_Scale[i], i);
    else if (spin) SetPosAndRot(newPos, m_Spin[i], i);
    else if (shrink) SetPosAndScale(newPos, m_Scale[i], i);
    else SetPos(newPos, i);
    if (ObjectThrow_Z* t = m_Thrown)
        if (Node_Z* n = t->GetNodeObject(0)) n->Changed(NODE_SUBTREE_CHANGED);
}

// ---- Placing in the breakable node's frame ----------------------------------------------------

Vec3f ObjectsBreak_Z::GetPos(s32 i)
{
    // The bone's translation is taken through the thrown node's frame to give a world position.
    Node_Z* n = Rec(i).m_Node;
    if (!n || !n->GetWorldMatrix()) return Vec3f(0.0f, 0.0f, 0.0f);
    Mat4x4 t;
    GetFrame(t);
    return t * n->GetWorldTranslation();
}

f32 ObjectsBreak_Z::GetScale(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n || !n->GetWorldMatrix()) return 1.0f;
    Mat4x4 t;
    GetFrame(t);
    // The world scale is the frame's scale times the bone's; e.g. 2 and 0.5 give 1.
    return ColumnLength(t * *n->GetWorldMatrix());
}

Quat ObjectsBreak_Z::GetRot(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    ObjectThrow_Z* thrown = m_Thrown;
    Node_Z* tn = thrown ? static_cast<Node_Z*>(thrown->GetNodeObject(0)) : nullptr;
    if (!tn) return Quat(n->GetRotInWorld());
    // With a thrown node, the world rotation is that node's rotation times the bone's.
    return Quat(tn->GetRotInWorld() * n->GetRotInWorld());
}

// Reverses GetPos: the world position is brought into the thrown node's frame before it is set on
// the bone.
void ObjectsBreak_Z::SetPos(const Vec3f& pos, s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n) return;
    Mat4x4 t, inv;
    GetFrame(t);
    Inverse2(t, inv);
    n->SetFromWorldTrans(inv * pos);
}

namespace {
// The rotation q given in the world, expressed in the frame whose rotation is frame.
Quat InFrame(const Mat3x3& frame, const Quat& q)
{
    Mat3x3 inv, m;
    Inverse(frame, inv);
    q.GetMatrix(m);
    return Quat(inv * m);
}
} // namespace

void ObjectsBreak_Z::SetPosAndRot(const Vec3f& pos, const Quat& rot, s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n) return;
    Mat4x4 t, inv;
    GetFrame(t);
    Inverse2(t, inv);
    ObjectThrow_Z* thrown = m_Thrown;
    Node_Z* tn = thrown ? static_cast<Node_Z*>(thrown->GetNodeObject(0)) : nullptr;
    n->SetFromWorldTransRot(inv * pos, tn ? InFrame(tn->GetRotInWorld(), rot) : rot);
}

void ObjectsBreak_Z::SetPosAndScale(const Vec3f& pos, f32 scale, s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n) return;
    Mat4x4 t, inv;
    GetFrame(t);
    Inverse2(t, inv);
    const f32 ts = ColumnLength(t);
    // The world scale is divided by the frame's scale; e.g. 1 in a frame of scale 2 sets 0.5. A
    // zero-scale frame passes the value through unchanged.
    n->SetFromWorldTransScale(inv * pos, ts > 0.0f ? scale / ts : scale);
}

void ObjectsBreak_Z::SetPosRotAndScale(const Vec3f& pos, const Quat& rot, f32 scale, s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n) return;
    Mat4x4 t, inv;
    GetFrame(t);
    Inverse2(t, inv);
    const f32 ts = ColumnLength(t);
    ObjectThrow_Z* thrown = m_Thrown;
    Node_Z* tn = thrown ? static_cast<Node_Z*>(thrown->GetNodeObject(0)) : nullptr;
    n->SetFromWorldTransRotScale(inv * pos, tn ? InFrame(tn->GetRotInWorld(), rot) : rot, ts > 0.0f ? scale / ts : scale);
}

void ObjectsBreak_Z::SetScale(f32 scale, s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n) return;
    Mat4x4 t;
    GetFrame(t);
    const f32 ts = ColumnLength(t);
    n->SetFromWorldScale(ts > 0.0f ? scale / ts : scale);
}

// ---- Spheres and shadow -----------------------------------------------------------------------

bool ObjectsBreak_Z::GetSphere(Sphere_Z& out, u16 kind, s32 i)
{
    const char* name = nullptr;
    // Each sphere kind is a named sphere on the piece's bone; any other kind gives no sphere.
    switch (kind) {
    case MOVE_SPHERE_COLLISION: name = "DUR"; break;
    case MOVE_SPHERE_COLLECT: name = "STRENGTH"; break;
    case MOVE_SPHERE_SHADOW: name = "SHADOW"; break;
    default: return false;
    }
    Skel_Z* skel = GetSkel();
    Node_ZHdl& node = Rec(i).m_Node;
    Node_Z* n = node;
    if (!skel || !n || !n->GetWorldMatrix()) return false;
    SphereNode_Z found;
    if (!skel->GetSphereOnNode(Name_Z(name), node, found)) return false;
    Mat4x4 t;
    GetFrame(t);
    // The found sphere is in bone space, so it goes through the bone matrix and then the frame.
    out = Through(found.m_Sphere, t * *n->GetWorldMatrix());
    return true;
}

// Returns the skin sub-object at the link from the thrown node's object, using the first LOD level
// when it is a Lod_Z. Returns null without a skin or for a negative link.
Object_Z* ObjectsBreak_Z::SubObject(s32 link)
{
    ObjectThrow_Z* thrown = m_Thrown;
    Node_Z* tn = thrown ? static_cast<Node_Z*>(thrown->GetNodeObject(0)) : nullptr;
    Object_Z* o = tn ? static_cast<Object_Z*>(tn->GetObject()) : nullptr;
    if (Lod_Z* lod = dynamic_cast<Lod_Z*>(o)) o = lod->GetLevelObject(0);
    Skin_Z* skin = dynamic_cast<Skin_Z*>(o);
    return skin && link >= 0 ? static_cast<Object_Z*>(skin->GetObject(link)) : nullptr;
}

// Merges the spheres of every live piece that has a node, a world matrix and a sub-object, adding
// the other-data sphere when shadows are on. Returns false only when there are no pieces.
bool ObjectsBreak_Z::GetBSphereInWorld(Sphere_Z& out)
{
    if (GetFirstObject() < 0) return false;
    Skel_Z* skel = GetSkel();
    Mat4x4 t;
    GetFrame(t);
    bool any = false;
    for (s32 i = GetFirstObject(); i >= 0; i = GetNextObject(i)) {
        Node_Z* n = m_Records[i].m_Node;
        const s32 link = i < m_LinkIndex.GetSize() ? m_LinkIndex[i] : -1;
        Object_Z* o = SubObject(link);
        if (!n || !n->GetWorldMatrix() || !o) continue;
        const Mat4x4 m = t * *n->GetWorldMatrix();
        const Sphere_Z s = Through(o->GetBSphere(), m);
        out = any ? out + s : s;
        any = true;
        ObjectDatas_Z* d = skel && link >= 0 && link < skel->GetOtherDatas().GetSize()
                               ? static_cast<ObjectDatas_Z*>(skel->GetOtherDatas()[link])
                               : nullptr;
        if ((m_MoveFlags & MOVE_SHADOW) && d && d->IsBSphere(n, nullptr, nullptr)) out = out + Through(d->GetBSphere(), m);
    }
    // If no piece was usable, the result is a zero-radius sphere at the first piece's position.
    if (!any) out = Sphere_Z(GetPos(GetFirstObject()), 0.0f);
    return true;
}

// Probes the ground below the piece's SHADOW sphere with its other-data entry and the piece
// filters, without updating lighting.
void ObjectsBreak_Z::UpdateShadow(World_Z* world, f32 dt, s32 i)
{
    if (GetFirstObject() < 0) return;
    ObjectMove& r = Rec(i);
    if (!(r.m_MoveFlags & (MOVE_SHADOW | MOVE_MIRROR))) return;
    Sphere_Z s;
    if (!GetSphere(s, MOVE_SPHERE_SHADOW, i)) return;
    Skel_Z* skel = GetSkel();
    const s32 link = i >= 0 && i < m_LinkIndex.GetSize() ? m_LinkIndex[i] : -1;
    ObjectDatas_Z* data = skel && link >= 0 && link < skel->GetOtherDatas().GetSize()
                              ? static_cast<ObjectDatas_Z*>(skel->GetOtherDatas()[link])
                              : nullptr;
    ProbeShadow(world, dt, i, s, data, PIECE_SHADOW_INCLUDE, PIECE_SHADOW_EXCLUDE, false);
}
