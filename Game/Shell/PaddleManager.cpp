/*
 * Watches the players' remotes during play and raises a pad error when one stays disconnected or
 * carries an unsupported extension. Update scans the watched remotes and hands the flags to
 * ShowPADErr, which calls the static report callback or, once the error clears, the resolution
 * callback. The callbacks and the last error are static, so every instance shares them. While an
 * error is reported, Update yields the thread and scans again until ShowPADErr returns false.
 */
#include "Shell/PaddleManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Os.h"

PaddleManager::ErrCallback PaddleManager::m_errReportCb = nullptr;
PaddleManager::ErrCallback PaddleManager::m_errResolutionCb = nullptr;
s32 PaddleManager::m_lastErr = -1;

PaddleManager::~PaddleManager() = default;

void PaddleManager::Clear()
{
    m_bDisconnected = 0;
    m_bUnsupportedExt = 0;
    m_nErrMask = 0;
    m_fTimer = 0.0f;
}

void PaddleManager::Init()
{
    Activable_Z::Init();
    SetGroup(ACTIVABLE_GROUP_PAUSE);
    Clear();
}

void PaddleManager::Reset()
{
    Manipulator_Z::Reset();
    Clear();
}

void PaddleManager::Update(f32 dt)
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    if (cm && cm->GetWriteMode()) return;
    InputPlatForm_Z* input = gData.m_pInput;
    if (!input) return;

    // The number watched is the larger of the remotes answering now and the count kept in the save
    // state, capped at NB_WATCHED.
    long watched = 0;
    for (long player = 0; player < NB_WATCHED; ++player) {
        const long id = input->GetPointerInputId(player);
        if (id >= 0 && input->GetDeviceStatus(id) != INPUT_STATUS_NO_REMOTE) ++watched;
    }
    if (LevelAgent_Z* level = GetGameLevelAgent()) {
        const s32 recorded = level->GetCurrentSaveState()->GetNbWatchedRemotes();
        if (recorded > watched) watched = recorded;
    }
    if (watched > NB_WATCHED) watched = NB_WATCHED;

    ScriptManager_Z* scripts = GetGameScriptManager();
    if (!scripts || !scripts->GetMainGame().IsValid()) return;
    BaseLogicAgent_Z* logic = GetGameLogicAgent();
    if (!logic || !logic->IsNeedInput()) return;

    bool reported = false;
    do {
        m_bDisconnected = 0;
        m_bUnsupportedExt = 0;
        m_nErrMask = 0;
        bool off = false;
        for (long player = 0; player < watched; ++player) {
            const long id = input->GetPointerInputId(player);
            if (id < 0) continue;
            // On passes after a report, input is polled again so that a remote which comes back is
            // seen.
            if (reported) input->UpdateInput(dt);
            const s32 status = input->GetDeviceStatus(id);
            if (status == INPUT_STATUS_NO_REMOTE) {
                off = true;
                // m_fTimer is 0 when idle, positive while counting down and negative once the
                // delay has run out; only that last state flags a disconnection.
                if (m_fTimer == 0.0f) {
                    m_fTimer = DISCONNECT_DELAY;
                } else if (m_fTimer >= 0.0f) {
                    m_fTimer -= dt;
                } else {
                    m_bDisconnected = 1;
                    // Each error bit is the device id: a fault on device 2 sets the bit worth 4.
                    m_nErrMask |= 1u << id;
                }
                break;
            }
            if (status == INPUT_STATUS_EXTENSION) {
                m_bUnsupportedExt = 1;
                m_nErrMask |= 1u << id;
                break;
            }
        }
        // NOTE: the disconnection must last 2.0 seconds in a row: a remote that answers
        // again starts the count afresh, so short losses do not add up to an error.
        if (!off) m_fTimer = 0.0f;
        reported = ShowPADErr();
        if (reported) OSYieldThread();
    } while (reported);
}

bool PaddleManager::ShowPADErr()
{
    const HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    // While the home menu is in state 1 the flags are not read; the last error, if there is one,
    // is reported again.
    const bool menu = home && home->m_nMenuState == 1;
    // NOTE: without a report callback nothing renders a frame, and the update's loop would
    // never reach the frame's end: such an error counts as not reported.
    if (menu) {
        if (m_lastErr == -1 || !m_errReportCb) return false;
        m_errReportCb(PADError(m_lastErr));
        return true;
    }
    s32 err = -1;
    // A lost remote takes priority over an unsupported extension.
    if (m_bDisconnected) err = PADERR_LOST;
    else if (m_bUnsupportedExt) err = PADERR_EXTENSION;
    if (err != -1) {
        m_lastErr = err;
        if (!m_errReportCb) return false;
        m_errReportCb(PADError(err));
        return true;
    }
    // When the error is gone, the resolution callback hears of it once, then the error and the
    // timer are reset.
    if (m_lastErr != -1) {
        if (m_errResolutionCb) m_errResolutionCb(PADError(m_lastErr));
        m_lastErr = -1;
        m_fTimer = 0.0f;
    }
    return false;
}
