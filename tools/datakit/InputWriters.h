// Writers of the scripted remote input (--input): events by frame and channel, one a line,
// in the text the host's reader takes. Floats are written so that they read back exactly.
#pragma once
#include "Host.h"
#include <string>

class InputScriptWriter_Z {
public:
    InputScriptWriter_Z& Connect(u32 frame, u8 channel);
    InputScriptWriter_Z& Disconnect(u32 frame, u8 channel);
    InputScriptWriter_Z& Probe(u32 frame, u8 channel, s32 result);
    InputScriptWriter_Z& Extension(u32 frame, u8 channel, s32 type);
    InputScriptWriter_Z& Pointer(u32 frame, u8 channel, f32 x, f32 y, bool valid = true);
    InputScriptWriter_Z& Buttons(u32 frame, u8 channel, u32 word);
    InputScriptWriter_Z& Accel(u32 frame, u8 channel, f32 x, f32 y, f32 z);
    InputScriptWriter_Z& Speaker(u32 frame, u8 channel, s32 result);

    const HostInputScript_Z& Script() const     { return m_Script; }
    std::string     Text() const                { return WriteInputScript(m_Script); }
    bool            WriteFile(const std::string& path) const;

    // The text of any script, one event a line after a comment line.
    static std::string WriteInputScript(const HostInputScript_Z& script);

private:
    InputScriptWriter_Z& Add(const HostInputEvent_Z& e);
    HostInputScript_Z m_Script;
};
