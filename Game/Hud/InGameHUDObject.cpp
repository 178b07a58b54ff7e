/*
 * Places cloned 3D models as HUD elements on an orthographic layer and keeps their on-screen box
 * current. Create clones the record's model under a layer root and reads its geometry box into
 * m_Min, m_Max, m_Size and m_Center. SetAllProperties then applies the layer, the name and the
 * placement. Translation, alignment and scale all reach PlaceNode through m_AlignOffset and the
 * node's world scale, so a scale change re-runs both alignments. InGameSurface drives the material
 * animations of surface models after an optional delay, and InGameAnimatedObject dispatches three
 * animation states through a handler table.
 */
#include "Hud/InGameHUDObject.h"
#include "Hud/InGameSurface.h"
#include "Hud/InGameAnimatedObject.h"
#include "Hud/InGameAgent.h"
#include "Hud/InGameManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Surface_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include <cfloat>

namespace {

// Row lengths without a square-root call: the bit-level estimate refined twice.
f32 RowLength(const Mat4x4& m, int row)
{
    const f32 n = m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2];
    return n * InvSqrtFast(n);
}

// Stops and restarts each material animation of a surface object.
void RestartSurface(Object_Z* object, bool restart, f32 dt)
{
    // Objects that are not surfaces are ignored. A material shared by several patches is handled
    // once: seen holds the materials already processed, up to 32; past that count new materials
    // are still processed but are no longer remembered.
    Surface_Z* s = dynamic_cast<Surface_Z*>(object);
    if (!s) return;
    MaterialAnim_Z* seen[32];
    int nSeen = 0;
    for (Patch& p : s->GetPatches()) {
        MaterialAnim_Z* m = p.m_Material;
        if (!m) continue;
        bool dup = false;
        for (int i = 0; i < nSeen && !dup; ++i) dup = seen[i] == m;
        if (dup) continue;
        if (nSeen < 32) seen[nSeen++] = m;
        // With restart true each material is stopped and started again from its beginning; with
        // false it is advanced by dt.
        if (restart) {
            m->Stop();
            m->DoStart();
        } else {
            m->Update(dt);
        }
    }
}

} // namespace

InGameHUDObject::~InGameHUDObject() { m_Layer = InGameOrthoObjects_ZHdl(); }

int InGameHUDObject::MarkHandles()
{
    // A zero from the base class stops the marking here and is passed on unchanged.
    if (!InGameElement::MarkHandles()) return 0;
    if (BaseObject_Z* l = m_Layer.GetPtr()) l->MarkHandles();
    return 1;
}

void InGameHUDObject::WorldScaleXY(f32& sx, f32& sy)
{
    // A scale of 1 is returned while there is no node or world matrix yet.
    sx = sy = 1.0f;
    Node_Z* n = m_Node;
    if (!n || !n->GetWorldMatrix()) return;
    sx = RowLength(*n->GetWorldMatrix(), 0);
    sy = RowLength(*n->GetWorldMatrix(), 1);
}

void InGameHUDObject::Create(Node_ZHdl root, const HUDObject& record)
{
    if (!root.IsValid()) return;
    InGameManager* mgr = GetInGameManager();
    // Without a manager or a clone the element keeps no node, but the record's properties are
    // still applied below.
    Node_ZHdl clone = mgr ? mgr->CloneObjectByName(root, record.m_Object) : Node_ZHdl();
    if (Node_Z* n = clone) {
        if (InGameAgent* agent = dynamic_cast<InGameAgent*>(n->GetAgent().GetPtr()))
            agent->SetOwnerElement(InGameElementHdl(GetHandle()));
        SetNode(clone);
        // Kept so that SetRotation composes the record's rotation after the model's own.
        m_BaseRotation = n->GetRotation();
        if (Object_Z* o = n->GetObject()) {
            Vec3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
            const Vec3f size = o->GetGeometrySize(lo, hi);
            m_Size = size;
            m_Min = lo;
            m_Max = hi;
            // m_Center is half the size, not the box midpoint; SetTranslation also subtracts m_Min
            // to reach the midpoint.
            m_Center = size * 0.5f;
        }
    }
    SetAllProperties(record, 1);
    // Surface models start their material animations from the beginning once they are placed.
    if (Node_Z* n = m_Node)
        if (Object_Z* o = n->GetObject(); o && o->GetGeometryType() == OBJECT_SURFACE) RestartSurface(o, true, 0.0f);
}

void InGameHUDObject::SetAllProperties(const HUDObject& record, char refresh)
{
    FindLayer(m_Layer);
    SetObject(record.m_Object);
    ApplyPlacement(record);
    if (refresh) Compute2DBBox();
}

void InGameHUDObject::SetObject(const Name_Z& object)
{
    m_Properties.m_Object = object;
    if (Node_Z* n = m_Node) n->SetName(object, 0);
}

void InGameHUDObject::SetHidden(char hide) { HideNode(m_Properties.m_Hidden, hide); }

void InGameHUDObject::SetTranslation(const Vec3f& t, char refresh)
{
    m_Properties.m_Translation = t;
    if (!m_Node.IsValid()) return;
    f32 sx, sy;
    WorldScaleXY(sx, sy);
    const f32 a = Aspect();
    // Traced with HALIGN_LEFT, whose offset is sx*m_Center.x, this gives x = t.x - sx*m_Min.x, so
    // the box's left edge lands on t.x. For m_Min.x -1, m_Size.x 4 and sx 1: 2 + (2 + 1 - 4) = 1,
    // which is -m_Min.x. The y term is scaled by the aspect as well as sy.
    const Vec3f negMid = m_Center - m_Min - m_Size;   // minus the box's midpoint
    PlaceNode(t.x + m_AlignOffset.x + sx * negMid.x, t.y + m_AlignOffset.y + sy * a * negMid.y,
              t.z + m_AlignOffset.z, refresh);
}

void InGameHUDObject::SetHorizontalAlign(HAlign align, char refresh)
{
    if (m_Node.IsValid()) {
        f32 sx, sy;
        WorldScaleXY(sx, sy);
        // The offset is derived first and the stored translation is then reapplied; with no node
        // the alignment is still recorded.
        if (align == HALIGN_LEFT) m_AlignOffset.x = m_Center.x * sx;
        else if (align == HALIGN_CENTER) m_AlignOffset.x = 0.0f;
        else if (align == HALIGN_RIGHT) m_AlignOffset.x = -m_Center.x * sx;
        SetTranslation(m_Properties.m_Translation, refresh);
    }
    m_Properties.m_HAlign = align;
}

void InGameHUDObject::SetVerticalAlign(VAlign align, char refresh)
{
    if (m_Node.IsValid()) {
        f32 sx, sy;
        WorldScaleXY(sx, sy);
        const f32 a = Aspect();
        // Top alignment shifts the box down by half its scaled height, so its upper edge rather
        // than its midpoint sits on the translation; bottom alignment does the reverse.
        if (align == VALIGN_TOP) m_AlignOffset.y = -m_Center.y * a * sy;
        else if (align == VALIGN_CENTER) m_AlignOffset.y = 0.0f;
        else if (align == VALIGN_BOTTOM) m_AlignOffset.y = m_Center.y * a * sy;
        SetTranslation(m_Properties.m_Translation, refresh);
    }
    m_Properties.m_VAlign = align;
}

void InGameHUDObject::SetRotation(const Quat& q, char refresh)
{
    m_Properties.m_Rotation = q;
    // The model's base rotation comes first, then the requested one.
    TurnNode(m_BaseRotation * q, refresh);
}

void InGameHUDObject::SetScale(const Vec3f& s, char refresh)
{
    m_Properties.m_Scale = s;
    Node_Z* n = m_Node;
    if (!n) return;
    // NOTE: the portable scaling, (4/3)/a on every axis: the console class narrows only x,
    // and only on a 16:9 television, which would leave HUD objects wide on a 16:9 screen.
    if (InGameOrthoObjects_Z* placement = Placement())
        placement->InGameOrthoObjects_Z::SetScale(m_Node, Vec3f(-s.x, s.y, s.z));
    // The alignments read the world scale: it is brought up to date first.
    n->Changed();
    n->Update();
    // The vertical alignment is reapplied before the horizontal one, each without a refresh; the
    // final Compute2DBBox covers both.
    SetVerticalAlign(m_Properties.m_VAlign, 0);
    SetHorizontalAlign(m_Properties.m_HAlign, 0);
    n->Changed();
    n->Update();
    if (refresh) Compute2DBBox();
}

void InGameHUDObject::Compute2DBBox()
{
    Node_Z* n = m_Node;
    if (!n || !gData.m_pRenderer || !n->GetWorldMatrix()) return;
    const Mat4x4& m = *n->GetWorldMatrix();
    const Vec3f& own = n->GetScale();
    // Row lengths lose the sign of the scale, so the node's own scale restores it; with x negated
    // by SetScale, the box's x comes back mirrored.
    const f32 sx = own.x < 0.0f ? -RowLength(m, 0) : RowLength(m, 0);
    const f32 sy = own.y < 0.0f ? -RowLength(m, 1) : RowLength(m, 1);
    const f32 sz = own.z < 0.0f ? -RowLength(m, 2) : RowLength(m, 2);
    const Quat q = m_BaseRotation * GetRotation();
    Vec3f corners[8];
    // Bit 0 of c picks the max x, bit 1 the max y and bit 2 the max z, so c = 5 is the corner at
    // max x, min y, max z.
    for (int c = 0; c < 8; ++c)
        corners[c] = q * Vec3f(sx * (c & 1 ? m_Min.x + m_Size.x : m_Min.x), sy * (c & 2 ? m_Min.y + m_Size.y : m_Min.y),
                               sz * (c & 4 ? m_Min.z + m_Size.z : m_Min.z));
    SetScreenBox(m_Layer, m, corners, 8);
}

void InGameHUDObject::Destroy()
{
    Node_Z* n = m_Node;
    if (!n) return;
    Agent_ZHdl agentHdl(n->GetAgent());
    Agent_Z* agent = agentHdl;
    // Without an agent the method returns here and keeps the node and the properties.
    if (!agent) return;
    agent->Deactivate();
    ScriptManager_Z* sm = static_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    Game_ZHdl game = sm ? sm->GetMainGame() : Game_ZHdl();
    // The agent leaves the main game and its animation player is stopped before its handles are
    // dropped.
    if (Game_Z* g = game) g->UnRegisterFromGame(agentHdl);
    if (AnimatedAgent_Z* animated = dynamic_cast<AnimatedAgent_Z*>(agent))
        if (PlayAnim_Z* player = animated->GetPlayAnim()) player->Deactivate();
    // The agent and the node go with their last handles.
    n->GetAgent() = BaseObject_ZHdl();
    agentHdl = Agent_ZHdl();
    n->Remove(1);
    m_Node = Node_ZHdl();
    m_Properties = HUDObject();
}

// ---------------------------------------------------------------- surface

void InGameSurface::Start(float delay)
{
    Node_Z* n = m_Node;
    if (!n) return;
    m_fDelay = delay;
    // A nonzero delay only stores the countdown; Update starts the surface once the countdown
    // drops below zero.
    if (delay != 0.0f) return;
    RestartSurface(n->GetObject(), true, 0.0f);
    m_bStarted = 1;
}

void InGameSurface::Update(float dt, char)
{
    if (!m_bStarted && m_fDelay != 0.0f) {
        m_fDelay -= dt;
        if (m_fDelay < 0.0f) Start(0.0f);
    }
    // Once the surface has started, every update advances the materials by dt instead of
    // restarting them.
    if (Node_Z* n = m_Node; n && m_bStarted) RestartSurface(n->GetObject(), false, dt);
}

// ---------------------------------------------------------------- animated object

const InGameAnimatedObject::StateHandler InGameAnimatedObject::s_Handlers[3] = {
    &InGameAnimatedObject::OnHideState, &InGameAnimatedObject::OnShowState, &InGameAnimatedObject::OnDeathState};

InGameAnimatedObject::~InGameAnimatedObject() { m_Agent = Agent_ZHdl(); }

int InGameAnimatedObject::MarkHandles()
{
    if (!InGameHUDObject::MarkHandles()) return 0;
    if (BaseObject_Z* a = m_Agent.GetPtr()) a->MarkHandles();
    return 1;
}

void InGameAnimatedObject::SetState(AnimState state, float time)
{
    // NOTE: only three handlers exist; another value would index past them.
    if (s32(state) < 0 || s32(state) > 2) return;
    // The agent handle is refreshed from the node on every call and activated before the state's
    // handler runs with time; s_Handlers maps 0 to hide, 1 to show and 2 to death.
    m_State = state;
    if (Node_Z* n = m_Node) {
        m_Agent = Agent_ZHdl(n->GetAgent());
        if (Agent_Z* a = m_Agent) a->Activate();
    }
    const int index = int(state);
    (this->*s_Handlers[index])(time);
}
