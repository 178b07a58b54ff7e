// The start-up logos: one big file per picture, streamed in when its turn comes, faded in and
// out around its duration by the menu manager.
#include "Shell/LogoLogicAgent.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/RVLGlobals.h"
#include "ABC_Message_Game.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool LogoGeneration()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

void LogoCommand(const char* line)
{
    if (Console_Z* console = gData.m_pConsole) console->InterpCommand(line);
}

} // namespace

LogoLogicAgent::~LogoLogicAgent()
{
    // The updater is pointed away from this agent before the agent is destroyed.
    if (AgentUpdaterManipulator* updater = m_Updater) updater->SetTarget(nullptr);
}

void LogoLogicAgent::InitClass()
{
    BaseLogicAgent_Z::InitClass();
    DeclareClass<LogoLogicAgent>({&LogoLogicAgent::BigFileLoaded});
}

void LogoLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    // The updater started here is deactivated by ExitGame and loses its target in the destructor.
    m_Updater = AgentUpdaterManipulator::Start(this);
    SetFlags(AGENT_FLAG_LOGO);
    m_nCurrent = 0;
    m_fElapsed = 0.0f;
}

int LogoLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    for (int i = 0; i < m_Logos.GetSize(); ++i)
        if (BaseObject_Z* picture = m_Logos[i].picture) picture->MarkHandles();
    if (BaseObject_Z* updater = m_Updater) updater->MarkHandles();
    return 1;
}

int LogoLogicAgent::BigFileLoaded(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&LogoLogicAgent::BigFileLoaded, call, b, {}, MSG_BIGFILE_LOADED,
                           &LogoLogicAgent::OnBigFileLoaded);
}

void LogoLogicAgent::OnBigFileLoaded()
{
    // Marks the current logo's bank as loaded (state 1). Update waits for this before looking up
    // the picture.
    if (m_nCurrent < m_Logos.GetSize()) m_Logos[m_nCurrent].state = 1;
}

void LogoLogicAgent::AddLogoToDisplay(const char* path, f32 duration)
{
    if (!path) return;
    const char* slash = strrchr(path, '\\');
    if (!slash) return;
    Logo logo;
    logo.duration = duration;
    // Example: "LOGOS\\Studio" becomes "DB:>LOGOS\\VGA_Studio.TGA". A path without a backslash is
    // ignored; one too long for logo.path is reported and dropped.
    const int n = snprintf(logo.path, sizeof(logo.path), "DB:>%.*s\\VGA_%s.TGA", int(slash - path), path, slash + 1);
    if (n < 0 || n >= int(sizeof(logo.path))) {
        ConsoleReport("LogoLogicAgent : logo path %.64s... longer than %d characters; refused", path, PATH_SIZE - 1);
        return;
    }
    m_Logos.Add(logo);
}

void LogoLogicAgent::PrepareGame()
{
    BaseLogicAgent_Z::PrepareGame();
    if (GameManager_Z* gm = gData.m_pGameManager; gm && m_Game.IsValid()) gm->SwitchGameToMono(gm->GetGameId(m_Game));
    StartGame();
}

void LogoLogicAgent::ExitGame()
{
    if (LogoGeneration()) return;
    if (LevelAgent_Z* level = GetGameLevelAgent()) {
        const MenuManager* menu = GetGameMenuManager();
        // Sets follow level 1 when the menu reports a valid save, 2 otherwise, then launches level
        // 0 (the common startup script) without a fade. In write mode nothing happens, not even
        // the base exit.
        level->SetFollowLevel(menu && menu->IsSaveValid() ? 1 : 2);
        level->LaunchLevel(0, 0);
    }
    BaseLogicAgent_Z::ExitGame();
    if (AgentUpdaterManipulator* updater = m_Updater) updater->Deactivate();
}

f32 LogoLogicAgent::FadeValue(f32 t, f32 d)
{
    // Dim falls from 1 to 0 over FADE_TIME, stays 0 for the display duration d, then rises back to
    // 1 over another FADE_TIME. At t = FADE_TIME / 2 it is 0.5.
    if (t <= FADE_TIME) return std::clamp(1.0f - t / FADE_TIME, 0.0f, 1.0f);
    if (t < FADE_TIME + d) return 0.0f;
    return std::clamp((t - (FADE_TIME + d)) / FADE_TIME, 0.0f, 1.0f);
}

void LogoLogicAgent::SetLogo(const Bitmap_ZHdl& picture, f32 dim)
{
    if (MenuManager* menu = GetGameMenuManager()) menu->SetLogoToDraw(picture, dim);
}

void LogoLogicAgent::Update(float dt)
{
    // Each pass works on the current logo until one has a picture. A logo with duration 0, or
    // whose picture cannot be found, is skipped.
    for (;;) {
        if (m_nCurrent >= m_Logos.GetSize()) return;
        if (!m_Logos[m_nCurrent].picture.IsValid()) {
            // NOTE: a skipped last logo ends the sequence as a shown one does; left at the end
            // of the list, the boot would stay black for good.
            auto skip = [this] {
                ++m_nCurrent;
                if (m_nCurrent < m_Logos.GetSize()) return;
                SetLogo(Bitmap_ZHdl(), 1.0f);
                ExitGame();
            };
            if (m_Logos[m_nCurrent].duration == 0.0f) {
                skip();
                return;
            }
            ClassManager_Z* cm = gData.m_pClassManager;
            // State -1 opens the logo's bank, named by its index (logo 2 opens DATA\LOAD\LOGO2),
            // and moves to 0 to wait for MSG_BIGFILE_LOADED.
            if (m_Logos[m_nCurrent].state == -1) {
                m_Logos[m_nCurrent].state = 0;
                char line[64];
                snprintf(line, sizeof(line), "OpenBF DATA\\LOAD\\LOGO%ld StreamGameAgent_Z", m_nCurrent);
                LogoCommand(line);
                // Outside read mode no stream reports: the picture is looked up at once.
                if (!cm || !cm->GetReadMode()) m_Logos[m_nCurrent].state = 1;
            }
            if (m_Logos[m_nCurrent].state != 1) return;
            Bitmap_ZHdl picture = cm ? Bitmap_ZHdl(cm->GetResourceObject(m_Logos[m_nCurrent].path)) : Bitmap_ZHdl();
            // The bank is closed and the display turned back on whether or not the picture was
            // found.
            LogoCommand("CloseBF");
            CmdDisplayOn();
            if (!picture.IsValid()) {
                skip();
                return;
            }
            m_Logos[m_nCurrent].picture = picture;
            // In write mode every picture is loaded in turn and none is shown.
            if (LogoGeneration()) {
                ++m_nCurrent;
                continue;
            }
        }
        break;
    }
    m_fElapsed += dt;
    const f32 duration = m_Logos[m_nCurrent].duration;
    f32 dim = FadeValue(m_fElapsed, duration);
    // A logo's full time is two fades plus its duration. The next logo then starts fully dimmed
    // with the clock reset; after the last one, the drawn logo is cleared and the game exits.
    if (m_fElapsed >= 2.0f * FADE_TIME + duration) {
        ++m_nCurrent;
        if (m_nCurrent >= m_Logos.GetSize()) {
            SetLogo(Bitmap_ZHdl(), 1.0f);
            ExitGame();
            return;
        }
        m_fElapsed = 0.0f;
        dim = 1.0f;
    }
    SetLogo(m_Logos[m_nCurrent].picture, dim);
}
