#include "Core/MathTools_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <numbers>

f32 gTableCos[33];
s32 SEED = 0;

void MathInitTables()
{
    for (int k = 0; k <= 32; ++k)
        gTableCos[k] = (f32)std::cos((f64)k * std::numbers::pi / 64.0);
}

f32 Atan2(f32 y, f32 x)
{
    if (x == 0.0f && y == 0.0f) return 0.0f;
    f32 ax = std::fabs(x);
    f32 ay = std::fabs(y);
    if (ay - ax == ay) return y < 0.0f ? -HALFPI_Z : HALFPI_Z;
    f32 r = (ax - ay == ax) ? 0.0f : (f32)std::atan((f64)(y / x));
    if (x > 0.0f) return r;
    return y < 0.0f ? r - PI_Z : r + PI_Z;
}

// ---- ran1 -------------------------------------------------------------------------------
namespace {
constexpr s32 IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836;
constexpr s32 NTAB = 32, NDIV = 1 + (IM - 1) / NTAB;   // 67108864: top five bits
constexpr f64 AM = 1.0 / IM;
constexpr f32 RNMX = 0.9999998807907104f;               // largest float below 1

s32 gShuffle[NTAB];
s32 gLastOut = 0;

// 16807 * state mod (2^31 - 1) by Schrage's method.
inline void Step(s32* state)
{
    s32 k = *state / IQ;
    *state = IA * (*state - k * IQ) - IR * k;
    if (*state < 0) *state += IM;
}
} // namespace

f32 ran1(s32* state)
{
    if (*state <= 0 || gLastOut == 0) {
        // NOTE: -state is taken modulo 2^31 - 1 so that the seeds -2^31 and -(2^31 - 1),
        // which would overflow or lock the generator at 0, still give a working stream.
        s64 s = -(s64)*state;
        if (s >= IM) s %= IM;
        *state = s < 1 ? 1 : (s32)s;
        for (int j = NTAB + 7; j >= 0; --j) {
            Step(state);
            if (j < NTAB) gShuffle[j] = *state;
        }
        gLastOut = gShuffle[0];
    }
    Step(state);
    int j = gLastOut / NDIV;
    gLastOut = gShuffle[j];
    gShuffle[j] = *state;
    f32 temp = (f32)(AM * gLastOut);
    return temp > RNMX ? RNMX : temp;
}

f32 InitRandom(s32 n)
{
    if (n == 0) n = 42;
    SEED = n < 0 ? n : -n;
    return ran1(&SEED);
}

f32 Random() { return ran1(&SEED); }

s32 Alea(s32 a, s32 b)
{
    if (b < a) { s32 t = a; a = b; b = t; }
    f32 span = (f32)((s64)b - (s64)a + 1);
    s64 v = (s64)a + (s64)std::floor(span * ran1(&SEED));
    return v > b ? b : (s32)v;
}

char InitRandomSeed()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 2 || !console->IsArgNumber(1)) return 0;
    f32 v = console->GetArgValue(1);
    if (v != v) return 0;
    // Out-of-range seeds are held at the ends of the 32-bit range before truncation.
    s32 n = v >= 2147483647.0f ? 2147483647 : (v <= -2147483648.0f ? (s32)-2147483647 - 1 : (s32)v);
    InitRandom(n);
    return 1;
}
