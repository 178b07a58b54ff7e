// A typical frame of the software graphics processor: 20,000 lit, textured, vertex-coloured
// triangles in strips (20 objects of 1,000, one display list and one GXDrawDone each, as the
// mesh drawing does) at 640 x 480 with about 3x overdraw and two combiner stages (lit colour x
// texture x 2, then vertex fog), framed by the copy to the video buffer with clear.
// Counters: fps, overdraw (pixels reaching the per-pixel depth test, per screen pixel:
// triangles skipped whole by the coarse depth test are not counted), and the share of the
// frame spent in each stage of the pipeline; the ratio
// of 1 to N threads is read off the threads:1 .. threads:8 rows (CPU time shows the work).
// On a machine busy with other work those rows measure the machine; ScalingModel gives the
// frame's processor time over its serial part plus its parallel jobs with their chunks
// (timed) handed to N threads, i.e. the scaling the work allows.
// ThreadRatio: 1 and N threads alternating in one run, the ratio the machine gives now.
// ThreadRatioEqualSpeed: the same on N chosen processors, against one thread on each of them in
// turn: the ratio were those processors equally fast (a virtual machine's can differ widely).
// CopyAndClear: the copy to the video buffer with the deflicker filter, and the clear, alone
// (what an empty frame costs).
#include "Gx.h"
#include "HostGx.h"
#include "Mtx.h"
#include "Support/GxDraw.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <vector>

namespace {

double ThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

constexpr int kCols = 25, kRows = 20, kObjects = 20;
constexpr int kVerts = (kCols + 1) * (kRows + 1);

struct Mesh {
    std::vector<f32> pos, nrm, st;
    std::vector<u8> clr;
    alignas(32) u8 list[16384];
    u32 listSize = 0;
};

Mesh mesh;
alignas(32) u8 texture[64 * 64 * 2];
std::vector<u8> xfb(640 * 480 * 2);
Mtx objMtx[kObjects];

void Build()
{
    mesh.pos.resize(kVerts * 3); mesh.nrm.resize(kVerts * 3); mesh.st.resize(kVerts * 2); mesh.clr.resize(kVerts * 4);
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kCols; ++i) {
            const int v = j * (kCols + 1) + i;
            // a gently bent unit sheet, so lighting varies across it
            mesh.pos[3 * v] = f32(i) / kCols - 0.5f;
            mesh.pos[3 * v + 1] = 0.5f - f32(j) / kRows;
            mesh.pos[3 * v + 2] = 0.05f * std::sin(f32(i) * 0.5f);
            const f32 nx = -0.025f * std::cos(f32(i) * 0.5f);
            const f32 len = std::sqrt(nx * nx + 1.0f);
            mesh.nrm[3 * v] = nx / len; mesh.nrm[3 * v + 1] = 0; mesh.nrm[3 * v + 2] = 1.0f / len;
            mesh.st[2 * v] = 2.0f * i / kCols; mesh.st[2 * v + 1] = 2.0f * j / kRows;
            mesh.clr[4 * v] = u8(128 + i * 5); mesh.clr[4 * v + 1] = u8(200 - j * 3); mesh.clr[4 * v + 2] = 160;
            mesh.clr[4 * v + 3] = u8(255 - j * 4);
        }
    for (int t = 0; t < 64 * 64; ++t) {
        const int x = t % 64, y = t / 64;
        const u16 c = u16(((x ^ y) & 8) ? 0xFFFF : ((x * 31 / 63) << 11 | (y << 5) | 12));
        const int tile = (y / 4) * 16 + x / 4, in = (y % 4) * 4 + x % 4;
        texture[(tile * 16 + in) * 2] = u8(c >> 8);
        texture[(tile * 16 + in) * 2 + 1] = u8(c);
    }
    // objects of 3/20 of the screen each (about 248 x 186 pixels), spread over the screen
    const f32 d = 10.0f;
    const f32 halfH = d * std::tan(30.0f * 3.14159265f / 180.0f), halfW = halfH * 4.0f / 3.0f;
    const f32 sx = 248.0f / 640.0f * 2 * halfW, sy = 186.0f / 480.0f * 2 * halfH;
    u32 seed = 12345;
    auto rnd = [&] { seed = seed * 1664525u + 1013904223u; return f32(seed >> 8) / f32(1 << 24); };
    for (int o = 0; o < kObjects; ++o) {
        const f32 z = d + 0.2f * o;
        const f32 k = z / d;
        const f32 cx = (-halfW + sx / 2 + rnd() * (2 * halfW - sx)) * k;
        const f32 cy = (-halfH + sy / 2 + rnd() * (2 * halfH - sy)) * k;
        PSMTXScale(objMtx[o], sx * k, sy * k, k);
        objMtx[o][0][3] = cx; objMtx[o][1][3] = cy; objMtx[o][2][3] = -z;
    }
}

void SetupState()
{
    GXInit(nullptr, 0x100000);
    gxtest::PerspectiveProjection(600.0f);
    // as the renderer: visible faces are counter-clockwise
    gxtest::LitFoggedScene({mesh.pos.data(), mesh.nrm.data(), mesh.clr.data(), mesh.st.data()}, GX_CULL_FRONT,
                           GXColor{40, 40, 50, 255}, GX_IDENTITY);
    GXLightObj sun, lamp;
    GXInitLightPos(&sun, 5000, 7000, 5000);
    GXInitLightAttn(&sun, 1, 0, 0, 1, 0, 0);
    GXInitLightColor(&sun, GXColor{150, 150, 140, 255});
    GXLoadLightObjImm(&sun, GX_LIGHT0);
    GXInitLightPos(&lamp, 2, 0, -9);
    GXInitLightAttn(&lamp, 12, 0, 0, 0, 2, 2);
    GXInitLightColor(&lamp, GXColor{255, 160, 60, 255});
    GXLoadLightObjImm(&lamp, GX_LIGHT1);
    GXTexObj obj;
    GXInitTexObj(&obj, texture, 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
    gxtest::WholeScreenCopy();
    // the meshes' strips, recorded once
    GXBeginDisplayList(mesh.list, sizeof mesh.list);
    for (int j = 0; j < kRows; ++j) {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, u16(2 * (kCols + 1)));
        for (int i = 0; i <= kCols; ++i)
            for (int v : {j * (kCols + 1) + i, (j + 1) * (kCols + 1) + i}) {
                GXPosition1x16(u16(v)); GXNormal1x16(u16(v)); GXColor1x16(u16(v)); GXTexCoord1x16(u16(v));
            }
        GXEnd();
    }
    mesh.listSize = GXEndDisplayList();
}

void Frame()
{
    for (int o = 0; o < kObjects; ++o) {
        Mtx inv;
        GXLoadPosMtxImm(objMtx[o], GX_PNMTX0);
        PSMTXInvXpose(objMtx[o], inv);
        GXLoadNrmMtxImm(inv, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXCallDisplayList(mesh.list, mesh.listSize);
        GXDrawDone();
    }
    GXCopyDisp(xfb.data(), GX_TRUE);
    GXDrawDone();
}

void BM_TypicalFrame(benchmark::State& state)
{
    Build();
    SetupState();
    GXHostSetThreads(u32(state.range(0)));
    Frame();
    GXHostSetProfiling(true);
    GXHostResetStats();
    for (auto _ : state) Frame();
    GXHostStats s;
    GXHostGetStats(&s);
    GXHostSetProfiling(false);
    const double frames = double(state.iterations());
    const double total = s.secVertex + s.secSetup + s.secRaster + s.secCopy;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["tris/frame"] = double(s.triangles) / frames;
    state.counters["overdraw"] = double(s.pixelsTested) / frames / (640.0 * 480.0);
    state.counters["vertex%"] = 100.0 * s.secVertex / total;
    state.counters["setup%"] = 100.0 * s.secSetup / total;
    state.counters["raster%"] = 100.0 * s.secRaster / total;
    state.counters["copy%"] = 100.0 * s.secCopy / total;
    GXHostSetThreads(1);
}
BENCHMARK(BM_TypicalFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The typical frame on one thread with each chunk of the rasteriser's parallel jobs timed:
// its serial part, and the frame's length were the chunks handed to 2, 4 and 8 threads
// ("model xN": the scaling the work allows, whatever else the machine is running).
void BM_ScalingModel(benchmark::State& state)
{
    Build();
    SetupState();
    GXHostSetThreads(1);
    Frame();
    GXHostResetStats();
    GXHostSetChunkTiming(true);
    const double cpu0 = ThreadSeconds();
    for (auto _ : state) Frame();
    GXHostStats s;
    GXHostGetStats(&s);
    GXHostSetChunkTiming(false);
    // every chunk ran on this thread: the rest of its time is the serial part
    const double cpuMain = ThreadSeconds() - cpu0 - s.secProfiling;
    const double serial = cpuMain - s.secJobsCpu, scale = s.secJobsCpu / s.secWork;
    for (int k = 1; k < 4; ++k)
        state.counters["model x" + std::to_string(1 << k)] = cpuMain / (serial + scale * s.secSpan[k]);
    state.counters["serial%"] = 100.0 * serial / cpuMain;
}
BENCHMARK(BM_ScalingModel)->Unit(benchmark::kMillisecond);

double WallSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// The typical frame on 1 thread and on N threads in alternating batches, so both see the
// same machine (a shared machine's speed drifts between separate runs): "xN" is the ratio
// of their times.
void BM_ThreadRatio(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    constexpr int kBatch = 8;
    Build();
    SetupState();
    double sec[2] = {};
    for (auto _ : state)
        for (int side = 0; side < 2; ++side) {
            GXHostSetThreads(side ? n : 1);
            Frame();                              // the threads start outside the timing
            const double t0 = WallSeconds();
            for (int f = 0; f < kBatch; ++f) Frame();
            sec[side] += WallSeconds() - t0;
        }
    state.counters["x" + std::to_string(n)] = sec[0] / sec[1];
    GXHostSetThreads(1);
}
BENCHMARK(BM_ThreadRatio)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<int> AllowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// This thread, and the threads it starts from now on, run on those processors only.
void RunOn(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The processors of a virtual machine can run at speeds far apart (their hosts are loaded
// apart): one thread's frame then depends on where it runs, and N threads cannot be N times
// the fastest of them. Here N threads run on the first N processors this process may use, and
// one thread on each of them in turn: "xN" is the N threads' speed over the mean of the one-
// thread speeds, the ratio were the N equally fast; "spread" is the slowest one-thread frame
// over the fastest.
void BM_ThreadRatioEqualSpeed(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    const std::vector<int> all = AllowedCpus();
    if (all.size() < n) {
        state.SkipWithError("fewer processors than threads");
        return;
    }
    const std::vector<int> cpus(all.begin(), all.begin() + n);
    constexpr int kBatch = 8;
    Build();
    SetupState();
    std::vector<double> one(n, 0.0);
    double many = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < n; ++i) {
            RunOn({cpus[i]});
            GXHostSetThreads(1);
            Frame();
            const double t0 = WallSeconds();
            for (int f = 0; f < kBatch; ++f) Frame();
            one[i] += WallSeconds() - t0;
        }
        RunOn(cpus);
        GXHostSetThreads(n);                  // the workers start on those processors
        Frame();
        const double t0 = WallSeconds();
        for (int f = 0; f < kBatch; ++f) Frame();
        many += WallSeconds() - t0;
    }
    GXHostSetThreads(1);
    RunOn(all);
    double speeds = 0;
    for (double t : one) speeds += 1.0 / t;
    state.counters["x" + std::to_string(n)] = double(n) / speeds / many;
    state.counters["spread"] = *std::max_element(one.begin(), one.end()) / *std::min_element(one.begin(), one.end());
}
BENCHMARK(BM_ThreadRatioEqualSpeed)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndClear(benchmark::State& state)
{
    SetupState();
    GXHostSetThreads(u32(state.range(0)));
    static const u8 vfilter[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vfilter);
    for (auto _ : state) GXCopyDisp(xfb.data(), GX_TRUE);
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * 640 * 480 * 4 / 1e6, benchmark::Counter::kIsRate);
    GXHostSetThreads(1);
}
BENCHMARK(BM_CopyAndClear)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
