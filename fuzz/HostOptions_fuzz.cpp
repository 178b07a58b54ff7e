// pommet's command line as outside input: the bytes, split at NUL bytes, are the arguments.
#include "Host.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each NUL byte ends one argument, so two NULs in a row give an empty argument. Bytes after the
// last NUL form a final argument. "pommet" stands as argv[0].
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"pommet"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += (char)data[i];
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    HostConfig_Z config;
    std::string error;
    HostOptionsResult_Z result = HostParseOptions((int)argv.size(), argv.data(), config, error);
    // A parse that reports an error must also give a message; an error with an empty message
    // traps.
    if (result == HOST_OPTIONS_ERROR && error.empty()) __builtin_trap();
    return 0;
}
