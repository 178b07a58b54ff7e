// The game member base.
#include "Actors/GameMember_Z.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Lod_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Game.h"
#include <cmath>

namespace {

constexpr f32 FOV_SPEED_MIN = 17.5f;
constexpr f32 FOV_SPEED_STEP = 3.0f;
constexpr f32 FOV_RATIO_MAX = 1.2f;

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

} // namespace

// Set at construction, before Init runs.
GameMember_Z::GameMember_Z() { SetFlags(AGENT_FLAG_LOD_DYN); }

GameMember_Z::~GameMember_Z() { m_CharacterDesc = CharacterDescriptionHdl(); }

void GameMember_Z::InitClass()
{
    LodAgent_Z::InitClass();
    // ParticlesEfx and PlayerMenu are the behaviours this class adds to its base's.
    DeclareClass<GameMember_Z>({&GameMember_Z::ParticlesEfx, &GameMember_Z::PlayerMenu});
}

void GameMember_Z::Init()
{
    LodAgent_Z::Init();
    // Both passive and active contacts send MSG_MEMBER_CONTACT.
    SetCollisionMessageContactPassive(MSG_MEMBER_CONTACT);
    SetCollisionMessageContactActive(MSG_MEMBER_CONTACT);
    // No member id until one is given.
    m_nMemberId = NO_MEMBER;
    m_CharacterDesc = CharacterDescriptionHdl();
}

void GameMember_Z::Reset()
{
    // Reset goes through Throwable_Z, after which the contact messages are set again.
    Throwable_Z::Reset();
    // A member hidden during play is seen again.
    if (Node_Z* n = m_Node) n->SetFlags(n->GetFlags() & ~u32(NODE_NOT_DRAWN));
    SetCollisionMessageContactPassive(MSG_MEMBER_CONTACT);
    SetCollisionMessageContactActive(MSG_MEMBER_CONTACT);
}

int GameMember_Z::MarkHandles()
{
    // When the base refuses, the description and particles are not marked.
    if (!LodAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* d = m_CharacterDesc) d->MarkHandles();
    m_Particles.MarkHandles();
    return 1;
}

void GameMember_Z::UseNode(Node_ZHdl& node)
{
    // The agent's own name is used unless the node holds a LOD with at least one level, whose name
    // then wins.
    Name_Z model = GetName();
    if (Node_Z* n = node) {
        Object_Z* object = n->GetObject();
        if (object && object->GetGeometryType() == OBJECT_LOD) {
            const Lod_Z* lod = dynamic_cast<const Lod_Z*>(object);
            if (lod && lod->GetNbLevels() > 0) model = object->GetName();
        }
    }
    // The description is chosen before the base takes the node.
    SetCharacterDescName(model);
    MovingAgent_Z::UseNode(node);
}

void GameMember_Z::SetCharacterDescName(const Name_Z& name)
{
    m_CharacterDesc = CharacterDescriptionHdl();
    ScriptManager_Z* sm = GameScripts();
    if (!sm) return;
    m_CharacterDesc = sm->GetCharDescFromLodName(name);
    // An unknown name falls back to the first loaded description; with none loaded the handle
    // stays empty.
    if (!m_CharacterDesc.IsValid() && sm->GetNbCharDesc() > 0) m_CharacterDesc = sm->GetCharDesc(0);
}

f32 GameMember_Z::GetFovSpeedRatio()
{
    // Speed 17.8 gives 1 + 0.3 / 3 = 1.1; speed 19 gives 1.5, capped at 1.2; below 17.5 the ratio
    // is 1.
    const f32 s = std::sqrt(GetCurrentSpeed().GetNorm2());
    if (s < FOV_SPEED_MIN) return 1.0f;
    return Min(FOV_RATIO_MAX, 1.0f + (s - FOV_SPEED_MIN) / FOV_SPEED_STEP);
}

void GameMember_Z::OnParticlesMsg()
{
    m_Particles.ParticlesMsg(this);
}

void GameMember_Z::OnPlayerMenu()
{
    ScriptManager_Z* sm = GameScripts();
    // Without a logic agent the menu request is ignored.
    if (!sm || !sm->GetLogicAgent().IsValid()) return;
    BaseLogicAgent_Z* logic = (BaseLogicAgent_Z*)sm->GetLogicAgent();
    // The game pauses only when the logic agent allows it.
    if (logic->IsPauseAvailable()) logic->PauseGame(1);
}

int GameMember_Z::ParticlesEfx(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&GameMember_Z::ParticlesEfx, call, b, {{CATEGORY_PARTICLES, 1}}, [&](int value) {
        switch (value) {
        case BEHAVIOR_STEP_CONDITION: {
            if (Message(MSG_PARTICLES_START)) {
                // The truncated parameter is the effect's id: 0..511; a negative one starts nothing.
                const f32 p = GetLastMessageParam();
                // A start id of NB_PARTICLE_IDS or more falls through to the pause and stop test.
                if (p >= 0.0f && p < f32(NB_PARTICLE_IDS)) return 1;
            }
            // Pause and stop always pass the condition, whatever their parameter.
            return int(Message(MSG_PARTICLES_PAUSE) || Message(MSG_PARTICLES_STOP));
        }
        case BEHAVIOR_STEP_ACTION:
            OnParticlesMsg();
            return 1;
        default: return BEHAVIOR_NO_CODE;
        }
    });
}

int GameMember_Z::PlayerMenu(behavior_state_type call, ABC_Behavior* b)
{
    // OnPlayerMenu runs for each MSG_PLAYER_MENU received.
    return BehaveOnMessage(&GameMember_Z::PlayerMenu, call, b, {}, MSG_PLAYER_MENU, &GameMember_Z::OnPlayerMenu);
}
