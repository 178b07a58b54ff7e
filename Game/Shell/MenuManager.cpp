/*
 * Runs the pause-group menu manager. Each frame it draws a fade quad, then a logo, then any error
 * text, and it loads and saves the single game save. Init registers the manager with the overlay
 * viewport, wires the disc and remote error callbacks, creates the paddle and disc-error objects,
 * and loads the save before activating. The save buffer holds a big-endian status word followed by
 * the SaveData record, and both AutoLoad and AutoSave pass through it. StartFade arms a fade,
 * DrawFadeIn advances it each frame, and FadeEnded decides what comes next. In the class manager's
 * write mode, Update walks through aidLevels instead.
 */
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "ABC_Message_Game.h"
#include <cstdio>
#include <cstring>

namespace {

// Name of the single save file that AutoSave and AutoLoad query, load and write.
constexpr const char* SAVE_NAME = "save";
// QueryFile answer, or GetLastError code, on which the card is formatted before the save is
// written or queried again.
constexpr long SAVE_ANSWER_FORMAT = 3;

// True only when a home button manager exists and its menu state is 1. While it is true,
// DrawFadeIn still draws the quad but holds its alpha.
bool HomeMenuShowing()
{
    const HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    return home && home->m_nMenuState == 1;
}

// Write mode switches Update into the automatic level walk.
bool GenerationMode()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetWriteMode();
}

} // namespace

// Every level but the intro, the outro and the options screen.
const s32 MenuManager::aidLevels[NB_GEN_LEVELS] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15,
                                                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

MenuManager::~MenuManager()
{
    // The callbacks must not reach a deleted menu manager.
    MenuManager* self = this;
    // The swap succeeds only while this object is still the registered one. If another menu
    // manager registered since, its static callbacks are left in place.
    if (m_pSelfPointer.compare_exchange_strong(self, nullptr)) {
        DVDHandler::m_errReportCb = nullptr;
        DVDHandler::m_errResolutionCb = nullptr;
        DVDHandler::m_bErrorCbReady = 0;
        PaddleManager::m_errReportCb = nullptr;
        PaddleManager::m_errResolutionCb = nullptr;
    }
}

void MenuManager::Init()
{
    Activable_Z::Init();
    SetGroup(ACTIVABLE_GROUP_PAUSE);
    // Without a renderer, the screen size keeps whatever values it had before Init.
    if (Renderer_Z* r = gData.m_pRenderer) {
        if (Viewport_Z* overlay = r->GetViewport(Renderer_Z::OVERLAY_VIEWPORT)) overlay->RegisterManip(GetHandle());
        m_nScreenWidth = r->GetScreenWidth();
        m_nScreenHeight = r->GetScreenHeight();
    }
    // Fade state starts idle and fully clear, so DrawFadeIn draws nothing until StartFade runs.
    m_bFadeRunning = 0;
    m_bFadeIn = 0;
    m_nFadeCount = 0;
    m_nHandOn = 0;
    m_FadeColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    m_fOpaque = FADE_OPAQUE;
    m_fClear = FADE_CLEAR;
    // The walk index starts at -1 so that Update's first advance lands on aidLevels[0].
    m_nGenLevel = -1;
    m_nGenFrame = 0;
    // DVDErrorInit points m_pSelfPointer at this object and records the calling thread as the main
    // thread. From here on, the error callbacks can reach this object.
    DVDErrorInit();
    PADErrorInit();
    if (ClassManager_Z* cm = gData.m_pClassManager) {
        m_PaddleManager = cm->NewObject("PaddleManager");
        if (PaddleManager* p = m_PaddleManager) p->Activate();
        m_DVDError = cm->NewObject("RVLCheckDVDError");
        if (RVLCheckDVDError* d = m_DVDError) d->Activate();
    }
    {
        // The default record goes after the 4-byte status word, so a missing or unreadable save
        // leaves defaults in the buffer.
        const SaveData defaults;
        memcpy(m_SaveBuffer + 4, defaults.GetBytes(), SaveData::SIZE);
    }
    // Status -1 marks that no save has been applied. AutoLoad replaces it only from a file whose
    // version matches.
    m_nSaveStatus = -1;
    SaveData::WriteBE32(m_SaveBuffer, m_nSaveStatus);
    // The save is loaded before Activate, so the level's save state is settled before the manager
    // starts running.
    AutoLoad();
    Activate();
    // No logo is set here. DrawLogo skips itself until a valid bitmap handle is assigned.
    m_Logo = Bitmap_ZHdl();
    // With a dim of 1, DrawLogo's grey is (1 − 1) × 0.5 = 0. A dim of 0 would give 0.5.
    m_fLogoDim = 1.0f;
}

int MenuManager::MarkHandles()
{
    // When the base pass returns 0, the owned objects are not marked and 0 is passed on.
    if (!ManipulatorDraw_Z::MarkHandles()) return 0;
    if (BaseObject_Z* p = m_PaddleManager) p->MarkHandles();
    if (BaseObject_Z* d = m_DVDError) d->MarkHandles();
    if (BaseObject_Z* l = m_Logo) l->MarkHandles();
    return 1;
}

void MenuManager::Update(f32 dt)
{
    // Error frames call Update with m_fErrFrameStep, so DrawFadeIn always steps by the time of the
    // frame being drawn.
    m_fFrameStep = dt;
    if (!GenerationMode()) return;
    // Trace: the 51st frame resets the counter and raises m_nGenLevel from -1 to 0, which launches
    // aidLevels[0]. Once the index reaches NB_GEN_LEVELS, the program exits instead.
    ++m_nGenFrame;
    if (Console_Z* console = gData.m_pConsole) console->MessageStatus(12, "GenFrame = %d", int(m_nGenFrame));
    if (m_nGenFrame <= 50) return;
    m_nGenFrame = 0;
    ++m_nGenLevel;
    if (m_nGenLevel >= NB_GEN_LEVELS) {
        CmdExit();
        return;
    }
    // The running game is exited before the next level is launched.
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->ExitGame();
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->LaunchLevel(aidLevels[m_nGenLevel], 0);
}

void MenuManager::Draw(const Viewport_Z* viewport)
{
    // The order is fixed: the fade quad first, then the logo, then the error text with its own
    // opaque backdrop.
    DrawFadeIn(viewport);
    DrawLogo(viewport);
    DrawMenuROMFont();
}

void MenuManager::ResizeScreen(long w, long h)
{
    m_nScreenWidth = w;
    m_nScreenHeight = h;
    // The size is also written to the globals and to the level's save state, so it is kept with
    // the save.
    gData.m_nScreenWidth = u32(w);
    gData.m_nScreenHeight = u32(h);
    if (LevelAgent_Z* level = GetGameLevelAgent()) level->GetCurrentSaveState()->SetScreenSize(s32(w), s32(h));
}

void MenuManager::StartFade(char in, long handOn, long fadeId)
{
    // Re-arming the fade that is already running does nothing, so repeated calls do not restart
    // its frame counter.
    if (m_bFadeRunning && fadeId == m_nFadeId) return;
    f32 start;
    // Fade id 1 fades in from clear and out from opaque. Every other id fades in from opaque and
    // out from clear.
    if (in) start = fadeId == 1 ? m_fClear : m_fOpaque;
    else start = fadeId == 1 ? m_fOpaque : m_fClear;
    if (!m_bFadeRunning) {
        // When idle, alpha jumps to the start only if it lies on the far side of it. A fade-in
        // from opaque with alpha below opaque jumps up; one already at or past the start keeps its
        // alpha. A running fade carries on from its current alpha.
        const bool nearSide = in ? m_FadeColor.a < start : m_FadeColor.a > start;
        if (nearSide) m_FadeColor = Color(0.0f, 0.0f, 0.0f, start);
    }
    m_bFadeIn = in ? 1 : 0;
    m_bFadeRunning = 1;
    m_nHandOn = handOn;
    m_nFadeId = fadeId;
    // The counter restarts. DrawFadeIn uses it to count frames spent at the end of the travel.
    m_nFadeCount = 0;
}

void MenuManager::SendFadeEnd()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    // The fade id goes along as the float parameter. The message is sent only when both a level
    // agent and a script manager exist.
    if (level && gData.m_pScriptManager) gData.m_pScriptManager->Send(MSG_FADE_END, level, f32(m_nFadeId));
}

void MenuManager::DrawFadeIn(const Viewport_Z* viewport)
{
    // While a disc or remote error screen is up, the fade is neither drawn nor advanced.
    if (!m_bFadeRunning || IsErrorScreenShown()) return;
    if (Renderer_Z* r = gData.m_pRenderer; r && viewport) {
        Vec2f p0(f32(viewport->GetX()), f32(viewport->GetY()));
        Vec2f p1(f32(viewport->GetX() + viewport->GetWidth()), f32(viewport->GetY() + viewport->GetHeight()));
        Color c = m_FadeColor;
        r->SetActiveMaterial(Material_ZHdl());
        r->SetActiveTexture(Bitmap_ZHdl());
        // The quad covers the whole viewport with no material or texture, in the flat fade colour.
        r->DrawQuad(p0, p1, c, FADE_DEPTH);
    }
    if (HomeMenuShowing()) return;
    // Alpha moves by dt / Duration() per frame: it falls for a fade-in and rises for a fade-out.
    const f32 step = m_fFrameStep / Duration();
    m_FadeColor.a += m_bFadeIn ? -step : step;
    if (m_FadeColor.a > m_fClear && m_FadeColor.a < m_fOpaque) return;
    // Once alpha reaches or crosses a bound, it is snapped. Values below half of (opaque − clear)
    // go to clear; all others go to opaque.
    m_FadeColor.a = m_FadeColor.a < (m_fOpaque - m_fClear) * 0.5f ? m_fClear : m_fOpaque;
    // Trace of the frames at the bound: count 0 → 1, then 1 → 2, then at 2 the script gets
    // MSG_FADE_END (ids other than 0 and 1) and the count goes to 3. At 3, FadeEnded runs on the
    // fourth frame.
    if (m_nFadeCount == 2 && m_nFadeId != 0 && m_nFadeId != 1) SendFadeEnd();
    if (m_nFadeCount == 3) {
        // Fade 4 to black holds, uncounted, until the held cut-scene may end.
        if (m_nFadeId == 4 && !m_bFadeIn) {
            LevelAgent_Z* level = GetGameLevelAgent();
            if (!level || !(level->GetRtcFlags() & LevelAgent_Z::RTC_FLAG_ENDED)) return;
        }
        const long id = m_nFadeId;
        FadeEnded();
        // Fade 3 moves past 3 and keeps climbing, so it never ends again or resends its end
        // message.
        if (id == 3) ++m_nFadeCount;   // stays running and keeps counting
        return;
    }
    ++m_nFadeCount;
}

void MenuManager::FadeEnded()
{
    switch (m_nFadeId) {
    case 0:
    case 1:
    case 4:
        m_bFadeRunning = 0;
        // Running is cleared first so StartFade's early return cannot trigger. A finished fade-out
        // of ids 0, 1 or 4 is then followed by a fade-in with id 0.
        if (!m_bFadeIn) StartFade(1, m_nHandOn, 0);
        break;
    case 7:
    case 8:
        m_bFadeRunning = 0;
        // Fade-outs 7 and 8 are followed by a fade-in with id 8, which ends this same way.
        if (!m_bFadeIn) StartFade(1, m_nHandOn, 8);
        break;
    case 3:
        break;      // stays black until the next fade
    default:
        m_bFadeRunning = 0;
        break;
    }
}

void MenuManager::DrawLogo(const Viewport_Z* viewport)
{
    Renderer_Z* r = gData.m_pRenderer;
    // Nothing is drawn without a valid logo, a renderer and a viewport, or while an error screen
    // is shown.
    if (!m_Logo.IsValid() || IsErrorScreenShown() || !r || !viewport) return;
    Vec2f p0(f32(viewport->GetX()), f32(viewport->GetY()));
    Vec2f p1(f32(viewport->GetX() + viewport->GetWidth()), f32(viewport->GetY() + viewport->GetHeight()));
    // The 854 x 480 picture in a 1,024 x 512 texture: its middle 640 columns on 4:3.
    const bool narrow = r->GetAspectRatio() == Renderer_Z::ASPECT_4_3;
    // Trace: (854 − 640) / 2 = 107 columns are cut per side, and 107 / 1024 = 0.1044921875 and 747
    // / 1024 = 0.7294921875. The full width is 854 / 1024 = 0.833984375 and the height is 480 /
    // 512 = 0.9375.
    Vec2f uv0(narrow ? 0.1044921875f : 0.0f, 0.0f);
    Vec2f uv1(narrow ? 0.7294921875f : 0.833984375f, 0.9375f);
    // The tint grey is (1 − dim) × 0.5, so dim 1 draws the logo black and dim 0 draws it at half
    // brightness.
    const f32 grey = (1.0f - m_fLogoDim) * 0.5f;
    Vec3f rgb(grey, grey, grey);
    r->SetActiveTexture(m_Logo);
    r->DrawQuad(p0, p1, uv0, uv1, rgb, FADE_DEPTH);
}

void MenuManager::StartRtc(char on)
{
    m_bRtcOn = on;
    // Turning on restarts progress from 0 unless it is already complete. Turning off, or turning
    // on at 1, leaves progress at 1. Both paths flag a change.
    if (on && m_fRtcProgress != 1.0f) {
        m_fRtcProgress = 0.0f;
        m_bRtcChanged = 1;
        return;
    }
    m_fRtcProgress = 1.0f;
    // waits for FontManager::CharCache::Release: the text-line cache holds no glyph yet.
    m_bRtcChanged = 1;
}

void MenuManager::AutoSave()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    // Status 1 is written into the buffer's first word before the record is copied in.
    m_nSaveStatus = 1;
    SaveData::WriteBE32(m_SaveBuffer, m_nSaveStatus);
    // Without a level agent, the record already in the buffer (defaults or the loaded save) is
    // what gets written.
    if (level) memcpy(m_SaveBuffer + 4, level->GetCurrentSaveState()->GetBytes(), SaveData::SIZE);
    RVLSaveManager_Z* saves = gData.m_pSaveManager;
    if (!saves) {
        ConsoleReport("MenuManager : no save manager; nothing saved");
        return;
    }
    if (saves->QueryFile(SAVE_NAME) == SAVE_ANSWER_FORMAT) saves->FormatCard();
    if (saves->SaveFile(SAVE_NAME, m_SaveBuffer, SAVE_FILE_SIZE) == SAVE_OK) return;
    ConsoleReport("MenuManager : the save could not be written (error %ld)", saves->GetLastError());
    // A failed write cancels the logic agent's pending save, ends its save message and flushes the
    // timed notices addressed to it. The level agent then launches the save level.
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) {
        logic->SetSaveOnExit(0);
        logic->SetSaveLevel(-1, 0);
        logic->EndSaveMessage(0);
        if (gData.m_pScriptManager) gData.m_pScriptManager->FlushTimedMessagesTo(logic, MSG_SAVE_NOTICE_END);
    }
    if (level) level->LaunchLevel(LevelAgent_Z::SAVE_LEVEL, 1);
}

void MenuManager::AutoLoad()
{
    LevelAgent_Z* level = GetGameLevelAgent();
    if (RVLSaveManager_Z* saves = gData.m_pSaveManager) {
        // Only a successful query leads to a load. The format and no-file branches just prepare
        // the card and keep the default record.
        if (saves->QueryFile(SAVE_NAME) != SAVE_OK) {
            if (saves->GetLastError() == SAVE_ANSWER_FORMAT) {
                saves->FormatCard();
                saves->QueryFile(SAVE_NAME);
            } else if (saves->GetLastError() == SAVE_ERR_NOFILE) {
                // When no file exists, the file is queried again only if the space check succeeds.
                if (saves->CalculateSpaceNeeded(SAVE_FILE_SIZE, nullptr) == SAVE_OK) saves->QueryFile(SAVE_NAME);
            }
        } else {
            // Read aside, so that a short read leaves the buffer as it was.
            u8 file[SAVE_FILE_SIZE];
            if (saves->LoadFile(SAVE_NAME, file, SAVE_FILE_SIZE) == SAVE_OK) {
                memcpy(m_SaveBuffer, file, SAVE_FILE_SIZE);
                // The status is taken from the loaded file's first big-endian word.
                m_nSaveStatus = SaveData::ReadBE32(m_SaveBuffer);
                // The version is the big-endian word at buffer offset 8, which is four bytes into
                // the record. On a mismatch the record is not applied to the level, and status -1
                // is written back.
                if (u32(SaveData::ReadBE32(m_SaveBuffer + 8)) != SaveData::VERSION) {
                    ConsoleReport("MenuManager : the save's version %08X is not %08X; defaults kept",
                                  u32(SaveData::ReadBE32(m_SaveBuffer + 8)), SaveData::VERSION);
                    saves->SetBadVersion();
                    m_nSaveStatus = -1;
                    SaveData::WriteBE32(m_SaveBuffer, m_nSaveStatus);
                } else if (level) {
                    // The record is copied into a local SaveData before it is handed to the level
                    // agent.
                    SaveData record;
                    memcpy(record.GetBytes(), m_SaveBuffer + 4, SaveData::SIZE);
                    level->SetCurrentSaveState(&record);
                    ConsoleReport("MenuManager : save loaded, status %d", int(m_nSaveStatus));
                }
            } else {
                ConsoleReport("MenuManager : the save could not be read (error %ld)", saves->GetLastError());
            }
        }
    }
    // The resets below run whether or not a save was loaded: level 0, one remote, one player, no
    // last result and no profile slot.
    if (!level) return;
    SaveData* current = level->GetCurrentSaveState();
    current->SetCurrentLevel(0);
    current->SetNbWatchedRemotes(1);
    current->SetNbPlayers(1);
    current->SetLastResult(-1);
    current->SetCurrentSlotIndex(SaveData::NO_PROFILE);
    // Any option value above 1 is reset to 0.
    if (current->GetOption() > 1) current->SetOption(0);
    for (int i = 0; i < SaveData::NB_SLOTS; ++i) {
        SaveSlot slot = current->GetSlot(i);
        slot.SetMode(SaveSlot::MODE_STORY);
        slot.SetZone(-1);
        slot.SetGame(-1);
    }
}
