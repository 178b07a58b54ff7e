/*
 * Checks the ghost file layout: a big-endian u32 sample count followed by 32 big-endian bytes per
 * sample, holding the time, the position and the four rotation values. GhostFileBytesCut writes a
 * given count in front of fewer samples than that count.
 */
#include "GhostWriter.h"
#include <gtest/gtest.h>
#include <cstring>

namespace GhostWriter_testSuite {

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    // Reads four bytes high byte first, so bytes 00 00 00 02 give 2.
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}
float BeF32(const std::vector<uint8_t>& b, size_t at)
{
    const uint32_t u = Be32(b, at);
    float f;
    // Copies the bits of the integer into a float without converting the value.
    std::memcpy(&f, &u, 4);
    return f;
}

TEST(GhostWriter, CountThenThirtyTwoByteSamplesBigEndian)
{
    EXPECT_EQ(GhostFileBytes({}), (std::vector<uint8_t>{0, 0, 0, 0}));
    const std::vector<GhostSampleIn> samples = {{0.5f, {1, 2, 3}, {1, 0, 0, 0}}, {1.0f, {-4, 5.5f, 6}, {0.5f, 0.5f, -0.5f, 0.5f}}};
    const std::vector<uint8_t> b = GhostFileBytes(samples);
    // 4 count bytes plus 2 samples of 32 bytes gives 68.
    ASSERT_EQ(b.size(), 4u + 2u * 32u);
    EXPECT_EQ(Be32(b, 0), 2u);
    EXPECT_EQ(b[4], 0x3F);                          // 0.5f, high byte first
    // The second sample starts at 36, so its time is at 36 and x at 40.
    EXPECT_FLOAT_EQ(BeF32(b, 4 + 32), 1.0f);
    EXPECT_FLOAT_EQ(BeF32(b, 8 + 32), -4.0f);
    EXPECT_FLOAT_EQ(BeF32(b, 12 + 32), 5.5f);
    EXPECT_FLOAT_EQ(BeF32(b, 20 + 32), 0.5f);      // w
    EXPECT_FLOAT_EQ(BeF32(b, 28 + 32), -0.5f);     // y
    const std::vector<uint8_t> cut = GhostFileBytesCut({samples[0]}, 3);
    // The file holds one sample, 4 + 32 = 36 bytes, yet its header claims 3.
    EXPECT_EQ(cut.size(), 36u);
    EXPECT_EQ(Be32(cut, 0), 3u);
}

} // namespace GhostWriter_testSuite
