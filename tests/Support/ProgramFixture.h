// Shared set-up of the start-up and frame-loop suites: a fresh host with an exit hook that
// records every exit instead of ending the test, and a full clean-up of gData afterwards.
// The engine starts with no game; a suite that needs the game sets its hooks in SetUp.
#pragma once
#include "Core/Console_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/AsyncManager_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Host.h"
#include "HostGx.h"
#include <gtest/gtest.h>
#include <vector>

struct ExitRecord {
    HostExitKind_Z kind;
    int code;
    bool screenBlack;      // the screen was already black when the exit was taken
};

class ProgramTest : public ::testing::Test {
protected:
    static inline std::vector<ExitRecord> exits;

    static void RecordExit(HostExitKind_Z kind, int code) { exits.push_back({kind, code, HostVIIsBlack() != 0}); }

    void SetUp() override
    {
        HostResetForTests();
        VIHostSetVirtualRetrace(true);   // the renderer's frames and start-up do not wait for the clock
        exits.clear();
        HostSetExitHook(RecordExit);
        SetGameHooks(nullptr);
    }

    void TearDown() override
    {
        ShutProgram();
        HostResetForTests();
        SetGameHooks(nullptr);
    }

    static bool StartProgram()
    {
        if (!InitProgram(0, nullptr)) return false;
        RegisterMainCommands();
        return ProgramInit();
    }

    // CloseProgram, then what it leaves (console, languages, asynchronous files) and the
    // loop's state, so the next test starts from a fresh gData.
    static void ShutProgram()
    {
        CloseProgram();
        delete gData.m_pConsole;
        gData.m_pConsole = nullptr;
        delete gData.m_pLanguageManager;
        gData.m_pLanguageManager = nullptr;
        delete gData.m_pAsyncManager;
        gData.m_pAsyncManager = nullptr;
        gData.m_nFlags = 0;
        gData.m_nDebugFlags = 0;
        gData.m_fFixedFrame = 0.0f;
        gData.m_nLastTimeMs = 0;
        gData.m_fDeltaTime = 1.0f / 60.0f;
        gData.m_bPaused = 0;
        gData.m_pszDataKey = 0;
        gData.m_szBFPath[0] = 0;
        SetFrameStep(1.0f / 60.0f);
        ContinueGameCallback();
    }

    template <class T, class S>
    static void Replace(S*& slot, T* spy)
    {
        delete slot;
        slot = spy;
    }
};
