#include "Core/MathTools_Z.h"
#include "Support/TestConsoles.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
const bool kTables = (MathInitTables(), true);

// The table as the cosine of k*pi/64, worked out here on its own.
f32 T(int k) { return (f32)std::cos(k * std::numbers::pi / 64.0); }

// A float angle whose step position |a| * 128/2pi is exactly `steps` in float arithmetic.
f32 AngleAtSteps(f32 steps)
{
    f32 a = (f32)(steps / 20.3718318939209);
    for (int n = 0; n < 64 && a * COS_STEPS != steps; ++n)
        a = std::nextafter(a, a * COS_STEPS < steps ? 1e9f : 0.0f);
    return a;
}

std::vector<f32> Draws(int n)
{
    std::vector<f32> v;
    for (int i = 0; i < n; ++i) v.push_back(Random());
    return v;
}
} // namespace

TEST(MathTools_Z, CosineTableHoldsAQuarterWave)
{
    ASSERT_TRUE(kTables);
    EXPECT_EQ(gTableCos[0], 1.0f);
    EXPECT_EQ(gTableCos[16], T(16));
    EXPECT_NEAR(gTableCos[32], 0.0f, 1e-7f);
}

TEST(MathTools_Z, CosInterpolatesLinearlyInEachQuarter)
{
    // step position, expected value: the quarter-wave symmetry worked by hand.
    struct Case { f32 steps; f32 expected; };
    const Case cases[] = {
        {16.5f, (1.0f - 0.5f) * T(16) + 0.5f * T(17)},            // first quarter
        {40.25f, -((1.0f - 0.25f) * T(24) + 0.25f * T(23))},      // second: read backwards, negative
        {70.5f, -((1.0f - 0.5f) * T(6) + 0.5f * T(7))},           // third: negative
        {100.5f, (1.0f - 0.5f) * T(28) + 0.5f * T(27)},           // fourth: read backwards
        {128.0f + 16.5f, (1.0f - 0.5f) * T(16) + 0.5f * T(17)},   // the next turn repeats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        f32 a = AngleAtSteps(c.steps);
        ASSERT_EQ(a * COS_STEPS, c.steps);
        EXPECT_EQ(Cos(a), c.expected);
        EXPECT_EQ(Cos(-a), Cos(a));
    }
}

TEST(MathTools_Z, TableTrigonometryFollowsTheCLibrary)
{
    const f32 pi = std::numbers::pi_v<f32>;
    EXPECT_EQ(Cos(0.0f), 1.0f);
    EXPECT_NEAR(Cos(pi), -1.0f, 1e-6f);
    EXPECT_NEAR(Sin(pi / 2), 1.0f, 1e-6f);
    EXPECT_NEAR(Sin(0.0f), 0.0f, 1e-6f);
    const f32 maxError = 3.1e-4f;   // linear interpolation over pi/64: (pi/64)^2 / 8
    for (f32 a = -7.0f; a < 7.0f; a += 0.0137f) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(Cos(a), std::cos(a), maxError);
        EXPECT_NEAR(Sin(a), std::sin(a), maxError);
        EXPECT_EQ(Sin(a), Cos(a - HALFPI_Z));
        EXPECT_NEAR(Cos(a + 20.0f * pi), Cos(a), 2e-3f);   // many turns: same within the error
    }
    EXPECT_NEAR(Tan(0.5f), std::tan(0.5f), 1e-3f);
    EXPECT_EQ(Cos(1e30f), 1.0f);   // past the table's reach: defined, not UB
    EXPECT_TRUE(std::isnan(Cos(NAN)));
}

TEST(MathTools_Z, Atan2AtTheAxesAndQuarters)
{
    const f32 pi = PI_Z;
    struct Case { f32 y, x, expected, tolerance; };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, HALFPI_Z, 0.0f},
        {-1.0f, 0.0f, -HALFPI_Z, 0.0f},
        {0.0f, -1.0f, pi, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        {-0.0001f, -1.0f, -pi + 0.0001f, 1e-6f},
        {1.0f, 1.0f, pi / 4, 1e-6f},
        {1.0f, -1.0f, 3 * pi / 4, 1e-6f},
        {-1.0f, -1.0f, -3 * pi / 4, 1e-6f},
        {1e-9f, 1.0f, 0.0f, 0.0f},            // y negligible beside x
        {1.0f, 1e-9f, HALFPI_Z, 0.0f},        // x negligible beside y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
        EXPECT_NEAR(Atan2(c.y, c.x), c.expected, c.tolerance);
    }
    EXPECT_FLOAT_EQ(ACos(0.5f), (f32)std::acos(0.5));
    EXPECT_FLOAT_EQ(Log(2.0f), (f32)std::log(2.0));
}

TEST(MathTools_Z, FastSquareRoots)
{
    // Two Newton steps from the 0x5F3759DF start leave a relative error below 4.7e-6.
    EXPECT_EQ(Sqrt(0.0f), 0.0f);
    for (f32 x : {1e-6f, 0.25f, 1.0f, 2.0f, 4.0f, 1000.0f, 3.5e7f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(Sqrt(x), std::sqrt(x), std::sqrt(x) * 4.7e-6f);
        EXPECT_NEAR(InvSqrtFast(x), 1.0f / std::sqrt(x), 4.7e-6f / std::sqrt(x));
    }
    EXPECT_TRUE(std::isfinite(InvSqrtFast(0.0f)));
}

TEST(MathTools_Z, SeedsZeroFortyTwoAndMinusFortyTwoAgree)
{
    f32 first = InitRandom(42);
    std::vector<f32> ref = Draws(50);
    const s32 seeds[] = {0, -42};
    for (s32 seed : seeds) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(InitRandom(seed), first);
        EXPECT_EQ(Draws(50), ref);
    }
    InitRandom(7);
    EXPECT_NE(Draws(50), ref);

    // A zero state draws as if seeded with 1, as at program start; InitRandom returns (and
    // drops) the first draw, the minimal standard's 0.415999 for seed 1.
    SEED = 0;
    std::vector<f32> fromZero = Draws(20);
    EXPECT_EQ(InitRandom(1), fromZero[0]);
    EXPECT_NEAR(fromZero[0], 0.415999f, 1e-6f);
    EXPECT_EQ(Draws(19), std::vector<f32>(fromZero.begin() + 1, fromZero.end()));
}

TEST(MathTools_Z, RandomStaysInsideZeroAndOne)
{
    const s32 seeds[] = {1, 42, 12345, INT_MAX, INT_MIN, INT_MIN + 1};
    for (s32 seed : seeds) {
        SCOPED_TRACE(seed);
        InitRandom(seed);
        double sum = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            f32 r = Random();
            ASSERT_GT(r, 0.0f);
            ASSERT_LT(r, 1.0f);
            sum += r;
        }
        EXPECT_NEAR(sum / n, 0.5, 0.01);
    }
}

TEST(MathTools_Z, AleaCoversItsRangeAndNoMore)
{
    InitRandom(3);
    int seen[11] = {};
    for (int i = 0; i < 5000; ++i) {
        s32 v = Alea(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        ++seen[v];
        ASSERT_EQ(Alea(3, 3), 3);
    }
    for (int v = 0; v < 10; ++v) EXPECT_GT(seen[v], 0) << v;

    struct Case { s32 a, b, lo, hi; };
    const Case cases[] = {
        {9, 0, 0, 9},                        // reversed bounds: drawn from [0, 9]
        {-5, -5, -5, -5},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX},
        {0, (1 << 30) + 1, 0, (1 << 30) + 1},
        {INT_MAX - 3, INT_MAX, INT_MAX - 3, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        for (int i = 0; i < 2000; ++i) {
            s32 v = Alea(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
        }
    }
}

TEST(MathTools_Z, InitRandomSeedCommand)
{
    ConsoleScope<CaptureConsole> scope;
    CaptureConsole& console = scope.console;
    console.AddCommand("InitRandomSeed", InitRandomSeed, "No Comment");

    InitRandom(7);
    std::vector<f32> ref = Draws(10);
    InitRandom(1);
    ASSERT_TRUE(console.InterpCommand("InitRandomSeed 7"));
    EXPECT_EQ(Draws(10), ref);
    EXPECT_FALSE(scope.Said("No Comment"));   // no help: it succeeded

    InitRandom(1);
    ASSERT_TRUE(console.InterpCommand("InitRandomSeed 7.9"));   // truncated to 7
    EXPECT_EQ(Draws(10), ref);

    s32 seed = SEED;
    ASSERT_TRUE(console.InterpCommand("InitRandomSeed"));
    EXPECT_TRUE(scope.Said("No Comment"));
    console.Clear();
    ASSERT_TRUE(console.InterpCommand("InitRandomSeed seven"));
    EXPECT_TRUE(scope.Said("No Comment"));
    EXPECT_EQ(SEED, seed);   // nothing reseeded
}
