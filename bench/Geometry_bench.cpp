// Geometry costs, each against a plain reference:
// - skinning a 4,000-vertex dog (four bones, every vertex on two of them, normals too) into the
//   shared buffers, against transforming the same vertices by one matrix;
// - drawing a 20,000-triangle mesh (100 strips of 202 vertices) through its display lists,
//   against the same strips sent each time as immediate primitives of the same indices (and
//   the mesh's whole draw, with its per-point fog colours, against the same).
#include "BenchLoad.h"
#include "BenchRatio.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Geometry/MeshDataRVL_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/SkinRVL_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/TextureManager_Z.h"
#include "AnimWriters.h"
#include "GeometryWriters.h"
#include "Support/TestEngine.h"
#include "HostGx.h"
#include "Vi.h"
#include "SampleSet.h"
#include <cstdlib>
#include <vector>

namespace {

constexpr int DOG_VERTICES = 4000;
constexpr int GRID = 100;   // GRID x GRID quads: 20,000 triangles

struct Scene {
    RVLRenderer_Z* renderer = nullptr;
    SkinRVL_ZHdl skin;
    Skel_ZHdl skel;
    MeshRVL_ZHdl dogMesh, grid;
    MeshDataRVL_ZHdl gridData;
    Node_ZHdl node;
    DrawInfo_Z info;

    Scene()
    {
        StartQuietEngine({.scene = true});
        VIHostSetVirtualRetrace(true);
        gData.m_pAnimationManager = new AnimationManager_Z;
        gData.m_pTextureManager = new TextureManager_Z;
        gData.m_pMaterialManager = new MaterialManager_Z;
        renderer = new RVLRenderer_Z;
        gData.m_pRenderer = renderer;
        renderer->Init(640, 480);
        renderer->InitViewport(1);

        // The dog: 4,000 points on a cylinder along z, each on two of four bones.
        MeshRecord m;
        m.head.kind = 6;
        m.head.flags = 0x4;
        m.uvs = {{0, 0}};
        MeshStripRecord strip;
        std::vector<uint32_t> attribs;
        for (int i = 0; i < DOG_VERTICES; ++i) {
            const f32 a = f32(i % 40) * 0.157f, z = f32(i / 40) * 0.02f;
            m.points.push_back({0.3f * Cos(a), 0.5f + 0.3f * Sin(a), z - 1.0f});
            m.normals.push_back({Cos(a), Sin(a), 0.0f});
            strip.indices.push_back(uint16_t(i));
            attribs.push_back(uint32_t(i));
        }
        strip.materialName = "BenchFur";
        m.strips.push_back(strip);
        m.attribs.push_back(attribs);
        FitMeshSphere(m);
        PayloadWriter wm;
        WriteMesh(wm, "BenchDog", m);
        dogMesh = LoadBenchRecord<MeshRVL_ZHdl>("Mesh", "BenchDog", wm);

        SkelRecord sk = MakeSampleDogSkel();
        sk.otherDatas.push_back({"MeshData", "BenchDogData", {}});
        WriteMeshData(sk.otherDatas.back().payload, "BenchDogData", {});
        sk.boneLists.push_back({});
        PayloadWriter ws;
        WriteSkel(ws, "BenchSkel", sk);
        skel = LoadBenchRecord<Skel_ZHdl>("Skel", "BenchSkel", ws);

        SkinRecord s;
        s.objects = {"BenchDog"};
        const char* bones[4] = {"SOL", "MOVE", "TETE", "QUEUE"};
        for (int b = 0; b < 4; ++b) {
            SkinPartRecord part;
            part.bone = bones[b];
            SkinEntryRecord e;
            for (int i = 0; i < DOG_VERTICES; ++i)
                if (i % 4 == b || (i + 1) % 4 == b) {
                    e.vertices.push_back({uint32_t(i), 0.5f});
                    e.normals.push_back({uint32_t(i), 0.5f});
                }
            part.entries.push_back(e);
            s.parts.push_back(part);
        }
        PayloadWriter wk;
        WriteSkin(wk, "BenchSkin", s);
        skin = LoadBenchRecord<SkinRVL_ZHdl>("Skin", "BenchSkin", wk);
        // A posed skeleton: every bone turned a little.
        for (s32 i = 0; i < skel->GetNbNodes(); ++i)
            if (Node_Z* b = skel->GetNode(i)) b->SetRotation(Quat(0.2f * f32(i), Vec3f(0.0f, 1.0f, 0.0f)));
        skel->UpdateTree();

        // The grid mesh in front of the camera.
        MeshRecord g;
        g.head.kind = 6;
        AddMeshGrid(g, 8.0f, GRID, 0.0f, 0);
        g.materials = {""};
        FitMeshSphere(g);
        PayloadWriter wg;
        WriteMesh(wg, "BenchGrid", g);
        grid = LoadBenchRecord<MeshRVL_ZHdl>("Mesh", "BenchGrid", wg);
        gridData = gData.m_pClassManager->NewObject(Name_Z("MeshData"), Name_Z("BenchGridData"));
        node = gData.m_pClassManager->NewObject(Name_Z("Node"), Name_Z("BenchNode"));
        node->SetTranslation(Vec3f(0.0f, -2.0f, 8.0f));
        node->InitNode();
        info.m_pViewport = renderer->GetViewport(0);
        info.m_pNode = node;
        info.m_WorldToCamera.SetIdentity();
        info.m_LocalToCamera = *node->GetWorldMatrix();
        info.m_pPositions = SkinRVL_Z::GetTrsVtx();
        info.m_pNormals = SkinRVL_Z::GetTrsNrm();
    }
};

Scene& S()
{
    static Scene s;
    return s;
}

void BM_Skin_Dog4000(benchmark::State& state)
{
    Scene& s = S();
    s.info.m_pPositions = SkinRVL_Z::GetTrsVtx();
    s.info.m_pNormals = SkinRVL_Z::GetTrsNrm();
    for (auto _ : state) {
        s.skin->CalcSkin(s.info, s.skel, 0);
        benchmark::DoNotOptimize(SkinRVL_Z::GetTrsVtx()[DOG_VERTICES - 1]);
    }
    state.counters["vertices"] = DOG_VERTICES;
}

void BM_Skin_OneMatrix4000(benchmark::State& state)
{
    Scene& s = S();
    const Vec3f* src = s.dogMesh->GetPoints().GetArrayPtr();
    Vec3f* dst = SkinRVL_Z::GetTrsVtx();
    Mat4x4 m;
    m.SetIdentity();
    if (Node_Z* move = s.skel->GetNode(gData.m_pAnimationManager->GetNodeByName(Name_Z("MOVE")))) m = *move->GetWorldMatrix();
    for (auto _ : state) {
        for (int i = 0; i < DOG_VERTICES; ++i) dst[i] = m * src[i];
        benchmark::DoNotOptimize(dst[DOG_VERTICES - 1]);
    }
    state.counters["vertices"] = DOG_VERTICES;
}

// The whole draw: fog colours of the 10,201 points, light, material, then the lists.
void BM_Mesh_Draw20k(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    r->BeginRender();
    r->SetActiveViewport(0);
    for (auto _ : state) {
        s.grid->Draw(s.info, s.gridData);
        GXDrawDone();
    }
    r->EndRender();
    state.counters["triangles"] = 2.0 * GRID * GRID;
}

// The lists alone, after the same set-up as the immediate primitives below.
void BM_Mesh_DisplayLists20k(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    MeshRVL_Z& g = *(MeshRVL_Z*)s.grid;
    r->BeginRender();
    r->SetActiveViewport(0);
    g.Draw(s.info, s.gridData);
    for (auto _ : state) {
        for (DisplayList_Z& l : g.GetDisplayLists()) GXCallDisplayList(l.m_pBuffer, l.m_nSize);
        GXDrawDone();
    }
    r->EndRender();
    state.counters["triangles"] = 2.0 * GRID * GRID;
}

void BM_Mesh_Immediate20k(benchmark::State& state)
{
    Scene& s = S();
    RVLRenderer_Z* r = s.renderer;
    MeshRVL_Z& g = *(MeshRVL_Z*)s.grid;
    r->BeginRender();
    r->SetActiveViewport(0);
    // The same set-up as the list draw: one draw of it, then only the primitives each time.
    g.Draw(s.info, s.gridData);
    for (auto _ : state) {
        for (s32 i = 0; i < g.GetStrips().GetSize(); ++i) {
            const MeshStrip_Z& strip = g.GetStrips()[i];
            const MeshAttribList_Z& attribs = g.GetAttribs()[i];
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, u16(strip.m_Indices.GetSize()));
            for (s32 j = 0; j < strip.m_Indices.GetSize(); ++j) {
                const u16 p = strip.m_Indices[j];
                GXPosition1x16(p);
                GXNormal1x16(u16(attribs[j] & 0xFFFF));
                GXColor1x16(p);
                GXTexCoord1x16(u16(attribs[j] >> 16));
            }
            GXEnd();
        }
        GXDrawDone();
    }
    r->EndRender();
    state.counters["triangles"] = 2.0 * GRID * GRID;
}

} // namespace

BENCHMARK(BM_Skin_Dog4000);
BENCHMARK(BM_Skin_OneMatrix4000);
BENCHMARK(BM_Mesh_Draw20k);
BENCHMARK(BM_Mesh_DisplayLists20k);
BENCHMARK(BM_Mesh_Immediate20k);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv,
                         {{"BM_Skin_Dog4000", "BM_Skin_OneMatrix4000"}, {"BM_Mesh_DisplayLists20k", "BM_Mesh_Immediate20k"},
                          {"BM_Mesh_Draw20k", "BM_Mesh_Immediate20k"}});
}
