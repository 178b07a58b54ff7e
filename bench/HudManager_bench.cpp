// The HUD manager's frame and build: Update of a 64-element layout (four groups of sixteen
// objects, half of them interactive) with the four cursors served, and InitInGame of that
// layout (torn down again outside the timing). Each reports its time as a share of a 16.7 ms
// frame ("frame_share").
#include "Support/ShellTestEnv.h"
#include "HudWriters.h"
#include "Agents/GameObj_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Hud/InGameManager.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

// Benchmarks the HUD manager's per-frame Update and its InitInGame build on a layout written in
// memory. HudBench sets up a shell environment with a flat box class, an object library holding
// TILE and HAND, four input devices and four hand cursors. It then writes a four-group layout
// file, loads it and hands it to the manager as "Bench.hud". Each benchmark builds its own
// HudBench, so setup and teardown stay outside the timed loop. FRAME_SECONDS is one 60 Hz frame,
// the unit of the frame_share counter.
constexpr double FRAME_SECONDS = 0.0167;

class BenchBox : public Object_Z {
    REGISTRY_CLASS_Z(BenchBox, Object_Z)
public:
    BenchBox() { m_Type = OBJECT_MESH; }
    // A flat unit square centred on its origin: bounds of ±0.5 in x and y, zero depth.
    Vec3f GetGeometrySize(Vec3f& lo, Vec3f& hi) override
    {
        lo = Vec3f(-0.5f, -0.5f, 0.0f);
        hi = Vec3f(0.5f, 0.5f, 0.0f);
        return Vec3f(1.0f, 1.0f, 0.0f);
    }
};
HANDLE_CLASS_Z(BenchBox)

class BenchInput : public InputPlatForm_Z {
public:
    BenchInput()
    {
        // Four devices, one for each pointer id 0 to 3 that the cursors use.
        for (int i = 0; i < 4; ++i) AppendDevice(InputDevice());
    }
    // Maps pointer p straight to its own id for 0 to 3; any other value, for example 4, gives -1.
    long GetPointerInputId(long p) override { return p >= 0 && p < 4 ? p : -1; }
};

struct HudBench {
    HudBench()
    {
        env.cm().Register<BenchBox>("BenchBox", "Object");
        World_ZHdl w = env.NewWorld("Main");
        env.gm().AddGame(w, "Main", 1, 1, Name_Z("CameraAgent_Z"));
        GameObj_ZHdl lib = env.New<GameObj_ZHdl>("GameObj", "BenchModels");
        gData.m_pSystemDatas->AddObjectLib(lib);
        for (const char* name : {"TILE", "HAND"}) {
            Node_ZHdl n = env.New<Node_ZHdl>("Node", name);
            n->SetObject(env.New<BenchBoxHdl>("BenchBox", name));
            n->InitNode();
            lib->AddObject(n);
        }
        input = std::make_unique<BenchInput>();
        gData.m_pInput = input.get();
        cursors = std::make_unique<CursorManager_Z>();
        gData.m_pCursorManager = cursors.get();
        cursors->Init();
        for (long p = 0; p < 4; ++p) {
            cursors->AddState(Name_Z("Hand"), Name_Z("HAND"), 48.0f, p);
            cursors->ChangeState(Name_Z("Hand"), p);
            // Spreads the cursors along x, 100 apart: pointer 0 at -200, pointer 3 at 100.
            cursors->GetPointerData(p)->m_Position = Vec2f(-200.0f + 100.0f * f32(p), 0.0f);
        }
        HudFileRecord f;
        for (int g = 0; g < 4; ++g) {
            HudGroupRecord group;
            group.name = "G" + std::to_string(g);
            for (int i = 0; i < 16; ++i) {
                HudObjectRecord o;
                o.object = "TILE";
                o.element = "E" + std::to_string(i);
                // Lays the tiles out as a grid; for example, object 3 of group 2 sits at (0.25,
                // 0.6, 0).
                o.position = {0.1f + 0.05f * f32(i), 0.2f + 0.2f * f32(g), 0.0f};
                o.scale = {0.04f, 0.04f, 0.04f};
                // Odd indices become interactive, so 8 of each group's 16 objects, 32 of the 64.
                if (i % 2) o.className = "InGameInteractiveObject";
                group.objects.push_back(o);
            }
            f.groups.push_back(group);
        }
        file = env.New<InGameFileHdl>("InGameFile", "DB:>HUD>Bench.hud");
        PayloadWriter w64;
        WriteHudFile(w64, "DB:>HUD>Bench.hud", f);
        std::vector<uint8_t> bytes = w64.Data();
        // Load advances this cursor through the bytes, which must outlive the load.
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            file->Load(&cursor);
        }
        hud = env.sm->m_InGameManager;
        hud->AddHUDFile("Bench.hud", file);
    }
    // Resets the layout first, while cursors and input still exist, and clears each global pointer
    // before destroying the object it points to.
    ~HudBench()
    {
        hud->ResetInGame();
        gData.m_pCursorManager = nullptr;
        cursors.reset();
        gData.m_pInput = nullptr;
        input.reset();
    }

    ShellTestEnv env;
    InGameFileHdl file;
    InGameManager* hud = nullptr;
    std::unique_ptr<BenchInput> input;
    std::unique_ptr<CursorManager_Z> cursors;
};

void SetFrameShare(benchmark::State& state)
{
    // A rate divides iterations × 0.0167 by elapsed seconds, and the inversion turns it into time
    // per iteration over one frame; 0.5 ms per iteration gives about 0.03.
    state.counters["frame_share"] = benchmark::Counter(double(state.iterations()) * FRAME_SECONDS,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HudUpdate64(benchmark::State& state)
{
    HudBench b;
    b.hud->InitInGame("Bench", 1);
    // Any count other than 68 (the 64 written objects plus four more) skips the run with an error
    // instead of timing a layout that was not built.
    if (b.hud->GetElements().GetSize() != 64 + 4) state.SkipWithError("the layout was not built");
    // A fixed step of one 60 Hz frame per update.
    for (auto _ : state) b.hud->Update(1.0f / 60.0f);
    SetFrameShare(state);
}
BENCHMARK(BM_HudUpdate64);

void BM_HudInitInGame64(benchmark::State& state)
{
    HudBench b;
    for (auto _ : state) {
        b.hud->InitInGame("Bench", 1);
        state.PauseTiming();
        // Teardown runs paused, so only the build is timed and each iteration starts from an empty
        // layout.
        b.hud->ResetInGame();
        state.ResumeTiming();
    }
    SetFrameShare(state);
}
BENCHMARK(BM_HudInitInGame64)->Unit(benchmark::kMillisecond);

} // namespace
