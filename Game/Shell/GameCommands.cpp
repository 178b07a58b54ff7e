// The game's 48 console commands, in three sets: the script commands, the user commands
// and the launcher commands. A handler returns 1 when done and 0 when its arguments are
// wrong or what it needs is missing (the console then prints its help).
#include "Shell/ScriptManager_Z.h"
#include "Hud/FontManager.h"
#include "Hud/SentenceManager.h"
#include "Shell/LogoLogicAgent.h"
#include "Actors/BasicRtcAgent_Z.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/World_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/LipSyncManager_Z.h"
#include "Services/SoundManager_Z.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// A formatted line of 256 characters or more is refused by RunLine rather than cut. The folder and
// file buffers of the path-splitting commands also use this size.
constexpr int LINE_SIZE = 256;      // command lines built from arguments
// Also bounds the music path in PlayMusicExt, so a music name of up to 251 characters fits
// together with its .WAV.
constexpr int NAME_SIZE = 256;      // a name argument kept aside
// Help text registered for the commands with no documented arguments; the console shows it when a
// handler returns 0.
constexpr const char* NO_COMMENT = "No Comment";

Console_Z* Cons() { return gData.m_pConsole; }
// With no console, every handler sees zero arguments and empty argument text, so the argument
// checks fail.
s32 NbArg() { return Cons() ? Cons()->GetNbArg() : 0; }
const char* Arg(int i) { return Cons() ? Cons()->GetArgText(i) : ""; }

// True in the class manager's write mode. In that mode several commands skip what they would show
// or play, and the big-file generators run only then.
bool Generation()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

// Case-insensitive whole-string equality. The loop stops at the end of the shorter string, and the
// final compare requires both strings to end together, so "ALL" matches "all" but "al" does not.
bool SameText(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
    return *a == *b;
}

// The save state of the current level agent, or null when there is no level agent.
SaveData* Record()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    return level ? level->GetCurrentSaveState() : nullptr;
}

// True when the current save slot is in hide mode. SetGameLogicAgent and SetCurrentPlayer then
// ignore their name arguments and use the hide party's agent and model.
bool PartyMode()
{
    SaveData* record = Record();
    return record && record->GetCurrentSlot().GetMode() == SaveSlot::MODE_HIDE;
}

// The world named by the argument, when it is the world of a game.
bool WorldWithGame(const char* name)
{
    // False when the class or game manager is missing, when no WORLD object has that name, or when
    // the world belongs to no game (a game id below 0).
    ClassManager_Z* cm = gData.m_pClassManager;
    GameManager_Z* gm = gData.m_pGameManager;
    if (!cm || !gm) return false;
    World_ZHdl world(cm->GetObjectByName(Name_Z(name), Name_Z("WORLD")));
    return world.IsValid() && gm->GetGameIdByWorld(world) >= 0;
}

// A new agent of the class made the logic agent.
// NOTE: a class that is no logic agent class is refused with a message.
bool NewLogicAgent(const char* className)
{
    ScriptManager_Z* sm = GetGameScriptManager();
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!sm || !cm) return false;
    const Name_Z base("BaseLogicAgent_Z");
    // The class itself or any class inheriting from it passes.
    if (Name_Z(className) != base && !cm->IsObjectInherit(Name_Z(className), base)) {
        ConsoleReport("SetGameLogicAgent : %.64s is no logic agent class", className);
        return false;
    }
    ABC_AgentHdl agent = sm->NewAgent(Name_Z(className), nullptr);
    // The result of NewAgent is checked again: if no agent of the expected type came back, the
    // current logic agent is left unchanged.
    if (!dynamic_cast<BaseLogicAgent_Z*>(agent.GetPtr())) {
        ConsoleReport("SetGameLogicAgent : no agent of class %.64s", className);
        return false;
    }
    sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
    return true;
}

// The argument split at its last backslash into folder and name; false without one or
// when a part does not fit.
bool SplitPath(const char* path, char* folder, char* name, size_t size)
{
    // Example: DATA\IMG\logo.tga gives the folder DATA\IMG and the name logo.tga. The size tests
    // leave room for each part's terminating zero, so with a size of 256 each part holds at most
    // 255 characters. A trailing backslash gives an empty name, which is accepted.
    const char* slash = strrchr(path, '\\');
    if (!slash || size_t(slash - path) >= size || strlen(slash + 1) >= size) return false;
    memcpy(folder, path, size_t(slash - path));
    folder[slash - path] = 0;
    strcpy(name, slash + 1);
    return true;
}

// Runs a command line built from a format; a line too long is refused with a message.
bool RunLine(const char* who, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the full length the line would need, so an n of 256 or more means it did not
// fit. For example, a 300-character line is refused and reported as longer than 255. With no
// console, the line is dropped but true is still returned.
bool RunLine(const char* who, const char* format, ...)
{
    char line[LINE_SIZE];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n < 0 || n >= int(sizeof(line))) {
        ConsoleReport("%s : command line longer than %d characters; refused", who, LINE_SIZE - 1);
        return false;
    }
    if (Console_Z* c = Cons()) c->InterpCommand(line);
    return true;
}

// Falls back to language id 1 when there is no language manager.
s32 CurrentLanguage() { return gData.m_pLanguageManager ? gData.m_pLanguageManager->GetCurLanguageId() : 1; }

// ---- script commands --------------------------------------------------------------------

char CmdSetGameLogicAgent()
{
    // Needs exactly a world name and a class name, and the world must belong to a game.
    if (NbArg() != 3 || !WorldWithGame(Arg(1))) return 0;
    // In hide-party mode the class argument is ignored.
    if (!NewLogicAgent(PartyMode() ? "HidePartyGameAgent_Z" : Arg(2))) return 0;
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(1, 0);
    return 1;
}

char CmdExplainTheGame()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (!logic) return 0;
    // In generation mode it reports success without preparing or displaying anything.
    if (Generation()) return 1;
    logic->PrepareExplain();
    CmdDisplayOn();
    return 1;
}

// The explanation's lines and text, for a level run by a plain mission agent.
char CmdAddExplainSound()
{
    auto* logic = dynamic_cast<MissionLogicAgent_Z*>(GetGameLogicAgent());
    if (!logic || NbArg() != 2 || !Cons()->IsArgNumber(1)) return 0;
    logic->AddExplainSound(Cons()->GetArgInt(1));
    return 1;
}

char CmdSetExplainSentence()
{
    auto* logic = dynamic_cast<MissionLogicAgent_Z*>(GetGameLogicAgent());
    if (!logic || NbArg() != 2 || !Cons()->IsArgNumber(1)) return 0;
    logic->SetExplainSentence(Cons()->GetArgInt(1));
    return 1;
}

char CmdStartTheGame()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (!logic) return 0;
    // In generation mode it reports success without preparing or displaying anything.
    if (Generation()) return 1;
    // PrepareGame runs only for a ready logic agent, but the display is switched on either way.
    if (logic->IsReady()) logic->PrepareGame();
    CmdDisplayOn();
    return 1;
}

// NOTE: without a logic agent, or without a model name outside the party, it returns 0.
char CmdSetCurrentPlayer()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    const bool party = PartyMode();
    if (!logic || (!party && NbArg() < 2)) return 0;
    if (SaveData* record = Record()) record->SetNbPlayers(1);
    logic->SetCurrentPlayer(Name_Z(party ? "HidePommet" : Arg(1)));
    return 1;
}

char CmdPlayTheMusic()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    LevelAgent_Z* level = GetGameLevelAgent();
    char name[NAME_SIZE];
    // The name is copied before any check; a name longer than 255 characters is cut.
    snprintf(name, sizeof(name), "%s", Arg(1));
    // While the logic agent is not ready, the music is kept for after the explanation and the
    // argument count is not checked.
    if (logic && !logic->IsReady()) {
        logic->SetMusicAfterExplain(name);
        return 1;
    }
    if (NbArg() != 2 || !level) return 0;
    ClassManager_Z* cm = gData.m_pClassManager;
    // A logic agent of class HidePartyGameAgent_Z keeps the music itself; in every other case the
    // level starts it.
    if (logic && cm && cm->GetClassName(logic->GetHandle()) == Name_Z("HidePartyGameAgent_Z"))
        logic->StoreTheMusic(name);
    else level->StartMusic(name, 1);
    return 1;
}

char CmdReturnToMainMenu()
{
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->ReturnToMainMenu();
    return 1;
}

// NOTE: the character name is the second argument: with one argument it returns 0.
char CmdSelectCharacterForPlayer()
{
    if (NbArg() < 3) return 0;
    SaveData* record = Record();
    ScriptManager_Z* sm = GetGameScriptManager();
    // A missing save state or script manager is not treated as an argument error, so the command
    // returns 1 without doing anything.
    if (!record || !sm) return 1;
    record->SetNbPlayers(1);
    // The first description whose name equals the second argument exactly (case-sensitive) is
    // chosen. The stored player is its 1-based position, so the third description gives 3. With no
    // match, the player count is still set to 1 and the current player is left unchanged.
    for (int i = 0; i < sm->GetNbCharDesc(); ++i)
        if (const CharacterDescription* d = sm->GetCharDesc(i); d && strcmp(d->GetCharName(), Arg(2)) == 0) {
            record->SetCurrentPlayer(i + 1);
            break;
        }
    return 1;
}

char CmdLaunchLevel()
{
    if (NbArg() < 2) return 0;
    long level;
    // A numeric argument is first taken as a mission id. When that maps to no level, the number
    // itself is used, so "12" launches level 12 unless 12 is a mission id.
    if (Cons()->IsArgNumber(1)) {
        level = LevelAgent_Z::GetLevelFromMissionId(Cons()->GetArgValue(1));
        if (level == -1) level = atoi(Arg(1));
    } else {
        level = LevelAgent_Z::GetLevelFromMissionName(Name_Z(Arg(1)));
    }
    // An unknown mission name or id ends with 1, so the console shows no help.
    if (level == -1) return 1;
    if (SaveData* record = Record()) {
        record->SetNbPlayers(1);
        record->SetCurrentPlayer(-1);
    }
    // A running game that has not ended is exited before the launch.
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent(); logic && !logic->IsEnded()) logic->ExitGame();
    if (LevelAgent_Z* agent = GetGameLevelAgent()) agent->LaunchLevel(level, 1);
    return 1;
}

char CmdFlushTheMusicSequence()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (!level) return 0;
    level->FlushMusic();
    return 1;
}

char CmdAddTheMusicToSequence()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (NbArg() < 2 || !level) return 0;
    // A missing count passes 0.
    level->AddMusic(Arg(1), NbArg() >= 3 ? Cons()->GetArgInt(2) : 0);
    return 1;
}

char CmdRtcSequence()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (NbArg() < 4 || !Cons()->IsArgNumber(1) || !level) return 0;
    // The optional fourth word is passed only when exactly five words are given; with six or more
    // it is dropped.
    level->SetRtcSequence(Cons()->GetArgInt(1), Name_Z(Arg(2)), Arg(3), NbArg() == 5 ? Arg(4) : nullptr);
    return 1;
}

char CmdRtcSequenceAdd()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (NbArg() != 2 || !level) return 0;
    level->AddRtcInSequence(Arg(1));
    return 1;
}

char CmdRtcSequenceStart()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (NbArg() != 1 || !level) return 0;
    level->StartRtcSequence();
    return 1;
}

char CmdActivateLipSync()
{
    if (NbArg() != 1) return 0;
    if (LipSyncManager_Z* lips = gData.m_pLipSyncManager) lips->SetEnabled(1);
    return 1;
}

char CmdDeactivateLipSync()
{
    if (NbArg() != 1) return 0;
    if (LipSyncManager_Z* lips = gData.m_pLipSyncManager) lips->SetEnabled(0);
    return 1;
}

char CmdScriptPlayOutro()
{
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->PlayOutro();
    return 1;
}

// ---- user commands ----------------------------------------------------------------------

// NOTE: a slot number outside the game's cut-scene table is refused with a message.
char CmdWaitEndRtc()
{
    if (NbArg() != 3 || !WorldWithGame(Arg(1))) return 0;
    World_ZHdl world(gData.m_pClassManager->GetObjectByName(Name_Z(Arg(1)), Name_Z("WORLD")));
    Game_ZHdl game = gData.m_pGameManager->GetGame(gData.m_pGameManager->GetGameIdByWorld(world));
    Game_Z* g = game;
    // The slot argument is 1-based: 1 selects index 0.
    const long slot = Cons()->GetArgInt(2) - 1;
    // A slot number of 0 or less, or one beyond the table size, is reported with the number as
    // typed.
    if (!g || slot < 0 || slot >= g->GetRtcSlots().GetSize()) {
        ConsoleReport("WaitEndRtc : no cut-scene slot %ld", slot + 1);
        return 0;
    }
    // rtc is null when the slot holds no BasicRtcAgent_Z; the console still waits then, but no
    // agent is told.
    BasicRtcAgent_Z* rtc = dynamic_cast<BasicRtcAgent_Z*>((RtcAgent_Z*)g->GetRtcSlots()[int(slot)]);
    // In generation mode nothing waits and the command succeeds at once.
    if (!Generation()) {
        Cons()->EnableFlag(CONSOLE_FLAG_WAIT);
        if (rtc) rtc->SetConsoleWait(1);
    }
    return 1;
}

char CmdKillRtc()
{
    if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(0);
    // Removes games from the front until the manager reports none; the handle check runs
    // afterwards.
    if (GameManager_Z* gm = gData.m_pGameManager)
        while (gm->GetNbGames() > 0) gm->RemoveGame(0);
    if (ClassManager_Z* cm = gData.m_pClassManager) cm->CheckHandles(0);
    return 1;
}

char CmdGenerateBFSequenceRTC()
{
    // Acts only in generation mode with a level agent, and always returns 1.
    if (LevelAgent_Z* level = GetGameLevelAgent(); level && Generation()) level->RtcBigFileGenerateSequence();
    return 1;
}

char CmdGenerateBFLevelRTC()
{
    if (LevelAgent_Z* level = GetGameLevelAgent(); level && Generation()) level->RtcBigFileGenerateLevel();
    return 1;
}

char CmdGenerateBFGameRTC()
{
    if (LevelAgent_Z* level = GetGameLevelAgent(); level && Generation()) level->RtcBigFileGenerateGame();
    return 1;
}

// A handler that does nothing, used for MainMenu, PlayVoice, PreCacheMusic, PlayRtcMusic and
// SetWhiteTexture so that scripts calling them succeed.
char CmdNothing() { return 1; }

char CmdCropOn()
{
    if (MenuManager* menu = GetGameMenuManager()) menu->StartRtc(1);
    return 1;
}

char CmdLoadCommonSound()
{
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->LoadSounds();
    return 1;
}

// NOTE: without a logic agent it returns 0.
char CmdLoadGameSound()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (!logic) return 0;
    logic->LoadSounds();
    return 1;
}

FontManager* GameFonts()
{
    ScriptManager_Z* sm = GetGameScriptManager();
    return sm ? (FontManager*)sm->GetFontManager() : nullptr;
}

char CmdLoadLocalizedFont()
{
    if (FontManager* fonts = GameFonts()) {
        // Generation mode builds every localised font; otherwise the fonts are loaded.
        if (Generation()) fonts->FontLocalizedGenerateAll();
        else fonts->FontLocalizedLoad();
    }
    return 1;
}

char CmdRegisterFontJap()
{
    if (FontManager* fonts = GameFonts()) fonts->RegisterFont();
    ScriptManager_Z* sm = GetGameScriptManager();
    if (SentenceManager* sentences = sm ? (SentenceManager*)sm->GetSentenceManager() : nullptr)
        sentences->LoadLanguage(CurrentLanguage());
    return 1;
}

// Which volumes the optional word names: bit 0 music, bit 1 sounds.
int VolumesOf(const char* word)
{
    // No word means both volumes. An unknown word gives 0, so Mute and Unmute then change nothing
    // yet still return 1.
    if (NbArg() < 2 || SameText(word, "all")) return 3;
    if (SameText(word, "music")) return 1;
    if (SameText(word, "sound")) return 2;
    return 0;
}

// Volume 0 mutes and 1 restores. The level before muting is not kept, so Unmute always sets full
// volume.
void SetVolumes(int which, f32 volume)
{
    SoundManager_Z* sound = gData.m_pSoundManager;
    if (!sound) return;
    if (which & 1) sound->SetMusicVol(volume);
    if (which & 2) sound->SetSfxVol(volume);
}

char CmdMute()
{
    SetVolumes(VolumesOf(Arg(1)), 0.0f);
    return 1;
}

char CmdUnmute()
{
    SetVolumes(VolumesOf(Arg(1)), 1.0f);
    return 1;
}

char CmdUnLock()
{
    if (SaveData* record = Record()) {
        SaveSlot slot = record->GetCurrentSlot();
        slot.SetStarted(1);
        for (int g = 0; g < SaveSlot::NB_GAMES; ++g) slot.SetGameSuccess(g, 1);
    }
    return 1;
}

char CmdSaveCurrentData()
{
    if (MenuManager* menu = GetGameMenuManager()) menu->AutoSave();
    return 1;
}

// A test command of the project, not of the game: a new story in profile slot 0, as the
// profile screen's new game leaves it. The slot becomes the current one and is cleaned; the
// mission rows are read when no level read them yet (the short start skips the common
// level), and the first phase opens.
char CmdNewStory()
{
    SaveData* record = Record();
    LevelAgent_Z* level = GetGameLevelAgent();
    if (!record || !level) return 0;
    record->SetCurrentSlotIndex(0);
    record->Clean(0);
    MissionLogicManager* missions = level->GetMissionManager();
    if (!missions) return 0;
    if (!missions->IsMissionsLoaded()) missions->LoadMissions("Missions");
    // The interaction rows are read on every call, unlike the mission rows.
    missions->LoadInteraction("Interactions");
    missions->InitMissions();
    return 1;
}

// NOTE: without a logic agent it returns 0.
char CmdEndCurrentGame()
{
    long success = 1;
    if (NbArg() >= 2) {
        // The number 0 means failure and any other number means success. A word means failure only
        // when it is Failed in any case, so "failed" fails and "lost" succeeds; with no argument
        // the game succeeds.
        if (Cons()->IsArgNumber(1)) success = Cons()->GetArgInt(1) == 0 ? 0 : 1;
        else success = SameText(Arg(1), "Failed") ? 0 : 1;
    }
    SaveData* record = Record();
    if (!record) return 0;
    SaveSlot slot = record->GetCurrentSlot();
    // Refused when the current slot runs no game (-1), except in hide mode.
    if (slot.GetGame() == -1 && slot.GetMode() != SaveSlot::MODE_HIDE) return 0;
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (!logic) return 0;
    logic->EndGame(success);
    return 1;
}

// ---- launcher commands ------------------------------------------------------------------

char CmdSetLogicAgentFor()
{
    // Like SetGameLogicAgent, but without the hide-party substitution or the cursor change.
    if (NbArg() != 3 || !WorldWithGame(Arg(1))) return 0;
    return NewLogicAgent(Arg(2)) ? 1 : 0;
}

char CmdPlayMusicExt()
{
    if (NbArg() != 2) return 0;
    // In generation mode nothing is played.
    if (Generation()) return 1;
    const char* name = Arg(1);
    char path[NAME_SIZE];
    const int n = snprintf(path, sizeof(path), "%s.WAV", name);
    // n counts the name plus four characters for .WAV, so names of 252 characters or more are
    // refused.
    if (n < 0 || n >= int(sizeof(path))) {
        ConsoleReport("PlayMusicExt : music name longer than %d characters; refused", NAME_SIZE - 5);
        return 0;
    }
    // The whole path is upper-cased, so "themeNU" becomes "THEMENU.WAV".
    for (char* c = path; *c; ++c) *c = char(toupper((unsigned char)*c));
    const size_t length = strlen(name);
    // The test reads the name as typed, so it is case-sensitive: only a final "NU" in capitals
    // plays with mode 0, and any other name plays with mode 2.
    const bool once = length >= 2 && name[length - 2] == 'N' && name[length - 1] == 'U';
    if (SoundManager_Z* sound = gData.m_pSoundManager) sound->PlayStreamSound(path, once ? 0 : 2, Node_ZHdl(), Node_ZHdl());
    return 1;
}

// "DisplayImage..." lines from a path split at its last backslash; lang puts the language id in.
char DisplayImageFrom(const char* who, const char* command, bool lang)
{
    char folder[LINE_SIZE], name[LINE_SIZE];
    if (NbArg() < 2 || !SplitPath(Arg(1), folder, name, sizeof(folder))) return 0;
    // With language 2, DATA\IMG\title.tga gives "DisplayImage DATA\IMG\VGA2_title.tga"; without
    // the language the name becomes VGA_title.tga.
    const bool ran = lang ? RunLine(who, "%s %s\\VGA%d_%s", command, folder, int(CurrentLanguage()), name)
                          : RunLine(who, "%s %s\\VGA_%s", command, folder, name);
    return ran ? 1 : 0;
}

char CmdDisplayImagePI() { return DisplayImageFrom("DisplayImagePI", "DisplayImage", false); }
char CmdDisplayImagePILang() { return DisplayImageFrom("DisplayImagePILang", "DisplayImage", true); }
char CmdDisplayImagePI2() { return DisplayImageFrom("DisplayImagePI2", "DisplayImage2", false); }

// Runs `each` for every other available language 1 to 7 made current, then restores the
// current language.
template <class Each> void ForOtherLanguages(Each each)
{
    LanguageManager_Z* languages = gData.m_pLanguageManager;
    if (!languages) return;
    const s32 current = languages->GetCurLanguageId();
    // Ids outside 1 to 7 are never visited. The current language is switched before each call, so
    // each call sees that language as current.
    for (s32 id = 1; id <= 7; ++id) {
        if (id == current || !languages->IsLanguageAvailable(id)) continue;
        languages->SetCurLanguageId(id);
        each(id);
    }
    // The language is restored even when no other language was visited.
    languages->SetCurLanguageId(current);
}

char CmdOpenImageLangBF()
{
    if (NbArg() < 3) return 0;
    char bigFile[NAME_SIZE], image[NAME_SIZE];
    snprintf(bigFile, sizeof(bigFile), "%s", Arg(1));
    snprintf(image, sizeof(image), "%s", Arg(2));
    bool ok = true;
    // In generation mode each other language's big file is opened, the image shown and the file
    // closed. A failed line is remembered in ok, but the remaining languages still run, and the
    // CloseBF result is ignored.
    if (Generation())
        ForOtherLanguages([&](s32 id) {
            ok = RunLine("OpenImageLangBF", "OpenBF DATA\\LOAD\\LANG%d\\%s", int(id), bigFile) && ok;
            ok = RunLine("OpenImageLangBF", "DisplayImagePILang %s", image) && ok;
            RunLine("OpenImageLangBF", "CloseBF");
        });
    // The current language's big file is opened last and left open. The folder number is not
    // padded, e.g. LANG3, whereas the sound commands use two digits.
    ok = RunLine("OpenImageLangBF", "OpenBF DATA\\LOAD\\LANG%d\\%s", int(CurrentLanguage()), bigFile) && ok;
    return ok ? 1 : 0;
}

char CmdRegisterLogo()
{
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (NbArg() < 2 || !logic) return 0;
    LogoLogicAgent* logo = dynamic_cast<LogoLogicAgent*>(logic);
    // NOTE: a logic agent that is no logo screen is refused with a message.
    if (!logo) {
        ConsoleReport("RegisterLogo : the logic agent is no logo screen");
        return 0;
    }
    // Without a third argument the logo is given 2.0.
    logo->AddLogoToDisplay(Arg(1), NbArg() == 3 ? Cons()->GetArgValue(2) : 2.0f);
    return 1;
}

// The per-language sound big files: in generation mode each other language's file is
// filled and its sounds unloaded; the current language's file is opened last.
template <class Unload> char OpenSoundLang(const char* who, const char* load, Unload unload)
{
    char folder[LINE_SIZE], file[LINE_SIZE], alias[NAME_SIZE];
    if (NbArg() < 3 || !SplitPath(Arg(1), folder, file, sizeof(folder))) return 0;
    // The alias is copied; an alias longer than 255 characters is cut.
    snprintf(alias, sizeof(alias), "%s", Arg(2));
    bool ok = true;
    if (Generation())
        ForOtherLanguages([&](s32 id) {
            // Language ids are padded to two digits, so DATA\SND\common.bf with language 3 opens
            // DATA\SND\LANG03\common.bf under the alias.
            ok = RunLine(who, "OpenBF %s\\LANG%02d\\%s %s", folder, int(id), file, alias) && ok;
            RunLine(who, "%s", load);
            RunLine(who, "CloseBF");
            // Runs after each language's file is closed, before the next language is made current.
            unload();
        });
    ok = RunLine(who, "OpenBF %s\\LANG%02d\\%s %s", folder, int(CurrentLanguage()), file, alias) && ok;
    return ok ? 1 : 0;
}

char CmdOpenCommonSoundLangBF()
{
    return OpenSoundLang("OpenCommonSoundLangBF", "LoadCommonSound", [] {
        if (LevelAgent_Z* level = GetGameLevelAgent()) level->UnLoadSounds();
    });
}

char CmdOpenSoundLangBF()
{
    return OpenSoundLang("OpenSoundLangBF", "LoadGameSound", [] {
        if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->UnLoadSoundsFiles();
    });
}

char CmdAddCharacter()
{
    if (NbArg() < 2) return 0;
    if (ScriptManager_Z* sm = GetGameScriptManager()) sm->AddCharacter(Arg(1));
    return 1;
}

char CmdAddParametersForGame()
{
    if (NbArg() < 2) return 0;
    if (ScriptManager_Z* sm = GetGameScriptManager()) sm->AddGameParameters(Arg(1));
    return 1;
}

char CmdAddHUDFile()
{
    if (NbArg() < 2) return 0;
    if (ScriptManager_Z* sm = GetGameScriptManager()) sm->AddHUDFile(Arg(1));
    return 1;
}

// One console command: the name typed, its handler and its help text.
struct CommandRow {
    const char* name;
    ConsoleCommand_Z handler;
    const char* help;
};

const CommandRow kScriptCommands[] = {
    {"SetGameLogicAgent", CmdSetGameLogicAgent, NO_COMMENT},
    {"ExplainTheGame", CmdExplainTheGame, NO_COMMENT},
    {"AddExplainSound", CmdAddExplainSound, "AddExplainSound <SoundIndex>"},
    {"SetExplainSentence", CmdSetExplainSentence, "SetExplainSentence <SentenceId>"},
    {"StartTheGame", CmdStartTheGame, NO_COMMENT},
    {"SetCurrentPlayer", CmdSetCurrentPlayer, NO_COMMENT},
    {"PlayTheMusic", CmdPlayTheMusic, NO_COMMENT},
    {"ReturnToMainMenu", CmdReturnToMainMenu, NO_COMMENT},
    {"SelectCharacterForPlayer", CmdSelectCharacterForPlayer, NO_COMMENT},
    {"LaunchLevel", CmdLaunchLevel, "LaunchLevel <Number> or <Name> with :"},
    {"FlushTheMusicSequence", CmdFlushTheMusicSequence, NO_COMMENT},
    {"AddTheMusicToSequence", CmdAddTheMusicToSequence, "AddTheMusicToSequence <Name> <nbTime>"},
    {"RtcSequence", CmdRtcSequence, "RtcSequence <Nb> <RtcAgent>"},
    {"RtcSequenceAdd", CmdRtcSequenceAdd, "RtcSequenceAdd <Id>"},
    {"RtcSequenceStart", CmdRtcSequenceStart, NO_COMMENT},
    {"ActivateLipSync", CmdActivateLipSync, NO_COMMENT},
    {"DeactivateLipSync", CmdDeactivateLipSync, NO_COMMENT},
    {"ScriptPlayOutro", CmdScriptPlayOutro, NO_COMMENT},
};

const CommandRow kUserCommands[] = {
    {"WaitEndRtc", CmdWaitEndRtc, NO_COMMENT},
    {"KillRtc", CmdKillRtc, NO_COMMENT},
    {"GenerateBFSequenceRTC", CmdGenerateBFSequenceRTC, NO_COMMENT},
    {"GenerateBFLevelRTC", CmdGenerateBFLevelRTC, NO_COMMENT},
    {"GenerateBFGameRTC", CmdGenerateBFGameRTC, NO_COMMENT},
    {"MainMenu", CmdNothing, NO_COMMENT},
    {"CropOn", CmdCropOn, NO_COMMENT},
    {"PlayVoice", CmdNothing, NO_COMMENT},
    {"PreCacheMusic", CmdNothing, NO_COMMENT},
    {"PlayRtcMusic", CmdNothing, NO_COMMENT},
    {"LoadCommonSound", CmdLoadCommonSound, NO_COMMENT},
    {"LoadGameSound", CmdLoadGameSound, NO_COMMENT},
    {"LoadLocalizedFont", CmdLoadLocalizedFont, NO_COMMENT},
    {"RegisterFontJap", CmdRegisterFontJap, NO_COMMENT},
    {"Mute", CmdMute, "Mute [music/sound/all]"},
    {"Unmute", CmdUnmute, "Unmute [music/sound/all]"},
    {"UnLock", CmdUnLock, NO_COMMENT},
    {"SaveCurrentData", CmdSaveCurrentData, NO_COMMENT},
    {"EndCurrentGame", CmdEndCurrentGame, "EndCurrentGame <0/1 Fail/Success>"},
};

// The project's own test commands (README), beside the game's.
const CommandRow kProjectCommands[] = {
    {"NewStory", CmdNewStory, "NewStory: profile slot 0 current and cleaned, the missions' first phase open"},
};

const CommandRow kLauncherCommands[] = {
    {"SetLogicAgentFor", CmdSetLogicAgentFor, NO_COMMENT},
    {"PlayMusicExt", CmdPlayMusicExt, NO_COMMENT},
    {"DisplayImagePI", CmdDisplayImagePI, NO_COMMENT},
    {"DisplayImagePILang", CmdDisplayImagePILang, NO_COMMENT},
    {"DisplayImagePI2", CmdDisplayImagePI2, NO_COMMENT},
    {"OpenImageLangBF", CmdOpenImageLangBF, NO_COMMENT},
    {"RegisterLogo", CmdRegisterLogo, NO_COMMENT},
    {"OpenCommonSoundLangBF", CmdOpenCommonSoundLangBF, NO_COMMENT},
    {"OpenSoundLangBF", CmdOpenSoundLangBF, NO_COMMENT},
    {"AddCharacter", CmdAddCharacter, NO_COMMENT},
    {"AddParametersForGame", CmdAddParametersForGame, NO_COMMENT},
    {"AddHUDFile", CmdAddHUDFile, NO_COMMENT},
    {"SetWhiteTexture", CmdNothing, NO_COMMENT},
};

// N is taken from the array, so no count is passed; nothing is added without a console.
template <size_t N> void AddCommands(const CommandRow (&rows)[N])
{
    Console_Z* console = gData.m_pConsole;
    if (!console) return;
    for (const CommandRow& r : rows) console->AddCommand(r.name, r.handler, r.help);
}

} // namespace

void RegisterExternalScriptCommands() { AddCommands(kScriptCommands); }
void RegisterUserCommand()
{
    // The project's commands are registered right after the user commands, in the same call.
    AddCommands(kUserCommands);
    AddCommands(kProjectCommands);
}
void RegisterGameLauncherCommand() { AddCommands(kLauncherCommands); }
