// The sample's boot script in a benchmark's own frame loop: frames are turned while it waits
// for its wrist-strap screen's big file, and the screen is passed with A held from the start
// (taken from its 1.5th second on), let go once the boot has ended.
#pragma once
#include "Agents/ABC_ScriptManager.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Host.h"
#include <string>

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
