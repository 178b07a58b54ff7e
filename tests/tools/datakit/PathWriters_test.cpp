/*
 * Checks that the path writers' payloads load into the engine's spline, spline zone, occluder,
 * cull mask, graph and graph dummy objects with every written field intact, and that the
 * fuzz/paths seed corpus on disk equals what the writers produce now. The Expect helpers compare a
 * loaded object with the record it was written from, field by field. TwoZones and SampleLikeGraph
 * build records that set fields a default record leaves alone. MakePathSeeds writes each kind
 * once, then adds variants: an arc to vertex 40 in a six-vertex level, a cell naming a third zone
 * when there are two, and a camera list naming a third record when there are two.
 */
#include "PathWriters.h"
#include "Support/PathTestEnv.h"
#include "Move/GraphDummy_Z.h"
#include "Move/SplineZone_Z.h"
#include "Render/CullMask_Z.h"
#include "Render/Occluder_Z.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "TestPaths.h"

namespace {

// Compares with exact float equality, not a tolerance. The loaded value must be the same bits that
// were written, so any conversion made on load shows up as a failure.
void ExpectSame(const Vec3f& v, const SceneVec3& s)
{
    EXPECT_EQ(v.x, s.x);
    EXPECT_EQ(v.y, s.y);
    EXPECT_EQ(v.z, s.z);
}

// The counts are ASSERTed before the indexed loops, so a count mismatch ends this helper before it
// reads past the loaded arrays. ASSERT in a void helper returns from the helper only, not from the
// calling test.
void ExpectSpline(Spline_Z* s, const SplineRecord& r)
{
    ASSERT_EQ(s->GetNbPoints(), int(r.points.size()));
    for (size_t i = 0; i < r.points.size(); ++i) ExpectSame(*s->GetPoint(long(i)), r.points[i]);
    ASSERT_EQ(s->GetNbSplines(), int(r.segments.size()));
    for (size_t i = 0; i < r.segments.size(); ++i) {
        SCOPED_TRACE(i);
        const Spline& got = *s->GetSpline(long(i));
        const SplineSegmentRecord& want = r.segments[i];
        EXPECT_EQ(got.m_Start, want.start);
        EXPECT_EQ(got.m_End, want.end);
        EXPECT_EQ(got.m_OutHandle, want.outHandle);
        EXPECT_EQ(got.m_InHandle, want.inHandle);
        EXPECT_EQ(got.m_Unused, want.unused);
        EXPECT_EQ(got.m_Length, want.length);
        // Reads eight chords from both sides, so each segment record's chords must hold at least
        // eight entries.
        for (int k = 0; k < 8; ++k) {
            ExpectSame(got.m_Chords[k].m_From, want.chords[size_t(k)].from);
            ExpectSame(got.m_Chords[k].m_To, want.chords[size_t(k)].to);
            EXPECT_EQ(got.m_Chords[k].m_Length, want.chords[size_t(k)].length);
        }
    }
    // The same fixed bound applies here: the record's words must hold at least four.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s->GetKeptWords()[k], r.words[size_t(k)]);
    EXPECT_EQ(s->GetBestLength(), r.bestLength);
}

// The zone object is passed to ExpectSpline as a plain Spline_Z, so its spline part is checked
// first. Then come each zone's two index lists and scalars, the grid's placement and size, and
// each cell's list of zones.
void ExpectZones(SplineZone_Z* z, const SplineZoneRecord& r)
{
    ExpectSpline(z, r.spline);
    ASSERT_EQ(z->GetNbZones(), int(r.zones.size()));
    for (size_t i = 0; i < r.zones.size(); ++i) {
        const SplineZone& got = z->GetZoneRecord(s32(i));
        const SplineZoneZoneRecord& want = r.zones[i];
        ASSERT_EQ(got.m_Border.GetSize(), int(want.border.size()));
        for (size_t k = 0; k < want.border.size(); ++k) EXPECT_EQ(got.m_Border[int(k)], want.border[k]);
        ASSERT_EQ(got.m_Second.GetSize(), int(want.second.size()));
        for (size_t k = 0; k < want.second.size(); ++k) EXPECT_EQ(got.m_Second[int(k)], want.second[k]);
        EXPECT_EQ(got.m_Orientation, want.orientation);
        EXPECT_EQ(got.m_Kept, want.kept);
        EXPECT_EQ(got.m_Height, want.height);
    }
    // The grid getters return 2D vectors that lie over the world's x and z, so the record's Z
    // values are compared with .y.
    EXPECT_EQ(z->GetGridOrigin().x, r.originX);
    EXPECT_EQ(z->GetGridOrigin().y, r.originZ);
    EXPECT_EQ(z->GetGridSecond().x, r.secondX);
    EXPECT_EQ(z->GetGridSecond().y, r.secondZ);
    EXPECT_EQ(z->GetGridInvExtent().x, r.invExtentX);
    EXPECT_EQ(z->GetGridInvExtent().y, r.invExtentZ);
    EXPECT_EQ(z->GetNbColumns(), r.columns);
    EXPECT_EQ(z->GetNbRows(), r.rows);
    // Cells are walked by the record's count. For TwoZones that is columns × rows = 2 × 2 = 4.
    for (size_t c = 0; c < r.cells.size(); ++c) {
        ASSERT_EQ(z->GetCell(s32(c)).GetSize(), int(r.cells[c].size()));
        for (size_t k = 0; k < r.cells[c].size(); ++k) EXPECT_EQ(z->GetCell(s32(c))[int(k)], r.cells[c][k]);
    }
}

// Starts from OneZone's 4 by 4 square and duplicates its zone. The copy then gets a different
// orientation, kept value, second list and height. The 2 by 2 grid's cells are chosen to give one
// cell listing both zones (0), one empty cell (1) and two cells listing a single zone.
SplineZoneRecord TwoZones()
{
    SplineZoneRecord z = OneZone({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, 2.0f);
    z.spline.words = {5, 6, 7, 8};
    z.zones.push_back(z.zones[0]);
    z.zones[1].orientation = 0x5;
    z.zones[1].kept = 0x77;
    z.zones[1].second = {3, 1};
    z.zones[1].height = -1.0f;
    z.secondX = 0.5f;
    z.secondZ = 0.25f;
    z.columns = 2;
    z.rows = 2;
    z.cells = {{0, 1}, {}, {1}, {0}};
    return z;
}

// Builds level 0 from six vertices and five arcs, with vertex 2 joined to three arcs (1-2, 2-3,
// 2-5). It also gives vertex 2 extras and words, gives arc 4 a second word, and adds one volume
// with non-default values, so these fields have something to carry.
GraphRecord SampleLikeGraph()
{
    GraphRecord g;
    g.dropped = 0xAAAA;
    g.keptWord = 0xBBBB;
    GraphLevelRecord l = MakeGraphLevel({{-6, 0, 2}, {-3, 0, 2}, {0, 0, 3}, {3, 0, 2}, {6, 0, 2}, {0, 0, 7}},
                                        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}}, 2);
    l.vertices[2].extra = {9, 8};
    l.vertices[2].word0 = 1;
    l.vertices[2].word2 = 2;
    // Arc 4 is the 2-5 arc, the branch off the junction.
    l.arcs[4].words[1] = 3;
    GraphVolumeRecord v;
    v.outline = {{0.0f, 1.0f}};
    v.planes = {{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}};
    v.values[1] = 2.5f;
    v.byte = 1;
    v.value = -3.0f;
    v.word = 4;
    l.volumes = {v};
    g.levels.push_back(l);
    // Level 1 has no vertices and no arcs, so the round trip also covers an empty level.
    g.levels.push_back(MakeGraphLevel({}, {}, 0));
    return g;
}

// The seed corpus of fuzz/paths: a selector byte, then the payload.
std::vector<uint8_t> PathSeed(uint8_t selector, const PayloadWriter& w)
{
    // The selector takes byte 0 and the payload is copied after it unchanged, so a seed is exactly
    // one byte longer than its payload.
    std::vector<uint8_t> out(1 + w.Data().size());
    out[0] = selector;
    std::copy(w.Data().begin(), w.Data().end(), out.begin() + 1);
    return out;
}

// Selectors used here are 0 spline, 1 spline zone, 2 graph, 3 graph dummy, 4 occluder, 5 cull mask
// and 6 camera zone. Each pair's name is the seed's file name in the corpus folder.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MakePathSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    PayloadWriter spline, track, zone, graph, dummy, occluder, mask, badGraph, badZone;
    WriteSpline(spline, "Path", PathHead(KIND_SPLINE), SmoothSpline({{-6, 0, 6}, {-2, 0, 5}, {2, 0, 6}, {6, 0, 5}}));
    // Swaps segments 0 and 2, reverses segment 1 and zeroes the best length. The loop seed
    // therefore carries segments out of their point order and a zero length.
    SplineRecord scrambled = StraightSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}}, true);
    std::swap(scrambled.segments[0], scrambled.segments[2]);
    std::swap(scrambled.segments[1].start, scrambled.segments[1].end);
    scrambled.bestLength = 0.0f;
    WriteSpline(track, "Loop", PathHead(KIND_SPLINE), scrambled);
    WriteSplineZone(zone, "Zones", PathHead(KIND_SPLINEZONE), TwoZones());
    WriteGraph(graph, "Graph", PathHead(KIND_GRAPH), SampleLikeGraph());
    WriteGraphDummy(dummy, "Point", PathHead(KIND_GRAPHDUMMY), 0);
    WriteOccluder(occluder, "Occ", PathHead(KIND_OCCLUDER), TwoZones());
    // The head's sphere (centre 0, 0, -6, radius 2.2) encloses the 3 by 3 square in the plane z =
    // -6. Its corners lie √(1.5² + 1.5²) ≈ 2.12 from the centre.
    WriteCullMask(mask, "Mask", PathHead(KIND_CULLMASK, {{0, 0, -6}, 2.2f}),
                  OneZone({{-1.5f, -1.5f, -6}, {1.5f, -1.5f, -6}, {1.5f, 1.5f, -6}, {-1.5f, 1.5f, -6}}, 0.0f));
    GraphRecord broken = SampleLikeGraph();
    // Level 0 has vertices 0 to 5, so an arc ending at 40 points outside the level.
    broken.levels[0].arcs[2].to = 40;
    WriteGraph(badGraph, "Broken", PathHead(KIND_GRAPH), broken);
    SplineZoneRecord brokenZone = TwoZones();
    // TwoZones has only zones 0 and 1, so a cell naming zone 2 is out of range.
    brokenZone.cells[3] = {2};
    WriteSplineZone(badZone, "BrokenZones", PathHead(KIND_SPLINEZONE), brokenZone);
    seeds.push_back({"spline", PathSeed(0, spline)});
    seeds.push_back({"spline_scrambled_loop", PathSeed(0, track)});
    seeds.push_back({"spline_zone", PathSeed(1, zone)});
    seeds.push_back({"graph", PathSeed(2, graph)});
    seeds.push_back({"graph_dummy", PathSeed(3, dummy)});
    seeds.push_back({"occluder", PathSeed(4, occluder)});
    seeds.push_back({"cull_mask", PathSeed(5, mask)});
    seeds.push_back({"graph_bad_arc", PathSeed(2, badGraph)});
    seeds.push_back({"spline_zone_bad_cell", PathSeed(1, badZone)});
    // A camera zone over the two zones, and one whose list names a record it does not have.
    CameraZoneFileRecord camera;
    camera.zone = TwoZones();
    CameraZoneCamRecord record;
    record.distance = 3.0f;
    record.height = 1.0f;
    // Both records share distance and height. The second differs only in its flags.
    camera.records = {record, record};
    camera.records[1].flags = 0x0004;
    // Gives one list per zone (two), each naming records 0 and 1.
    camera.lists.assign(camera.zone.zones.size(), {0, 1});
    PayloadWriter cameraZone, badCameraZone;
    WriteCameraZone(cameraZone, "Cameras", PathHead(KIND_CAMERAZONE), camera);
    // This list is changed only after the good payload has been written, so the two camera seeds
    // differ in this one list.
    camera.lists[0] = {0, 2};
    WriteCameraZone(badCameraZone, "BrokenCameras", PathHead(KIND_CAMERAZONE), camera);
    seeds.push_back({"camera_zone", PathSeed(6, cameraZone)});
    seeds.push_back({"camera_zone_bad_record", PathSeed(6, badCameraZone)});
    return seeds;
}

} // namespace

// Sets one word to all ones and a segment's unused field to 99, so the test shows these values are
// carried through rather than defaulted.
TEST(PathWriters, SplineRoundTrip)
{
    SceneTestEnv env;
    SplineRecord r = SmoothSpline({{0, 0, 0}, {2, 1, 3}, {5, 0, 4}});
    r.words = {1, 0xFFFFFFFF, 3, 4};
    r.segments[1].unused = 99;
    Spline_ZHdl s = LoadSpline(env, r);
    ExpectSpline(s, r);
}

// Builds the same four points with the engine's own BuildSpline. The handles must match exactly.
// Points may differ by 1e-4 and measured lengths by 1e-3.
TEST(PathWriters, SmoothSplineAndMeasureAgreeWithTheEngine)
{
    SceneTestEnv env;
    const std::vector<SceneVec3> pts = {{0, 0, 0}, {2, 1, 3}, {5, 0, 4}, {9, -1, 4}};
    const SplineRecord r = SmoothSpline(pts);
    Spline_ZHdl built = env.New<Spline_ZHdl>("Spline", "Built");
    SplinePointArray_Z points;
    for (const SceneVec3& p : pts) points.Add(Vec3f(p.x, p.y, p.z));
    built->BuildSpline(points);
    ASSERT_EQ(built->GetNbPoints(), int(r.points.size()));
    ASSERT_EQ(built->GetNbSplines(), int(r.segments.size()));
    for (size_t i = 0; i < r.points.size(); ++i) ExpectVec(*built->GetPoint(long(i)), r.points[i].x, r.points[i].y, r.points[i].z, 1e-4f);
    for (size_t i = 0; i < r.segments.size(); ++i) {
        EXPECT_EQ(built->GetSpline(long(i))->m_OutHandle, r.segments[i].outHandle);
        EXPECT_EQ(built->GetSpline(long(i))->m_InHandle, r.segments[i].inHandle);
        EXPECT_NEAR(built->GetSpline(long(i))->m_Length, r.segments[i].length, 1e-3f);
    }
    EXPECT_NEAR(built->GetBestLength(), r.bestLength, 1e-3f);
}

// Writes one zone record as three kinds. All three heads are made with KIND_SPLINEZONE.
TEST(PathWriters, SplineZoneOccluderAndCullMaskRoundTrips)
{
    SceneTestEnv env;
    const SplineZoneRecord z = TwoZones();
    PayloadWriter wz, wo, wm;
    WriteSplineZone(wz, "Z", PathHead(KIND_SPLINEZONE), z);
    WriteOccluder(wo, "O", PathHead(KIND_SPLINEZONE), z);   // the writer gives the kind
    WriteCullMask(wm, "M", PathHead(KIND_SPLINEZONE), z);
    SplineZone_ZHdl zone = LoadPath<SplineZone_ZHdl>(env, "SplineZone", "Z", wz);
    Occluder_ZHdl occluder = LoadPath<Occluder_ZHdl>(env, "Occluder", "O", wo);
    CullMask_ZHdl mask = LoadPath<CullMask_ZHdl>(env, "CullMask", "M", wm);
    ExpectZones(zone, z);
    ExpectZones(occluder, z);
    ExpectZones(mask, z);
    // Each loaded object still reports its own kind, so the kind comes from the writer and not
    // from the head passed in.
    EXPECT_EQ(zone->GetGeometryType(), KIND_SPLINEZONE);
    EXPECT_EQ(occluder->GetGeometryType(), KIND_OCCLUDER);
    EXPECT_EQ(mask->GetGeometryType(), KIND_CULLMASK);
    EXPECT_TRUE(mask->HasOutline());   // the first zone's four segments
}

// Vertices, arcs and buckets refer to one another by pointer once loaded. The checks therefore
// compare against the level's own GetVertex/GetIndEdge at the record's indices, which tests that
// the written indices resolve to the right objects.
TEST(PathWriters, GraphRoundTrip)
{
    SceneTestEnv env;
    const GraphRecord r = SampleLikeGraph();
    Graph_ZHdl g = LoadGraph(env, r);
    EXPECT_EQ(g->GetKeptWord(), r.keptWord);
    ASSERT_EQ(g->GetNbLevels(), u32(r.levels.size()));
    for (size_t li = 0; li < r.levels.size(); ++li) {
        SCOPED_TRACE(li);
        const GraphLevelRecord& want = r.levels[li];
        GraphLevel_Z* l = g->GetIndLevel(u32(li));
        ASSERT_EQ(l->GetNbVertices(), u32(want.vertices.size()));
        ASSERT_EQ(l->GetNbArcs(), u32(want.arcs.size()));
        for (size_t i = 0; i < want.vertices.size(); ++i) {
            const GraphVertex_Z* v = l->GetVertex(u32(i));
            const GraphVertexRecord& w = want.vertices[i];
            EXPECT_EQ(v->m_Word0, w.word0);
            EXPECT_EQ(v->m_Word2, w.word2);
            EXPECT_EQ(v->m_Index, w.index);
            ExpectSame(v->m_Position, w.position);
            ASSERT_EQ(v->GetNbArcs(), int(w.arcs.size()));
            // The vertex's arc list must resolve, in order, to the level's arcs at the indices the
            // record lists.
            for (size_t k = 0; k < w.arcs.size(); ++k) EXPECT_EQ(v->GetArc(s32(k)), l->GetIndEdge(w.arcs[k]));
            ASSERT_EQ(v->m_Extra.GetSize(), int(w.extra.size()));
            for (size_t k = 0; k < w.extra.size(); ++k) EXPECT_EQ(v->m_Extra[int(k)], w.extra[k]);
        }
        for (size_t i = 0; i < want.arcs.size(); ++i) {
            const GraphArc_Z* a = l->GetIndEdge(u32(i));
            // Arc ends must be the level's vertex objects at the record's from and to indices.
            EXPECT_EQ(a->m_pFrom, l->GetVertex(want.arcs[i].from));
            EXPECT_EQ(a->m_pTo, l->GetVertex(want.arcs[i].to));
            ExpectSame(a->m_FromHandle, want.arcs[i].fromHandle);
            ExpectSame(a->m_ToHandle, want.arcs[i].toHandle);
            EXPECT_EQ(a->m_Words[1], want.arcs[i].words[1]);
        }
        ExpectSame(l->GetBoxMin(), want.boxMin);
        ExpectSame(l->GetBoxMax(), want.boxMax);
        EXPECT_EQ(l->GetBucketsPerSide(), want.bucketsPerSide);
        EXPECT_EQ(l->GetBucketsPresent(), want.bucketsPresent);
        ASSERT_EQ(l->GetNbVolumes(), int(want.volumes.size()));
        for (size_t i = 0; i < want.volumes.size(); ++i) {
            const GraphVolume_Z& v = l->GetVolume(s32(i));
            const GraphVolumeRecord& w = want.volumes[i];
            ASSERT_EQ(v.m_Outline.GetSize(), int(w.outline.size()));
            // These are spot checks. In SampleLikeGraph, outline point 0's second value is 1.0 and
            // plane 1's third value is 7.0.
            EXPECT_EQ(v.m_Outline[0].y, w.outline[0][1]);
            ASSERT_EQ(v.m_Planes.GetSize(), int(w.planes.size()));
            EXPECT_EQ(v.m_Planes[1].z, w.planes[1][2]);
            EXPECT_EQ(v.m_Values[1], w.values[1]);
            EXPECT_EQ(v.m_Byte, w.byte);
            EXPECT_EQ(v.m_Value, w.value);
            EXPECT_EQ(v.m_Word, w.word);
        }
        // A cell that is absent or has no vertices must load as no bucket at all. Any other cell's
        // bucket must list the level's vertices in the record's order.
        for (size_t row = 0; row < want.rows.size(); ++row)
            for (size_t c = 0; c < want.rows[row].cells.size(); ++c) {
                const GraphBucket_Z* b = l->GetBucket(u32(row), u32(c));
                const GraphBucketCellRecord& cell = want.rows[row].cells[c];
                if (!cell.present || cell.vertices.empty()) {
                    EXPECT_EQ(b, nullptr);
                    continue;
                }
                ASSERT_NE(b, nullptr);
                ASSERT_EQ(b->m_Vertices.GetSize(), int(cell.vertices.size()));
                for (size_t k = 0; k < cell.vertices.size(); ++k)
                    EXPECT_EQ(b->m_Vertices[int(k)], l->GetVertex(cell.vertices[k]));
            }
        // Filed as the engine looks them up: every vertex is its own nearest.
        for (u32 i = 0; i < l->GetNbVertices(); ++i) EXPECT_EQ(l->GetNearestNode(l->GetVertex(i)->m_Position), l->GetVertex(i));
    }
}

// Checks that a negative graph index (-5) survives the round trip, and that the head's sphere
// centre (1, 2, 3) becomes the dummy's bounding sphere centre.
TEST(PathWriters, GraphDummyRoundTrip)
{
    SceneTestEnv env;
    PayloadWriter w;
    WriteGraphDummy(w, "D", PathHead(KIND_GRAPHDUMMY, {{1, 2, 3}, 0.0f}), -5);
    GraphDummy_ZHdl d = LoadPath<GraphDummy_ZHdl>(env, "GraphDummy", "D", w);
    EXPECT_EQ(d->GetGraphIndex(), -5);
    EXPECT_EQ(d->GetGeometryType(), KIND_GRAPHDUMMY);
    ExpectVec(d->GetBSphere().m_Center, 1.0f, 2.0f, 3.0f);
}

// When POMMET_WRITE_CORPUS is set to any value, each seed is rewritten before it is compared.
// Otherwise the file already on disk must match byte for byte, and a missing file reads as empty
// and fails.
TEST(PathWriters, PathsFuzzCorpusIsWhatTheWritersWrite)
{
    // Found from the source folder given at build time.
    const std::filesystem::path dir = std::filesystem::path(POMMET_SOURCE_DIR) / "fuzz" / "corpus" / "paths";
    const bool write = std::getenv("POMMET_WRITE_CORPUS") != nullptr;
    for (const auto& [file, bytes] : MakePathSeeds()) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = dir / file;
        if (write) {
            std::filesystem::create_directories(dir);
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before it is read back below.
            std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), std::streamsize(bytes.size()));
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, bytes);
    }
}
