// PaddleManager: the watcher of the remotes' connection. Each frame (update group 8, so also
// in pause) it looks at the watched players' remotes: one disconnected for 2.0 seconds of
// frame steps in a row, or one holding an extension the game does not support, is reported
// to the menu manager's remote-error screen, and the update then stays in its own loop
// (reading the remotes, one error frame a pass) until the remote is back. Created by the
// menu manager through the class registry, allocated in the main heap. Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(PaddleManager)

class PaddleManager : public Manipulator_Z {
    REGISTRY_CLASS_Z(PaddleManager, Manipulator_Z)
public:
    enum PADError : s32 {
        PADERR_LOST = 0,            // communication lost
        PADERR_BATTERY = 1,         // battery low: has its texts, never raised
        PADERR_EXTENSION = 2,       // unsupported extension
    };
    typedef void (*ErrCallback)(PADError err);
    static constexpr f32 DISCONNECT_DELAY = 2.0f;   // seconds of continuous disconnection
    static constexpr long NB_WATCHED = 4;

                    PaddleManager() = default;
                    ~PaddleManager() override;
    void            Init() override;
    void            Reset() override;
    void            Update(f32 dt) override;
    // Reports the error the last scan found (or, under the HOME menu, the last one reported)
    // and resolves it when the scan found none; true when an error was reported.
    bool            ShowPADErr();

    u8              IsDisconnected() const          { return m_bDisconnected; }
    u8              IsUnsupportedExtension() const  { return m_bUnsupportedExt; }
    u32             GetErrorMask() const            { return m_nErrMask; }
    f32             GetTimer() const                { return m_fTimer; }

    static ErrCallback m_errReportCb;
    static ErrCallback m_errResolutionCb;
    static s32      m_lastErr;                      // the remote error reported, -1 none

private:
    void            Clear();

    BaseObject_ZHdl m_Handle;                       // always null
    u8              m_bDisconnected = 0;
    u8              m_bUnsupportedExt = 0;
    u32             m_nErrMask = 0;                 // bit 1 << input id of each remote in error
    f32             m_fTimer = 0.0f;                // seconds left before a disconnection shows
};
