// The game's console commands: every one registered, and their effects and refusals.
#include "Support/LogicTestEnv.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Services/SoundManager_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace GameCommands_testSuite {

// Logs the volumes and streams asked of it.
class VolumeSound : public GameTestSound {
public:
    // Each setter keeps only the last volume it was given. Both fields start at 1.0f, so any
    // channel a command leaves alone still reads 1 when the mute tests check it.
    void SetMusicVol(float v) override { music = v; }
    void SetSfxVol(float v) override { sfx = v; }
    // Each call is stored as one "PATH flags" string, so a test can compare the whole sequence of
    // streams, flags included, in a single equality check.
    s32 PlayStreamSound(const char* path, unsigned long flags, const Node_ZHdl&, Node_ZHdl) override
    {
        streams.push_back(std::string(path) + " " + std::to_string(flags));
        return 0;
    }
    float music = 1.0f, sfx = 1.0f;
    std::vector<std::string> streams;
};

// A logic agent that lets the base class handle EndGame first and then records the result. Tests
// can then see both which result a command passed and how many times EndGame was reached.
class EndLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(EndLogic, BaseLogicAgent_Z)
public:
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<EndLogic>({}); }
    void EndGame(long result) override
    {
        BaseLogicAgent_Z::EndGame(result);
        results.push_back(result);
    }
    std::vector<long> results;
};

// Installs the recording sound object as the global sound manager, keeping the previous pointer in
// kept. It also registers EndLogic so that commands and NewLogic can create it by class name.
class CommandEnv : public LogicTestEnv {
public:
    CommandEnv()
    {
        kept = gData.m_pSoundManager;
        gData.m_pSoundManager = &sound;
        EndLogic::InitClass();
        cm().Register<EndLogic>("EndLogic", "BaseLogicAgent_Z");
    }
    // Teardown runs in reverse order. It clears the logic agent before removing the agents, so the
    // script manager holds no handle to a removed agent. It then removes every agent a test pushed
    // into agents, cleans the class and restores the saved sound manager.
    ~CommandEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        for (ABC_AgentHdl& a : agents) sm->RemoveAgent(a);
        agents.clear();
        EndLogic::CleanClass();
        gData.m_pSoundManager = kept;
    }
    // Creates an EndLogic and makes it the current logic agent. The handle stays in agents so the
    // destructor can remove it. The static_cast relies on the agent having been created from the
    // "EndLogic" class name.
    EndLogic& NewLogic()
    {
        agents.push_back(sm->NewAgent(Name_Z("EndLogic"), nullptr));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agents.back()));
        return *static_cast<EndLogic*>(agents.back().GetPtr());
    }
    // A world "Main" with a game.
    void MainGame()
    {
        World_ZHdl w = NewWorld("Main");
        // Because this ASSERT_TRUE sits in a helper, a failure only leaves MainGame; the calling
        // test keeps running.
        ASSERT_TRUE(gm().AddGame(w, "Main", 1, 1, Name_Z("CameraAgent_Z")));
    }
    VolumeSound sound;
    SoundManager_Z* kept = nullptr;
    std::vector<ABC_AgentHdl> agents;
};

// The test only checks that no command is reported as unknown. Commands that refuse their empty
// arguments still pass, because a refusal is not an unknown command.
TEST(GameCommands, AllFortyEightAreRegistered)
{
    CommandEnv env;
    const char* names[] = {
        "SetGameLogicAgent", "ExplainTheGame", "StartTheGame", "SetCurrentPlayer", "PlayTheMusic",
        "ReturnToMainMenu", "SelectCharacterForPlayer", "LaunchLevel", "FlushTheMusicSequence",
        "AddTheMusicToSequence", "RtcSequence", "RtcSequenceAdd", "RtcSequenceStart", "ActivateLipSync",
        "DeactivateLipSync", "ScriptPlayOutro", "WaitEndRtc", "KillRtc", "GenerateBFSequenceRTC",
        "GenerateBFLevelRTC", "GenerateBFGameRTC", "MainMenu", "CropOn", "PlayVoice", "PreCacheMusic",
        "PlayRtcMusic", "LoadCommonSound", "LoadGameSound", "LoadLocalizedFont", "RegisterFontJap", "Mute",
        "Unmute", "UnLock", "SaveCurrentData", "EndCurrentGame", "SetLogicAgentFor", "PlayMusicExt",
        "DisplayImagePI", "DisplayImagePILang", "DisplayImagePI2", "OpenImageLangBF", "RegisterLogo",
        "OpenCommonSoundLangBF", "OpenSoundLangBF", "AddCharacter", "AddParametersForGame", "AddHUDFile",
        "SetWhiteTexture",
    };
    // Keeps the test's name true if a command is added to or dropped from the list.
    ASSERT_EQ(std::size(names), 48u);
    for (const char* name : names) {
        // The console is cleared before each name, so an earlier command's message cannot be read
        // as this one's.
        env.console.Clear();
        env.Run(name);
        EXPECT_FALSE(env.Said("Unknown command")) << name;
    }
}

TEST(GameCommands, MuteAndUnmuteByWord)
{
    // The word after Mute is matched without regard to case. No word mutes both channels. An
    // unknown word mutes neither, yet the command is still not refused.
    const struct { const char* mute; float music, sfx; } cases[] = {
        {"Mute Music", 0.0f, 1.0f}, {"Mute sound", 1.0f, 0.0f}, {"Mute ALL", 0.0f, 0.0f},
        {"Mute", 0.0f, 0.0f},       {"Mute other", 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mute);
        // A fresh environment for each case lets the volumes start at 1.0f.
        CommandEnv env;
        EXPECT_FALSE(env.Refused(c.mute, "Mute [music/sound/all]"));
        EXPECT_EQ(env.sound.music, c.music);
        EXPECT_EQ(env.sound.sfx, c.sfx);
        env.Run("Unmute");
        EXPECT_EQ(env.sound.music, 1.0f);
        EXPECT_EQ(env.sound.sfx, 1.0f);
    }
    // After both channels are muted, "Unmute music" restores only the music volume; sound effects
    // stay at 0.
    CommandEnv env;
    env.Run("Mute");
    env.Run("Unmute music");
    EXPECT_EQ(env.sound.music, 1.0f);
    EXPECT_EQ(env.sound.sfx, 0.0f);
}

TEST(GameCommands, UnLockOpensEveryGameOfTheCurrentSlot)
{
    CommandEnv env;
    // Only the current slot is unlocked: slot 1 is started and has every game succeeded, while
    // slot 0 stays unstarted.
    env.record().SetCurrentSlotIndex(1);
    env.Run("UnLock");
    SaveSlot slot = env.record().GetSlot(1);
    EXPECT_EQ(slot.IsStarted(), 1);
    for (int g = 0; g < SaveSlot::NB_GAMES; ++g) EXPECT_EQ(slot.GetGameSuccess(g), 1) << g;
    EXPECT_EQ(env.record().GetSlot(0).IsStarted(), 0);
}

TEST(GameCommands, EndCurrentGameTakesTheResultAndNeedsAGame)
{
    // "failed" in any case and "0" give result 0. "1", "won" and no word at all give 1.
    const struct { const char* line; long result; } cases[] = {
        {"EndCurrentGame failed", 0}, {"EndCurrentGame FAILED", 0}, {"EndCurrentGame 0", 0},
        {"EndCurrentGame 1", 1},      {"EndCurrentGame won", 1},    {"EndCurrentGame", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CommandEnv env;
        EndLogic& logic = env.NewLogic();
        // Puts a game in play in the current slot; otherwise the command is refused.
        env.record().GetCurrentSlot().SetGame(3);
        EXPECT_FALSE(env.Refused(c.line, "EndCurrentGame <0/1 Fail/Success>"));
        // Exactly one EndGame call per line, carrying the parsed result.
        EXPECT_EQ(logic.results, std::vector<long>{c.result});
    }
    CommandEnv env;
    EndLogic& logic = env.NewLogic();
    // The three checks run in this order. First, a fresh slot with no game is refused. Next, hide
    // mode is accepted without a game. Last, no logic agent is refused. A results size of 1 shows
    // that neither refusal reached EndGame.
    EXPECT_TRUE(env.Refused("EndCurrentGame 1", "EndCurrentGame <0/1 Fail/Success>"));   // no game in play
    env.record().GetCurrentSlot().SetMode(SaveSlot::MODE_HIDE);
    EXPECT_FALSE(env.Refused("EndCurrentGame 1", "EndCurrentGame <0/1 Fail/Success>"));  // the party
    EXPECT_EQ(logic.results.size(), 1u);
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl());
    EXPECT_TRUE(env.Refused("EndCurrentGame 1", "EndCurrentGame <0/1 Fail/Success>"));   // no logic agent
}

TEST(GameCommands, SetGameLogicAgentNeedsAWorldWithAGameAndSubstitutesTheParty)
{
    CommandEnv env;
    // Refusals come in this order: missing world, missing class name, then a class that is not a
    // logic agent, which gets its own message. Only a valid one creates the agent, bound to the
    // world's game 0.
    EXPECT_TRUE(env.Refused("SetGameLogicAgent Main EndLogic"));   // no such world yet
    env.MainGame();
    EXPECT_TRUE(env.Refused("SetGameLogicAgent Main"));
    EXPECT_TRUE(env.Refused("SetGameLogicAgent Main World"));      // not a logic agent class
    EXPECT_TRUE(env.Said("SetGameLogicAgent : World is no logic agent class"));
    EXPECT_FALSE(env.Refused("SetGameLogicAgent Main EndLogic"));
    ASSERT_TRUE(env.sm->GetLogicAgent().IsValid());
    EXPECT_EQ(env.cm().GetClassName(env.sm->GetLogicAgent()), Name_Z("EndLogic"));
    EXPECT_EQ(env.sm->GetLogicAgent()->GetGame().GetPtr(), env.gm().GetGame(0).GetPtr());
    // Agents created by commands are pushed into agents so that the destructor removes them.
    env.agents.push_back(ABC_AgentHdl(env.sm->GetLogicAgent()));

    // In hide mode, SetGameLogicAgent replaces the requested class with HidePartyGameAgent_Z.
    // SetLogicAgentFor still creates the named class.
    env.record().GetCurrentSlot().SetMode(SaveSlot::MODE_HIDE);
    EXPECT_FALSE(env.Refused("SetGameLogicAgent Main EndLogic"));
    EXPECT_EQ(env.cm().GetClassName(env.sm->GetLogicAgent()), Name_Z("HidePartyGameAgent_Z"));
    env.agents.push_back(ABC_AgentHdl(env.sm->GetLogicAgent()));
    EXPECT_FALSE(env.Refused("SetLogicAgentFor Main EndLogic"));   // no party substitute
    EXPECT_EQ(env.cm().GetClassName(env.sm->GetLogicAgent()), Name_Z("EndLogic"));
    env.agents.push_back(ABC_AgentHdl(env.sm->GetLogicAgent()));
    // The logic agent is cleared and the game removed here, before the environment's destructor
    // runs.
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl());
    env.gm().RemoveGame(0);
}

TEST(GameCommands, PlayMusicExtLoopsUnlessTheNameEndsInCapitalNU)
{
    CommandEnv env;
    // Names are upper-cased and given ".WAV". The loop test looks at the original argument: "xnu"
    // still loops with flags 2, while "xNU" plays once with flags 0.
    env.Run("PlayMusicExt xnu");
    env.Run("PlayMusicExt xNU");
    env.Run("PlayMusicExt Theme");
    EXPECT_EQ(env.sound.streams, (std::vector<std::string>{"XNU.WAV 2", "XNU.WAV 0", "THEME.WAV 2"}));
    EXPECT_TRUE(env.Refused("PlayMusicExt"));
}

TEST(GameCommands, CommandsThatNeedWhatIsMissingReturnZero)
{
    CommandEnv env;
    // With no logic agent, every listed line is refused. The ones naming a path without a
    // backslash are refused too.
    const char* refused[] = {
        "SetCurrentPlayer Pommet", "LoadGameSound", "RegisterLogo Logo1", "SelectCharacterForPlayer 1",
        "ExplainTheGame", "StartTheGame", "DisplayImagePI NoBackslash", "OpenSoundLangBF NoBackslash Alias",
        "AddCharacter",
    };
    for (const char* line : refused) EXPECT_TRUE(env.Refused(line)) << line;
    // A count that is not a number is refused with the usage text.
    EXPECT_TRUE(env.Refused("RtcSequence x Agent Text", "RtcSequence <Nb> <RtcAgent>"));
    EndLogic& logic = env.NewLogic();
    // With a logic agent present, RegisterLogo still needs a logo screen. SetCurrentPlayer needs a
    // model name, except in hide mode.
    EXPECT_TRUE(env.Refused("RegisterLogo Logo1"));                // no logo screen
    EXPECT_TRUE(env.Refused("SetCurrentPlayer"));                  // no model name outside the party
    EXPECT_FALSE(env.Refused("SetCurrentPlayer Pommet"));
    EXPECT_FALSE(env.Refused("LoadGameSound"));
    env.record().GetCurrentSlot().SetMode(SaveSlot::MODE_HIDE);
    EXPECT_FALSE(env.Refused("SetCurrentPlayer"));
    // Shows that none of these commands ended the game.
    EXPECT_EQ(logic.IsEnded(), 0);
}

TEST(GameCommands, ImageCommandsBuildTheirLinesInSizedBuffers)
{
    CommandEnv env;
    env.Run("DisplayImagePI Pics\\Sub\\Title");
    // "VGA_" is put in front of the last path component only; the earlier folders are kept.
    EXPECT_TRUE(env.Said("> DisplayImage Pics\\Sub\\VGA_Title"));
    env.Run("DisplayImagePI2 Pics\\Title");
    EXPECT_TRUE(env.Said("> DisplayImage2 Pics\\VGA_Title"));
    env.Run("DisplayImagePILang Pics\\Title");
    // The Lang variant puts the language id between VGA and the underscore, using 1 when there is
    // no language manager.
    EXPECT_TRUE(env.Said("> DisplayImage Pics\\VGA" + std::to_string(gData.m_pLanguageManager ? gData.m_pLanguageManager->GetCurLanguageId() : 1) + "_Title"));
    // Two words of 127 characters make a line longer than the buffer.
    const std::string tooLong = "OpenSoundLangBF " + std::string(60, 'f') + "\\" + std::string(66, 'n') + " " +
                                std::string(127, 'a');
    EXPECT_TRUE(env.Refused(tooLong.c_str()));
    EXPECT_TRUE(env.Said("OpenSoundLangBF : command line longer than 255 characters; refused"));
}

} // namespace GameCommands_testSuite
