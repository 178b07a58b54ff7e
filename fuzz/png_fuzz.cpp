// Random bytes as a PNG file read by the host's picture reader (reference pictures of the
// tests). Must never crash, hang or allocate beyond what a picture of the screen's size
// needs.
#include "HostGx.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path gFile;

void RemoveFile()
{
    std::error_code ec;
    std::filesystem::remove(gFile, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gFile.empty()) {
        gFile = std::filesystem::temp_directory_path() / ("pommet_fuzz_png_" + std::to_string(getpid()) + ".png");
        std::atexit(RemoveFile);
    }
    std::ofstream(gFile, std::ios::binary | std::ios::trunc).write((const char*)data, (std::streamsize)size);
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    if (VIHostReadPng(gFile.c_str(), &rgb, &w, &h) && rgb.size() != size_t(w) * h * 3) abort();
    return 0;
}
