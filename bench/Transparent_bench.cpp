// The transparent pass over a full pool: 2,048 primitives (small blended quads in camera space,
// four materials, scattered keys) queued, sorted by key and drawn by DrawTransparent, against
// the same display lists called in queue order with the same material and context binding.
// The ratio is the cost of the sort and the pass's bookkeeping over the bare drawing.
#include "BenchRatio.h"
#include "BenchWorld.h"
#include "Render/MaterialManager_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/TextureManager_Z.h"
#include "HostGx.h"
#include <cstdlib>
#include <vector>

namespace {

// One queued primitive: its display list, its material, and the key it is sorted by.
struct Item {
    DisplayList_Z list;
    Material_Z* material;
    f32 key;
};

struct Scene {
    RVLRenderer_Z* renderer = nullptr;
    std::vector<Material_ZHdl> materials;
    std::vector<Item> items;
    DrawInfo_Z info;

    Scene()
    {
        // The engine and both managers are in gData before the renderer's Init runs, and the
        // renderer is made global.
        StartQuietEngine({.scene = true});
        VIHostSetVirtualRetrace(true);
        gData.m_pTextureManager = new TextureManager_Z;
        gData.m_pMaterialManager = new MaterialManager_Z;
        renderer = new RVLRenderer_Z;
        gData.m_pRenderer = renderer;
        renderer->Init(640, 480);
        renderer->InitViewport(1);
        ClassManager_Z& cm = *gData.m_pClassManager;
        // The four materials have opacities 0.25, 0.40, 0.55 and 0.70.
        for (int i = 0; i < 4; ++i) {
            Material_ZHdl m = cm.NewObject(Name_Z("Material"), Name_Z("Glass"));
            m->SetOpacity(0.25f + 0.15f * f32(i));
            m->SetMaterialColor(Vec3f(0.1f * f32(i), 0.3f, 0.5f));
            materials.push_back(m);
        }
        // Each list: one quad of format 1 (position, colour, texture) in camera space.
        GXClearVtxDesc();
        // The vertex description must match what each vertex emits below: direct position, colour
        // and texture coordinate.
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        u32 seed = 12345;
        auto next = [&seed]() { seed = seed * 1664525u + 1013904223u; return f32(seed >> 8) / f32(1 << 24); };
        // One item is made for each slot of the renderer's transparent pool, so every pass fills
        // the pool.
        items.resize(RVLRenderer_Z::NB_TRANS_PRIMS);
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            // A 128-byte buffer aligned to 32 bytes holds each list, as GX display lists require.
            it.list.m_pBuffer = AllocAlignL_Z(128, 32, "BenchList");
            it.list.m_nCapacity = 128;
            // x lies in [-8, 8), y in [-6, 6) and z in (-30, -10]. Each quad is 0.6 on a side.
            const f32 x = next() * 16.0f - 8.0f, y = next() * 12.0f - 6.0f, z = -10.0f - next() * 20.0f, s = 0.6f;
            GXBeginDisplayList(it.list.m_pBuffer, 128);
            GXBegin(GX_QUADS, GX_VTXFMT1, 4);
            const f32 corners[4][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
            for (const auto& c : corners) {
                GXPosition3f32(x + c[0], y + c[1], z);
                GXColor4u8(200, 160, 120, 255);
                GXTexCoord2f32(c[0], c[1]);
            }
            GXEnd();
            it.list.m_nSize = GXEndDisplayList();
            // Materials are given out round robin, so consecutive items never share a material.
            // The key -z is the depth in front of the camera, from 10 to 30.
            it.material = materials[i % materials.size()];
            it.key = -z;
        }
        renderer->ResetAppliedRenderContext();
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

constexpr u32 KIND = RC_LAYOUT_UNLIT | RC_BLEND;

void BM_Transparent_SortedAndDrawn(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    // A single BeginRender/EndRender pair spans all the iterations.
    r->BeginRender();
    r->SetActiveViewport(0);
    for (auto _ : state) {
        for (Item& it : s.items) {
            // The context and the material are set before each AddTransPrim call. The run aborts
            // if a primitive is not added.
            r->SetRenderContext(KIND);
            r->SetCurrentMaterial(it.material);
            if (!r->AddTransPrim(s.info, &it.list, it.key)) abort();
        }
        // GXDrawDone waits until the drawing has finished, so the drawing itself is part of the
        // timed time.
        r->DrawTransparent();
        GXDrawDone();
    }
    r->EndRender();
    state.counters["primitives"] = f64(s.items.size());
}

void BM_Transparent_ListsUnsorted(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    r->BeginRender();
    r->SetActiveViewport(0);
    for (auto _ : state) {
        // Depth is tested but not written, for the blended quads.
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
        Material_Z* last = nullptr;
        for (Item& it : s.items) {
            // The context and material are rebound only when the material changes. With materials
            // given out round robin, that happens on every item.
            if (it.material != last) {
                r->SetRenderContext(0u);
                r->ResetAppliedRenderContext();
                r->SetActiveMaterial(it.material, GX_COLOR0A0);
                r->AddRenderContext(KIND);
                r->SetRenderContext();
                // The identity matrix is used because the quads are already in camera space.
                GXSetCurrentMtx(GX_IDENTITY);
                last = it.material;
            }
            GXCallDisplayList(it.list.m_pBuffer, it.list.m_nSize);
        }
        GXDrawDone();
    }
    r->EndRender();
    state.counters["primitives"] = f64(s.items.size());
}

} // namespace

BENCHMARK(BM_Transparent_SortedAndDrawn);
BENCHMARK(BM_Transparent_ListsUnsorted);

int main(int argc, char** argv)
{
    // Sorted and drawn over unsorted lists: the cost of the sort and the pass's bookkeeping.
    return RunWithRatios(argc, argv, {{"BM_Transparent_SortedAndDrawn", "BM_Transparent_ListsUnsorted"}});
}
