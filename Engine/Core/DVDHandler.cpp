/*
 * Runs blocking disc reads and watches the drive until each command ends, sending drive errors to
 * callbacks held in static atomic slots. ReadProtected queues an async read, then
 * WaitIOForCompletion polls DVDGetDriveStatus in a loop. Each pass stores the status in m_lastErr,
 * yields the thread and asks the services callback to poll. Error screens go through ShowDVDErr,
 * which maps the drive state with GetErrIndex, sets the reset and power callbacks and calls the
 * report callback. After the loop the resolution callback receives the last error shown.
 * CheckBusyState measures how long the drive has been busy, using m_nBusyTime, where zero means no
 * timer is running.
 */
#include "Core/DVDHandler.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Os.h"

std::atomic<DVDHandler::ServicesCallback> DVDHandler::m_servicesCb{nullptr};
std::atomic<DVDHandler::ErrCallback> DVDHandler::m_errReportCb{nullptr};
std::atomic<DVDHandler::ErrCallback> DVDHandler::m_errResolutionCb{nullptr};
std::atomic<u8> DVDHandler::m_bErrorCbReady{0};
std::atomic<s32> DVDHandler::m_lastErr{0};
// Tick at which the current busy spell began; zero means none has started.
std::atomic<u32> DVDHandler::m_nBusyTime{0};

namespace {

bool AskServices(DVDHandler::Services what)
{
    // The pointer is loaded once, so the null test and the call use the same callback even if
    // another thread replaces it.
    DVDHandler::ServicesCallback services = DVDHandler::m_servicesCb;
    return services && services(what);
}

bool MenuOpen() { return AskServices(DVDHandler::SERVICES_MENU_OPEN); }

// States whose screen stays up while the drive reports BUSY; a fatal screen is not repeated this
// way.
bool IsShownState(s32 state)
{
    return state == DVD_STATE_NO_DISK || state == DVD_STATE_WRONG_DISK || state == DVD_STATE_RETRY ||
           state == DVD_STATE_BUSY;
}

} // namespace

// Gives -1 for states with no error screen, such as DVD_STATE_END; ShowDVDErr then shows nothing.
s32 DVDHandler::GetErrIndex(s32 driveState)
{
    switch (driveState) {
    case DVD_STATE_NO_DISK:     return DVDERR_NO_DISK;
    case DVD_STATE_WRONG_DISK:  return DVDERR_WRONG_DISK;
    case DVD_STATE_RETRY:       return DVDERR_RETRY;
    case DVD_STATE_FATAL_ERROR: return DVDERR_FATAL;
    case DVD_STATE_BUSY:        return DVDERR_BUSY;
    default:                    return -1;
    }
}

bool DVDHandler::ReadProtected(DVDFileInfo* info, void* buffer, s32 length, s32 offset)
{
    // Busy time left over from an earlier command would otherwise count toward BUSY_LIMIT for this
    // read.
    AskServices(SERVICES_BEFORE_READ);
    ClearBusyTimer();
    if (!DVDReadAsyncPrio(info, buffer, length, offset, nullptr, 2)) return false;
    // WaitIOForCompletion returns false only after a fatal state; other errors are waited out.
    if (!WaitIOForCompletion()) return false;
    // NOTE: the host drive ends a failed transfer with an error state on its block
    // while the drive itself stays well; the block tells whether the bytes arrived, and a
    // file cut short on the host ends its read short.
    return DVDGetCommandBlockStatus(&info->cb) == DVD_STATE_END && DVDGetTransferredSize(info) >= (u32)length;
}

bool DVDHandler::WaitIOForCompletion()
{
    s32 shown = 0;
    bool result = true;
    s32 state;
    // Leaves only on DVD_STATE_END; a fatal state marks the result false but polling continues
    // until the drive ends the command.
    do {
        state = DVDGetDriveStatus();
        m_lastErr = state;
        switch (state) {
        case DVD_STATE_END:
            ClearBusyTimer();
            break;
        case DVD_STATE_NO_DISK:
        case DVD_STATE_WRONG_DISK:
        case DVD_STATE_RETRY:
            // With the menu open no screen is shown and shown is not updated, so the resolution
            // callback is not called for this state.
            if (!MenuOpen()) {
                ShowDVDErr((u32)state);
                shown = state;
            }
            break;
        case DVD_STATE_FATAL_ERROR:
            // The menu is closed first so that the fatal screen is the one displayed.
            if (MenuOpen()) AskServices(SERVICES_CLOSE_MENU);
            ShowDVDErr((u32)state);
            shown = state;
            result = false;
            break;
        case DVD_STATE_BUSY:
            // Example: NO_DISK was shown and the drive then reports BUSY, so the NO_DISK screen is
            // shown again; a BUSY screen needs a busy time above BUSY_LIMIT seconds.
            if (IsShownState(shown)) {
                // The screen stays up while the drive recovers.
                if (!MenuOpen()) ShowDVDErr((u32)shown);
            } else if (CheckBusyState(nullptr) > BUSY_LIMIT && !MenuOpen()) {
                ShowDVDErr((u32)state);
                shown = state;
            }
            break;
        default:
            break;
        }
        OSYieldThread();
        AskServices(state == DVD_STATE_FATAL_ERROR ? SERVICES_POLL_FATAL : SERVICES_POLL);
    } while (state != DVD_STATE_END);

    ErrCallback resolution = m_errResolutionCb;
    // Called at most once per wait, with the index of the last state shown; shown stays 0 when no
    // screen appeared.
    if (shown != 0 && resolution) resolution((DVDERR)GetErrIndex(shown));
    return result;
}

// Returns seconds spent busy, or -1 when not busy or when this call started the timer. With info
// the command block's state is used and m_lastErr is left alone.
f32 DVDHandler::CheckBusyState(DVDFileInfo* info)
{
    s32 state;
    if (info) {
        state = DVDGetCommandBlockStatus(&info->cb);
    } else {
        state = DVDGetDriveStatus();
        m_lastErr = state;
    }
    if (state != DVD_STATE_BUSY) {
        ClearBusyTimer();
        return -1.0f;
    }
    const u32 now = OSGetTick();
    u32 start = 0;
    // The sound-streaming thread may start the same timer: the first start wins.
    if (m_nBusyTime.compare_exchange_strong(start, now ? now : 1u)) return -1.0f;
    // Example: a gap of 3 * OS_TIMER_CLOCK ticks gives 3000 ms and returns 3.0. The unsigned
    // subtraction still holds when the tick counter wraps.
    const u32 ms = (now - start) / (OS_TIMER_CLOCK / 1000);
    return (f32)ms / 1000.0f;
}

s32 DVDHandler::CheckForError()
{
    s32 state = DVDGetDriveStatus();
    m_lastErr = state;
    return state;
}

void DVDHandler::ShowDVDErr(u32 driveState)
{
    ErrCallback report = m_errReportCb;
    if (!report) return;
    const s32 index = GetErrIndex((s32)driveState);
    if (index < 0) return;
    // A fatal error sends reset and power to ContinueGameCallback; the other errors go back to the
    // main menu or power off.
    if (index == DVDERR_FATAL) {
        OSSetResetCallback(ContinueGameCallback);
        OSSetPowerCallback(ContinueGameCallback);
    } else {
        OSSetResetCallback(ReturnToMainMenuCallback);
        OSSetPowerCallback(PowerOffCallback);
    }
    report((DVDERR)index);
}
