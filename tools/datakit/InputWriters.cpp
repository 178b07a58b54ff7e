/*
 * Builds a list of scripted remote input events and renders it as text. Each builder method wraps
 * its arguments into an event through Event and appends it with Add. It returns the writer so
 * calls can chain, and events keep the order they were added. WriteInputScript turns a script into
 * one line per event, and WriteFile writes the writer's Text() to a file.
 */
#include "InputWriters.h"
#include <cstdio>
#include <fstream>

namespace {

// Values a kind does not use default to zero, so connect and disconnect events carry only the
// frame and channel.
HostInputEvent_Z Event(u32 frame, u8 channel, HostInputKind_Z kind, s32 value = 0, f32 x = 0, f32 y = 0, f32 z = 0)
{
    HostInputEvent_Z e;
    e.frame = frame;
    e.channel = channel;
    e.kind = kind;
    e.value = value;
    e.x = x;
    e.y = y;
    e.z = z;
    return e;
}

std::string Float(f32 v)
{
    char text[32];
    // Nine significant digits are enough for a float to read back as the same value.
    snprintf(text, sizeof(text), "%.9g", (double)v);
    return text;
}

} // namespace

InputScriptWriter_Z& InputScriptWriter_Z::Add(const HostInputEvent_Z& e)
{
    m_Script.events.push_back(e);
    return *this;
}

InputScriptWriter_Z& InputScriptWriter_Z::Connect(u32 f, u8 c) { return Add(Event(f, c, HOST_INPUT_CONNECT)); }
InputScriptWriter_Z& InputScriptWriter_Z::Disconnect(u32 f, u8 c) { return Add(Event(f, c, HOST_INPUT_DISCONNECT)); }
InputScriptWriter_Z& InputScriptWriter_Z::Probe(u32 f, u8 c, s32 r) { return Add(Event(f, c, HOST_INPUT_PROBE, r)); }
InputScriptWriter_Z& InputScriptWriter_Z::Extension(u32 f, u8 c, s32 t) { return Add(Event(f, c, HOST_INPUT_EXTENSION, t)); }
InputScriptWriter_Z& InputScriptWriter_Z::Pointer(u32 f, u8 c, f32 x, f32 y, bool valid)
{
    // Validity is kept in value: 1 when valid, 0 when not.
    return Add(Event(f, c, HOST_INPUT_POINTER, valid ? 1 : 0, x, y));
}
InputScriptWriter_Z& InputScriptWriter_Z::Buttons(u32 f, u8 c, u32 w) { return Add(Event(f, c, HOST_INPUT_BUTTONS, (s32)w)); }
InputScriptWriter_Z& InputScriptWriter_Z::Accel(u32 f, u8 c, f32 x, f32 y, f32 z)
{
    return Add(Event(f, c, HOST_INPUT_ACCEL, 0, x, y, z));
}
InputScriptWriter_Z& InputScriptWriter_Z::Speaker(u32 f, u8 c, s32 r) { return Add(Event(f, c, HOST_INPUT_SPEAKER, r)); }

std::string InputScriptWriter_Z::WriteInputScript(const HostInputScript_Z& script)
{
    std::string out = "# pommet remote input: frame channel event values\n";
    char head[32];
    for (const HostInputEvent_Z& e : script.events) {
        // Each line starts with the frame and channel: frame 120 on channel 0 gives "120 0 ".
        snprintf(head, sizeof(head), "%u %u ", e.frame, (unsigned)e.channel);
        out += head;
        switch (e.kind) {
        case HOST_INPUT_CONNECT: out += "connect"; break;
        case HOST_INPUT_DISCONNECT: out += "disconnect"; break;
        case HOST_INPUT_PROBE: out += "probe " + std::to_string(e.value); break;
        case HOST_INPUT_EXTENSION: out += "extension " + std::to_string(e.value); break;
        case HOST_INPUT_POINTER:
            // An invalid pointer gets a trailing " 0"; a valid one writes only its coordinates.
            out += "pointer " + Float(e.x) + " " + Float(e.y) + (e.value ? "" : " 0");
            break;
        case HOST_INPUT_BUTTONS: {
            char word[16];
            // Buttons print as four-digit uppercase hex, so a value of 2048 becomes 0x0800.
            snprintf(word, sizeof(word), "0x%04X", (unsigned)e.value);
            out += std::string("buttons ") + word;
            break;
        }
        case HOST_INPUT_ACCEL: out += "accel " + Float(e.x) + " " + Float(e.y) + " " + Float(e.z); break;
        case HOST_INPUT_SPEAKER: out += "speaker " + std::to_string(e.value); break;
        }
        out += "\n";
    }
    return out;
}

bool InputScriptWriter_Z::WriteFile(const std::string& path) const
{
    // Binary mode keeps the newlines as written. The result is the stream's state after the write,
    // false if opening or writing failed.
    std::ofstream out(path, std::ios::binary);
    const std::string text = Text();
    out.write(text.data(), (std::streamsize)text.size());
    return (bool)out;
}
