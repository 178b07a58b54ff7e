// The scripted remote input of --input as outside input: the bytes are the file's text.
#include "Host.h"
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HostInputScript_Z script;
    std::string error;
    const bool ok = HostInputParse((const char*)data, size, script, error);
    if (!ok && (error.empty() || !script.events.empty())) __builtin_trap();
    for (const HostInputEvent_Z& e : script.events)
        if (e.channel > 3 || e.frame < 1 || e.frame > HOST_INPUT_MAX_FRAME) __builtin_trap();
    return 0;
}
