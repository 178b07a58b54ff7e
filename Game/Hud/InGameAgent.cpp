/*
 * Keeps an animated HUD agent tied to an owner element and gives it two behaviours: one runs
 * particles when certain messages arrive, the other recolours the texts attached to the owner. Its
 * play animation is moved into the pause group and reactivated, so it stays driven while the game
 * is paused. The particles helpers at the end place a particles agent on the HUD from a node's
 * world matrix, optionally combined with a relative node's matrix. They always replace the depth
 * with HUD_DEPTH.
 */
#include "Hud/InGameAgent.h"
#include "Hud/InGameParticlesAgent.h"
#include "Hud/InGameInteractive.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/Activable_Z.h"
#include "Render/Node_Z.h"

InGameAgent::InGameAgent()
{
    // The agent is flagged to run while the game is paused, and the cleared flag is taken off at
    // construction.
    SetFlags(FLAG_RUN_IN_PAUSE);
    ClearFlags(FLAG_CLEARED);
}

// Resetting the handle drops the owner reference when the agent is destroyed.
InGameAgent::~InGameAgent() { m_OwnerElement = InGameElementHdl(); }

void InGameAgent::InitClass()
{
    AnimatedAgent_Z::InitClass();
    // Registers both behaviour methods with the class so that behaviours can name them.
    DeclareClass<InGameAgent>({&InGameAgent::OnChangeTextColor, &InGameAgent::ParticlesEfx});
}

void InGameAgent::Init()
{
    AnimatedAgent_Z::Init();
    m_OwnerElement = InGameElementHdl();
}

int InGameAgent::MarkHandles()
{
    // If the base marking fails, this returns 0 before the particles or the owner are marked.
    if (!AnimatedAgent_Z::MarkHandles()) return 0;
    m_Particles.MarkHandles();
    if (BaseObject_Z* o = m_OwnerElement.GetPtr()) o->MarkHandles();
    return 1;
}

void InGameAgent::Suspend()
{
    if (PlayAnim_Z* p = m_PlayAnim) p->Activate();
}

void InGameAgent::Restore()
{
    if (PlayAnim_Z* p = m_PlayAnim) p->Activate();
}

void InGameAgent::UseNode(Node_ZHdl& node)
{
    AnimatedAgent_Z::UseNode(node);
    if (PlayAnim_Z* p = m_PlayAnim) {
        // The play animation is put in the pause activable group before it is activated, so it
        // belongs with the objects that run during a pause.
        p->SetGroup(ACTIVABLE_GROUP_PAUSE);
        p->Activate();
    }
}

void InGameAgent::UnRegisterFromGame(Game_ZHdl& game)
{
    // The particles are removed before the base unregisters the agent, so none outlive the agent's
    // registration in the game.
    m_Particles.RemoveAllParticles();
    AnimatedAgent_Z::UnRegisterFromGame(game);
}

int InGameAgent::ParticlesEfx(behavior_state_type call, ABC_Behavior* b)
{
    // The condition holds for message 32 only when its parameter, read as a signed 32-bit value,
    // lies in 0 to 511, and for message 33 or 34 whatever their parameter. When the condition
    // holds, the action runs DoParticles.
    return Behave(&InGameAgent::ParticlesEfx, call, b, {{CAT_PARTICLES, 1}}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) {
            if (Message(32)) {
                const s32 handle = s32(GetLastMessageParam());
                if (handle >= 0 && handle <= 511) return 1;
            }
            return Message(33) || Message(34);
        }
        if (value == BEHAVIOR_STEP_ACTION) {
            DoParticles();
            return 1;
        }
        // Any step other than the condition or the action reports that the behaviour has no code
        // for it.
        return BEHAVIOR_NO_CODE;
    });
}

int InGameAgent::OnChangeTextColor(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&InGameAgent::OnChangeTextColor, call, b, {}, MSG_TEXT_COLOR, &InGameAgent::DoTextColor);
}

void InGameAgent::DoTextColor() { ChangeTextColor(GetMessage().m_Param); }

void InGameAgent::ChangeTextColor(u32 v)
{
    // Each channel is one byte of v, red in bits 16 to 23, scaled to 0..1, and bits above 23 are
    // ignored. For example, 0xFF8000 gives (1, 128/255 ≈ 0.502, 0).
    const Vec3f color(f32((v >> 16) & 255) / 255.0f, f32((v >> 8) & 255) / 255.0f, f32(v & 255) / 255.0f);
    InGameElement* owner = m_OwnerElement;
    // Only an owner whose class is or inherits InGameInteractiveObject has attached texts. Any
    // other owner, or none, leaves the colours unchanged.
    if (!owner || !ObjectIsOfClass(owner, Name_Z("InGameInteractiveObject"))) return;
    auto* interactive = dynamic_cast<InGameInteractiveObject*>(owner);
    if (!interactive) return;
    for (InGameHUDTextHdl& t : interactive->GetAttachedTexts())
        if (InGameHUDText* text = t) text->SetTextColor(color, 1, 1);
}

// ---------------------------------------------------------------- HUD particles

namespace {

Mat4x4 Placed(Node_Z* node, Node_Z* relative)
{
    Mat4x4 m = *node->GetWorldMatrix();
    // The relative node's world matrix is multiplied in only when it exists. Otherwise the node's
    // own world matrix is used alone.
    if (relative && relative->GetWorldMatrix()) m *= *relative->GetWorldMatrix();
    return m;
}

Quat PlacedRot(Node_Z* node, Node_Z* relative)
{
    Quat q(node->GetRotInWorld());
    if (relative) q *= Quat(relative->GetRotInWorld());
    return q;
}

} // namespace

void InGameParticlesAgent::SetPos(Node_Z* node, Node_Z* relative)
{
    if (!node || !node->GetWorldMatrix()) return;
    const Mat4x4 m = Placed(node, relative);
    // x and y come from the translation row of the placed matrix, and z is always HUD_DEPTH, so
    // the particles sit at the HUD's depth.
    ParticlesAgent_Z::SetPos(Vec3f(m.m[3][0], m.m[3][1], HUD_DEPTH));
}

void InGameParticlesAgent::SetPosRot(Node_Z* node, Node_Z* relative)
{
    if (!node || !node->GetWorldMatrix()) return;
    const Mat4x4 m = Placed(node, relative);
    ParticlesAgent_Z::SetPosRot(Vec3f(m.m[3][0], m.m[3][1], HUD_DEPTH), PlacedRot(node, relative));
}

void InGameParticlesAgent::SetPosRotScale(Node_Z* node, Node_Z* relative)
{
    if (!node || !node->GetWorldMatrix()) return;
    const Mat4x4 m = Placed(node, relative);
    // The scale is the length of the matrix's first column. A uniform scale of 2 under any
    // rotation gives 2.
    const f32 scale = Vec3f(m.m[0][0], m.m[1][0], m.m[2][0]).GetNorm();
    ParticlesAgent_Z::SetPosRotScale(Vec3f(m.m[3][0], m.m[3][1], HUD_DEPTH), PlacedRot(node, relative), scale);
}
