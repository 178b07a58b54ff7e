// The program on the sample data set, with the game's hooks: boot it and turn its frames
// (the stream before each frame, as the program's loop does), or run its main loop for a
// number of frames until the power-off it was asked for.
#pragma once
#include "Engine/Core/ProgramFixture.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Render/WorldManager_Z.h"
#include "HostDisc.h"
#include "Shell/MainGame_Z.h"
#include "TestPaths.h"

class SampleProgramTest : public ProgramTest {
protected:
    // Points the disc at the sample data and starts the program with the game's hooks.
    static bool StartSample()
    {
        HostConfig().virtualClock = true;
        SetGameHooks(GetMainGameHooks());   // the sample's scripts run on the game's agents
        return HostDiscSetRoot(POMMET_SAMPLE_DATA) && StartProgram();
    }

    // Runs the program's own loop for `frames` frames; true when it ended with the power-off.
    static bool RunSample(int frames = 30)
    {
        HostConfig().virtualClock = true;
        HostConfig().frames = frames;
        HostSetExitHook(ThrowExit);
        SetGameHooks(GetMainGameHooks());
        if (!HostDiscSetRoot(POMMET_SAMPLE_DATA) || !InitProgram(0, nullptr)) return false;
        RegisterMainCommands();
        return RunUntilExit([] { ProgramMain(); });
    }

    // Runs `run` with exits thrown; true when it ended with the power-off.
    template <class F> static bool RunUntilExit(F run)
    {
        HostSetExitHook(ThrowExit);
        try {
            run();
        } catch (const ExitThrown& e) {
            return e.code == HOST_EXIT_POWER_OFF;
        }
        return false;
    }

    // One frame as the program's loop turns it: the stream before the frame, then the frame.
    static void Frame()
    {
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
            if (StreamAgent_Z* agent = dynamic_cast<StreamAgent_Z*>(runtime->GetStreamAgent().GetPtr()))
                if (StreamFile_Z* file = agent->GetStreamFile())
                    if (file->IsActive()) file->Update(0.0f);
        _CoreMainLoop();
        EXPECT_FALSE(EndFrame());
    }

    // Boots and starts the scripts, then turns frames until the start script's big files are
    // in and it has made its game (at most 120 frames).
    static void RunStartScript()
    {
        gData.m_pScriptManager->InterpBoot();
        gData.m_pScriptManager->InterpStart();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (int i = 0; i < 120 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
    }

    static World_Z* FindWorld(const Name_Z& name)
    {
        WorldManager_Z* wm = gData.m_pWorldManager;
        for (s32 id = 0; wm && id < wm->GetNbSlots(); ++id)
            if (wm->IsWorld(id) && wm->GetWorld(id)->GetName() == name) return wm->GetWorld(id);
        return nullptr;
    }

private:
    struct ExitThrown {
        int code;
    };
    static void ThrowExit(HostExitKind_Z, int code) { throw ExitThrown{code}; }
};
