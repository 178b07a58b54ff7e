// Hot maths of the engine against plain reference code: the 4x4 product, point transforms,
// quaternion slerp and table trigonometry against the C library.
#include "BenchRatio.h"
#include "Core/Math_Z.h"
#include <cmath>
#include <vector>

namespace {
// Times the engine's matrix product, point transform, slerp and table Cos/Sin against textbook
// code and the C library on shared inputs, built once by In(). Every benchmark steps an index
// through the inputs with a mask and pairs element i with its neighbour. kCount must stay a power
// of two, since indices wrap with & (kCount - 1). main reports each engine result as a ratio over
// its reference.
constexpr int kCount = 1024;   // inputs cycled through, so nothing folds to a constant

struct Inputs {
    std::vector<Mat4x4> mats;
    std::vector<Vec3f> points;
    std::vector<Quat> quats;
    std::vector<f32> angles;
    Inputs()
    {
        // The tables must be filled before Cos and Sin are timed.
        MathInitTables();
        // A fixed seed, so both sides of each pair see the same inputs on every run.
        InitRandom(7);
        for (int i = 0; i < kCount; ++i) {
            Vec3f axis(Random() - 0.5f, Random() - 0.5f, Random() - 0.5f);
            axis.Normalize();
            Quat q(Random() * 6.0f, axis);
            q.Normalize();
            quats.push_back(q);
            Mat4x4 m;
            // Scale is one on y and one plus a random value on x and z, so the matrices are not
            // rotation-only.
            m.SetTRS(Vec3f(Random() * 10, Random() * 10, Random() * 10), q, Vec3f(1 + Random(), 1, 1 + Random()));
            mats.push_back(m);
            points.push_back(Vec3f(Random() * 100, Random() * 100, Random() * 100));
            angles.push_back((Random() - 0.5f) * 40.0f);
        }
    }
};
const Inputs& In() { static Inputs in; return in; }

// Textbook row-major product and transform, the reference the engine's are measured against.
void RefConcat(const f32 a[4][4], const f32 b[4][4], f32 out[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 s = 0.0f;
            // Computes b·a rather than a·b: row i of b against column j of a.
            for (int k = 0; k < 4; ++k) s += b[i][k] * a[k][j];
            out[i][j] = s;
        }
}
void RefTransform(const f32 m[4][4], const f32 p[3], f32 out[3])
{
    for (int j = 0; j < 3; ++j) {
        // Starts from row 3, the translation, so the point acts as a row vector with w = 1.
        f32 s = m[3][j];
        for (int k = 0; k < 3; ++k) s += p[k] * m[k][j];
        out[j] = s;
    }
}
Quat RefSlerp(const Quat& a, Quat b, f32 t)
{
    f32 d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation, so flipping b on a negative dot takes the shorter arc.
    if (d < 0) { d = -d; b = Quat(-b.w, -b.x, -b.y, -b.z); }
    // Rounding can push the dot just above 1, outside the domain of acos.
    if (d > 1) d = 1;
    f32 angle = std::acos(d);
    // Equal inputs would make sin(angle) zero and the weights divide by it.
    if (angle == 0) return b;
    // For angle π/2 and t = 0.3: k = 1, s0 = sin(0.35π) ≈ 0.891, s1 = sin(0.15π) ≈ 0.454.
    f32 k = 1.0f / std::sin(angle), s0 = std::sin((1 - t) * angle) * k, s1 = std::sin(t * angle) * k;
    Quat r(a.w * s0 + b.w * s1, a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1);
    // Renormalises to undo rounding drift in the blend.
    f32 n = 1.0f / std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
    return Quat(r.w * n, r.x * n, r.y * n, r.z * n);
}

void BM_Mat4x4_Multiply(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        // Pairs each matrix with the next; at i = 1023 the mask wraps the partner to 0.
        Mat4x4 r = in.mats[i] * in.mats[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Mat4x4_Multiply_Reference(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        f32 r[4][4];
        RefConcat(in.mats[i].m, in.mats[(i + 1) & (kCount - 1)].m, r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Mat4x4_TransformPoint(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        Vec3f r = in.mats[i] * in.points[i];
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Mat4x4_TransformPoint_Reference(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        f32 r[3];
        RefTransform(in.mats[i].m, &in.points[i].x, r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Quat_Slerp(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        Quat a = in.quats[i], b = in.quats[(i + 1) & (kCount - 1)];
        // A fixed t of 0.3, the same as the reference, so both do identical work.
        Quat r = Slerp(a, b, 0.3f);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Quat_Slerp_Reference(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        Quat r = RefSlerp(in.quats[i], in.quats[(i + 1) & (kCount - 1)], 0.3f);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Cos_Table(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Cos(in.angles[i]));
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Cos_Std(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::cos(in.angles[i]));
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Sin_Table(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sin(in.angles[i]));
        i = (i + 1) & (kCount - 1);
    }
}
void BM_Sin_Std(benchmark::State& state)
{
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::sin(in.angles[i]));
        i = (i + 1) & (kCount - 1);
    }
}
} // namespace

BENCHMARK(BM_Mat4x4_Multiply);
BENCHMARK(BM_Mat4x4_Multiply_Reference);
BENCHMARK(BM_Mat4x4_TransformPoint);
BENCHMARK(BM_Mat4x4_TransformPoint_Reference);
BENCHMARK(BM_Quat_Slerp);
BENCHMARK(BM_Quat_Slerp_Reference);
BENCHMARK(BM_Cos_Table);
BENCHMARK(BM_Cos_Std);
BENCHMARK(BM_Sin_Table);
BENCHMARK(BM_Sin_Std);

int main(int argc, char** argv)
{
    // Each pair is given engine first and reference second.
    return RunWithRatios(argc, argv, {
        {"BM_Mat4x4_Multiply", "BM_Mat4x4_Multiply_Reference"},
        {"BM_Mat4x4_TransformPoint", "BM_Mat4x4_TransformPoint_Reference"},
        {"BM_Quat_Slerp", "BM_Quat_Slerp_Reference"},
        {"BM_Cos_Table", "BM_Cos_Std"},
        {"BM_Sin_Table", "BM_Sin_Std"},
    });
}
