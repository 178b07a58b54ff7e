/*
 * Loads a collision volume made of boxes, each with a matrix and a transform into a unit box,
 * along with in and out message ids, node and float parameters, node and material animation links,
 * an agent class name and an animation delay. Load reads these in that order; EndLoad resolves the
 * links once all objects are loaded, and MarkHandles marks the linked objects. The point queries
 * take a world point into node space through the node's inverse world matrix, then into each box's
 * space, where inside means every coordinate within [-0.5, 0.5]. GetCollisions compares the
 * previous and current positions to report entering, staying in or leaving.
 */
#include "Render/CollisionVol_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Render/Node_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Collision/ColLineResult_Z.h"

namespace {

// Source name given to load-failure and link-resolution messages.
const char* const WHO = "CollisionVol";

void ReadMatrix(void** ppData, Mat4x4& m)
{
    // Reads sixteen floats row by row.
    for (auto& row : m.m)
        for (f32& v : row) Sys_Z::Read(ppData, v);
}

template <class H, int S>
bool LoadLinks(void** ppData, DynArray_Z<H, S, 1, 0>& links, const char* what)
{
    u32 n;
    Sys_Z::Read(ppData, n);
    // The count is checked against 4 stream bytes per link before the array is sized.
    if (!SceneLoadCheckCount_Z(ppData, n, 4, WHO, what)) return false;
    links.SetSize(s32(n));
    for (H& h : links) ClassManager_Z::LoadLink(h, ppData);
    return true;
}

} // namespace

CollisionVol_Z::CollisionVol_Z()
{
    m_Type = OBJECT_COLLISIONVOL;
    // Zeroed so the parameters are defined even when Load stops early.
    for (f32& f : m_FloatParams) f = 0.0f;
}

CollisionVol_Z::~CollisionVol_Z()
{
    m_Boxes.Flush();
    m_NodeAnims.Flush();
    m_MatAnims.Flush();
}

void CollisionVol_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    u32 n;
    Sys_Z::Read(ppData, n);
    // Each box takes BOX_SIZE stream bytes; a failed check leaves every later field unread.
    if (!SceneLoadCheckCount_Z(ppData, n, BOX_SIZE, WHO, "box")) return;
    m_Boxes.SetSize(s32(n));
    for (CollisionVolBox_Z& box : m_Boxes) {
        ReadMatrix(ppData, box.m_Matrix);
        ReadMatrix(ppData, box.m_ToBox);
    }
    Sys_Z::Read(ppData, m_InMessage);
    Sys_Z::Read(ppData, m_OutMessage);
    for (Node_ZHdl& h : m_NodeParams) ClassManager_Z::LoadLink(h, ppData);
    for (f32& f : m_FloatParams) Sys_Z::Read(ppData, f);
    // A failed link count ends the load; the agent class and delay then keep their previous
    // values.
    if (!LoadLinks(ppData, m_NodeAnims, "node animation")) return;
    if (!LoadLinks(ppData, m_MatAnims, "material animation")) return;
    ClassManager_Z::LoadName(m_AgentClass, ppData);
    Sys_Z::Read(ppData, m_AnimDelay);
}

void CollisionVol_Z::EndLoad()
{
    for (Node_ZHdl& h : m_NodeParams) ResolveLink_Z<Node_Z>(h, WHO, m_Name, "node parameter");
    for (AnimFrame_ZHdl& h : m_NodeAnims) ResolveLink_Z<AnimFrame_Z>(h, WHO, m_Name, "node animation");
    for (MaterialAnim_ZHdl& h : m_MatAnims) ResolveLink_Z<MaterialAnim_Z>(h, WHO, m_Name, "material animation");
}

int CollisionVol_Z::MarkHandles()
{
    // When the base call returns 0, linked objects are not visited and 0 is returned.
    if (!Object_Z::MarkHandles()) return 0;
    for (Node_ZHdl& h : m_NodeParams)
        if (BaseObject_Z* o = h) o->MarkHandles();
    for (AnimFrame_ZHdl& h : m_NodeAnims)
        if (BaseObject_Z* o = h) o->MarkHandles();
    for (MaterialAnim_ZHdl& h : m_MatAnims)
        if (BaseObject_Z* o = h) o->MarkHandles();
    return 1;
}

void CollisionVol_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}

bool CollisionVol_Z::HasAgentClass(Name_Z& name) const
{
    // A null name returns false and leaves the output untouched.
    if (m_AgentClass.IsNull()) return false;
    name = m_AgentClass;
    return true;
}

bool CollisionVol_Z::GetInMessage(int& id) const
{
    // Id 0 means no message.
    if (!m_InMessage) return false;
    id = m_InMessage;
    return true;
}

bool CollisionVol_Z::GetOutMessage(int& id) const
{
    if (!m_OutMessage) return false;
    id = m_OutMessage;
    return true;
}

void CollisionVol_Z::StartNodeAnims()
{
    for (AnimFrame_ZHdl& h : m_NodeAnims)
        if (AnimFrame_Z* a = h) a->DoStart(m_AnimDelay, 0.0f, -1.0f);
}

void CollisionVol_Z::StartMatAnims()
{
    for (MaterialAnim_ZHdl& h : m_MatAnims)
        if (MaterialAnim_Z* a = h) a->DoStart();
}

// Bit i is set when box i holds the point, faces included; only the first 32 boxes can be told
// apart. Example: inside boxes 0 and 2 gives 5.
u32 CollisionVol_Z::GetBoxMask(Node_Z* node, const Vec3f& point)
{
    if (!node) return 0;
    const Vec3f local = *node->GetInverseWorldMatrix() * point;
    u32 mask = 0;
    for (s32 i = 0; i < m_Boxes.GetSize() && i < 32; ++i) {
        const Vec3f p = m_Boxes[i].m_ToBox * local;
        if (p.x >= -0.5f && p.x <= 0.5f && p.y >= -0.5f && p.y <= 0.5f && p.z >= -0.5f && p.z <= 0.5f)
            mask |= 1u << i;
    }
    return mask;
}

bool CollisionVol_Z::HasPointInside(Node_Z* node, const Vec3f& point, bool onFaceCounts)
{
    if (!node) return false;
    const Vec3f local = *node->GetInverseWorldMatrix() * point;
    // NOTE: every box is tested, also past the 32 that a bit mask can tell apart.
    for (const CollisionVolBox_Z& box : m_Boxes) {
        const Vec3f p = box.m_ToBox * local;
        const bool in = onFaceCounts ? (p.x >= -0.5f && p.x <= 0.5f && p.y >= -0.5f && p.y <= 0.5f && p.z >= -0.5f &&
                                        p.z <= 0.5f)
                                     : (p.x > -0.5f && p.x < 0.5f && p.y > -0.5f && p.y < 0.5f && p.z > -0.5f &&
                                        p.z < 0.5f);
        if (in) return true;
    }
    return false;
}

s32 CollisionVol_Z::GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f& point, float,
                                  ColLineResult_Z* results, long nbFree, unsigned long long include,
                                  unsigned long long)
{
    // Needs the volume bit in the upper 32 bits of include and room for one result; the radius and
    // exclusion arguments are unused.
    if (!(u32(include >> 32) & COLFLAG_HI_VOLUME) || !results || nbFree < 1) return 0;
    // The previous position counts only strictly inside, the current one also on a face.
    const bool was = HasPointInside(node, sphere.m_Center, false);
    const bool is = HasPointInside(node, point, true);
    if (!was && !is) return 0;
    ColLineResult_Z& r = results[0];
    // Crossing code 1 means entered, 2 stayed inside, 3 left.
    r.m_VolumeCrossing = was && is ? 2u : (is ? 1u : 3u);
    r.m_CollisionFlag = COLFLAG_VOLUME_HIT;
    r.m_Element = -1;
    r.m_pNode = node;
    r.m_pObject = this;
    r.m_HasHit = 1;
    return 1;
}
