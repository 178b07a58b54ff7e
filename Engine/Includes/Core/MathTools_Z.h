// Math tools: table trigonometry, the fast reciprocal square root, small scalar helpers
// and the engine's single random-number stream (one global ran1 generator).
// Nothing here allocates. The cosine table is filled once by MathInitTables() at start-up,
// before anything calls Cos/Sin/Tan. Main thread only: the generator state is global.
#pragma once
#include "Types.h"
#include <cmath>
#include <cstring>

// Float constants exactly as the engine uses them.
constexpr f32 PI_Z      = 3.1415927410125732f;   // pi as a float
constexpr f32 HALFPI_Z  = 1.5707963705062866f;   // pi/2 as a float
constexpr f32 COS_STEPS = 20.3718318939209f;     // 128 table steps per turn: 128 / 2pi

extern f32 gTableCos[33];   // entry k = cos(k*pi/64), k = 0..32: one quarter wave, both ends
extern s32 SEED;            // state word of the global generator; 0 at program start

void MathInitTables();      // fills gTableCos; called once at start-up

// ---- Table trigonometry (angles in radians) ---------------------------------------------
// Cos: 128 steps per turn, linear interpolation inside a step; Cos(-a) == Cos(a) exactly.
// Only the low 7 bits of the step index matter, so no range reduction is done.
// NOTE: angles of 2^31 steps and more (|a| >= ~1.05e8, and infinities) have no fractional
// step left in a float and land on a multiple of a whole turn: the result is 1. NaN gives NaN.
inline f32 Cos(f32 a)
{
    f32 u = std::fabs(a) * COS_STEPS;
    if (!(u < 2147483648.0f)) return (u != u) ? u : 1.0f;
    s32 i = (s32)u;
    f32 f = u - (f32)i;
    s32 j = i & 31;
    f32 v;
    if (!(i & 32)) v = (1.0f - f) * gTableCos[j] + f * gTableCos[j + 1];
    else           v = (1.0f - f) * gTableCos[32 - j] + f * gTableCos[31 - j];
    return (((i >> 5) ^ (i >> 6)) & 1) ? -v : v;
}
inline f32 Sin(f32 a) { return Cos(a - HALFPI_Z); }
// No guard: near odd multiples of pi/2 the quotient of the table values is returned as is.
inline f32 Tan(f32 a) { return Sin(a) / Cos(a); }

// Angle of (x, y): 0 for (0, 0); +-pi/2 when x is negligible beside y; pi for (-1, 0).
f32 Atan2(f32 y, f32 x);
inline f32 ACos(f32 x) { return (f32)std::acos((f64)x); }   // C library, double precision
inline f32 Log(f32 x)  { return (f32)std::log((f64)x); }

// ---- Square roots -----------------------------------------------------------------------
// r(n): the bit-trick reciprocal square root, 0x5F3759DF start and two Newton steps.
// Used by every length of the engine; kept bit-exact. r(0) is large but finite.
inline f32 InvSqrtFast(f32 n)
{
    s32 bits;
    std::memcpy(&bits, &n, 4);
    bits = 0x5F3759DF - (bits >> 1);
    f32 r;
    std::memcpy(&r, &bits, 4);
    r = r * (1.5f - 0.5f * n * r * r);
    r = r * (1.5f - 0.5f * n * r * r);
    return r;
}
// x * r(x): 0 for 0.
inline f32 Sqrt(f32 x) { return x * InvSqrtFast(x); }
// Stands in for the processor's one-step reciprocal-square-root estimate (no refinement
// there); a correctly rounded 1/sqrt is at least as accurate. Infinite for 0.
inline f32 InvSqrtEstimate(f32 x) { return 1.0f / std::sqrt(x); }

// ---- Scalar helpers ---------------------------------------------------------------------
template <class T> inline T Min(T a, T b) { return a < b ? a : b; }
template <class T> inline T Max(T a, T b) { return a > b ? a : b; }
template <class T> inline T Clamp(T v, T lo, T hi) { return v <= lo ? lo : (v >= hi ? hi : v); }
inline f32 Abs(f32 v) { return std::fabs(v); }
inline f32 DegToRad(f32 d) { return d * 0.017453292f; }
inline s32 GetSign(s32 n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

// ---- Random numbers ---------------------------------------------------------------------
// ran1: Park-Miller minimal standard with a 32-entry Bays-Durham shuffle; a float in (0, 1),
// never 0 or 1. A state <= 0 reseeds the shuffle table from -state (at least 1).
f32  ran1(s32* state);
// SEED = -|n| (0 counts as 42), then one draw that rebuilds the shuffle table; returns it.
// InitRandom(0), InitRandom(42) and InitRandom(-42) give the same sequence.
f32  InitRandom(s32 n);
f32  Random();                // ran1(&SEED): in (0, 1)
// An integer in [a, b]: a + floor((b - a + 1) * ran1(&SEED)), in float arithmetic; one draw.
// NOTE: b < a draws from [b, a] instead (the bounds are swapped); a result is never outside
// the two bounds, also for ranges too wide for a float's 24-bit mantissa.
s32  Alea(s32 a, s32 b);
// Console command "InitRandomSeed" n: reseeds like InitRandom(n) (n truncated) and returns 1;
// 0 (help printed) when the first argument is missing or not a number.
char InitRandomSeed();
