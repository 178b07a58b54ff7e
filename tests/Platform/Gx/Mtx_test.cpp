// Matrix helpers in the console layout, checked against hand-worked values.
#include "Mtx.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(Mtx, PerspectiveMapsNearAndFarToTheDepthRange)
{
    Mtx44 m;
    C_MTXPerspective(m, 90.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(m[0][0], 0.5f, 1e-6);          // cot(45) / aspect
    EXPECT_NEAR(m[1][1], 1.0f, 1e-6);
    EXPECT_EQ(m[3][2], -1.0f);
    // z = -n gives clip z / w = -1, z = -f gives 0
    EXPECT_NEAR((m[2][2] * -1.0f + m[2][3]) / 1.0f, -1.0f, 1e-6);
    EXPECT_NEAR((m[2][2] * -101.0f + m[2][3]) / 101.0f, 0.0f, 1e-6);
}

TEST(Mtx, OrthoMapsTheBoxToClipSpace)
{
    Mtx44 m;
    C_MTXOrtho(m, 0, 480, 0, 640, 1, 600);
    EXPECT_NEAR(m[0][0] * 640 + m[0][3], 1.0f, 1e-6);     // right edge
    EXPECT_NEAR(m[0][3], -1.0f, 1e-6);                    // left edge
    EXPECT_NEAR(m[1][3], 1.0f, 1e-6);                     // top (t = 0) is +1
    EXPECT_NEAR(m[1][1] * 480 + m[1][3], -1.0f, 1e-6);
    EXPECT_NEAR(m[2][2] * -1.0f + m[2][3], -1.0f, 1e-6);  // near
    EXPECT_NEAR(m[2][2] * -600.0f + m[2][3], 0.0f, 1e-6); // far
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST(Mtx, ScaleCopyAndInverseTranspose)
{
    Mtx s, c, it;
    PSMTXScale(s, 2, 4, 8);
    PSMTXCopy(s, c);
    EXPECT_EQ(c[1][1], 4.0f);
    EXPECT_EQ(c[0][3], 0.0f);
    ASSERT_EQ(PSMTXInvXpose(s, it), 1u);
    EXPECT_NEAR(it[0][0], 0.5f, 1e-7);
    EXPECT_NEAR(it[1][1], 0.25f, 1e-7);
    EXPECT_NEAR(it[2][2], 0.125f, 1e-7);
    // a rotation about z with a shear-free translation: the inverse transpose is the rotation
    Mtx r = {{0, -1, 0, 5}, {1, 0, 0, 6}, {0, 0, 1, 7}};
    ASSERT_EQ(PSMTXInvXpose(r, it), 1u);
    EXPECT_NEAR(it[0][1], -1.0f, 1e-7);
    EXPECT_NEAR(it[1][0], 1.0f, 1e-7);
    EXPECT_EQ(it[0][3], 0.0f);
    Mtx z;
    PSMTXScale(z, 1, 0, 1);
    EXPECT_EQ(PSMTXInvXpose(z, it), 0u);                  // singular
}
