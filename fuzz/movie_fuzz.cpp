// Random bytes as a movie file on the disc: opened, a few frames decoded and copied into a
// full frame buffer, a seek back, the sound fed to its voice and mixed. Must never crash,
// hang or write past the buffer.
#include "Host.h"
#include "HostDisc.h"
#include "Movie.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path root = [] {
        HostResetForTests();
        HostConfig().virtualClock = true;
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pommet_movie_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        HostDiscSetRoot(dir.c_str());
        return dir;
    }();
    static std::vector<uint8_t> buffer(640 * 480 * 2);
    {
        FILE* f = std::fopen((root / "m.bik").c_str(), "wb");
        if (!f) return 0;
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    HBINK m = BinkOpen("/m.bik", 0);
    if (!m) return 0;
    for (int i = 0; i < 4; ++i) {
        BinkDoFrame(m);
        BinkCopyToBuffer(m, buffer.data(), 640 * 2, 480, 100, 100, BINKSURFACEYUY2);
        BinkNextFrame(m);
        std::vector<s16> mix;
        HostAudioRender(4, mix);
    }
    BinkGoto(m, BinkGetKeyFrame(m, m->Frames, 1), 1);
    BinkDoFrame(m);
    BinkClose(m);
    return 0;
}
