// DVDHandler: every blocking disc read of the program goes through it. It starts the
// read, waits for the drive while keeping the remotes and the HOME button alive (through
// the services hook), and
// reports the drive's error conditions to the game layer's error screen. A class of
// static operations and fields; no object of it is made. Allocates nothing.
// Threads: the main thread and the sound-streaming thread both read and wait through it;
// the fields they share are atomics.
#pragma once
#include "Types.h"
#include "Dvd.h"
#include <atomic>

class DVDHandler {
public:
    // Message index of an error screen, from the drive state.
    enum DVDERR {
        DVDERR_NO_DISK    = 0,    // state 4
        DVDERR_WRONG_DISK = 1,    // state 6
        DVDERR_RETRY      = 2,    // state 11
        DVDERR_FATAL      = 3,    // state -1
        DVDERR_BUSY       = 4,    // state 1 for more than BUSY_LIMIT seconds
    };
    typedef void (*ErrCallback)(DVDERR err);
    // What a wait asks of the HOME button and the remotes, through m_servicesCb.
    enum Services {
        SERVICES_BEFORE_READ,   // a pending special call of the HOME button is made
        SERVICES_MENU_OPEN,     // true while the HOME menu is open
        SERVICES_CLOSE_MENU,    // a fatal error closes the open HOME menu
        SERVICES_POLL,          // between polls: the HOME button's special call, else the remotes
        SERVICES_POLL_FATAL,    // between polls after a fatal error: the remotes shut
    };
    typedef bool (*ServicesCallback)(Services what);
    static constexpr f32 BUSY_LIMIT = 2.0f;

    // Reads length bytes at offset of an open disc file into buffer and waits for the
    // end (the disc's rules: length a multiple of 32, buffer 32-byte aligned). False
    // when the drive refused the read, a fatal error was met or the transfer failed.
    static bool ReadProtected(DVDFileInfo* info, void* buffer, s32 length, s32 offset);
    // Waits until the drive is idle, showing error screens meanwhile; 0 when a fatal
    // error was met. No time-out: a fatal state never lets it return.
    static bool WaitIOForCompletion();
    // Seconds the transfer of info (the drive's when null) has been busy; -1.0 when it
    // is not busy or the timing starts now.
    static f32  CheckBusyState(DVDFileInfo* info);
    static s32  CheckForError();                    // the drive state, kept in m_lastErr
    static void ShowDVDErr(u32 driveState);         // the screen of one drive state
    static void ClearBusyTimer()                    { m_nBusyTime = 0; }
    static s32  GetErrIndex(s32 driveState);        // DVDERR of a state, -1 for the others

    // The HOME button and the remotes, kept alive during the waits: set by their managers when
    // they are made (they live above this class); null: nothing is asked.
    static std::atomic<ServicesCallback> m_servicesCb;
    static std::atomic<ErrCallback> m_errReportCb;      // the game's error screen; null: errors show nothing
    static std::atomic<ErrCallback> m_errResolutionCb;  // once when a wait that showed an error ends
    static std::atomic<u8>          m_bErrorCbReady;    // set by the installer; not read here
    static std::atomic<s32>         m_lastErr;          // the last drive state read
    static std::atomic<u32>         m_nBusyTime;        // tick at which the busy period began; 0: not timed
};
