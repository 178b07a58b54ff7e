// Runs of the pommet program from the end-to-end suites, and its screenshots read back.
#pragma once
#include "HostGx.h"
#include "TestPaths.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// The exit code (-1 when the program did not exit by itself); what it printed is dropped.
inline int RunPommetQuiet(const std::string& args, int seconds = 120)
{
    const std::string cmd = "timeout " + std::to_string(seconds) + " " POMMET_BIN " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PommetRunOut {
    int code;
    std::string out;   // everything printed, kept in dir/run.txt
};

inline PommetRunOut RunPommetIn(const std::filesystem::path& dir, const std::string& args)
{
    const std::string out = (dir / "run.txt").string();
    const std::string cmd = "timeout 120 " POMMET_BIN " " + args + " >" + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

// A screenshot: RGB rows of w pixels.
struct PommetPicture {
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    bool Read(const std::filesystem::path& p) { return VIHostReadPng(p.string().c_str(), &rgb, &w, &h); }
    const u8* At(u32 x, u32 y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};
