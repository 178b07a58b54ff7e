/*
 * Builds the small-resource fuzz seeds from the payload writers and checks them against the corpus
 * files. Each seed is a selector byte naming the resource kind, followed by the payload. With
 * POMMET_WRITE_CORPUS set, the files are written first; they are compared byte for byte in both
 * modes.
 */
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "TestPaths.h"

namespace {

// The seed corpus of fuzz/small_resources: a class selector byte, then a payload made
// by the writers. POMMET_WRITE_CORPUS=1 writes the files; otherwise they are compared.
struct ResSeed { const char* file; uint8_t selector; PayloadWriter payload; };

// Six seeds with selectors 0 to 3: two user-define payloads, text, well-formed and broken XML, and
// engine parameters.
std::vector<ResSeed> MakeResourceSeeds()
{
    std::vector<ResSeed> seeds(6);
    seeds[0] = {"userdefine", 0, {}};
    WriteUserDefine(seeds[0].payload, "Props", "[Anim Walk;Speed 2; Loop]");
    seeds[1] = {"userdefine_terminated", 0, {}};
    WriteUserDefineTerminated(seeds[1].payload, "Props", "[A;B]\r\n[C]");
    seeds[2] = {"txt", 1, {}};
    WriteTxt(seeds[2].payload, "Notes", "first line\r\nsecond line\n");
    seeds[3] = {"xml", 2, {}};
    WriteXml(seeds[3].payload, "Doc",
             "<?xml version=\"1.0\"?><level id=\"3\"><!-- c --><actor kind=\"dog\">12</actor><music/></level>");
    seeds[4] = {"xml_broken", 2, {}};
    WriteXml(seeds[4].payload, "Doc", "<a><b x='1'></a>");
    std::array<float, 15> values;
    // Element 10 is the not-set marker; every other element is its index times 0.25, so element 4
    // is 1.0.
    for (int i = 0; i < 15; ++i) values[i] = i == 10 ? ENGINE_PARAM_NOT_SET : float(i) * 0.25f;
    seeds[5] = {"engineparameters", 3, {}};
    WriteEngineParameters(seeds[5].payload, "P", "Default", values);
    return seeds;
}

} // namespace

TEST(SmallResourceWriters, FuzzSeedCorpusIsWhatTheWritersWrite)
{
    const std::filesystem::path dir =
        std::filesystem::path(POMMET_SOURCE_DIR) / "fuzz" / "corpus" / "small_resources";
    const bool write = std::getenv("POMMET_WRITE_CORPUS") != nullptr;
    for (const ResSeed& s : MakeResourceSeeds()) {
        SCOPED_TRACE(s.file);
        // The selector byte comes first, so the payload starts at offset 1 of the file.
        std::vector<uint8_t> bytes{s.selector};
        bytes.insert(bytes.end(), s.payload.Data().begin(), s.payload.Data().end());
        const std::filesystem::path path = dir / s.file;
        if (write) {
            std::filesystem::create_directories(dir);
            std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), bytes.size());
        }
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file in binary mode, so line-end bytes inside the payloads compare
        // unchanged.
        std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, bytes);
    }
}
