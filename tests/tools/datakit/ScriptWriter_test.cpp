/*
 * Tests the script writer. ScriptText joins lines with a line end, which is "\r\n" unless another
 * is given. ScrambleScript XORs every byte with the key's low byte, so applying it twice gives the
 * text back. WriteScrambledScript puts a scrambled file on disc, and the console's source command
 * must run it under the matching data key. A last test builds the fuzz seed files from a mode
 * byte, a key byte and the script bytes, then either writes them or compares them with the files
 * on disc.
 */
#include "ScriptWriter.h"
#include "Core/ConsoleInterp_Z.h"
#include "Engine/Core/ClassManagerTestEnv.h"
#include "Engine/Core/ConsoleCapture.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Records the first argument of every "Ran" command the interpreter runs, in order; each case
// clears it first.
std::vector<std::string> gRan;
char Ran()
{
    gRan.push_back(gData.m_pConsole->GetArgText(1));
    return 1;
}

} // namespace

TEST(ScriptWriter, TextAndScrambledBytes)
{
    EXPECT_EQ(ScriptText({"A 1", "B"}), "A 1\r\nB\r\n");
    EXPECT_EQ(ScriptText({"A", "B"}, "\r"), "A\rB\r");
    const std::string text = ScriptText({"SetDBPath DB:>X", "// note"}, "\n");
    // Only the key's low byte is used: 0x1A5 scrambles with 0xA5, which the loop checks byte by
    // byte.
    const std::string scrambled = ScrambleScript(text, 0x1A5);
    ASSERT_EQ(scrambled.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(uint8_t(scrambled[i]), uint8_t(text[i]) ^ 0xA5);
    EXPECT_EQ(ScrambleScript(scrambled, 0xA5), text);
}

TEST(ScriptWriter, TheInterpreterReadsWhatItWrites)
{
    // Keys whose byte turns a line end into 0 are among them.
    const uint32_t keys[] = {0, 0x0A, 0x0D, 0x5A, 0x1FF};
    const char* ends[] = {"\r\n", "\n", "\r"};
    ClassManagerTestEnv env;
    ConsoleCapture console;
    console.AddCommand("SouRCe", CmdSource, "No Comment");
    console.AddCommand("Ran", Ran, "No Comment");
    TempDisc disc;
    // The data key is global; it is saved here and restored after the loops so later tests see the
    // original value.
    const u32 savedKey = gData.m_pszDataKey;
    for (uint32_t key : keys) {
        for (const char* end : ends) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", end " << int(end[0]));
            gData.m_pszDataKey = key;
            gRan.clear();
            ASSERT_TRUE(WriteScrambledScript(disc.Disc() / "S" / "K.csc",
                                             ScriptText({"Ran one", "", "// Ran no", "Ran two"}, end), key));
            console.InterpCommand("SouRCe S\\K.tsc");
            // Only "one" and "two" may run: the empty line and the "// Ran no" line must both be
            // passed over under every key and line end.
            EXPECT_EQ(gRan, (std::vector<std::string>{"one", "two"}));
        }
    }
    gData.m_pszDataKey = savedKey;
}

// The seed corpus of fuzz/console_script: mode byte, key byte, then a script made by the
// writer. POMMET_WRITE_CORPUS=1 writes the files; otherwise they are compared.
TEST(ScriptWriter, FuzzSeedCorpusIsWhatTheWriterWrites)
{
    struct Seed { const char* file; uint8_t mode, key; std::string bytes; };
    const Seed seeds[] = {
        {"mixed", 0, 0,
         "SetDBPath DB:>A\r\nPause\n// c\r/*\nx\n*/\n/* a */\nHelp\n*/ b\r\n\r\nSouRCe FUZZ.tsc\nCLeaR"},
        {"scrambled", 1, 0x5A, ScrambleScript(ScriptText({"SouRCe FUZZ.tsc", "Pause", "SouRCe", "Unknown 1 2"}), 0x5A)},
        {"scrambled_only", 3, 0x0A, ScrambleScript(ScriptText({"Pause", std::string(140, 'L')}, "\n"), 0x0A)},
    };
    const std::filesystem::path dir =
        std::filesystem::path(POMMET_SOURCE_DIR) / "fuzz" / "corpus" / "console_script";
    // Any value of the variable, even an empty one, selects writing.
    const bool write = std::getenv("POMMET_WRITE_CORPUS") != nullptr;
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.file);
        // The file layout is mode byte, key byte, then the script; for "scrambled" that is 0x01,
        // 0x5A, then the bytes.
        std::string bytes = std::string(1, char(s.mode)) + char(s.key) + s.bytes;
        const std::filesystem::path path = dir / s.file;
        if (write) {
            std::filesystem::create_directories(dir);
            std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        }
        // Runs after writing too, so a write is checked by reading the file back.
        EXPECT_EQ(TempDisc::Slurp(path), bytes);
    }
}
