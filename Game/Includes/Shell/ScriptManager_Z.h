// ScriptManager_Z: the game's agent runtime (gData.m_pScriptManager). Created by the game
// hook GameProgramInit, deleted by GameProgramClose. Through it the game reaches the current
// logic agent, the level agent, the HUD-side managers, the main game, the character
// descriptions and the game parameter sets. Main thread only.
// Least form: the managers it makes are least forms of their own; the game's script
// commands come with the game's console commands.
#pragma once
#include "Agents/ABC_ScriptManager.h"
#include "Core/DynArray_Z.h"
#include "Core/StaticArray_Z.h"
#include "Core/Math_Z.h"
#include "Move/Spline_Z.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/MenuManager.h"
#include "Shell/CharacterDescription.h"
#include "Shell/GameParameters.h"
#include "Hud/FontManager.h"
#include "Hud/SentenceManager.h"
#include "Hud/InGameManager.h"

class Param_Z;

class ScriptManager_Z : public ABC_ScriptManager {
public:
    // Declares and registers the game's agent classes, builds the script input contexts
    // (the script input manager must exist) and registers the game's script commands.
                    ScriptManager_Z();
                    ~ScriptManager_Z() override;
    // The base's, then the level agent and the font, sentence, menu and HUD managers, then
    // the symbol headers.
    void            Init() override;
    void            MarkHandles() override;
    void            ReadEnumFromFiles() override;   // the engine's headers, then the game's
    // A note-track message line (name, then up to 15 arguments) made a message; an unknown
    // name leaves the message as it was.
    void            NoteTrackInterpMessage(StaticArray_Z<Param_Z, 16>& params, Message_Z& message) override;
    u32             MateriaInterpColFlag(const char* word) override;
    void            InitWorld(const World_ZHdl& world) override;
    void            AfterInitWorld(const World_ZHdl& world) override;
    void            UpdateIndependentResources(const World_ZHdl& world) override;
    void            InterpBoot() override;          // "Source Boot.tsc"
    void            InterpStart() override;         // "Source Script\Startup\Start.tsc"

    // Logic agent and main game.
    void            SetLogicAgent(const BaseLogicAgent_ZHdl& agent);   // and SetGame(main game)
    const BaseLogicAgent_ZHdl& GetLogicAgent() const { return m_LogicAgent; }
    const LevelAgent_ZHdl& GetLevelAgent() const    { return m_LevelAgent; }
    const FontManagerHdl& GetFontManager() const    { return m_FontManager; }
    const SentenceManagerHdl& GetSentenceManager() const { return m_SentenceManager; }
    Game_ZHdl       GetMainGame() const;            // the first game; null without games
    // The logic agent's player count; 0 (with a message) without a logic agent.
    s32             GetNbPlayer();

    // Character descriptions, game parameter sets and HUD files, by resource path.
    void            AddCharacter(const char* name);         // "%s>Characters>%s" with the DF path
    void            AddGameParameters(const char* name);    // "%s>Parameters>%s"
    void            AddHUDFile(const char* name);           // "DB:>HUD>%s", to the HUD manager
    const CharacterDescriptionHdl& GetCharDescFromLodName(const Name_Z& model) const;   // first match
    const GameParametersHdl& GetGameParametersFromName(const char* name) const;        // exact case
    // A null handle (with a message) outside the list.
    const GameParametersHdl& GetGameParameters(long index) const;
    s32             GetNbCharDesc() const           { return m_CharDescs.GetSize(); }
    const CharacterDescriptionHdl& GetCharDesc(int i) const { return m_CharDescs[i]; }
    s32             GetNbGameParameters() const     { return m_GameParams.GetSize(); }

    // The world's splines: the camera spline ("CAMERA_SPLINE") and the lap spline
    // ("LAP_SPLINE", looked up from level 1 on) with its box.
    const Spline_ZHdl& GetCameraSpline() const      { return m_CameraSpline; }
    f32             GetCameraSplineLength() const   { return m_fCameraSplineLength; }
    const Spline_ZHdl& GetLapSpline() const         { return m_LapSpline; }
    const Vec3f&    GetLapBBoxMin() const           { return m_LapBBoxMin; }
    const Vec3f&    GetLapBBoxMax() const           { return m_LapBBoxMax; }
    const Vec3f&    GetLapBBoxSize() const          { return m_LapBBoxSize; }
    void            ComputeLapBBox();
    // The interaction camera of every searchable object from its spline's commands.
    void            GetCameraInfosFromSpline(const World_ZHdl& world);

    MenuManagerHdl  m_MenuManager;                  // read directly by the Parts that use them
    InGameManagerHdl m_InGameManager;

private:
    BaseLogicAgent_ZHdl m_LogicAgent;
    LevelAgent_ZHdl m_LevelAgent;
    FontManagerHdl  m_FontManager;
    SentenceManagerHdl m_SentenceManager;
    Spline_ZHdl     m_LapSpline;
    Spline_ZHdl     m_CameraSpline;
    f32             m_fCameraSplineLength = 0.0f;
    Vec3f           m_LapBBoxMin;
    Vec3f           m_LapBBoxMax;
    Vec3f           m_LapBBoxSize;
    DynArray_Z<CharacterDescriptionHdl, 10> m_CharDescs;
    DynArray_Z<GameParametersHdl, 10> m_GameParams;
};

// The game's console commands: the 16 script commands (the ScriptManager_Z constructor
// registers them), then the 19 user and the 13 launcher commands (RegisterGameCommands, at
// the end of the engine's command registration).
void RegisterExternalScriptCommands();
void RegisterUserCommand();
void RegisterGameLauncherCommand();

// The game's script manager in its gData slot; null when the slot holds none (engine tests).
ScriptManager_Z* GetGameScriptManager();
// The script manager's main game; null without one.
Game_ZHdl       GetGameMainGame();
// The current logic agent, the level agent and the menu manager; null when missing.
BaseLogicAgent_Z* GetGameLogicAgent();
LevelAgent_Z*   GetGameLevelAgent();
MenuManager*    GetGameMenuManager();
