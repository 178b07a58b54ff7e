// What the shape tests buy for a 5,000-triangle mesh: swept-sphere queries through its strips
// (points and edges shared by neighbouring triangles tested once) and through a box volume
// standing in for it, against the primitive tests looped over every triangle's face, edges
// and corners.
#include "BenchRatio.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include <vector>

namespace {

constexpr int N = 50;                       // 50 rows of 50 quads: 50 strips of 100 triangles
constexpr int QUERIES = 256;
constexpr f32 SIZE = 20.0f, RADIUS = 0.4f;

struct Mesh {
    std::vector<Vec3f> points;
    std::vector<std::vector<u16>> strips;   // one per row, 2N + 2 indices
    Box_Z box;                              // the volume around the sheet
    std::vector<Capsule_Z> sweeps;

    Mesh()
    {
        auto height = [](f32 x, f32 z) { return 0.3f * x * z / (SIZE * SIZE); };
        for (int j = 0; j <= N; ++j)
            for (int i = 0; i <= N; ++i) {
                const f32 x = -SIZE / 2 + SIZE * f32(i) / N, z = -SIZE / 2 + SIZE * f32(j) / N;
                points.push_back(Vec3f(x, height(x, z), z));
            }
        for (int j = 0; j < N; ++j) {
            std::vector<u16> s;
            for (int i = 0; i <= N; ++i) {
                s.push_back(u16(j * (N + 1) + i));
                s.push_back(u16((j + 1) * (N + 1) + i));
            }
            strips.push_back(s);
        }
        box.Set(Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), SIZE / 2));
        // Sweeps falling onto the sheet from above, spread over it.
        u32 seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return f32(seed >> 8) / f32(1u << 24);
        };
        for (int q = 0; q < QUERIES; ++q) {
            const Vec3f from(SIZE * (next() - 0.5f), 3.0f, SIZE * (next() - 0.5f));
            Vec3f d(next() - 0.5f, -2.0f, next() - 0.5f);
            d.Normalize();
            sweeps.push_back(Capsule_Z(from, 6.0f, d, RADIUS));
        }
    }

    u8 ThroughStrips(const Capsule_Z& cap) const
    {
        ColLineResult_Z r = EmptyLineResult();
        for (const std::vector<u16>& s : strips)
            MovingSphereVSStrip(cap, points.data(), s.data(), s32(s.size()) - 2, 1, r, 0x2);
        return r.m_HasHit;
    }

    u8 ThroughVolume(const Capsule_Z& cap) const
    {
        ColLineResult_Z r = EmptyLineResult();
        return MovingSphereVSBox(cap, box, r, ColFlagHigh(0x140));
    }

    // Every triangle alone: its face, its three edges and its three corners.
    u8 BruteForce(const Capsule_Z& cap) const
    {
        CollisionReport_Z best{}, one;
        bool found = false;
        auto take = [&](u8 hit) {
            if (hit && (!found || one.m_Distance < best.m_Distance)) {
                best = one;
                found = true;
            }
        };
        for (const std::vector<u16>& s : strips)
            for (size_t i = 0; i + 2 < s.size(); ++i) {
                Vec4f p[3] = {Vec4f(points[s[i]]), Vec4f(points[s[i + 1]]), Vec4f(points[s[i + 2]])};
                if (i & 1) std::swap(p[1], p[2]);
                take(MovingSphereVSTri(cap, p[0], p[1], p[2], one));
                for (int k = 0; k < 3; ++k) {
                    take(MovingSphereVSEdge(cap, p[k], p[(k + 1) % 3], one));
                    take(MovingSphereVSVertex(cap, p[k], one));
                }
            }
        return found ? 1 : 0;
    }
};

const Mesh& M()
{
    static const Mesh m;
    return m;
}

template <u8 (Mesh::*Query)(const Capsule_Z&) const>
void Run(benchmark::State& state)
{
    const Mesh& m = M();
    int q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((m.*Query)(m.sweeps[q]));
        q = (q + 1) % QUERIES;
    }
}

void BM_ShapeCollision_Strips(benchmark::State& state) { Run<&Mesh::ThroughStrips>(state); }
void BM_ShapeCollision_Volume(benchmark::State& state) { Run<&Mesh::ThroughVolume>(state); }
void BM_ShapeCollision_BruteForce(benchmark::State& state) { Run<&Mesh::BruteForce>(state); }

} // namespace

BENCHMARK(BM_ShapeCollision_Strips);
BENCHMARK(BM_ShapeCollision_Volume);
BENCHMARK(BM_ShapeCollision_BruteForce);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_ShapeCollision_Strips", "BM_ShapeCollision_BruteForce"},
                                      {"BM_ShapeCollision_Volume", "BM_ShapeCollision_BruteForce"}});
}
