/*
 * Runs a cut-scene agent on top of the engine's RTC agent. It holds a particle set, a letterbox
 * switch, a hold-at-end switch and NB_ANSWERS answer labels for in-scene choices. Three behaviours
 * react to messages while their category is active and call OnWaitedEnd, OnCrop or OnParticles.
 * Start and End tell the level and logic agents that the scene began or ended and switch the
 * particles and letterbox on or off; End also keeps the camera where the scene left it. Track
 * messages arrive in GlobalTrackMessage and NodeMessage, which store choices, jump to labels,
 * fade, crop, hide nodes, set speaking poses and start or stop node animations.
 */
#include "Actors/BasicRtcAgent_Z.h"
#include "Actors/GameMember_Z.h"
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "Actors/Player_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "ABC_Message_Game.h"

namespace {

ScriptManager_Z* Scripts() { return GetGameScriptManager(); }

// True when the object's class is the named class or inherits from it; false for an empty handle
// or when there is no class manager.
bool ClassIs(const BaseObject_ZHdl& object, const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !object.IsValid()) return false;
    const Name_Z cls = cm->GetClassName(object);
    return cls == Name_Z(name) || cm->IsObjectInherit(cls, Name_Z(name));
}

} // namespace

BasicRtcAgent_Z::~BasicRtcAgent_Z()
{
    GameManager_Z* gm = gData.m_pGameManager;
    // Particles are removed only while at least one game exists.
    if (gm && gm->GetNbGames() > 0) m_Particles.RemoveAllParticles();
    // Timed messages still addressed to this agent are flushed, so none is delivered to it after
    // destruction.
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->FlushTimedMessagesTo(this, 0);
}

void BasicRtcAgent_Z::InitClass()
{
    RtcAgent_Z::InitClass();
    // Registers the three behaviours with the class.
    DeclareClass<BasicRtcAgent_Z>(
        {&BasicRtcAgent_Z::RtcWaitedEnd, &BasicRtcAgent_Z::ParticlesEfx, &BasicRtcAgent_Z::RtcCrop});
}

void BasicRtcAgent_Z::Init()
{
    // The engine's Init would make a plain "RtcPlayer".
    AnimatedMsgAgent_Z::Init();
    // Both categories start inactive; Start activates CAT_PARTICLES and End deactivates it again.
    DeactivateCategory(CAT_RUNNING_RTC);
    DeactivateCategory(CAT_PARTICLES);
    // Without a class manager the player handle is not assigned.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Player = cm->NewObject(Name_Z("BasicRtcPlayer"));
    ClearFlags(AGENT_FLAG_RTC_SUSPENDS);
    m_Particles.PauseAllParticles();
    // Defaults: no hold at end, no console wait, letterbox on, every answer empty. Reset restores
    // the same values.
    m_bHoldAtEnd = m_bConsoleWait = 0;
    m_bLetterbox = 1;
    for (Name_Z& a : m_Answers) a = Name_Z();
}

int BasicRtcAgent_Z::MarkHandles()
{
    if (!RtcAgent_Z::MarkHandles()) return 0;
    m_Particles.MarkHandles();
    return 1;
}

void BasicRtcAgent_Z::Reset()
{
    RtcAgent_Z::Reset();
    m_Particles.PauseAllParticles();
    m_bHoldAtEnd = m_bConsoleWait = 0;
    m_bLetterbox = 1;
    for (Name_Z& a : m_Answers) a = Name_Z();
}

// ---- behaviours ---------------------------------------------------------------------------

int BasicRtcAgent_Z::RtcWaitedEnd(behavior_state_type call, ABC_Behavior* b)
{
    // Calls OnWaitedEnd when MSG_RTC_WAITED_END arrives while CAT_RUNNING_RTC is active.
    return BehaveOnMessage(&BasicRtcAgent_Z::RtcWaitedEnd, call, b, {{CAT_RUNNING_RTC, 1}}, MSG_RTC_WAITED_END,
                           &BasicRtcAgent_Z::OnWaitedEnd);
}

int BasicRtcAgent_Z::RtcCrop(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&BasicRtcAgent_Z::RtcCrop, call, b, {{CAT_RUNNING_RTC, 1}}, [this](int value) -> int {
        // Either crop message meets the condition; OnCrop tells them apart by the last message id.
        if (value == BEHAVIOR_STEP_CONDITION) return int(Message(MSG_CROP_ON) || Message(MSG_CROP_OFF));
        if (value == BEHAVIOR_STEP_ACTION) {
            OnCrop();
            return 1;
        }
        return BEHAVIOR_NO_CODE;
    });
}

int BasicRtcAgent_Z::ParticlesEfx(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&BasicRtcAgent_Z::ParticlesEfx, call, b, {{CAT_PARTICLES, 1}}, [this](int value) -> int {
        if (value == BEHAVIOR_STEP_CONDITION) {
            if (Message(MSG_PARTICLES_START)) {
                const f32 p = GetLastMessageParam();
                // A start message counts only when its parameter is a particle id in [0,
                // NB_PARTICLE_IDS). Example: with 8 ids, 7.0 passes while 8.0 and -1.0 do not.
                if (p >= 0.0f && p < f32(GameMember_Z::NB_PARTICLE_IDS)) return 1;
            }
            return int(Message(MSG_PARTICLES_PAUSE) || Message(MSG_PARTICLES_STOP));
        }
        if (value == BEHAVIOR_STEP_ACTION) {
            OnParticles();
            return 1;
        }
        return BEHAVIOR_NO_CODE;
    });
}

void BasicRtcAgent_Z::OnEnd()
{
    // With hold at end set, the scene is paused and the level agent is told it is waiting.
    // m_bEnded stays clear until OnWaitedEnd continues the scene and ends it.
    if (m_bHoldAtEnd) {
        if (RtcPlayer_Z* p = m_Player) p->PauseRtc();
        if (ScriptManager_Z* sm = Scripts())
            if (LevelAgent_Z* level = sm->GetLevelAgent()) Send(MSG_RTC_WAIT_AT_END, level, MSG_NO_PARAM);
        return;
    }
    m_bEnded = 1;
    End();
}

void BasicRtcAgent_Z::OnWaitedEnd()
{
    if (RtcPlayer_Z* p = m_Player) p->ContinueRtc();
    m_bEnded = 1;
    End();
}

void BasicRtcAgent_Z::OnCrop()
{
    if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(GetLastMessageId() == MSG_CROP_ON ? 1 : 0);
}

void BasicRtcAgent_Z::OnParticles() { m_Particles.ParticlesMsg(this); }

// ---- start and end ------------------------------------------------------------------------

void BasicRtcAgent_Z::Start(long viewport)
{
    RtcAgent_Z::Start(viewport);
    m_bEnded = 0;
    if (ScriptManager_Z* sm = Scripts()) {
        if (LevelAgent_Z* level = sm->GetLevelAgent()) Send(MSG_RTC_START, level, MSG_NO_PARAM);
        // The logic agent receives the viewport number as the message parameter.
        if (BaseLogicAgent_Z* logic = sm->GetLogicAgent()) Send(MSG_RTC_START, logic, f32(m_Viewport));
    }
    ActivateCategory(CAT_PARTICLES);
    // The letterbox opens only when m_bLetterbox is set, and End closes it under the same test.
    if (m_bLetterbox)
        if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(1);
}

void BasicRtcAgent_Z::End()
{
    // The view stays where the cut-scene left it, not where it was before.
    Renderer_Z* r = gData.m_pRenderer;
    // Position, field of view, roll and target are read from viewport 0's camera before the base
    // End and written back after it; without a camera node nothing is restored.
    Viewport_Z* vp = r ? r->GetViewport(0) : nullptr;
    Node_ZHdl cameraNode = vp ? vp->GetCamera() : Node_ZHdl();
    Node_Z* node = cameraNode;
    Camera_Z* camera = node ? dynamic_cast<Camera_Z*>((Object_Z*)node->GetObject()) : nullptr;
    const Vec3f position = node ? node->GetWorldTranslation() : Vec3f(0.0f, 0.0f, 0.0f);
    const f32 fov = camera ? camera->GetFov() : 0.0f;
    const f32 roll = camera ? camera->GetRoll() : 0.0f;
    const Vec3f target = camera ? camera->GetTarget() : Vec3f(0.0f, 0.0f, 0.0f);

    RtcAgent_Z::End();

    if (node) {
        node->SetTranslation(position);
        if (camera) {
            camera->SetFov(fov);
            camera->SetRoll(roll);
            camera->SetTarget(target);
        }
        node->Changed();
        // Changed and Update apply the restored values to the node.
        node->Update();
    }
    DeactivateCategory(CAT_PARTICLES);
    if (m_bLetterbox)
        if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(0);
    if (ScriptManager_Z* sm = Scripts()) {
        if (LevelAgent_Z* level = sm->GetLevelAgent()) Send(MSG_RTC_END, level, MSG_NO_PARAM);
        if (BaseLogicAgent_Z* logic = sm->GetLogicAgent()) Send(MSG_RTC_END, logic, f32(m_Viewport));
    }
    // When m_bConsoleWait is set, the console's wait flag is cleared at the end of the scene.
    if (m_bConsoleWait)
        if (Console_Z* console = gData.m_pConsole) console->DisableFlag(CONSOLE_FLAG_WAIT);
}

// ---- jumps --------------------------------------------------------------------------------

void BasicRtcAgent_Z::SetChoice(long i)
{
    // An index outside [0, NB_ANSWERS) is ignored.
    if (i < 0 || i >= NB_ANSWERS) return;
    RtcGoto(m_Answers[i]);
}

void BasicRtcAgent_Z::RtcGoto(const Name_Z& label)
{
    Message_Z target;
    // The label is passed to Goto inside a MSG_RTC_LABEL message with parameter 0.
    target.m_Id = MSG_RTC_LABEL;
    target.m_Param = 0;
    target.m_Name = label;
    RegMessage_Z found;
    found.m_Id = 0xFFFFFFFFu;
    Goto(target, found);
}

// ---- track messages -----------------------------------------------------------------------

void BasicRtcAgent_Z::Choice(const RegMessage_Z& message)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    long count = 0;
    for (int i = 0; i < NB_ANSWERS; ++i) {
        // Each byte of the parameter is one answer: byte i, read as signed, indexes the interned
        // names, and a negative byte leaves answer i as it was. Example: a low byte of 3 and a
        // next byte of 0xFF set answer 0 from name 3 and skip answer 1, since 0xFF reads as -1.
        const s8 byte = s8((message.m_Param >> (8 * i)) & 0xff);
        if (byte < 0) continue;
        // NOTE: a byte beyond the interned names counts as no answer.
        const char* name = cm ? cm->GetExtFileName(byte) : nullptr;
        if (!name) {
            ConsoleReport("BasicRtcAgent : choice %d names no interned name %d; no answer", i, int(byte));
            continue;
        }
        m_Answers[i] = Name_Z(name);
        ++count;
    }
    // count is the number of answers this message set; the level agent receives it with the
    // scene's name, or with an empty name when there is no scene.
    Rtc_Z* rtc = GetRtcName();
    if (ScriptManager_Z* sm = Scripts())
        if (LevelAgent_Z* level = sm->GetLevelAgent()) level->RtcAtChoice(rtc ? rtc->GetName() : Name_Z(), count);
}

void BasicRtcAgent_Z::GlobalTrackMessage(RegMessage_Z& message, char jumping)
{
    MenuManager* menu = GetGameMenuManager();
    switch (message.m_Id) {
    case MSG_RTC_CHOICE:
        // Choices and gotos act only when the message is met outside a jump; crops and fades act
        // in both cases.
        if (!jumping) Choice(message);
        return;
    case MSG_RTC_GOTO:
        if (!jumping) RtcGoto(message.m_Name);
        return;
    case MSG_CROP_ON:
    case MSG_CROP_OFF:
        if (menu) menu->StartRtc(message.m_Id == MSG_CROP_ON ? 1 : 0);
        return;
    case MSG_FADE_OUT:
        // The parameter is passed on as a signed value; a fade-out that comes after the scene has
        // ended passes 1 as the last argument.
        if (menu) menu->StartFade(0, long(s32(message.m_Param)), m_bEnded ? 1 : 0);
        return;
    case MSG_FADE_IN:
        if (menu) menu->StartFade(1, long(s32(message.m_Param)), 0);
        return;
    default:
        return;
    }
}

void BasicRtcAgent_Z::NodeMessage(RegMessage_Z& message, char)
{
    Node_Z* node = message.m_Node;
    switch (message.m_Id) {
    case MSG_CROP_ON:
    case MSG_CROP_OFF:
        if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(message.m_Id == MSG_CROP_ON ? 1 : 0);
        return;
    case MSG_HIDE:
    case MSG_UNHIDE: {
        if (!node) return;
        const bool hide = message.m_Id == MSG_HIDE;
        // Hiding sets NODE_NOT_DRAWN and unhiding clears it, with the other flags kept; the node's
        // object data, if any, are hidden or shown with -1.
        node->SetFlags(hide ? (node->GetFlags() | NODE_NOT_DRAWN) : (node->GetFlags() & ~u32(NODE_NOT_DRAWN)));
        if (ObjectDatas_Z* data = node->GetObjectDatas()) {
            if (hide) data->HideObject(-1);
            else data->UnHideObject(-1);
        }
        return;
    }
    case MSG_RTC_SPEAK_POSE:
        SpeakPose(message);
        return;
    case MSG_NOTE_ENABLE:
        NodeAnimation(message);
        return;
    default:
        return;
    }
}

void BasicRtcAgent_Z::SpeakPose(const RegMessage_Z& message)
{
    Node_Z* node = message.m_Node;
    Node_Z* son = node ? (Node_Z*)node->GetHeadSon() : nullptr;
    if (!son || !son->GetAgent().IsValid()) return;
    // The agent of the node's first child decides the pose: a player goes to PS_SPEAK_POSE only
    // for WAIT_SPEAK and to PS_UNKNOWN for any other name.
    if (ClassIs(son->GetAgent(), "Player_Z")) {
        Player_Z* player = dynamic_cast<Player_Z*>(son->GetAgent().GetPtr());
        if (PlayerMove_Z* move = player ? player->GetPlayerMove() : nullptr)
            move->SetPlayerState(message.m_Name == Name_Z("WAIT_SPEAK") ? PS_SPEAK_POSE : PS_UNKNOWN);
        return;
    }
    if (ClassIs(son->GetAgent(), "Other_Z")) {
        auto* other = dynamic_cast<Other_Z*>(son->GetAgent().GetPtr());
        OtherMove_Z* move = other ? other->GetOtherMove() : nullptr;
        if (!move) return;
        const Name_Z& pose = message.m_Name;
        // Passenger state 4 before the talk, 5 while it is spoken; any other pose: none.
        s32 state = -1;
        if (pose == Name_Z("PRE_WAIT_SPEAK")) state = 4;
        else if (pose == Name_Z("WAIT_SPEAK")) state = 5;
        move->SetNextState(OtherMove_Z::EnumPassengerState(state));
        return;
    }
}

void BasicRtcAgent_Z::NodeAnimation(const RegMessage_Z& message)
{
    ScriptManager_Z* sm = Scripts();
    // The animation is looked up in the main game's world; without a script manager, game, world
    // or node nothing happens.
    Game_ZHdl game = sm ? sm->GetMainGame() : Game_ZHdl();
    Game_Z* g = game;
    World_Z* world = g ? (World_Z*)g->GetWorld() : nullptr;
    if (!world || !message.m_Node.IsValid()) return;
    AnimFrame_Z* anim = world->GetAnimationOnNode(message.m_Node);
    if (!anim) return;
    // A non-zero parameter starts the animation and zero stops it.
    if (message.m_Param) anim->DoStart(0.0f, 0.0f, -1.0f);
    else anim->Stop(0.0f);
}
