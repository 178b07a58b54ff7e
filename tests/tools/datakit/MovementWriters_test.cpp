// The movement file writer: the line grammar as the reader takes it, and the fuzz seeds.
#include "MovementWriters.h"
#include "ScriptWriter.h"
#include "Support/FuzzCorpus.h"
#include <gtest/gtest.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace MovementWritersSuite {

namespace {

std::vector<uint8_t> Seed(uint8_t mode, uint8_t key, const std::string& text)
{
    std::vector<uint8_t> bytes{mode, key};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TEST(MovementWriters, LinesFollowTheGrammar)
{
    EXPECT_EQ(MovementLine({"ShakeLR", {"LEFT", "RIGHT", "LEFT"}, 20, 90, 0.1f, 1.5f, 1, 1, "HintLR"}),
              "Movement ShakeLR {LEFT RIGHT LEFT} 20 90 0.100000001 1.5 1 1 HintLR");
    EXPECT_EQ(MovementLine({"Up", {"UP"}, 1, 2, 0.0f, 1.0f, 0, 0, ""}), "Movement Up {UP} 1 2 0 1 0 0");
    const std::string text = MovementFileText({{"Up", {"UP"}, 1, 2, 0.0f, 1.0f, 0, 0, ""}}, "\n");
    EXPECT_EQ(text.substr(0, 2), "//");
    EXPECT_EQ(text.substr(text.find('\n') + 1), "Movement Up {UP} 1 2 0 1 0 0\n");
}

TEST(MovementWriters, FuzzSeedsAreWhatTheKitWrites)
{
    const std::string sample = MovementFileText(SampleMovements());
    ExpectCorpusIsWritten("movement", {
        {"sample_plain", Seed(0, 0x5A, sample)},
        {"sample_scrambled", Seed(1, 0x5A, ScrambleScript(sample, 0x5A))},
        {"odd_lines", Seed(0, 0, "Movement A {SIDEWAYS} 1 2 0 1 0 0\nMovement B {UP\nMovement C UP 1 2\nMovement D {}\n"
                                  "Movement E {LU RD} x 2 0 1 0 0\n")},
    });
}

} // namespace

} // namespace MovementWritersSuite
