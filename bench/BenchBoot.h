// The sample's boot script in a benchmark's own frame loop: frames are turned while it waits
// for its wrist-strap screen's big file, and the screen is passed with A held from the start
// (taken from its 1.5th second on), let go once the boot has ended.
#pragma once
#include "Agents/ABC_ScriptManager.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Host.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

inline bool BenchRunBootScript(void (*frame)())
{
    auto script = [](const std::string& text) {
        HostInputScript_Z s;
        std::string error;
        if (HostInputParse(text.data(), text.size(), s, error)) HostPadSetScript(s);
    };
    script("1 0 connect\n1 0 buttons 0x800\n");
    gData.m_pScriptManager->InterpBoot();
    for (int i = 0; i < 2000 && BootScriptRunning(); ++i) frame();
    script(std::to_string(HostGetFrameCount() + 1) + " 0 buttons 0\n");
    return !BootScriptRunning();
}

// One frame of the program's main loop, the big-file stream fed first as the host's loop does.
// A program that asks to end stops the benchmark.
inline void BenchMainFrame(const char* name)
{
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
        if (StreamAgent_Z* agent = dynamic_cast<StreamAgent_Z*>(runtime->GetStreamAgent().GetPtr()))
            if (StreamFile_Z* file = agent->GetStreamFile())
                if (file->IsActive()) file->Update(0.0f);
    _CoreMainLoop();
    if (EndFrame()) {
        std::fprintf(stderr, "%s : the program asked to end\n", name);
        std::exit(1);
    }
}

inline double BenchCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}
