// A busy frame of the program: the sample world as its start script makes it (the game's
// hooks, the sample's camera framing the crate) plus N more objects, half skinned dogs playing
// their idle, half crates with their movers, each a clone of the sample's own dog or crate
// (written by the data kit) standing on a grid over the world's ground, with the agent the game
// gives such a node. One raster thread. For N = 0, 50, 200 and 400: the processor time of a
// whole frame of the program's loop, and in the same run a yardstick: a plain vectorised loop
// that clears a 640 x 480 layer and fills it with bilinear-textured pixels on one core.
// Prints per N "objects N: F ms per frame, yardstick Y ms, frame / yardstick = R", then
// "per added object: U us" (the slope between 0 and 400), then the share of the frame that
// the graphics layer spent in its stages (one thread: all of it on the calling thread), the
// frame's serial share (what is not in the rasteriser's parallel jobs) and the speed-up its
// jobs allow on 4 threads, and the pixels tested and shaded per frame.
// Options: --frames K (frames timed per N, default 120), --threads T (default 1), --only N
// (one count, for profiling it; no slope). BUSY_SHOT=PREFIX in the environment writes each
// count's picture as PREFIX<N>.png (to see what the frame shows).
#include "Agents/ABC_ScriptManager.h"
#include "BenchBoot.h"
#include "Agents/GameManager_Z.h"
#include "Agents/Game_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Shell/MainGame_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "HostGx.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <time.h>
#include <vector>

namespace {

double CpuSeconds() { return BenchCpuSeconds(); }

void Frame() { BenchMainFrame("BusyFrame"); }

World_Z* SampleWorld()
{
    Game_Z* g = gData.m_pGameManager ? (Game_Z*)gData.m_pGameManager->GetGame(0) : nullptr;
    return g ? (World_Z*)g->GetWorld() : nullptr;
}

bool Boot()
{
    HostResetForTests();
    VIHostSetVirtualRetrace(true);
    HostConfig().virtualClock = true;
    SetGameHooks(GetMainGameHooks());
    if (!HostDiscSetRoot(POMMET_SAMPLE_DATA) || !InitProgram(0, nullptr)) return false;
    RegisterMainCommands();
    if (!ProgramInit()) return false;
    gData.m_pConsole->InterpCommand("#set HUB");       // straight into the hub, where the dog and crate are
    gData.m_pConsole->InterpCommand("#set NOINTRO");   // without its opening cut-scene
    if (!BenchRunBootScript(Frame)) return false;
    gData.m_pScriptManager->InterpStart();
    ClassManager_Z& cm = *gData.m_pClassManager;
    for (int i = 0; i < 240 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
    for (int i = 0; i < 30; ++i) Frame();
    return SampleWorld() != nullptr;
}

// Adds clones of the sample's dog and crate, alternately, spread over the world's ground
// (some in view, some behind the camera), until the world holds `total` of them.
int g_Added = 0, g_Place = 0;
bool AddObjects(int total)
{
    World_Z* world = SampleWorld();
    Game_Z* game = gData.m_pGameManager->GetGame(0);
    Node_Z* dog = world ? (Node_Z*)world->GetNodeByName(Name_Z("SampleDog")) : nullptr;
    Node_Z* crate = world ? (Node_Z*)world->GetNodeByName(Name_Z("SampleCrate")) : nullptr;
    Node_Z* root = world ? (Node_Z*)world->GetRoot() : nullptr;
    if (!dog || !crate || !root) return false;
    const Vec3f base = crate->GetWorldTranslation();
    // The hub's camera follows the player's dog: no clone stands on it or pushes it away, nor
    // between it and the camera, so every count is seen from the same place.
    Agent_Z* player = game->GetPlayerAgent(0);
    Node_Z* playerNode = player ? (Node_Z*)player->GetNode() : nullptr;
    Node_Z* cameraNode = game->GetCameraNode(0);
    const Vec3f mine = playerNode ? playerNode->GetWorldTranslation() : Vec3f(1e6f, 0.0f, 1e6f);
    const Vec3f eye = cameraNode ? cameraNode->GetWorldTranslation() : mine;
    auto inTheWay = [&](const Vec3f& at) {
        // distance on the ground to the segment from the dog to the camera
        const f32 dx = eye.x - mine.x, dz = eye.z - mine.z, len2 = dx * dx + dz * dz;
        f32 u = len2 > 0.0f ? ((at.x - mine.x) * dx + (at.z - mine.z) * dz) / len2 : 0.0f;
        u = std::clamp(u, 0.0f, 1.0f);
        const f32 ex = at.x - (mine.x + u * dx), ez = at.z - (mine.z + u * dz);
        return ex * ex + ez * ez < 1.5f * 1.5f;
    };
    for (; g_Added < total; ++g_Added) {
        Node_Z* model = (g_Added & 1) ? crate : dog;
        Node_ZHdl clone;
        model->Clone(clone, 1);
        Node_Z* c = clone;
        if (!c) return false;
        char name[32];
        std::snprintf(name, sizeof(name), "Busy%d", g_Added);
        c->SetName(Name_Z(name), 1);
        // 23 x 23 places 0.75 apart over the world's ground, the crate's height, but those in
        // the way; filled in an order that spreads each count over the whole ground (a stride
        // prime to 529)
        Vec3f at;
        do {
            if (g_Place >= 529) return false;
            const int place = (g_Place++ * 173) % 529, col = place % 23, row = place / 23;
            at = Vec3f(0.75f * f32(col - 11), base.y, 0.75f * f32(row - 11));
        } while (inTheWay(at));
        c->SetTranslation(at);
        root->AddSon(clone, 0);
        world->GetAllNodes();
        root->Update();
        if (!game->SetAgentToNode(clone, Name_Z()).IsValid()) return false;
    }
    return true;
}

// ---- yardstick: clear, then fill the layer with bilinear samples of a 256 x 256 texture
// along an affine mapping, eight pixels at a time.
alignas(32) u32 g_Tex[256 * 256];
alignas(32) u32 g_Layer[640 * 480];
alignas(32) u32 g_Depth[640 * 480];

__attribute__((target("avx2"))) inline __m256i Lerp8(__m256i a, __m256i b, __m256i f)
{
    const __m256i m = _mm256_set1_epi32(0x00FF00FF), g = _mm256_sub_epi32(_mm256_set1_epi32(256), f);
    const __m256i lo = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, m), g), _mm256_mullo_epi32(_mm256_and_si256(b, m), f)), 8), m);
    const __m256i hi = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), m), g),
                                           _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, 8), m), f)), 8), m);
    return _mm256_or_si256(lo, _mm256_slli_epi32(hi, 8));
}

__attribute__((target("avx2"))) void Yardstick()
{
    std::memset(g_Layer, 0, sizeof(g_Layer));
    std::fill(g_Depth, g_Depth + 640 * 480, 0xFFFFFFu);
    const __m256i m255 = _mm256_set1_epi32(255), mask = _mm256_set1_epi32(255 * 256 + 255), one = _mm256_set1_epi32(256);
    const int* tx = reinterpret_cast<const int*>(g_Tex);
    for (int y = 0; y < 480; ++y) {
        // 16.8 fixed-point texel positions: a slanted, scaled mapping
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(y * 40), _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(90)));
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(y * 100), _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(20)));
        const __m256i du = _mm256_set1_epi32(8 * 90), dv = _mm256_set1_epi32(8 * 20);
        for (int x = 0; x < 640; x += 8) {
            const __m256i u0 = _mm256_and_si256(u, mask), v0 = _mm256_and_si256(v, mask);
            const __m256i iu0 = _mm256_srli_epi32(u0, 8), iv0 = _mm256_srli_epi32(v0, 8);
            const __m256i iu1 = _mm256_srli_epi32(_mm256_and_si256(_mm256_add_epi32(u0, one), mask), 8);
            const __m256i iv1 = _mm256_srli_epi32(_mm256_and_si256(_mm256_add_epi32(v0, one), mask), 8);
            const __m256i r0 = _mm256_slli_epi32(iv0, 8), r1 = _mm256_slli_epi32(iv1, 8);
            const __m256i a = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r0, iu0), 4);
            const __m256i b = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r0, iu1), 4);
            const __m256i c = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r1, iu0), 4);
            const __m256i d = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r1, iu1), 4);
            const __m256i fu = _mm256_and_si256(u, m255), fv = _mm256_and_si256(v, m255);
            _mm256_store_si256(reinterpret_cast<__m256i*>(g_Layer + y * 640 + x), Lerp8(Lerp8(a, b, fu), Lerp8(c, d, fu), fv));
            u = _mm256_add_epi32(u, du);
            v = _mm256_add_epi32(v, dv);
        }
    }
}

double YardstickMs(int reps)
{
    Yardstick();
    double best = 1e9;
    for (int k = 0; k < 5; ++k) {
        const double t0 = CpuSeconds();
        for (int i = 0; i < reps; ++i) {
            Yardstick();
            asm volatile("" : : "r"(g_Layer) : "memory");
        }
        best = std::min(best, (CpuSeconds() - t0) / reps * 1e3);
    }
    return best;
}

struct Row {
    int n;
    double frameMs, yardMs;
    GXHostStats stats;
    double serialShare, model4;     // from the frames with the jobs' chunks timed
};

} // namespace

int main(int argc, char** argv)
{
    int frames = 120;
    u32 threads = 1;
    int only = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only")) only = std::clamp(std::atoi(argv[i + 1]), 0, 400);
        else if (!std::strcmp(argv[i], "--threads")) threads = u32(std::max(1, std::atoi(argv[i + 1])));
    }
    for (int i = 0; i < 256 * 256; ++i) g_Tex[i] = u32(i * 2654435761u) | 0xFF000000u;
    if (!__builtin_cpu_supports("avx2")) {
        std::fprintf(stderr, "BusyFrame : the yardstick needs AVX2\n");
        return 1;
    }
    GXHostSetThreads(threads);
    if (!Boot()) {
        std::fprintf(stderr, "BusyFrame : the sample did not start\n");
        return 1;
    }
    std::vector<int> counts = {0, 50, 200, 400};
    if (only >= 0) counts = {only};
    std::vector<Row> rows;
    for (int n : counts) {
        if (!AddObjects(n)) {
            std::fprintf(stderr, "BusyFrame : could not add objects\n");
            return 1;
        }
        for (int i = 0; i < 20; ++i) Frame();   // the new agents settle, caches warm
        if (const char* shot = std::getenv("BUSY_SHOT")) {
            static u8 rgb[640 * 540 * 3];
            u32 w = 0, h = 0;
            char path[256];
            std::snprintf(path, sizeof(path), "%s%d.png", shot, n);
            if (VIHostCapture(rgb, sizeof(rgb), &w, &h)) VIHostWritePng(path, rgb, w, h);
        }
        // Frames in a few runs; the best run's mean: the machine is shared. Then one run with
        // the graphics layer's stage clocks on (they cost a system call each), for the shares.
        double best = 1e9;
        const int runs = 3, per = std::max(1, frames / runs);
        for (int r = 0; r < runs; ++r) {
            const double t0 = CpuSeconds();
            for (int i = 0; i < per; ++i) Frame();
            best = std::min(best, (CpuSeconds() - t0) / per * 1e3);
        }
        GXHostStats st{};
        GXHostResetStats();
        GXHostSetProfiling(true);
        for (int i = 0; i < per; ++i) Frame();
        GXHostGetStats(&st);
        GXHostSetProfiling(false);
        // Then the jobs' chunks timed: all of them ran on this thread, the rest of its time is
        // the frame's serial part (the program, recording, the steps between the jobs).
        GXHostStats ct{};
        GXHostResetStats();
        GXHostSetChunkTiming(true);
        const double c0 = CpuSeconds();
        for (int i = 0; i < per; ++i) Frame();
        GXHostGetStats(&ct);
        const double cpu = CpuSeconds() - c0 - ct.secProfiling;
        GXHostSetChunkTiming(false);
        const double serial = cpu - ct.secJobsCpu;
        const double model4 = cpu / (serial + ct.secJobsCpu / ct.secWork * ct.secSpan[2]);
        st.secVertex /= per; st.secSetup /= per; st.secRaster /= per; st.secCopy /= per;
        st.triangles /= u64(per);
        st.pixelsTested /= u64(per);
        st.pixelsShaded /= u64(per);
        st.vertices /= u64(per);
        rows.push_back({n, best, YardstickMs(20), st, serial / cpu, model4});
        const Row& rw = rows.back();
        std::printf("objects %d: %.2f ms per frame, yardstick %.2f ms, frame / yardstick = %.1f\n", n, rw.frameMs, rw.yardMs,
                    rw.frameMs / rw.yardMs);
        std::fflush(stdout);
    }
    if (rows.size() > 1) {
        const double slope = (rows.back().frameMs - rows.front().frameMs) / (rows.back().n - rows.front().n) * 1e3;
        std::printf("per added object: %.1f us\n", slope);
    }
    for (const Row& rw : rows)
        std::printf("  objects %d: serial share %.1f%% (the program, recording, steps between jobs), jobs on 4 threads would "
                    "make the frame %.2fx faster\n", rw.n, 100.0 * rw.serialShare, rw.model4);
    for (const Row& rw : rows)
        std::printf("  objects %d stages: vertex %.2f, setup %.2f, raster %.2f, copy %.2f ms; triangles %llu, vertices %llu, pixels tested %llu, shaded %llu\n", rw.n,
                    rw.stats.secVertex * 1e3, rw.stats.secSetup * 1e3, rw.stats.secRaster * 1e3, rw.stats.secCopy * 1e3,
                    (unsigned long long)rw.stats.triangles, (unsigned long long)rw.stats.vertices,
                    (unsigned long long)rw.stats.pixelsTested, (unsigned long long)rw.stats.pixelsShaded);
    std::fflush(stdout);
    std::_Exit(0);   // the program's managers live to its end, as in the program
}
