/*
 * Loads graph objects from records built by the test support helpers and checks what the loader
 * keeps. That covers each level's vertices with their words, extras and arc lists, arcs with their
 * endpoints and handles, volumes, the bounding box, bucket grids and user-weight sets.
 * Nearest-node lookups are traced through the bucket grid, falling back to every vertex when a
 * point's row or bucket gives nothing, and equal distances keep the first vertex examined. Bad
 * references, repeated or out-of-range search indices and oversized counts in a raw payload must
 * fail the load with a message and leave no levels.
 */
#include "Support/PathTestEnv.h"
#include "Move/Graph_Z.h"
#include "Move/GraphDummy_Z.h"

namespace {

// A row of buckets: cells listed by index, each with its vertices.
GraphBucketRowRecord Row(uint32_t perSide, std::vector<std::pair<uint32_t, std::vector<uint32_t>>> cells)
{
    GraphBucketRowRecord r;
    r.present = true;
    // Sizing to perSide makes every cell index of the row addressable; cells not listed keep their
    // default record and are not marked present.
    r.cells.resize(perSide);
    for (auto& [c, vertices] : cells) {
        // A listed cell is present even with no vertices, which is how the nearest-node test
        // builds an empty bucket.
        r.cells[c].present = true;
        r.cells[c].vertices = vertices;
    }
    return r;
}

} // namespace

TEST(Graph_Z, ReadsLevelsVerticesArcsAndVolumesAsStored)
{
    SceneTestEnv env;
    // Three vertices joined by arcs 0–1 and 1–2, so vertex 1 is the one end both arcs share.
    GraphLevelRecord level = MakeGraphLevel({{0, 0, 0}, {3, 0, 0}, {3, 0, 4}}, {{0, 1}, {1, 2}}, 0);
    level.vertices[1].word0 = 11;
    level.vertices[1].word2 = 22;
    level.vertices[1].extra = {1, 2, 3};
    level.arcs[1].words[0] = 33;
    GraphVolumeRecord vol;
    vol.outline = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    vol.planes = {{0.0f, 1.0f, 0.0f, -2.0f}};
    vol.byte = 9;
    vol.word = 44;
    level.volumes = {vol};
    // A second level is appended after OneLevel so the graph holds two, and index 2 reads back as
    // none.
    GraphRecord rec = OneLevel(level);
    rec.keptWord = 0x1234;
    rec.levels.push_back(MakeGraphLevel({{9, 0, 9}}, {}, 0));
    Graph_ZHdl g = LoadGraph(env, rec);
    EXPECT_EQ(g->GetGeometryType(), OBJECT_GRAPH);
    ASSERT_EQ(g->GetNbLevels(), 2u);
    EXPECT_EQ(g->GetKeptWord(), 0x1234u);
    EXPECT_EQ(g->GetIndLevel(2), nullptr);
    GraphLevel_Z* l = g->GetIndLevel(0);
    ASSERT_EQ(l->GetNbVertices(), 3u);
    ASSERT_EQ(l->GetNbArcs(), 2u);
    EXPECT_EQ(l->GetNbAllocatedVertices(), 3u);
    EXPECT_EQ(l->GetNbAllocatedArcs(), 2u);
    GraphVertex_Z* v1 = l->GetVertex(1);
    EXPECT_EQ(v1->m_Word0, 11u);
    // Word1 is never set in the record, so the loaded vertex shows zero.
    EXPECT_EQ(v1->m_Word1, 0u);
    EXPECT_EQ(v1->m_Word2, 22u);
    EXPECT_EQ(v1->m_Index, 1);
    ASSERT_EQ(v1->m_Extra.GetSize(), 3);
    EXPECT_EQ(v1->m_Extra[2], 3);
    // Vertex 1 ends both arcs, so it lists two, and its slot 1 is the same object as arc 1 of the
    // level.
    ASSERT_EQ(v1->GetNbArcs(), 2);
    EXPECT_EQ(v1->GetArc(1), l->GetIndEdge(1));
    EXPECT_EQ(l->GetIndEdge(2), nullptr);
    EXPECT_EQ(l->GetIndEdge(1)->m_Words[0], 33u);
    // Arc 1 runs from (3, 0, 0) to (3, 0, 4); a third of the way along is (3, 0, 4/3), the stored
    // from-handle.
    ExpectVec(l->GetIndEdge(1)->m_FromHandle, 3.0f, 0.0f, 4.0f / 3.0f);
    ASSERT_EQ(l->GetNbVolumes(), 1);
    EXPECT_EQ(l->GetVolume(0).m_Outline[1].y, 4.0f);
    EXPECT_EQ(l->GetVolume(0).m_Planes[0].w, -2.0f);
    EXPECT_EQ(l->GetVolume(0).m_Byte, 9);
    EXPECT_EQ(l->GetVolume(0).m_Word, 44u);
    // The box maximum is the largest vertex coordinate per axis: x 3 and z 4, from vertices 1 and
    // 2.
    ExpectVec(l->GetBoxMax(), 3.0f, 0.0f, 4.0f);
    EXPECT_FALSE(l->HasBuckets());

    // After loading: one weight of 1.0 per arc; more sets on demand.
    EXPECT_EQ(v1->m_Weights.GetSize(), 2);
    EXPECT_EQ(v1->GetUserWeight(1), 1.0f);
    l->AllocUserWeights(3);
    // Three sets over two arcs give six weights.
    EXPECT_EQ(v1->m_Weights.GetSize(), 6);
}

TEST(Graph_Z, ALevelWithoutVerticesStillReadsItsArcsAndNoBuckets)
{
    SceneTestEnv env;
    GraphLevelRecord empty;
    empty.arcs.resize(2);
    empty.arcs[1].from = 5;   // no vertex to name: the arc keeps open ends
    // A present flag and a side count without any rows: the count is kept, yet the level reports
    // no buckets.
    empty.bucketsPerSide = 4;
    empty.bucketsPresent = 1;
    GraphRecord rec = OneLevel(empty);
    // Starting at true shows the loader clears the flag on success.
    bool failed = true;
    Graph_ZHdl g = LoadGraph(env, rec, &failed);
    EXPECT_FALSE(failed);
    GraphLevel_Z* l = g->GetIndLevel(0);
    EXPECT_EQ(l->GetNbVertices(), 0u);
    ASSERT_EQ(l->GetNbArcs(), 2u);
    EXPECT_EQ(l->GetIndEdge(1)->m_pFrom, nullptr);
    EXPECT_FALSE(l->HasBuckets());
    EXPECT_EQ(l->GetBucketsPerSide(), 4u);
    // With no vertices there is nothing to return.
    EXPECT_EQ(l->GetNearestNode(Vec3f(0.0f, 0.0f, 0.0f)), nullptr);
}

TEST(Graph_Z, NearestNodeGoesByTheBucketOfThePoint)
{
    SceneTestEnv env;
    // A box 8 wide in x and 2 deep in z with 4 buckets a side: square cells of side 2, so only
    // cells 0 and 1 of each row cover the box.
    GraphLevelRecord level = MakeGraphLevel({{6.1f, 0, 0.1f}, {7.95f, 0, 2.05f}, {0.5f, 0, 0.5f}, {1.5f, 0, 0.5f},
                                             {0.4f, 0, 1.5f}},
                                            {}, 0);
    level.boxMin = {0.0f, 0.0f, 0.0f};
    level.boxMax = {8.0f, 0.0f, 2.0f};
    level.bucketsPerSide = 4;
    level.bucketsPresent = 1;
    level.rows.resize(4);
    level.rows[0] = Row(4, {{0, {2, 3, 4}}, {2, {}}});   // an empty bucket stands for none
    // Row 3 holds vertex 0 in cell 0 and vertex 1 in cell 1; rows 1 and 2 are left absent.
    level.rows[3] = Row(4, {{0, {0}}, {1, {1}}});
    Graph_ZHdl g = LoadGraph(env, OneLevel(level));
    GraphLevel_Z* l = g->GetIndLevel(0);
    ASSERT_TRUE(l->HasBuckets());
    // Row 0's cell 2 is present but empty, and row 1 was never filled; both read as no bucket.
    EXPECT_EQ(l->GetBucket(0, 2), nullptr);
    EXPECT_EQ(l->GetBucket(1, 0), nullptr);
    const struct {
        const char* name;
        Vec3f p;
        u32 vertex;
    } cases[] = {
        {"x = min + 7.9 falls in row 3; its one vertex answers though another is nearer", Vec3f(7.9f, 0.0f, 1.9f), 0},
        {"z = min + 2.5, outside the box, still uses cell 1", Vec3f(7.9f, 0.0f, 2.5f), 1},
        {"several vertices: the nearest of them", Vec3f(1.3f, 0.0f, 0.9f), 3},
        {"left of the box: every vertex", Vec3f(-0.1f, 0.0f, 1.4f), 4},
        {"a row that does not exist: every vertex", Vec3f(3.0f, 0.0f, 0.5f), 3},
        {"an empty bucket: every vertex", Vec3f(0.9f, 0.0f, 4.5f), 4},
    };
    // Rows run along x and cells along z, each 2 wide from the box minimum. (7.9, 1.9) gives row
    // 3, cell 0, whose vertex 0 answers although vertex 1 is 0.16 away against 2.5. (1.3, 0.9)
    // gives row 0, cell 0; vertices 2, 3 and 4 lie at squared distances 0.8, 0.2 and 1.17, so
    // vertex 3 wins. At x = 3 row 1 is absent, and the search over all vertices finds vertex 3 at
    // 2.25.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(l->GetNearestNode(c.p), l->GetVertex(c.vertex));
    }
}

TEST(Graph_Z, EqualDistancesGoToTheFirstVertexExamined)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{-1, 0, 0}, {1, 0, 0}, {0, 0, 5}}, {}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    // Vertices 0 and 1 are both 1 from the origin; the first one examined wins, and a later equal
    // distance does not replace it.
    EXPECT_EQ(l->GetNearestNode(Vec3f(0.0f, 0.0f, 0.0f)), l->GetVertex(0));
    EXPECT_EQ(l->GetNearestNode(Vec3f(0.0f, 0.0f, 1e10f)), nullptr);   // beyond 1e11 squared: none nearer
}

TEST(Graph_Z, DirectEdgesAreFoundFromEitherSide)
{
    SceneTestEnv env;
    Graph_ZHdl g = LoadGraph(env, OneLevel(MakeGraphLevel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {2, 1}}, 0)));
    GraphLevel_Z* l = g->GetIndLevel(0);
    GraphVertex_Z *a = l->GetVertex(0), *b = l->GetVertex(1), *c = l->GetVertex(2);
    // Arc 0 is found from either of its ends.
    EXPECT_EQ(a->GetDirectEdgeWith(b), l->GetIndEdge(0));
    EXPECT_EQ(b->GetDirectEdgeWith(a), l->GetIndEdge(0));
    EXPECT_EQ(b->GetDirectEdgeWith(c), l->GetIndEdge(1));
    EXPECT_EQ(l->GetIndEdge(1)->m_pFrom, c);   // from and to as stored
    EXPECT_TRUE(c->HasDirectEdgeWith(b));
    EXPECT_FALSE(a->HasDirectEdgeWith(c));
    EXPECT_EQ(a->GetDirectEdgeWith(nullptr), nullptr);
    // Slot 1 of vertex b is arc 1, stored from c, so the end away from b is c.
    EXPECT_EQ(b->GetFarEnd(1), c);
}

TEST(Graph_Z, ABadRecordFailsToLoadWithAMessage)
{
    const struct {
        const char* name;
        void (*spoil)(GraphLevelRecord&);
        const char* said;
    } cases[] = {
        {"vertex naming a missing arc", [](GraphLevelRecord& l) { l.vertices[0].arcs[0] = 7; }, "names arc 7"},
        {"arc naming a missing vertex", [](GraphLevelRecord& l) { l.arcs[1].to = 3; }, "names vertex 3"},
        {"bucket naming a missing vertex", [](GraphLevelRecord& l) { l.rows[0].cells[0].vertices = {9}; }, "names vertex 9"},
        {"search index used twice", [](GraphLevelRecord& l) { l.vertices[2].index = 0; }, "search index 0"},
        {"search index past twice the vertices", [](GraphLevelRecord& l) { l.vertices[2].index = 6; }, "search index 6"},
        {"negative search index", [](GraphLevelRecord& l) { l.vertices[1].index = -1; }, "search index -1"},
    };
    // Setting vertex 2's index to 0 makes it clash with another vertex; 6 is twice the three
    // vertices, and -1 is below the range.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        // A three-vertex level with arcs 0–1 and 1–2, spoiled in one field per case.
        GraphLevelRecord level = MakeGraphLevel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {1, 2}}, 1);
        c.spoil(level);
        bool failed = false;
        Graph_ZHdl g = LoadGraph(env, OneLevel(level), &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said(c.said));
        // A failed load keeps no levels at all.
        EXPECT_EQ(g->GetNbLevels(), 0u);
        EXPECT_EQ(g->GetIndLevel(0), nullptr);
    }
    const struct {
        const char* name;
        std::vector<uint32_t> words;   // after the object head
        const char* said;
    } counts[] = {
        {"level count", {0, 100000, 0}, "level count 100000"},
        {"vertex count", {0, 1, 0, 100000, 0, 0, 0}, "vertex count 100000"},
        {"arc count", {0, 1, 0, 0, 0, 100000, 0}, "arc count 100000"},
        {"volume count", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100000}, "volume count 100000"},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        PayloadWriter w;
        WriteObjectHead(w, "G", PathHead(KIND_GRAPH));
        // Each list puts 100000 where its count is read, with zeros elsewhere.
        for (uint32_t word : c.words) w.U32(word);
        for (int pad = 0; pad < 24; ++pad) w.U32(0);   // room for one level, not for the count
        bool failed = false;
        Graph_ZHdl g = LoadPath<Graph_ZHdl>(env, "Graph", "G", w, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said(c.said));
        EXPECT_EQ(g->GetNbLevels(), 0u);
    }
}

TEST(GraphDummy_Z, NamesItsGraphByIndex)
{
    SceneTestEnv env;
    GraphDummy_ZHdl fresh = env.New<GraphDummy_ZHdl>("GraphDummy", "Fresh");
    EXPECT_EQ(fresh->GetGeometryType(), OBJECT_GRAPHDUMMY);
    // An unloaded dummy has index -1 and a zero-radius bounding sphere.
    EXPECT_EQ(fresh->GetGraphIndex(), -1);
    EXPECT_EQ(fresh->GetBSphere().m_Radius, 0.0f);
    PayloadWriter w;
    WriteGraphDummy(w, "D", PathHead(KIND_GRAPHDUMMY), 3);
    GraphDummy_ZHdl d = LoadPath<GraphDummy_ZHdl>(env, "GraphDummy", "D", w);
    // The index written into the payload is read back as is.
    EXPECT_EQ(d->GetGraphIndex(), 3);
}
