/*
 * Checks that GridBuilder files spheres into the same cell chains, entry links, cell heads and
 * free list as the engine's SeadHandle_Z. It also checks that the grid record it writes loads back
 * consuming exactly its own bytes. MakeSceneSeeds builds the fuzz/world corpus from the sample
 * world, a father loop world, a node that is its own head son, a world listing nine camera zones
 * over a 2 by 2 grid, and an emitter with a fog.
 */
#include "SceneWriters.h"
#include "Collision/SeadHandle_Z.h"
#include "Support/SceneTestEnv.h"
#include "Support/FuzzCorpus.h"
#include "SampleSet.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// The seed corpus of fuzz/world: records as selector byte, u16 length, payload.
const std::map<std::string, uint8_t> kSceneSelectors = {
    {"World", 0},  {"Node", 1},       {"Light", 2}, {"Omni", 3},        {"Fog", 4},
    {"CollisionVol", 5}, {"Emiter", 6}, {"Spline", 7}, {"SplineZone", 8}, {"Graph", 9},
    {"GraphDummy", 10},  {"Occluder", 11}, {"CullMask", 12}, {"Mesh", 13}};

// Classes the world target does not load (the sample's bitmaps, materials, sky) are left out.
void AppendSceneRecord(std::vector<uint8_t>& out, const std::string& cls, const PayloadWriter& payload)
{
    // A class with no selector is dropped here, so callers may pass any record list.
    if (!kSceneSelectors.count(cls)) return;
    out.push_back(kSceneSelectors.at(cls));
    out.push_back(uint8_t(payload.Size() >> 8));
    out.push_back(uint8_t(payload.Size()));
    out.insert(out.end(), payload.Data().begin(), payload.Data().end());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeSceneSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    std::vector<uint8_t> sample;
    for (const SceneRecord& r : MakeSampleWorld())
        if (kSceneSelectors.count(r.className)) AppendSceneRecord(sample, r.className, r.payload);   // the scene records
    seeds.push_back({"sample_world", sample});
    // Every record of MakeFatherLoopWorld is passed in, and only the ones with selectors are kept.
    std::vector<uint8_t> loop;   // nodes that father each other: refused, and fast
    for (const SceneRecord& r : MakeFatherLoopWorld()) AppendSceneRecord(loop, r.className, r.payload);
    seeds.push_back({"father_loop", loop});

    NodeRecord node;
    node.data.className = "MeshData";
    node.data.objectName = "NodeData";
    WriteObjectDataHead(node.data.payload, "NodeData", {0x1, {{0.0f, 1.0f, 0.0f}, 2.0f}});
    node.headSon = "Lonely";   // itself
    node.displayEntry = 3;
    PayloadWriter n;
    WriteNode(n, "Lonely", node);
    std::vector<uint8_t> one;
    AppendSceneRecord(one, "Node", n);
    seeds.push_back({"node", one});

    WorldRecord zones;
    // Builds a 2 by 2 grid of 4 cells with origin 0, 0 and extent 8 by 8. The same record is used
    // for all three of the world's grids.
    GridBuilder g(0.0f, 0.0f, 8.0f, 8.0f, 2, 2);
    zones.displayGrid = zones.omniGrid = zones.collisionGrid = g.Record();
    zones.collectableSlots = 3;
    // Lists nine camera zone names, all "Zone".
    zones.cameraZones.assign(9, "Zone");
    PayloadWriter z;
    WriteWorld(z, "Zones", zones);
    std::vector<uint8_t> bad;
    AppendSceneRecord(bad, "World", z);
    seeds.push_back({"world_nine_zones", bad});

    PayloadWriter e, f;
    WriteEmiter(e, "Jet", ObjectHeadRecord(), {0.0f, 1.0f, 1.0f, 40.0f});
    WriteFog(f, "Mist");
    std::vector<uint8_t> small;
    AppendSceneRecord(small, "Emiter", e);
    AppendSceneRecord(small, "Fog", f);
    seeds.push_back({"emiter_fog", small});
    return seeds;
}

} // namespace

// The grid spans -4 to 4 in cells of 8 / 4 = 2 units. The first sphere covers x 0.6 to 2.4 and so
// crosses the cell line at x = 2. The third covers 0.05 around (3.9, -3.9) in one corner cell. The
// last, of radius 100, reaches past every edge.
TEST(SceneWriters, GridBuilderFilesNodesAsTheEngineDoes)
{
    SceneTestEnv env;
    const SceneSphere spheres[] = {{{1.5f, 0.0f, 1.0f}, 0.9f}, {{-3.0f, 2.0f, 3.5f}, 2.0f}, {{3.9f, 0.0f, -3.9f}, 0.05f},
                                   {{0.0f, 0.0f, 0.0f}, 100.0f}};
    GridBuilder builder(-4.0f, -4.0f, 8.0f, 8.0f, 4, 4);
    auto engine = std::make_unique<SeadHandle_Z>();
    engine->Init(Vec2f(-4.0f, -4.0f), Vec2f(8.0f, 8.0f), 4, 4);
    std::vector<Node_ZHdl> nodes;
    for (const SceneSphere& s : spheres) {
        SceneRect built;
        const int32_t chain = builder.Add("N", s, built);
        Rect_Z rect;
        // The engine computes its own rect for the same sphere. That rect must match the
        // builder's, and Ref must return the chain that the builder's Add returned.
        engine->NeedUnRef(-1, Sphere_Z(Vec3f(s.center.x, s.center.y, s.center.z), s.radius), rect);
        EXPECT_EQ(rect, (Rect_Z{built.minX, built.minZ, built.maxX, built.maxZ}));
        nodes.push_back(env.NewNode("N"));
        EXPECT_EQ(engine->Ref(nodes.back(), rect), chain);
    }
    const GridRecord& rec = builder.Record();
    ASSERT_EQ(engine->GetNbEntries(), int(rec.entries.size()));
    // Compares the entry tables link by link, then all 16 = 4 × 4 cell heads and the free list.
    for (size_t i = 0; i < rec.entries.size(); ++i) {
        const SeadEntry_Z& e = engine->GetEntry(s32(i));
        EXPECT_EQ(e.m_NextInCell, rec.entries[i].nextInCell) << i;
        EXPECT_EQ(e.m_PrevInCell, rec.entries[i].prevInCell) << i;
        EXPECT_EQ(e.m_NextOfNode, rec.entries[i].nextOfNode) << i;
        EXPECT_EQ(e.m_CellIndex, rec.entries[i].cellIndex) << i;
    }
    for (int32_t c = 0; c < 16; ++c) EXPECT_EQ(engine->GetCellHead(c), rec.cellHeads[size_t(c)]);
    EXPECT_EQ(engine->GetFreeHead(), rec.freeHead);
    EXPECT_EQ(engine->GetFreeCount(), rec.freeCount);

    // The bounds object stays in scope for the Load call. After loading, the cursor must sit
    // exactly at the end of the written bytes.
    auto loaded = std::make_unique<SeadHandle_Z>();   // and the written record loads as is
    PayloadWriter w;
    WriteGrid(w, rec);
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    EXPECT_TRUE(loaded->Load(&cursor));
    EXPECT_EQ((uint8_t*)cursor, bytes.data() + bytes.size());
}

TEST(SceneWriters, FuzzSeedCorpusIsWhatTheWritersWrite)
{
    ExpectCorpusIsWritten("world", MakeSceneSeeds());
}
