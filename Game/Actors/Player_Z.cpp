// The player agent: its mover, its remote, its game and its eight behaviours.
#include "Actors/Player_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Game_Z.h"
#include "Anim/Animation_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/CursorManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"

namespace {

// Categories Start activates, in this order; of this class only 0 holds behaviours.
const int kStartCategories[] = {7, 11, 0};

// Builds the player agent around its own mover. The constructor swaps the generic move flags for
// sequence mixing, Init creates a PlayerMove object and passes it the character description, and
// Start, also run by Reset, activates categories 7, 11 and 0 and switches the cut-scene end off.
// Each behaviour waits for one message and hands it to the mover or the animation. The cut-scene
// start and end switch each other on and off, so only one listens at a time. The object check
// switches itself off until its timed end message. SuspendInput and RestoreInput detach and
// reattach the player's device for the player context.
bool CursorZeroHidden()
{
    CursorManager_Z* cursors = gData.m_pCursorManager;
    return cursors && cursors->IsCursorHidden(0);
}

} // namespace

Player_Z::Player_Z()
{
    m_nFlagsHigh |= FLAG_PLAYER_HIGH;
    // The player makes its own mover; its sequences mix.
    ClearFlags(AGENT_FLAG_OBJECT_MOVE | AGENT_FLAG_THROWABLE | AGENT_FLAG_LOD_MOVE);
    SetFlags(AGENT_FLAG_SEQUENCE_MIX);
}

Player_Z::~Player_Z()
{
    // Empty handles release the spare object and the game.
    m_Spare = BaseObject_ZHdl();
    m_Game = Game_ZHdl();
}

void Player_Z::InitClass()
{
    // The eight behaviours are declared in this order after the base class.
    GameMember_Z::InitClass();
    DeclareClass<Player_Z>({&Player_Z::EndLongWaitAnim, &Player_Z::EndClickAnim, &Player_Z::PlayerAction,
                            &Player_Z::PlayerActionRelease, &Player_Z::PlayerRtcStart, &Player_Z::PlayerRtcEnd,
                            &Player_Z::PlayerCheckObject, &Player_Z::PlayerCheckObjectEnd});
}

void Player_Z::Init()
{
    GameMember_Z::Init();
    if (ClassManager_Z* cm = gData.m_pClassManager) SetObjectMove(cm->NewObject(Name_Z("PlayerMove")));
    // A description taken before the mover existed reaches it too.
    if (PlayerMove_Z* move = GetPlayerMove()) move->SetCharacterDescription(m_CharacterDesc);
    // Start runs last, after the mover exists, so the behaviours it switches on can reach it.
    Start();
}

void Player_Z::Start()
{
    DeactivateAllBehaviors();
    for (int id : kStartCategories) ActivateCategory(id);
    // Every behaviour sits in "cat_default" too: the cut-scene's end listens only once a
    // start has switched it on.
    CallBehavior(&Player_Z::PlayerRtcEnd, BEHAVIOR_DEACTIVATE);
}

void Player_Z::Reset()
{
    GameMember_Z::Reset();
    Start();
}

int Player_Z::MarkHandles()
{
    // When the base marking fails, returns 0 without marking the game or the spare.
    if (!GameMember_Z::MarkHandles()) return 0;
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    if (BaseObject_Z* s = m_Spare) s->MarkHandles();
    return 1;
}

// Returns null when the mover is missing or is not a PlayerMove_Z.
PlayerMove_Z* Player_Z::GetPlayerMove() const { return dynamic_cast<PlayerMove_Z*>(m_ObjectMove.GetPtr()); }

void Player_Z::RegisterWithGame(Game_ZHdl& game)
{
    // The game's player slot takes the mover (and the object driver runs it); the base
    // registration, which would declare it a second time as a plain object, is not called.
    m_Game = game;
    if (Game_Z* g = m_Game) g->DeclarePlayerManipulators(m_PlayerId, GetPlayAnim(), GetLodMove());
}

void Player_Z::UnRegisterFromGame(Game_ZHdl& game)
{
    // Particles go first, then the base registration, then the mover, which deletes the cap.
    m_Particles.RemoveAllParticles();
    MovingAgent_Z::UnRegisterFromGame(game);
    if (PlayerMove_Z* move = GetPlayerMove()) move->UnRegisterFromGame(game);
}

bool Player_Z::GetCollisionMessageIn(int& id)
{
    // Player collisions always report the player messages.
    id = MSG_PLAYER_IN;
    return true;
}

bool Player_Z::GetCollisionMessageOut(int& id)
{
    id = MSG_PLAYER_OUT;
    return true;
}

Vec3f Player_Z::GetCurrentSpeed()
{
    PlayerMove_Z* move = GetPlayerMove();
    // Returns a zero vector when there is no player mover.
    return move ? move->GetCurrentVelocity() : Vec3f(0.0f, 0.0f, 0.0f);
}

void Player_Z::SetCharacterDescName(const Name_Z& name)
{
    GameMember_Z::SetCharacterDescName(name);
    if (PlayerMove_Z* move = GetPlayerMove()) move->SetCharacterDescription(m_CharacterDesc);
}

void Player_Z::SuspendInput()
{
    // Does nothing without an input id or when one is already saved. Otherwise the player leaves
    // the player context, the device goes to the null context and the id becomes -1.
    if (m_InputId == -1 || m_SavedInputId != -1) return;
    if (ScriptInputManager_Z* input = gData.m_pScriptInputManager) {
        ABC_AgentHdl self(GetHandle());
        input->RemovePlayerForDeviceAndContext(self, m_InputId, INPUT_CONTEXT_PLAYER);
        input->SetCurrentContext(m_InputId, INPUT_CONTEXT_NULL);
    }
    SetInputId(-1);
}

void Player_Z::RestoreInput()
{
    // The id comes from the saved id, then the viewport id when it is 0 or more, then 0. For
    // example, saved -1 and viewport 2 give 2.
    if (m_InputId == -1) {
        if (m_SavedInputId != -1) SetInputId(m_SavedInputId);
        else if (m_ViewportId >= 0) SetInputId(m_ViewportId);
        else SetInputId(0);
    }
    // The device is bound again only for a valid id, and the saved id is cleared in any case.
    if (ScriptInputManager_Z* input = gData.m_pScriptInputManager; input && m_InputId >= 0) {
        ABC_AgentHdl self(GetHandle());
        input->SetPlayerForDeviceAndContext(self, m_InputId, INPUT_CONTEXT_PLAYER);
        input->SetCurrentContext(m_InputId, INPUT_CONTEXT_PLAYER);
    }
    m_SavedInputId = -1;
}

// ---- Behaviours ---------------------------------------------------------------------------

int Player_Z::EndLongWaitAnim(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::EndLongWaitAnim, call, b, {}, MSG_LONG_WAIT_END, &Player_Z::OnEndLongWait);
}

void Player_Z::OnEndLongWait()
{
    if (PlayerMove_Z* move = GetPlayerMove()) move->EndWaitLong();
}

int Player_Z::EndClickAnim(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::EndClickAnim, call, b, {}, MSG_ANIM_END, &Player_Z::OnEndClick);
}

void Player_Z::OnEndClick()
{
    PlayerMove_Z* move = GetPlayerMove();
    // Acts only in the click-on-self state; it moves to the stored next state and clears that
    // slot.
    if (!move || move->GetPlayerState() != PS_CLICK_SELF) return;
    move->SetPlayerState(move->GetNextPlayerState());
    move->SetNextPlayerState(PS_UNKNOWN);
}

int Player_Z::PlayerAction(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::PlayerAction, call, b, {}, MSG_ACTION_DOWN, &Player_Z::OnAction);
}

void Player_Z::OnAction()
{
    // The action press is ignored while cursor 0 is hidden, and the release below is ignored the
    // same way.
    if (CursorZeroHidden()) return;
    if (PlayerMove_Z* move = GetPlayerMove()) move->PlayerAction();
}

int Player_Z::PlayerActionRelease(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::PlayerActionRelease, call, b, {}, MSG_ACTION_UP, &Player_Z::OnActionRelease);
}

void Player_Z::OnActionRelease()
{
    if (CursorZeroHidden()) return;
    if (PlayerMove_Z* move = GetPlayerMove()) move->PlayerUnAction();
}

int Player_Z::PlayerRtcStart(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::PlayerRtcStart, call, b, {}, MSG_RTC_START, &Player_Z::OnRtcStart);
}

void Player_Z::OnRtcStart()
{
    CallBehavior(&Player_Z::PlayerRtcStart, BEHAVIOR_DEACTIVATE);
    CallBehavior(&Player_Z::PlayerRtcEnd, BEHAVIOR_ACTIVATE);
    if (PlayerMove_Z* move = GetPlayerMove()) {
        // ResetForTeleport sets the state to unknown first, so RtcIsRunning keeps unknown as the
        // next state and the cut-scene's end clears the path.
        move->ResetForTeleport();
        move->RtcIsRunning(1);
    }
}

int Player_Z::PlayerRtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    // Only this behaviour adds the running-cut-scene category to its activation.
    return BehaveOnMessage(&Player_Z::PlayerRtcEnd, call, b, {{CATEGORY_RUNNING_RTC, 1}}, MSG_RTC_END,
                           &Player_Z::OnRtcEnd);
}

void Player_Z::OnRtcEnd()
{
    CallBehavior(&Player_Z::PlayerRtcEnd, BEHAVIOR_DEACTIVATE);
    CallBehavior(&Player_Z::PlayerRtcStart, BEHAVIOR_ACTIVATE);
    if (PlayerMove_Z* move = GetPlayerMove()) move->RtcIsRunning(0);
}

int Player_Z::PlayerCheckObject(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::PlayerCheckObject, call, b, {}, MSG_CHECK_OBJECT, &Player_Z::OnCheckObject);
}

void Player_Z::OnCheckObject()
{
    // Switching itself off ignores further check messages until the end message switches it back
    // on.
    CallBehavior(&Player_Z::PlayerCheckObject, BEHAVIOR_DEACTIVATE);
    if (PlayerMove_Z* move = GetPlayerMove()) move->SetPlayerState(PS_INTERACT);
    SetAnim(ANIM_CHECK_OBJECT, 0);
    // NOTE: without the animation the end comes at once, so that the check is not shut for good.
    if (ABC_ScriptManager* sm = gData.m_pScriptManager)
        sm->SendTimed(MSG_CHECK_OBJECT_END, this, GetAnimTime(ANIM_CHECK_OBJECT), MSG_NO_PARAM);
}

// Returns the play time, which is duration divided by speed, or 0 with no animation or a zero
// speed; for example, a duration of 2 at speed 0.5 gives 4.
f32 Player_Z::GetAnimTime(long animation)
{
    Animation_Z* anim = GetAnimation(animation);
    return anim && anim->GetSpeed() != 0.0f ? anim->GetDuration() / anim->GetSpeed() : 0.0f;
}

int Player_Z::PlayerCheckObjectEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&Player_Z::PlayerCheckObjectEnd, call, b, {}, MSG_CHECK_OBJECT_END,
                           &Player_Z::OnCheckObjectEnd);
}

void Player_Z::OnCheckObjectEnd()
{
    // After the check, the dog goes back to idle and can check again.
    SetAnim(ANIM_IDLE, 0);
    CallBehavior(&Player_Z::PlayerCheckObject, BEHAVIOR_ACTIVATE);
}
