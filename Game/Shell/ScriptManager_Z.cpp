/*
 * Game-side script manager built on ABC_ScriptManager. It registers the game's agent classes and
 * input contexts at construction and creates the level agent and the font, sentence, menu and HUD
 * managers in Init. It also holds the logic agent, character descriptions and game parameter sets
 * and marks each in MarkHandles. When a world loads, InitWorld prepares the camera and lap splines
 * and applies "Optim" commands, and GetCameraInfosFromSpline reads camera settings for interactive
 * objects. It turns note-track names into messages and collision words into flags. The free
 * functions at the end reach it through gData's script manager.
 */
#include "Shell/ScriptManager_Z.h"
#include "Shell/GameClasses.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Agents/GameManager_Z.h"
#include "Agents/Param_Z.h"
#include "Anim/KeyframerMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/UserDefine_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "ABC_Message_Game.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>

namespace {

// Parameter given to every name in the plain note table.
constexpr u32 NO_NOTE_PARAM = u32(-1612);
// π/180: a FOV of 60 in a user-defined line becomes about 1.047 radians.
constexpr f32 DEG_TO_RAD = 0.017453292f;

// Each handle's object marked, when there is one.
template <class H> void MarkHeld(const H& h)
{
    if (BaseObject_Z* o = h.GetPtr()) o->MarkHandles();
}

// A spline node's object made world-space and measured, unless the node was taken out of
// the world (its spline then stays as loaded).
Spline_Z* PrepareSpline(World_Z* world, Node_ZHdl& node)
{
    Node_Z* n = node;
    Object_Z* object = n ? (Object_Z*)n->GetObject() : nullptr;
    Spline_Z* spline = object && object->GetGeometryType() == OBJECT_SPLINE ? dynamic_cast<Spline_Z*>(object) : nullptr;
    if (!spline) return nullptr;
    bool removed = false;
    // Every removed node is compared, and one match is enough.
    for (const Node_ZHdl& r : world->GetRemovedNodes()) removed = removed || r == node;
    if (!removed) {
        spline->LocalToWorld(node);
        spline->BuildTrack(0);
    }
    return spline;
}

// Both strings must end together: "optim" matches "Optim", "Optim 1" does not.
bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
    return *a == *b;
}

// The first command word of a user-defined line, without its leading blanks.
void CommandLine(const char* cmd, u32 length, char* line, size_t size)
{
    // Copies at most size - 1 bytes and terminates. With size 128 and length 200, 127 bytes are
    // kept. size must be at least 1; callers pass a 128-byte buffer.
    const size_t n = length < size - 1 ? length : size - 1;
    memcpy(line, cmd, n);
    line[n] = 0;
}

} // namespace

ScriptManager_Z::ScriptManager_Z()
    : m_LapBBoxMin(-1.0f, -1.0f, -1.0f), m_LapBBoxMax(1.0f, 1.0f, 1.0f), m_LapBBoxSize(2.0f, 2.0f, 2.0f)
{
    // The engine's agent classes are in (the base's constructor); the game's follow.
    InitGameScriptClasses();
    // Needs gData.m_pScriptInputManager; without it no input context is made.
    ScriptInitInputManager();
    RegisterExternalScriptCommands();
}

ScriptManager_Z::~ScriptManager_Z()
{
    // Releases the game classes, then empties both handle lists.
    CleanGameScriptClasses();
    m_CharDescs.Flush();
    m_GameParams.Flush();
}

void ScriptManager_Z::Init()
{
    ABC_ScriptManager::Init();
    // Made after the base Init. The four managers are made only when a class manager exists.
    m_LevelAgent = NewAgent(Name_Z("LevelAgent_Z"), nullptr);
    if (ClassManager_Z* cm = gData.m_pClassManager) {
        m_FontManager = cm->NewObject("FontManager");
        m_SentenceManager = cm->NewObject("SentenceManager");
        m_MenuManager = cm->NewObject("MenuManager");
        m_InGameManager = cm->NewObject("InGameManager");
    }
    // NOTE: no start-up path read the symbol headers; the game reads them here so that the
    // numbering tables hold the engine's and the game's symbols from the start.
    ReadEnumFromFiles();
}

void ScriptManager_Z::MarkHandles()
{
    ABC_ScriptManager::MarkHandles();
    MarkHeld(m_LogicAgent);
    MarkHeld(m_LevelAgent);
    MarkHeld(m_FontManager);
    MarkHeld(m_MenuManager);
    MarkHeld(m_SentenceManager);
    MarkHeld(m_InGameManager);
    for (const CharacterDescriptionHdl& h : m_CharDescs) MarkHeld(h);
    for (const GameParametersHdl& h : m_GameParams) MarkHeld(h);
}

void ScriptManager_Z::ReadEnumFromFiles()
{
    // The base reads the engine's symbols first. Each game header is given two paths, a name
    // prefix and the table that receives its symbols.
    ABC_ScriptManager::ReadEnumFromFiles();
    ReadEnumFromFirstOf(".\\Enum\\Game\\ABC_Message_Game.h", ".\\Includes\\ABC_Message_Game.h", "msg_",
                        GetMessageSymbols());
    ReadEnumFromFirstOf(".\\Enum\\Game\\Anim_Symbol_Game.h", ".\\Includes\\Anim_Symbol_Game.h", "anim_",
                        GetAnimSymbols());
    ReadEnumFromFirstOf(".\\Enum\\Game\\Sound_Symbol_Game.h", ".\\Includes\\Sound_Symbol_Game.h", "snd_",
                        GetSoundSymbols());
}

void ScriptManager_Z::NoteTrackInterpMessage(StaticArray_Z<Param_Z, 16>& params, Message_Z& message)
{
    // params[0] names the note and the params after it are its arguments. argInt gives 0 for a
    // missing argument, and atoi gives 0 for text that is no number. A name that matches nothing
    // leaves message unchanged.
    if (params.GetSize() < 1) return;
    const char* name = params[0].GetText();
    const int nbArgs = params.GetSize() - 1;
    auto argInt = [&](int i) -> s32 { return i <= nbArgs ? (s32)atoi(params[i].GetText()) : 0; };
    struct Plain {
        const char* name;
        u32 id;
    };
    static const Plain kPlain[] = {
        {"RAMDON_SND", RAMDON_SND},           {"MSG_DEATH_FALL_START", MSG_DEATH_FALL_START},
        {"MSG_TEST2", MSG_TEST2},             {"MSG_HIDE", MSG_HIDE},
        {"MSG_UNHIDE", MSG_UNHIDE},           {"MSG_COLLIDE_OFF", MSG_COLLIDE_OFF},
        {"MSG_CROP_ON", MSG_CROP_ON},         {"MSG_CROP_OFF", MSG_CROP_OFF},
        {"MSG_BLUR_OFF", MSG_BLUR_OFF},       {"MSG_HIDE_PLAYER", MSG_HIDE_PLAYER},
        {"MSG_SHADOW_ON", MSG_SHADOW_ON},     {"MSG_SHADOW_OFF", MSG_SHADOW_OFF},
    };
    // Only TEXTCOLOR ignores case; every other name is compared with strcmp.
    if (SameIgnoringCase(name, "TEXTCOLOR")) {
        message.m_Id = TEXTCOLOR;
        // Each argument keeps its low 8 bits: TEXTCOLOR 255 128 0 packs to 0x0080FF, and 300 would
        // count as 44.
        message.m_Param = (u32(argInt(3)) & 0xFF) << 16 | (u32(argInt(2)) & 0xFF) << 8 | (u32(argInt(1)) & 0xFF);
        return;
    }
    for (const Plain& p : kPlain)
        if (strcmp(name, p.name) == 0) {
            message.m_Id = p.id;
            message.m_Param = NO_NOTE_PARAM;
            return;
        }
    if (strcmp(name, "MSG_FADE_IN") == 0 || strcmp(name, "MSG_FADE_OUT") == 0) {
        message.m_Id = strcmp(name, "MSG_FADE_IN") == 0 ? MSG_FADE_IN : MSG_FADE_OUT;
        message.m_Param = u32(argInt(1));
    } else if (strcmp(name, "MSG_BLUR_ON") == 0) {
        const f32 value = nbArgs >= 1 ? (f32)atof(params[1].GetText()) : 0.0f;
        message.m_Id = MSG_BLUR_ON;
        // Scaled by 100 and truncated: 0.5 gives 50, and 0.257 gives 25.
        message.m_Param = u32(s32(value * 100.0f));
    } else if (strcmp(name, "MSG_VIB") == 0) {
        message.m_Id = MSG_VIB;
        message.m_Param = u32(argInt(1));
        // The first argument serves both as the integer param and as the name.
        message.m_Name = Name_Z(nbArgs >= 1 ? params[1].GetText() : "");
    }
}

u32 ScriptManager_Z::MateriaInterpColFlag(const char* word)
{
    // Words must match exactly, with case; null or unknown words give 0. The flags are distinct
    // bits, so callers can OR several.
    if (!word) return 0;
    if (strcmp(word, "CURSOR_OUT") == 0) return 0x1000;
    if (strcmp(word, "RAYCAST_BLOCK") == 0) return 0x800;
    if (strcmp(word, "SLOW") == 0) return 0x2000;
    return 0;
}

void ScriptManager_Z::InitWorld(const World_ZHdl& worldHdl)
{
    ABC_ScriptManager::InitWorld(worldHdl);
    World_Z* world = worldHdl;
    if (!world) return;

    Node_ZHdl camera = world->GetNodeByName(Name_Z("CAMERA_SPLINE"));
    Spline_Z* cameraSpline = camera ? PrepareSpline(world, camera) : nullptr;
    // NOTE: a "CAMERA_SPLINE" node without a spline counts as none.
    m_CameraSpline = cameraSpline ? cameraSpline->GetHandle() : BaseObject_ZHdl();
    // With no camera spline the length is 0.
    m_fCameraSplineLength = cameraSpline ? cameraSpline->GetBestLength() : 0.0f;

    // Only for a current level above 0. Without a LAP_SPLINE node, m_LapSpline and the box keep
    // their earlier values.
    if (LevelAgent_Z* level = m_LevelAgent; level && level->GetCurrentLevel() > 0) {
        Node_ZHdl lap = world->GetNodeByName(Name_Z("LAP_SPLINE"));
        if (lap) {
            Spline_Z* lapSpline = PrepareSpline(world, lap);
            m_LapSpline = lapSpline ? lapSpline->GetHandle() : BaseObject_ZHdl();
            // Called even when the node holds no spline; the box then falls back to the ±1 cube.
            ComputeLapBBox();
        }
    }

    // User-defined "Optim" commands freeze their node's subtree.
    for (Node_ZHdl& h : world->GetNodeList()) {
        Node_Z* node = h;
        UserDefine_Z* text = node ? (UserDefine_Z*)node->GetUserDefine() : nullptr;
        if (!text) continue;
        u32 length = 0;
        bool optim = false;
        // Stops at the first match. Each whole copied command is compared, so "Optim" followed by
        // more text does not count.
        for (const char* cmd = text->GetFirstCommand(length); cmd && !optim; cmd = text->GetNextCommand(length)) {
            char line[128];
            CommandLine(cmd, length, line, sizeof(line));
            optim = SameIgnoringCase(line, "Optim");
        }
        if (optim) node->Optim(1);
    }
}

void ScriptManager_Z::AfterInitWorld(const World_ZHdl& world) { ABC_ScriptManager::AfterInitWorld(world); }

void ScriptManager_Z::ComputeLapBBox()
{
    Spline_Z* spline = m_LapSpline;
    if (!spline) {
        m_LapBBoxMin = Vec3f(-1.0f, -1.0f, -1.0f);
        m_LapBBoxMax = Vec3f(1.0f, 1.0f, 1.0f);
    } else {
        // Inverted extremes, so the first sample replaces them.
        m_LapBBoxMin = Vec3f(99999.0f, 99999.0f, 99999.0f);
        m_LapBBoxMax = Vec3f(-99999.0f, -99999.0f, -99999.0f);
        const f32 length = spline->GetBestLength();
        // NOTE: a track without length would sample forever; its first point stands for it.
        const f32 step = length > 0.0f ? 1.0f / (0.1f * length) : 2.0f;
        for (f32 t = 0.0f; t < 1.0f; t += step) {
            Vec3f p(0.0f, 0.0f, 0.0f);
            spline->GetValueOnTrack(t, p);
            m_LapBBoxMin = Vec3f(std::fmin(m_LapBBoxMin.x, p.x), std::fmin(m_LapBBoxMin.y, p.y), std::fmin(m_LapBBoxMin.z, p.z));
            m_LapBBoxMax = Vec3f(std::fmax(m_LapBBoxMax.x, p.x), std::fmax(m_LapBBoxMax.y, p.y), std::fmax(m_LapBBoxMax.z, p.z));
        }
    }
    // Without a spline the size is 2 on each axis.
    m_LapBBoxSize = Vec3f(std::fabs(m_LapBBoxMax.x - m_LapBBoxMin.x), std::fabs(m_LapBBoxMax.y - m_LapBBoxMin.y),
                          std::fabs(m_LapBBoxMax.z - m_LapBBoxMin.z));
}

void ScriptManager_Z::GetCameraInfosFromSpline(const World_ZHdl& worldHdl)
{
    World_Z* world = worldHdl;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!world || !cm) return;
    const Name_Z interactive("InteractiveObjectAgent");
    for (Node_ZHdl& h : world->GetNodeList()) {
        Node_Z* node = h;
        Object_Z* object = node ? (Object_Z*)node->GetObject() : nullptr;
        UserDefine_Z* text = node ? (UserDefine_Z*)node->GetUserDefine() : nullptr;
        // Only spline nodes with user-defined text are read, and only when the father's agent is
        // an InteractiveObjectAgent or inherits from one.
        if (!object || object->GetGeometryType() != OBJECT_SPLINE || !text) continue;
        Node_Z* father = node->GetFather();
        BaseObject_ZHdl agentHdl = father ? father->GetAgent() : BaseObject_ZHdl();
        if (!agentHdl.IsValid() || !cm->IsObjectInherit(cm->GetClassName(agentHdl), interactive)) continue;
        InteractiveObjectAgent* agent = dynamic_cast<InteractiveObjectAgent*>(agentHdl.GetPtr());
        if (!agent) continue;
        u32 length = 0;
        for (const char* cmd = text->GetFirstCommand(length); cmd; cmd = text->GetNextCommand(length)) {
            char line[128], word[128];
            CommandLine(cmd, length, line, sizeof(line));
            float value = 0.0f;
            // A line needs a word and a number; any other line is skipped.
            if (sscanf(line, "%127s %f", word, &value) != 2) continue;
            // Prefixes are compared, so any word starting with FOV, FAR or NEAR counts, such as
            // "FOVY 45". Trace: "FOV 60" gives 60 × 0.017453292 ≈ 1.047.
            if (strncmp(line, "FOV", 3) == 0) agent->SetInteractionCamFov(value * DEG_TO_RAD);
            else if (strncmp(line, "FAR", 3) == 0) agent->SetInteractionCamFar(value);
            else if (strncmp(line, "NEAR", 4) == 0) agent->SetInteractionCamNear(value);
        }
    }
}

void ScriptManager_Z::UpdateIndependentResources(const World_ZHdl&)
{
    // Reloads the sentences in the current language, then runs CheckHandles(0); each step needs
    // its manager.
    if (SentenceManager* sentences = m_SentenceManager)
        if (LanguageManager_Z* languages = gData.m_pLanguageManager) sentences->LoadLanguage(languages->GetCurLanguageId());
    if (ClassManager_Z* cm = gData.m_pClassManager) cm->CheckHandles(0);
}

void ScriptManager_Z::InterpBoot()
{
    // Needs a console; without one no script runs.
    if (gData.m_pConsole) gData.m_pConsole->InterpCommand("Source Boot.tsc");
}

void ScriptManager_Z::InterpStart()
{
    if (gData.m_pConsole) gData.m_pConsole->InterpCommand("Source Script\\Startup\\Start.tsc");
}

void ScriptManager_Z::SetLogicAgent(const BaseLogicAgent_ZHdl& agent)
{
    m_LogicAgent = agent;
    // The agent gets the first game, or an empty handle when there is none.
    if (BaseLogicAgent_Z* a = m_LogicAgent) a->SetGame(GetMainGame());
}

// NOTE: a handle rather than a reference to one: the game manager keeps no reference that
// could be lent.
Game_ZHdl ScriptManager_Z::GetMainGame() const
{
    GameManager_Z* gm = gData.m_pGameManager;
    return gm && gm->GetNbGames() > 0 ? gm->GetGame(0) : Game_ZHdl();
}

s32 ScriptManager_Z::GetNbPlayer()
{
    BaseLogicAgent_Z* agent = m_LogicAgent;
    // NOTE: the count was asked of a logic agent that had to be set; without one it is 0.
    if (!agent) {
        ConsoleReport("ScriptManager : no logic agent to count the players of");
        return 0;
    }
    return agent->GetNbPlayer();
}

void ScriptManager_Z::AddCharacter(const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !name) return;
    char path[File_Z::PATH_SIZE];
    // The path is the data path, ">Characters>" and the name. A snprintf result of the buffer size
    // or more means the path was cut, so the call is refused with a report.
    const int n = snprintf(path, sizeof(path), "%s>Characters>%s", gData.m_szDFPath, name);
    if (n < 0 || n >= (int)sizeof(path)) {
        ConsoleReport("AddCharacter : the path of %.40s is longer than %d characters; refused", name, File_Z::PATH_SIZE - 1);
        return;
    }
    BaseObject_ZHdl h = cm->GetResourceObject(path);
    // Only a CharacterDescription is kept.
    if (h.IsValid() && cm->GetClassName(h) == Name_Z("CharacterDescription")) m_CharDescs.Add(CharacterDescriptionHdl(h));
}

void ScriptManager_Z::AddGameParameters(const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !name) return;
    char path[File_Z::PATH_SIZE];
    const int n = snprintf(path, sizeof(path), "%s>Parameters>%s", gData.m_szDFPath, name);
    if (n < 0 || n >= (int)sizeof(path)) {
        ConsoleReport("AddParametersForGame : the path of %.40s is longer than %d characters; refused", name,
                      File_Z::PATH_SIZE - 1);
        return;
    }
    BaseObject_ZHdl h = cm->GetResourceObject(path);
    // Only a GameParameters object is kept.
    if (h.IsValid() && cm->GetClassName(h) == Name_Z("GameParameters")) m_GameParams.Add(GameParametersHdl(h));
}

void ScriptManager_Z::AddHUDFile(const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !name) return;
    char path[File_Z::PATH_SIZE];
    const int n = snprintf(path, sizeof(path), "DB:>HUD>%s", name);
    if (n < 0 || n >= (int)sizeof(path)) {
        ConsoleReport("AddHUDFile : the path of %.40s is longer than %d characters; refused", name, File_Z::PATH_SIZE - 1);
        return;
    }
    BaseObject_ZHdl h = cm->GetResourceObject(path);
    InGameFileHdl file;
    if (h.IsValid() && cm->GetClassName(h) == Name_Z("InGameFile")) file = h;
    // The name goes to the HUD even when no InGameFile was found, then with an empty file handle.
    if (InGameManager* hud = m_InGameManager) hud->AddHUDFile(name, file);
}

const CharacterDescriptionHdl& ScriptManager_Z::GetCharDescFromLodName(const Name_Z& model) const
{
    // The first description whose model name matches is returned. A miss returns a reference to
    // this static empty handle, which stays valid.
    static const CharacterDescriptionHdl none;
    for (const CharacterDescriptionHdl& h : m_CharDescs)
        if (const CharacterDescription* d = h; d && d->GetModelName() == model) return h;
    return none;
}

const GameParametersHdl& ScriptManager_Z::GetGameParametersFromName(const char* name) const
{
    static const GameParametersHdl none;
    if (!name) return none;
    for (const GameParametersHdl& h : m_GameParams)
        if (const GameParameters* p = h; p && strcmp(p->GetSetName(), name) == 0) return h;
    return none;
}

const GameParametersHdl& ScriptManager_Z::GetGameParameters(long index) const
{
    static const GameParametersHdl none;
    // Out-of-range indexes are reported and give the empty handle.
    if (index < 0 || index >= m_GameParams.GetSize()) {
        ConsoleReport("ScriptManager : no game parameter set %ld (%d loaded)", index, (int)m_GameParams.GetSize());
        return none;
    }
    return m_GameParams[int(index)];
}

// Null when the global script manager is missing or is not a ScriptManager_Z; every getter below
// then returns null or an empty handle.
ScriptManager_Z* GetGameScriptManager() { return dynamic_cast<ScriptManager_Z*>(gData.m_pScriptManager); }

Game_ZHdl GetGameMainGame()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? sm->GetMainGame() : Game_ZHdl();
}

BaseLogicAgent_Z* GetGameLogicAgent()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (BaseLogicAgent_Z*)sm->GetLogicAgent() : nullptr;
}

LevelAgent_Z* GetGameLevelAgent()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (LevelAgent_Z*)sm->GetLevelAgent() : nullptr;
}

MenuManager* GetGameMenuManager()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (MenuManager*)sm->m_MenuManager : nullptr;
}
