// A fuzz target's seed corpus must be what the data kit writes: each seed is compared with
// fuzz/corpus/<name>/<file>; with POMMET_WRITE_CORPUS set the files are rewritten first.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include "TestPaths.h"

inline void ExpectCorpusIsWritten(const char* name,
                                  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds)
{
    // Not __FILE__: with ccache's base_dir it is relative to the build folder, not to the test's.
    const std::filesystem::path dir = std::filesystem::path(POMMET_SOURCE_DIR) / "fuzz" / "corpus" / name;
    const bool write = std::getenv("POMMET_WRITE_CORPUS") != nullptr;
    for (const auto& [file, bytes] : seeds) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = dir / file;
        if (write) {
            std::filesystem::create_directories(dir);
            std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), std::streamsize(bytes.size()));
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, bytes);
    }
}
