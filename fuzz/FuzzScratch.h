// A scratch folder of one fuzz process under the temporary folder, removed at exit.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline std::filesystem::path& FuzzScratchPath()
{
    static std::filesystem::path dir;
    return dir;
}

inline void FuzzScratchRemove()
{
    std::error_code ec;
    std::filesystem::remove_all(FuzzScratchPath(), ec);
}

// The folder "pommet_fuzz_<tag>_<pid>", emptied for the next input.
inline const std::filesystem::path& FuzzScratchFresh(const char* tag)
{
    std::filesystem::path& dir = FuzzScratchPath();
    if (dir.empty()) {
        dir = std::filesystem::temp_directory_path() / ("pommet_fuzz_" + std::string(tag) + "_" + std::to_string(getpid()));
        std::atexit(FuzzScratchRemove);
    }
    FuzzScratchRemove();
    std::filesystem::create_directories(dir);
    return dir;
}
