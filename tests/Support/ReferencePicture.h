// The comparison of a 640 x 480 picture with a reference picture our own run wrote, kept
// beside the suite (POMMET_WRITE_REFERENCE=1 writes it again: look at it before committing).
#pragma once
#include "HostGx.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

struct ScreenRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;     // pixels, x1 and y1 excluded
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Compares rows [top, bottom) of rgb (640 x 480, three bytes a pixel) with the reference
// file: the same code gives the same picture, so a channel may differ by 2 at most (a step
// of rounding), and only on fewer than one value in 200. Pixels in skip are left out.
inline void ExpectLikeReference(const std::vector<u8>& rgb, const std::filesystem::path& ref, u32 top = 0,
                                u32 bottom = 480, const ScreenRect& skip = {})
{
    if (std::getenv("POMMET_WRITE_REFERENCE")) {
        std::filesystem::create_directories(ref.parent_path());
        ASSERT_TRUE(VIHostWritePng(ref.c_str(), rgb.data(), 640, 480));
        GTEST_SKIP() << "reference written to " << ref;
    }
    std::vector<u8> expected;
    u32 ew = 0, eh = 0;
    ASSERT_TRUE(VIHostReadPng(ref.c_str(), &expected, &ew, &eh));
    ASSERT_EQ(ew, 640u);
    ASSERT_EQ(eh, 480u);
    ASSERT_EQ(expected.size(), rgb.size());
    size_t off = 0;
    int worst = 0;
    for (size_t i = size_t(top) * 640 * 3; i < size_t(bottom) * 640 * 3; ++i) {
        if (skip.Holds(int(i / 3 % 640), int(i / 3 / 640))) continue;
        const int d = std::abs(int(rgb[i]) - int(expected[i]));
        worst = std::max(worst, d);
        off += d > 0;
    }
    EXPECT_LE(worst, 2);
    EXPECT_LT(off, size_t(bottom - top) * 640 * 3 / 200);
}
