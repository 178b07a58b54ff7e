// The dog's mover: set-up and resets, node and cap, the state machine and the positional step.
#include "Actors/PlayerMove_Z.h"
#include "Actors/FxBank_Z.h"
#include "Actors/Player_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Skel_Z.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Services/CursorManager_Z.h"
#include "Shell/GameParameters.h"
#include "Shell/ScriptManager_Z.h"
#include "Anim_Symbol_Game.h"
#include <cmath>

namespace {

// Drives the dog's mover. Init and Reset put the movement, the additive updates, the camera focus
// and the track fields back to rest, and SetNodeObject finds four skeleton bones and creates the
// cap agent under the dog's node. Each frame, Update runs a player-state machine and then
// UpdatePlayerMove reads input and speed. m_nPlayerState holds the current state, and
// m_nNextPlayerState holds the state that follows a turn, a click or a cut-scene. The track lives
// in m_fPathLength (-1 for none), m_fWalkedDist and m_bWalking; ClearPath and RestState clear it,
// and AtWalkEnd turns an arrival into the next state.
constexpr int FOCUS_WORD = 6;                   // byte 24 of the first game parameters' block
constexpr f32 LONG_WAIT_FIRST = 5.0f;           // seconds, then times (1 + Random)
constexpr f32 PATH_LIFT = 0.25f;

const char* const kBones[4] = {"POM_Root", "POM_Abdomen", "POM_Shoulders", "POM_Head"};

ScriptManager_Z* GameScripts() { return static_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

// Returns null when there is no script manager.
Game_Z* MainGame()
{
    ScriptManager_Z* sm = GameScripts();
    return sm ? (Game_Z*)sm->GetMainGame() : nullptr;
}

void Status(int channel, const char* text)
{
    if (Console_Z* console = gData.m_pConsole) console->MessageStatus(u32(channel), "%s", text);
}

// Fails on an invalid handle or a missing class manager, and otherwise compares the object's class
// name with name.
bool ClassNamed(const BaseObject_ZHdl& h, const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    return cm && h.IsValid() && cm->GetClassName(h) == Name_Z(name);
}


// Gives the node an identity local transform, so it sits exactly at its parent's origin.
void PlaceUnder(Node_Z* n)
{
    n->SetTranslation(Vec3f(0.0f, 0.0f, 0.0f));
    n->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    n->SetScale(Vec3f(1.0f, 1.0f, 1.0f));
}

} // namespace

PlayerMove_Z::PlayerMove_Z() = default;

PlayerMove_Z::~PlayerMove_Z()
{
    // Assigning empty handles releases the agents this mover refers to.
    m_Bones.SetSize(0);
    m_CollectableNames.Flush();
    m_CapAgent = Agent_ZHdl();
    m_CameraAgent = Agent_ZHdl();
    m_GraphAgent = GraphDummyAgent_ZHdl();
    m_PathPoints.Flush();
}

// When the base marking fails, returns 0 without marking the cap, camera, graph agents or bone
// nodes.
int PlayerMove_Z::MarkHandles()
{
    if (!LodMove_Z::MarkHandles()) return 0;
    if (BaseObject_Z* o = m_CapAgent) o->MarkHandles();
    if (BaseObject_Z* o = m_CameraAgent) o->MarkHandles();
    if (BaseObject_Z* o = m_GraphAgent) o->MarkHandles();
    for (int i = 0; i < m_Bones.GetSize(); ++i)
        if (BaseObject_Z* o = m_Bones[i].m_Node) o->MarkHandles();
    return 1;
}

// Puts the track into its no-track form (length -1, nothing walked) and the state to unknown, with
// wait as the next state.
void PlayerMove_Z::RestState()
{
    m_bPathReady = 0;
    m_fPathLength = -1.0f;
    m_fWalkedDist = 0.0f;
    m_bWalking = 0;
    m_nPlayerState = PS_UNKNOWN;
    m_nNextPlayerState = PS_WAIT;
    m_nSplineState = SS_Over;
    m_bButtonHeld = 0;
}

void PlayerMove_Z::Init()
{
    // The collectable names are prepared before the base Init runs.
    PreprocessCollectableNames();
    m_pCharDesc = nullptr;
    LodMove_Z::Init();
    m_PrevSubStates = m_CurSubStates = 0;
    m_WalkBlend = PM_AnimNone;
    m_bCutScene = 0;
    m_bSubStatesEnabled = 1;
    m_bPickedPlayer = m_bPickedInteractive = 0;
    m_MoveFlags |= MOVE_LOW_FLAGS;
    ResetMoveParameters();
    ResetAdditiveUpdate();
    SetCameraFocusFromParameters();
    m_nWaitVariant = WAIT_NORMAL;
    // The first long wait comes after LONG_WAIT_FIRST times (1 + Random()); for example, a Random
    // of 0.4 gives 7 seconds.
    m_fLongWaitTimer = LONG_WAIT_FIRST + LONG_WAIT_FIRST * Random();
    m_PathLift = Vec3f(0.0f, 0.0f, 0.0f);
    m_bCanWalk = 0;
    RestState();
    m_fLookYaw = 0.0f;
    m_bIdleLook = 1;
    m_nClickAccount = -1;
    m_fClickTimer = 0.0f;
}

// The focus keeps only a height, taken from the game parameters, and it stays at zero when no
// parameters are found.
void PlayerMove_Z::SetCameraFocusFromParameters()
{
    m_CameraFocus = Vec3f(0.0f, 0.0f, 0.0f);
    ScriptManager_Z* sm = GameScripts();
    if (const GameParameters* p = sm ? (const GameParameters*)sm->GetGameParameters(0) : nullptr)
        m_CameraFocus.y = p->GetFloat(FOCUS_WORD);
}

// Returns early when the cap or dog node is missing or the cap is already the dog's son. Otherwise
// it holds a handle to the cap node across its removal from any old father and its re-adding under
// the dog.
void PlayerMove_Z::PutCapBack()
{
    Agent_Z* cap = m_CapAgent;
    Node_Z* capNode = cap ? (Node_Z*)cap->GetNode() : nullptr;
    Node_Z* dog = m_Node;
    if (!capNode || !dog || (Node_Z*)capNode->GetFather() == dog) return;
    Node_ZHdl keep(capNode->GetHandle());
    if (capNode->GetFather().IsValid()) capNode->Remove(1);
    PlaceUnder(capNode);
    dog->AddSon(keep, 0);
}

void PlayerMove_Z::Reset()
{
    // The base's reset runs the teleport reset, which would drop the state and the track.
    m_bInBaseReset = 1;
    LodMove_Z::Reset();
    m_bInBaseReset = 0;
    m_PrevSubStates = m_CurSubStates = 0;
    m_MoveFlags |= MOVE_LOW_FLAGS;
    ResetMoveParameters();
    ResetAdditiveUpdate();
    SetCameraFocusFromParameters();
    m_nWaitVariant = WAIT_NORMAL;
    m_bPickedPlayer = m_bPickedInteractive = 0;
    // A click effect account (-1 means none) is reset along with the mover.
    if (m_nClickAccount != -1)
        if (FxBank_Z* bank = AskFxBank()) bank->ResetAccount(m_nClickAccount, 0, 1, 1);
    // A cap left elsewhere goes back onto the dog's head at every reset.
    PutCapBack();
}

// Inside Reset's base call, only the base part runs. A teleport on its own also leaves the
// cut-scene, enables substates and drops the state and the track.
void PlayerMove_Z::ResetForTeleport()
{
    LodMove_Z::ResetForTeleport();
    if (m_bInBaseReset) return;
    m_bCutScene = 0;
    m_bSubStatesEnabled = 1;
    RestState();
    m_PrevSubStates = m_CurSubStates = 0;
    ResetUpdateSpeedMethod();
}

// Ends the running states, zeroes speed and velocity, points both up vectors straight up and
// resets the speed, additive, animation and walk methods.
void PlayerMove_Z::ResetMoveParameters()
{
    EndCurrentStates();
    m_MoveFlags |= MOVE_HI_STICK;
    m_SpeedVector = Vec3f(0.0f, 0.0f, 0.0f);
    m_bHoldPosition = 0;
    m_LastNormal = Vec3f(0.0f, 1.0f, 0.0f);
    m_SmoothedUp = Vec3f(0.0f, 1.0f, 0.0f);
    m_EffectiveVelocity = Vec3f(0.0f, 0.0f, 0.0f);
    m_fEffectiveSpeed = 0.0f;
    ResetUpdateSpeedMethod();
    ResetAdditiveUpdate();
    ResetAnimMethods();
    ResetWalk();
}

// The bones are built only once, in kBones order. Without an animated agent or skeleton their
// nodes stay unset, with zero offset and identity rotation.
void PlayerMove_Z::SetNodeObject(Node_ZHdl& node)
{
    ObjectThrow_Z::SetNodeObject(node);
    m_PathLift = Vec3f(0.0f, PATH_LIFT, 0.0f);
    if (m_Bones.GetSize() == 0) {
        m_Bones.SetSize(4);
        Skel_Z* skel = nullptr;
        if (AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(GetAgentPtr()))
            if (PlayAnim_Z* player = agent->GetPlayAnim()) skel = player->GetSkel();
        for (int i = 0; i < 4; ++i) {
            DynamicNodeInfo& bone = m_Bones[i];
            if (skel) bone.m_Node = skel->FindNodeByName(Name_Z(kBones[i]));
            bone.m_fOffset = 0.0f;
            bone.m_Rot = Quat(1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    // The cap is created only once, on the dog's node, and placed at its origin.
    if (!m_CapAgent.IsValid())
        if (Game_Z* g = MainGame()) {
            m_CapAgent = g->CreateAgentForSystemObject(Name_Z("DetectiveCap"), Name_Z(), m_Node);
            Agent_Z* cap = m_CapAgent;
            if (Node_Z* n = cap ? (Node_Z*)cap->GetNode() : nullptr) PlaceUnder(n);
        }
    HideAttachedObject(0);
}

void PlayerMove_Z::SetNodeObjectInWorld(Node_ZHdl& plot, Node_ZHdl& lookAt, World_ZHdl& world)
{
    LodMove_Z::SetNodeObjectInWorld(plot, lookAt, world);
    // Back from a mission: the dog stands where it left the level, facing as it did.
    MissionLogicAgent_Z* logic = CurrentLogicAgent();
    MissionLogicManager* manager = logic ? (MissionLogicManager*)logic->GetMissionManager() : nullptr;
    Node_Z* node = m_Node;
    if (!manager || !node || !manager->UseSavedPos()) return;
    // The node is updated and marked changed before StoreStartingPos, so the stored start is the
    // return position.
    node->SetFromWorldTrans(manager->GetReturnPos());
    node->Update();
    node->Changed();
    StoreStartingPos(0);
    SetYawAngle(manager->GetReturnHeading());
}

// Resets the mover, then places it, then resets its agent.
void PlayerMove_Z::ResetNode(Vec3f& pos)
{
    Reset();
    SetPos(pos, 0);
    if (Agent_Z* agent = dynamic_cast<Agent_Z*>(GetAgentPtr())) agent->Reset();
}

// Deletes the cap through the main game, not the game passed in; the handle is dropped even when
// there is no main game.
void PlayerMove_Z::UnRegisterFromGame(const Game_ZHdl& game)
{
    if (!m_CapAgent.IsValid()) return;
    if (Game_Z* g = MainGame()) g->DeleteAgentFromSystemObject(m_CapAgent);
    (void)game;
    m_CapAgent = Agent_ZHdl();
}

void PlayerMove_Z::UpdateShadow(World_Z* world, f32 dt, s32 obj)
{
    LodMove_Z::UpdateShadow(world, dt, obj);
    UpdateAttachedObject();
}

char PlayerMove_Z::UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj)
{
    // Always answers 1 after the base handling.
    LodMove_Z::UpdateCollisionLineFlag(hit, pos, obj);
    return 1;
}

char PlayerMove_Z::UpdateCollisionSphereFlag(const ColSphereResult_Z& hit, const Vec3f& pos, s32 obj)
{
    ObjectMove_Z::UpdateCollisionSphereFlag(hit, pos, obj);
    return 1;
}

void PlayerMove_Z::UpdateSphereCollisionCollectable(World_Z*, Sphere_Z&, Vec3f&, f32)
{
    // The collect answer of the player movers comes with the collectables.
}

// Runs each non-null frame method in the array, in order.
void PlayerMove_Z::AdditiveUpdate(f32 dt)
{
    for (FrameMethod m : m_pAdditiveUpdate)
        if (m) (this->*m)(dt);
}

// ---- State machine ------------------------------------------------------------------------

void PlayerMove_Z::ClearPath()
{
    // The substates are saved before the walk bit is cleared, so the change from walking stays
    // visible.
    m_PrevSubStates = m_CurSubStates;
    m_CurSubStates &= ~PM_StateWalk;
    m_nDestinationType = TARGET_NONE;
    m_nNextPlayerState = PS_UNKNOWN;
    m_nSplineState = SS_Over;
    m_fPathLength = -1.0f;
    m_fWalkedDist = 0.0f;
    m_bWalking = 0;
    m_bButtonHeld = 0;
}

// Setting the unknown state also clears the path.
void PlayerMove_Z::SetPlayerState(long state)
{
    m_nPlayerState = s32(state);
    if (state == PS_UNKNOWN) ClearPath();
}

// At the start, the current state is kept as the next state and the dog poses to speak with its
// cap on. At the end, that kept state comes back, and an unknown one clears the path.
void PlayerMove_Z::RtcIsRunning(char running)
{
    m_bCutScene = running ? 1 : 0;
    if (running) {
        m_nNextPlayerState = m_nPlayerState;
        m_nPlayerState = PS_SPEAK_POSE;
        PutCapBack();
    } else {
        m_nPlayerState = m_nNextPlayerState;
        if (m_nPlayerState == PS_UNKNOWN) ClearPath();
        m_nNextPlayerState = PS_UNKNOWN;
    }
    // NOTE: the state kept at the start stays the next state until the end gives it back.
    m_bSubStatesEnabled = 1;
}

// Clears the wait substate and remembers the old set; the victory variant is set even when the dog
// was not waiting.
void PlayerMove_Z::WaitBecomesVictory()
{
    if (m_CurSubStates & PM_StateWait) {
        m_PrevSubStates = m_CurSubStates;
        m_CurSubStates &= ~PM_StateWait;
    }
    m_nWaitVariant = WAIT_VICTORY;
}

void PlayerMove_Z::WaitBecomesDefeat()
{
    if (m_CurSubStates & PM_StateWait) {
        m_PrevSubStates = m_CurSubStates;
        m_CurSubStates &= ~PM_StateWait;
    }
    m_nWaitVariant = WAIT_DEFEAT;
}

// Example: a turn of 0.9 rad is about 51.6 degrees, so the dog rotates first and after waits in
// the next state. A turn of 0.5 rad is about 28.6 degrees, so after starts at once. A null target
// counts as no turn.
void PlayerMove_Z::FaceThen(Node_Z* target, s32 after)
{
    // A turn of 45 degrees or more first (the test is made in degrees).
    const f32 turn = target ? FaceToward(target->GetWorldTranslation()) : 0.0f;
    if (std::fabs(turn) * 57.2957763671875f >= 45.0f) {
        m_nPlayerState = PS_ROTATE;
        m_nNextPlayerState = after;
    } else {
        m_nPlayerState = after;
        m_nNextPlayerState = PS_UNKNOWN;
    }
}

bool PlayerMove_Z::BuildPending()
{
    // A built path, or a spline that is over, means nothing is pending.
    if (m_bPathReady || m_nSplineState == SS_Over) return false;
    // Only a dog with input builds paths (UpdateSplineState).
    LodAgent_Z* owner = dynamic_cast<LodAgent_Z*>(GetAgent().GetPtr());
    return owner && owner->GetInputId() != -1;
}

// Acts only under a DiscoveryLogicAgent_Z. An object target leads to facing it or to a reset of
// the selection, another character leads to facing it, and a ground target leads to waiting with
// no track.
void PlayerMove_Z::AtWalkEnd()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (!logic || !ClassNamed(logic->GetHandle(), "DiscoveryLogicAgent_Z")) return;
    MissionLogicAgent_Z* mission = static_cast<MissionLogicAgent_Z*>(logic);
    switch (m_nDestinationType) {
    case TARGET_OBJECT: {
        // The search starts only when the selected object is the nearest and within reach.
        Agent_ZHdl target = mission->GetSelectedTarget();
        if (target.IsValid()) {
            const f32 distance = mission->ComputeInteractiveObjectDistance();
            InteractiveObjectAgentHdl nearest = mission->GetNearestInteractiveObject();
            InteractiveObjectAgent* object = nearest;
            if (object && object == dynamic_cast<InteractiveObjectAgent*>(target.GetPtr()) &&
                distance <= object->GetInteractionDistance()) {
                static_cast<DiscoveryLogicAgent_Z*>(logic)->SetInteractionCamera();
                SetPlayerState(PS_FACE_OBJECT);
                break;
            }
        }
        mission->ResetInteractiveObject(1);
        SetPlayerState(PS_UNKNOWN);
        break;
    }
    case TARGET_OTHER:
        SetPlayerState(PS_FACE_OTHER);
        break;
    case TARGET_GROUND:
        SetPlayerState(PS_WAIT);
        m_nSplineState = SS_Over;
        m_fPathLength = -1.0f;
        break;
    default:
        break;
    }
}

void PlayerMove_Z::Update(f32 dt)
{
    if (!m_bCutScene) {
        // The dog counts as grounded only with both ground flags set. Outside a cut-scene, losing
        // the ground makes the state unknown and regaining it turns unknown into wait.
        const bool ground = (m_MoveFlags & MOVE_HI_GROUND_80) && (m_MoveFlags & MOVE_HI_GROUND_40);
        if (!ground) m_nPlayerState = PS_UNKNOWN;
        else if (m_nPlayerState == PS_UNKNOWN) m_nPlayerState = PS_WAIT;
    }
    // NOTE: input, and every question to the logic agent, needs a mission logic agent whose
    // game runs; without one (the hub of the sample) the dog only stands.
    MissionLogicAgent_Z* mission = CurrentLogicAgent();
    char readInput = (mission && mission->IsRunning()) ? 1 : 0;
    // A held button re-targets only when the dog can walk and nothing, neither the player nor an
    // interactive object, was picked.
    const bool retarget = m_bButtonHeld && m_bCanWalk && !m_bPickedPlayer && !m_bPickedInteractive;
    switch (m_nPlayerState) {
    case PS_UNKNOWN:
        m_bIdleLook = 1;
        Status(STATUS_PLAYER, "PState:unknown");
        if (Node_Z* n = m_Node) {
            const Mat3x3& r = n->GetRotInWorld();
            // The third row of the node's world rotation becomes both the current and the
            // reference direction.
            m_CurrentDir = m_ReferenceDir = Vec3f(r.m[2][0], r.m[2][1], r.m[2][2]);
        }
        break;
    case PS_WAIT:
        m_bIdleLook = 1;
        Status(STATUS_PLAYER, "PState:wait");
        UpdateSplineState();
        // A set state-animation method marks an arrival waiting to be handled, so the walk end and
        // the wait animation run here.
        if (m_pUpdateStateAnim) {
            AtWalkEnd();
            InitWaitAnim();
        }
        if (retarget && mission) {
            UpdateDestination();
            m_nNextPlayerState = PS_WALK;
        }
        break;
    case PS_ROTATE:
        Status(STATUS_PLAYER, "PState:rotate");
        break;
    case PS_WALK:
        m_bIdleLook = 0;
        Status(STATUS_PLAYER, "PState:walk");
        // Any walk in progress rearms the arrival steps.
        if (m_bWalking) m_bArrivalDone = 0;
        if (retarget && mission) {
            m_bArrivalDone = 0;
            UpdateDestination();
            m_nNextPlayerState = PS_WALK;
            // Without a state-animation method, the walk substate is dropped and the walk is begun
            // again for the new destination.
            if (!m_pUpdateStateAnim) {
                m_PrevSubStates = m_CurSubStates;
                m_CurSubStates &= ~PM_StateWalk;
                BeginWalk();
            }
        } else if (BuildPending()) {
            // NOTE: a build spread over frames (a graph search begun by a click during the
            // walk) goes on here, else it would never end; the arrival waits for it.
            UpdateSplineState();
        } else if (GetWalkDistRatio() == 1.0f || m_fPathLength == -1.0f) {
            // NOTE: outside the hub the dog stays in state 2 without a track; the arrival
            // steps run once per arrival instead of every frame.
            if (!m_bArrivalDone) {
                m_bArrivalDone = 1;
                m_bWalking = 0;
                m_fPathLength = -1.0f;
                m_nNextPlayerState = PS_UNKNOWN;
                AtWalkEnd();
                InitWaitAnim();
            }
        }
        break;
    case PS_FACE_OBJECT: {
        readInput = 0;
        Agent_Z* target = dynamic_cast<Agent_Z*>(AskSelectedTarget());
        // With no selected target, the dog stays in this state.
        if (target) FaceThen(target->GetNode(), PS_INTERACT);
        break;
    }
    case PS_INTERACT:
        readInput = 0;
        if (m_pUpdateStateAnim) InitWaitAnim();
        m_nNextPlayerState = PS_UNKNOWN;
        m_bIdleLook = 0;
        Status(STATUS_PLAYER, "PState:interact");
        break;
    case PS_FACE_OTHER: {
        readInput = 0;
        MissionLogicAgent_Z* logic = CurrentLogicAgent();
        Agent_ZHdl otherHdl = logic ? logic->GetSelectedOther() : Agent_ZHdl();
        Agent_Z* other = otherHdl;
        if (!other) break;
        if (Player_Z* owner = dynamic_cast<Player_Z*>(GetAgentPtr())) owner->SuspendInput();
        if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(1, 0);
        FaceThen(other->GetNode(), PS_TALK);
        break;
    }
    case PS_TALK:
        readInput = 0;
        m_nNextPlayerState = PS_UNKNOWN;
        m_bIdleLook = 0;
        Status(STATUS_PLAYER, "PState:talk");
        // Only the hub selects another character (state 5 leads here).
        if (DiscoveryLogicAgent_Z* hub = dynamic_cast<DiscoveryLogicAgent_Z*>(CurrentLogicAgent())) hub->TalkWithOther();
        m_nPlayerState = PS_WAIT;
        break;
    case PS_SPEAK_POSE:
        readInput = 0;
        m_bIdleLook = 0;
        m_bSubStatesEnabled = 0;
        ResetAnimMethods();
        m_bWalking = 0;
        m_fPathLength = -1.0f;
        if (AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>(GetAgentPtr())) agent->SetAnim(ANIM_IDLE, 0);
        // The speak pose is set up in one frame and then held.
        m_nPlayerState = PS_SPEAK_HOLD;
        break;
    case PS_SPEAK_HOLD:
        readInput = 0;
        m_bIdleLook = 0;
        break;
    default:
        break;
    }
    // The move runs in every state, and readInput decides only whether input is read.
    UpdatePlayerMove(dt, readInput);
}

void PlayerMove_Z::UpdatePlayerMove(f32 dt, char readInput)
{
    // m_LastSpeed reads zero while input and speed are computed, then takes the new speed vector.
    m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f);
    if (readInput) GetInput(dt);
    UpdateSpeed(dt);
    m_LastSpeed = m_SpeedVector;
}

