// DiscoveryLogicAgent_Z: the characters of the hub, what the pointer is on, the talk and
// what follows it (a game of the character, or back to the hub).
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Actors/Other_Z.h"
#include "Actors/Player_Z.h"
#include "Actors/Train.h"
#include "Agents/Game_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/ObjectMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Services/CursorManager_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"
#include "ABC_Message_Engine.h"
#include <cstdio>

namespace {

// Size of the level arrays that PlaceOthers fills and CreateAndSetOther hands over, one entry for
// each answer an Other_Z can offer.
constexpr int NB_OFFERED_LEVELS = 3;
// snprintf cuts a longer name, so the lookup then asks for a shortened node name instead of
// writing past the buffer.
constexpr int PLACE_NAME_SIZE = 64;         // "Pos_POMMET_" and a 16-character name fit

// The class of the agent, or one derived from it.
bool IsA(const Agent_Z* agent, const char* className)
{
    // Gives false for a null agent or when there is no class manager; otherwise an exact class
    // match or any class that inherits from className counts.
    const ClassManager_Z* cm = gData.m_pClassManager;
    if (!agent || !cm) return false;
    const Name_Z cls = cm->GetClassName(agent->GetHandle());
    const Name_Z wanted(className);
    return cls == wanted || cm->IsObjectInherit(cls, wanted);
}

// A row's first cut-scene id (-1 without one) and its count.
template <class Row> long FirstRtc(const Row& row) { return row.m_RtcIds.GetSize() ? long(row.m_RtcIds[0]) : -1; }
template <class Row> long NbRtc(const Row& row) { return long(row.m_RtcIds.GetSize()); }

// The row's name, cut at the row's name size (a full-size name has no end).
void RowName(const char (&row)[MissionLogicManager::MISSION_NAME_SIZE], char (&out)[MissionLogicManager::MISSION_NAME_SIZE + 1])
{
    // "%.*s" reads at most MISSION_NAME_SIZE characters, so a row that fills its field with no
    // terminating zero still gives an ended string; for example, a full 16-character field becomes
    // 16 characters plus the zero in the one spare byte of out.
    snprintf(out, sizeof(out), "%.*s", MissionLogicManager::MISSION_NAME_SIZE, row);
}

// Flips only NODE_NOT_DRAWN and keeps every other flag; a null node is ignored, so invalid handles
// can be passed in.
void SetNotDrawn(Node_Z* node, bool hide)
{
    if (!node) return;
    const u32 flags = node->GetFlags();
    node->SetFlags(hide ? flags | u32(NODE_NOT_DRAWN) : flags & ~u32(NODE_NOT_DRAWN));
}

} // namespace

// ---- placing ----------------------------------------------------------------------------

void DiscoveryLogicAgent_Z::PlaceOthers()
{
    MissionLogicManager* manager = m_MissionManager;
    Game_Z* game = m_Game;
    World_Z* world = game ? (World_Z*)game->GetWorld().GetPtr() : nullptr;
    // Phase 0 is read without a check below, so at least one phase is required.
    if (!manager || !world || manager->GetNbPhases() == 0) return;
    const Name_Z zone = world->GetName();
    LevelAgent_Z* level = GetGameLevelAgent();
    SaveData* record = level ? level->GetCurrentSaveState() : nullptr;
    const SaveSlot slot = record ? record->GetCurrentSlot() : SaveSlot(nullptr);
    long levels[NB_OFFERED_LEVELS] = {-1, -1, -1};
    char name[MissionLogicManager::MISSION_NAME_SIZE + 1];

    // Phase 0 holds the rows placed whatever the current phase is; levels is still all -1 here, so
    // these characters offer no level.
    const MissionLogicManager::PhaseInfo& always = manager->GetPhase(0);
    for (const MissionLogicManager::StoryInfo& row : always.m_Stories)
        if (row.m_Zone == zone) {
            RowName(row.m_szName, name);
            CreateAndSetOther(name, FirstRtc(row), NbRtc(row), levels);
        }
    // Train rows need the dog to have come by train, enough gears and a zone other than Town;
    // PrepareGame calls this before it clears m_bTrainArrived.
    const bool byTrain = level && level->m_bTrainArrived == 1;
    if (record && slot.GetGears() >= TRAIN_ROWS_GEARS && byTrain && zone != Name_Z("Town"))
        for (const MissionLogicManager::StoryInfo& row : always.m_Trains)
            if (row.m_Zone == zone) {
                RowName(row.m_szName, name);
                CreateAndSetOther(name, FirstRtc(row), NbRtc(row), levels);
            }

    const s32 p = manager->GetCurrentPhase();
    // An out-of-range current phase stops here, after the phase-0 characters are already placed.
    if (p < 0 || p >= manager->GetNbPhases()) return;
    const MissionLogicManager::PhaseInfo& phase = manager->GetPhase(p);
    for (const MissionLogicManager::MissionInfo& mission : phase.m_Missions)
        if (mission.m_Zone == zone && mission.m_nState == MissionLogicManager::STATE_OPEN) {
            // Each open mission of the zone sets only the first answer; entries 1 and 2 are still
            // -1, because nothing above writes them.
            levels[0] = mission.m_nLevel;
            RowName(mission.m_szName, name);
            CreateAndSetOther(name, FirstRtc(mission), NbRtc(mission), levels);
        }
    // Story characters must not inherit the last mission's level.
    for (long& l : levels) l = -1;
    const bool freeMode = record && slot.GetMode() == SaveSlot::MODE_FREE;
    const bool lastPhase = p == manager->GetNbPhases() - 1;
    for (const MissionLogicManager::StoryInfo& row : phase.m_Stories) {
        RowName(row.m_szName, name);
        // The name is cut first because InMissionCharac needs it; a character already taken by a
        // mission is not placed twice.
        if (row.m_Zone != zone || manager->InMissionCharac(name)) continue;
        // In free mode the manager fills this character's offered levels.
        if (freeMode) manager->GetFreeCharacMissions(name, levels);
        // In story mode the last phase's Story and Free rows make nobody.
        if (freeMode || !lastPhase) m_StoryOthers.Add(CreateAndSetOther(name, FirstRtc(row), NbRtc(row), levels));
    }
}

// Gives the created agent's node, or an empty handle when the world, the name, the place node or
// the system object is missing; PlaceOthers adds even empty handles to m_StoryOthers.
Node_ZHdl DiscoveryLogicAgent_Z::CreateAndSetOther(const char* name, long cutSceneId, long cutSceneCount,
                                                   long* offeredLevels)
{
    Game_Z* game = m_Game;
    World_Z* world = game ? (World_Z*)game->GetWorld().GetPtr() : nullptr;
    if (!world || !name) return Node_ZHdl();
    char placeName[PLACE_NAME_SIZE];
    snprintf(placeName, sizeof(placeName), "Pos_%s", name);
    Node_ZHdl place = world->GetNodeByName(Name_Z(placeName));
    // The buffer is reused only after the first lookup is done; the dog's place is optional.
    snprintf(placeName, sizeof(placeName), "Pos_POMMET_%s", name);
    Node_ZHdl dogPlace = world->GetNodeByName(Name_Z(placeName));
    // NOTE: without its place node the character is not made (the game would put it at the
    // world's root).
    if (!place.IsValid()) {
        ConsoleReport("DiscoveryLogicAgent_Z : no node \"Pos_%s\": %s is not placed", name, name);
        return Node_ZHdl();
    }
    // The agent is created at the place node, so its start position comes from the level's Pos_
    // node.
    Agent_ZHdl agent = game->CreateAgentForSystemObject(Name_Z(name), Name_Z(), place);
    Agent_Z* a = agent;
    if (!a) {
        ConsoleReport("DiscoveryLogicAgent_Z : no character \"%s\" in the system objects", name);
        return Node_ZHdl();
    }
    // An agent of another class is still created and its node returned, but it gets no talk data.
    if (Other_Z* other = dynamic_cast<Other_Z*>(a)) {
        other->SetTalkRtcId(s32(cutSceneId));
        other->SetTalkRtcCount(s32(cutSceneCount));
        // A null array gives -1 for all three answers.
        for (int i = 0; i < NB_OFFERED_LEVELS; ++i) other->SetAnswerLevel(i, offeredLevels ? s32(offeredLevels[i]) : -1);
        if (dogPlace.IsValid()) other->SetPommetNode(dogPlace);
    }
    return a->GetNode();
}

void DiscoveryLogicAgent_Z::HideCurrentStoryOthers(char hide)
{
    // Touches only the characters made from story rows in PlaceOthers; empty handles are skipped
    // by SetNotDrawn.
    for (Node_ZHdl& node : m_StoryOthers) SetNotDrawn(node, hide != 0);
}

// ---- the pointer ------------------------------------------------------------------------

void DiscoveryLogicAgent_Z::SetPickedAgent(const Agent_ZHdl& agent, char flag)
{
    Agent_Z* picked = agent;
    // Cursor work is skipped for the same agent and flag, unless DoRtcEnd asked for a refresh
    // through m_bPickRefresh.
    const bool unchanged = picked == m_LastPickedAgent.GetPtr() && flag == m_bPickFlag && m_bPickRefresh != 1;
    if (!unchanged) {
        m_bPickRefresh = 0;
        // These defaults remain for flag 0, for an object in state 0, and for an agent of none of
        // the tested classes.
        s32 type = -1;
        long anim = CURSOR_NO_WALK;
        const char* text = "Cursor:nowalk";
        if (flag == 0) {
            // cannot go there
        } else if (!picked) {
            type = 0, anim = CURSOR_WALK, text = "Cursor:walk";
        } else if (IsA(picked, "InteractiveObjectAgent")) {
            const InteractiveObjectAgent* object = dynamic_cast<InteractiveObjectAgent*>(picked);
            if (object && object->GetObjectState() != 0) type = 2, anim = CURSOR_LOOK, text = "Cursor:look";
        } else if (IsA(picked, "Other_Z")) {
            type = 3, anim = CURSOR_TALK, text = "Cursor:talk";
            // Kept for TalkWithOther and DoRtcEnd; pointing elsewhere later does not clear it.
            m_SelectedCharacter = agent;
        } else if (IsA(picked, "Player_Z")) {
            type = 1, anim = CURSOR_WALK, text = "Cursor:Pommet";
        }
        m_nSelectedTargetType = type;
        if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->SetAnim(anim, 0);
        if (Console_Z* console = gData.m_pConsole) console->MessageStatus(STATUS_CURSOR, "%s", text);
    }
    // The base is called even when nothing changed.
    MissionLogicAgent_Z::SetPickedAgent(agent, flag);
}

void DiscoveryLogicAgent_Z::SetSelectedAgent()
{
    m_SelectedAgent = m_LastPickedAgent;
    Agent_Z* selected = m_SelectedAgent;
    // A selected object stays until something clears m_SelectedObject; later picks do not replace
    // it.
    if (selected && IsA(selected, "InteractiveObjectAgent") && !m_SelectedObject.IsValid())
        m_SelectedObject = InteractiveObjectAgentHdl(BaseObject_ZHdl(selected->GetHandle()));
}

// ---- the talk ---------------------------------------------------------------------------

void DiscoveryLogicAgent_Z::TalkWithOther()
{
    // Does nothing unless the remembered character is an Other_Z.
    if (Other_Z* other = dynamic_cast<Other_Z*>(m_SelectedCharacter.GetPtr())) other->TalkWithPlayer();
}

int DiscoveryLogicAgent_Z::OnRtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&DiscoveryLogicAgent_Z::OnRtcEnd, call, b, {}, MSG_RTC_END, &DiscoveryLogicAgent_Z::DoRtcEnd);
}

void DiscoveryLogicAgent_Z::DoRtcEnd()
{
    // Forces the next SetPickedAgent to reset the cursor, even over the same agent.
    m_bPickRefresh = 1;
    LevelAgent_Z* level = GetGameLevelAgent();
    MenuManager* menu = GetGameMenuManager();
    if (Other_Z* other = dynamic_cast<Other_Z*>(m_SelectedCharacter.GetPtr())) {
        long launch = -1;
        // With choice 3, launch stays -1, so the menu fade below also runs after the HUD comes
        // back.
        if (m_nMissionChoice == 3) {
            // The declining answer: the hub's HUD again.
            ResumeGame();
            HUD_PrepareMenu();
            HUD_Start();
        } else if (m_nMissionChoice == -1) {
            // No choice made takes the first answer, for example the level of an open mission set
            // in PlaceOthers.
            launch = other->GetAnswerLevel(0);
        } else if (m_nMissionChoice >= 0 && m_nMissionChoice < NB_OFFERED_LEVELS) {
            // Choices 0 to 2 take that answer; any other value leaves launch at -1.
            launch = other->GetAnswerLevel(int(m_nMissionChoice));
        }
        if (launch != -1) {
            // The return point is kept before EndGame, which runs ExitGame and deactivates the
            // level's mission manager.
            KeepReturnPoint();
            EndGame(0);
            if (level) level->LaunchLevel(launch, 0);
        } else if (menu) {
            menu->StartFade(1, 0, 0);
        }
        m_SelectedCharacter = Agent_ZHdl();
        // Reset so the next talk starts with no choice.
        m_nMissionChoice = -1;
        RestorePlayersInput();
    }
    // Set by PrepareGame when the arrival cut-scene started; the fade that PrepareGame held back
    // starts here.
    if (m_bTrainArrival == 1) {
        m_bTrainArrival = 0;
        if (Train* train = m_Train) SetNotDrawn(train->GetNode(), false);
        Game_Z* game = m_Game;
        if (Agent_Z* dog = game ? (Agent_Z*)game->GetPlayerAgent(0).GetPtr() : nullptr) SetNotDrawn(dog->GetNode(), false);
        if (menu) menu->StartFade(1, 0, FADE_START);
    }
}

// The mission manager keeps where the dog stands, for its return from the game.
void DiscoveryLogicAgent_Z::KeepReturnPoint()
{
    MissionLogicManager* manager = m_MissionManager;
    if (!manager) return;
    // The level is kept even when the dog's position cannot be read.
    if (const LevelAgent_Z* level = GetGameLevelAgent()) manager->SetReturnLevel(level->GetCurrentLevel());
    Game_Z* game = m_Game;
    MovingAgent_Z* dog = game ? dynamic_cast<MovingAgent_Z*>(game->GetPlayerAgent(0).GetPtr()) : nullptr;
    ObjectMove_Z* mover = dog ? (ObjectMove_Z*)dog->GetObjectMove().GetPtr() : nullptr;
    Node_Z* node = mover ? (Node_Z*)mover->GetNodeObject(0).GetPtr() : nullptr;
    const Mat4x4* m = node ? node->GetWorldMatrix() : nullptr;
    if (!m) return;
    // The position is the translation row of the world matrix; the heading uses only the x and z
    // of row 2, so height does not change it.
    manager->SetReturnPos(Vec3f(m->m[3][0], m->m[3][1], m->m[3][2]), Atan2(m->m[2][0], m->m[2][2]));
}
