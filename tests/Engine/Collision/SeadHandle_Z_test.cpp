/*
 * Exercises a 2D grid over x and z that files scene nodes into cells. Each node owns a chain of
 * entries, one per covered cell, and each entry also sits in its cell's list. GetRect and
 * NeedUnRef turn a bounding sphere into a cell rectangle. Ref files a chain, UnRef removes one,
 * and SetZone lists the distinct nodes over an area. Entries come from a free list that grows
 * sixteen at a time. Load reads and checks a written record, and EndLoad then resolves its node
 * names.
 */
#include "Collision/SeadHandle_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"
#include <set>

namespace {

// A 4 x 4 grid of unit cells over [0, 4] x [0, 4].
void MakeUnitGrid(SeadHandle_Z& g) { g.Init(Vec2f(0.0f, 0.0f), Vec2f(4.0f, 4.0f), 4, 4); }

// Follows a node's chain through m_NextOfNode from head; the cap of 100 makes a looping chain fail
// the test instead of hanging it.
std::vector<s32> Chain(const SeadHandle_Z& g, s32 head)
{
    std::vector<s32> out;
    for (s32 e = head; e != -1 && out.size() < 100; e = g.GetEntry(e).m_NextOfNode) out.push_back(e);
    return out;
}

} // namespace

TEST(SeadHandle_Z, NodeSpanningThreeByTwoCellsGetsSixChainedEntriesListedOnce)
{
    SceneTestEnv env;
    auto grid = std::make_unique<SeadHandle_Z>();
    MakeUnitGrid(*grid);
    Node_ZHdl node = env.NewNode("Wide");
    Rect_Z rect;
    const Sphere_Z sphere(Vec3f(1.5f, 0.0f, 1.0f), 0.9f);   // x [0.6, 2.4], z [0.1, 1.9]
    ASSERT_TRUE(grid->NeedUnRef(-1, sphere, rect));
    // Rect_Z holds low x and z cells and exclusive high ones: x 0.6 to 2.4 gives cells 0 to 3, and
    // z 0.1 to 1.9 gives 0 to 2.
    EXPECT_EQ(rect, (Rect_Z{0, 0, 3, 2}));
    // Ref files the node in each cell of the rectangle and returns the head of its chain.
    const s32 chain = grid->Ref(node, rect);

    const std::vector<s32> entries = Chain(*grid, chain);
    ASSERT_EQ(entries.size(), 6u);
    std::set<s32> cells;
    for (s32 e : entries) {
        EXPECT_EQ(grid->GetEntry(e).m_pNode, (Node_Z*)node);
        cells.insert(grid->GetEntry(e).m_CellIndex);
    }
    // A cell's index is x + 4 z, so columns 0 to 2 of rows 0 and 1 give 0, 1, 2, 4, 5 and 6.
    EXPECT_EQ(cells, (std::set<s32>{0, 1, 2, 4, 5, 6}));

    Node_ZHdl other = env.NewNode("Small");
    Rect_Z small{1, 1, 2, 2};
    grid->Ref(other, small);
    // Two distinct nodes, though the wide one lies in six cells and shares cell 5 with the small
    // one.
    EXPECT_EQ(grid->SetZone(Vec2f(0.0f, 0.0f), Vec2f(4.0f, 4.0f)), 2);
    // Met first in cell 0: the wide node; the small one in cell 5 after it.
    EXPECT_EQ(grid->GetZoneNode(0), (Node_Z*)node);
    EXPECT_EQ(grid->GetZoneNode(1), (Node_Z*)other);
    // The mark used to list each node once is cleared again by SetZone.
    EXPECT_EQ(node->GetFlags() & NODE_ZONE_MARK, 0u);
    EXPECT_EQ(other->GetFlags() & NODE_ZONE_MARK, 0u);

    // Removing the wide chain leaves only the small node's entry, in cell 5.
    grid->UnRef(chain);
    for (s32 c = 0; c < 16; ++c)
        if (c != 5) {
            EXPECT_EQ(grid->GetCellHead(c), -1) << c;
        }
    EXPECT_EQ(grid->SetZone(Vec2f(0.0f, 0.0f), Vec2f(4.0f, 4.0f)), 1);
}

TEST(SeadHandle_Z, MoveInsideItsCellsKeepsTheEntryAndLeavingThemStoresTheNewRectangle)
{
    SeadHandle_Z* grid = new SeadHandle_Z;
    MakeUnitGrid(*grid);
    Rect_Z rect;
    // Radius 0.25 at (0.5, 0.5) covers cell (0, 0) alone, so rect becomes {0, 0, 1, 1}.
    grid->NeedUnRef(-1, Sphere_Z(Vec3f(0.5f, 0.0f, 0.5f), 0.25f), rect);
    // The node holds entry 7 and the moved sphere, x 0.35 to 0.85, stays within cell (0, 0), so
    // nothing needs refiling.
    EXPECT_FALSE(grid->NeedUnRef(7, Sphere_Z(Vec3f(0.6f, 0.0f, 0.4f), 0.25f), rect));
    // Without an entry the node is filed whatever its rectangle.
    EXPECT_TRUE(grid->NeedUnRef(-1, Sphere_Z(Vec3f(0.6f, 0.0f, 0.4f), 0.25f), rect));
    // Moved to x 2.25 to 2.75, the sphere leaves its cells, so the answer is true and rect becomes
    // {2, 0, 3, 1}.
    EXPECT_TRUE(grid->NeedUnRef(7, Sphere_Z(Vec3f(2.5f, 0.0f, 0.5f), 0.25f), rect));
    EXPECT_EQ(rect, (Rect_Z{2, 0, 3, 1}));
    delete grid;
}

TEST(SeadHandle_Z, CellRangesAreCutToTheGridAndEmptyOnABoundary)
{
    auto grid = std::make_unique<SeadHandle_Z>();
    MakeUnitGrid(*grid);
    struct Case { const char* name; Sphere_Z sphere; Rect_Z rect; };
    // Low bounds are clamped up to 0 and high bounds down to 4 separately, so a sphere wholly
    // outside gives an inverted, empty rectangle, and a zero radius on a border gives an empty one
    // too.
    const Case cases[] = {
        {"past every edge", Sphere_Z(Vec3f(2.0f, 0.0f, 2.0f), 10.0f), {0, 0, 4, 4}},
        {"wholly left", Sphere_Z(Vec3f(-5.0f, 0.0f, 1.0f), 1.0f), {0, 0, -4, 2}},
        {"wholly beyond", Sphere_Z(Vec3f(9.0f, 0.0f, 1.0f), 1.0f), {8, 0, 4, 2}},
        {"point on a boundary", Sphere_Z(Vec3f(2.0f, 0.0f, 1.0f), 0.0f), {2, 1, 2, 1}},
        {"not a number", Sphere_Z(Vec3f(NAN, 0.0f, 1.0f), 1.0f), {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect_Z r;
        grid->GetRect(c.sphere, r);
        EXPECT_EQ(r, c.rect);
        // Ref files nothing and returns -1 exactly when the rectangle is empty.
        EXPECT_EQ(grid->Ref(nullptr, r) == -1, r.IsEmpty());
    }
    EXPECT_EQ(grid->SetZone(Vec2f(2.0f, 1.0f), Vec2f(2.0f, 3.0f)), 0);
    grid->UnRef(-1);   // nothing
}

// Fault mended: the zone of a vertical segment lying on a cell border (no width along x, z or
// both) met no cell, so a ground probe there found nothing; it meets the cells on both sides.
TEST(SeadHandle_Z, AZoneOfNoWidthOnABorderMeetsTheCellsOnBothSides)
{
    SceneTestEnv env;
    auto grid = std::make_unique<SeadHandle_Z>();
    MakeUnitGrid(*grid);
    Node_ZHdl left = env.NewNode("Left"), right = env.NewNode("Right"), far = env.NewNode("Far");
    // Left fills cell (1, 1), right fills cell (2, 1) and far fills cell (3, 3); columns 1 and 2
    // meet at x = 2.
    Rect_Z l{1, 1, 2, 2}, r{2, 1, 3, 2}, f{3, 3, 4, 4};
    grid->Ref(left, l);
    grid->Ref(right, r);
    grid->Ref(far, f);
    struct Case { const char* name; Vec2f min, max; s32 count; };
    // At x = 2 the zone takes the cells on both sides; at x = 4 it takes column 3 only; at x = 0
    // it meets no filed node.
    const Case cases[] = {
        {"x on a border", Vec2f(2.0f, 1.5f), Vec2f(2.0f, 1.5f), 2},
        {"x and z on borders", Vec2f(2.0f, 2.0f), Vec2f(2.0f, 2.0f), 2},
        {"inside a cell", Vec2f(1.5f, 1.5f), Vec2f(1.5f, 1.5f), 1},
        {"on the grid's last border", Vec2f(4.0f, 3.5f), Vec2f(4.0f, 3.5f), 1},
        {"on the grid's first border", Vec2f(0.0f, 1.5f), Vec2f(0.0f, 1.5f), 0},
        {"outside the grid", Vec2f(5.0f, 1.5f), Vec2f(5.0f, 1.5f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->SetZone(c.min, c.max), c.count);
    }
}

TEST(SeadHandle_Z, TakingTheLastFreeEntryGrowsTheEntriesBySixteenAtOnce)
{
    auto grid = std::make_unique<SeadHandle_Z>();
    MakeUnitGrid(*grid);
    EXPECT_EQ(grid->GetFreeHead(), -1);
    EXPECT_EQ(grid->GetFreeEntry(), 0);   // an empty free list is grown first
    EXPECT_EQ(grid->GetNbEntries(), 16);
    for (s32 i = 1; i < 15; ++i) EXPECT_EQ(grid->GetFreeEntry(), i);
    EXPECT_EQ(grid->GetFreeEntry(), 15);   // the last one
    EXPECT_EQ(grid->GetNbEntries(), 32);
    // Growth happens on taking the last free entry, not on the next request, so entries 16 to 31
    // are already free.
    EXPECT_EQ(grid->GetFreeHead(), 16);
    EXPECT_EQ(grid->GetFreeCount(), 16);
}

TEST(SeadHandle_Z, UnRefOfAnotherNodesChainOrAFreeEntryChangesNothing)
{
    SceneTestEnv env;
    auto grid = std::make_unique<SeadHandle_Z>();
    MakeUnitGrid(*grid);
    Node_ZHdl a = env.NewNode("A"), b = env.NewNode("B");
    const s32 ca = grid->Ref(a, Rect_Z{0, 0, 2, 1});
    // A node that does not own the chain leaves it untouched.
    grid->UnRef(ca, b);
    EXPECT_TRUE(grid->IsChainOf(ca, a));
    grid->UnRef(ca, a);
    EXPECT_FALSE(grid->IsChainOf(ca, a));
    const s32 free = grid->GetFreeCount();
    grid->UnRef(ca);        // already free
    grid->UnRef(1000);      // out of range
    // Neither a free entry nor an index past the table changes the free count.
    EXPECT_EQ(grid->GetFreeCount(), free);
}

TEST(SeadHandle_Z, ZoneListStopsAtItsCapacity)
{
    SceneTestEnv env;
    auto grid = std::make_unique<SeadHandle_Z>();
    MakeUnitGrid(*grid);
    std::vector<Node_ZHdl> nodes;
    // One node more than the zone list holds, all filed in cell 0.
    for (int i = 0; i <= SeadHandle_Z::MAX_ZONE_NODES; ++i) {
        nodes.push_back(env.NewNode("Many"));
        grid->Ref(nodes.back(), Rect_Z{0, 0, 1, 1});
    }
    EXPECT_EQ(grid->SetZone(Vec2f(0.0f, 0.0f), Vec2f(1.0f, 1.0f)), SeadHandle_Z::MAX_ZONE_NODES);
    EXPECT_TRUE(env.Said("more than 4096 nodes"));
    // Marks are cleared on every node, including the one left off the full list.
    for (Node_ZHdl& n : nodes) ASSERT_EQ(n->GetFlags() & NODE_ZONE_MARK, 0u);
}

// ---------------------------------------------------------------- records

namespace {

GridRecord TwoNodeGrid()
{
    // Same 4 x 4 unit grid as MakeUnitGrid; GridA's sphere covers the six cells of the wide node
    // above, and GridB's sphere covers cell 15 only.
    GridBuilder b(0.0f, 0.0f, 4.0f, 4.0f, 4, 4);
    SceneRect r;
    b.Add("GridA", {{1.5f, 0.0f, 1.0f}, 0.9f}, r);
    b.Add("GridB", {{3.5f, 0.0f, 3.5f}, 0.2f}, r);
    return b.Record();
}

// Writes the record to bytes, loads it through a cursor and reports the bytes consumed; success
// needs both Load's result and an unfailed bounds object over the buffer.
bool LoadGrid(SeadHandle_Z& g, const GridRecord& rec, size_t* read = nullptr)
{
    PayloadWriter w;
    WriteGrid(w, rec);
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    const bool ok = g.Load(&cursor);
    if (read) *read = size_t((uint8_t*)cursor - bytes.data());
    return ok && !bounds.IsFailed();
}

} // namespace

TEST(SeadHandle_Z, LoadReadsTheRecordAndEndLoadResolvesOnlyNodes)
{
    SceneTestEnv env;
    Node_ZHdl a = env.NewNode("GridA");
    Light_ZHdl notANode = env.New<Light_ZHdl>("Light", "GridB");
    auto grid = std::make_unique<SeadHandle_Z>();
    const GridRecord rec = TwoNodeGrid();
    size_t read = 0;
    ASSERT_TRUE(LoadGrid(*grid, rec, &read));
    // A 40-byte header, 4 bytes for each of the 16 cells, 4 more, then 20 per entry.
    EXPECT_EQ(read, size_t(40 + 4 * 16 + 4 + 20 * rec.entries.size()));
    EXPECT_EQ(grid->GetNbColumns(), 4);
    EXPECT_EQ(grid->GetNbEntries(), 16);
    EXPECT_EQ(grid->GetFreeHead(), rec.freeHead);
    grid->EndLoad();
    EXPECT_EQ(grid->SetZone(Vec2f(0.0f, 0.0f), Vec2f(4.0f, 4.0f)), 1);   // GridB names a light: kept null
    EXPECT_EQ(grid->GetZoneNode(0), (Node_Z*)a);
    // GridA took entries 0 to 5 from the free list, so its chain starts at 5.
    EXPECT_EQ(Chain(*grid, 5).size(), 6u);   // GridA's six entries, the last taken first
}

TEST(SeadHandle_Z, MalformedRecordsAreRefusedWithAMessage)
{
    SceneTestEnv env;
    struct Case { const char* name; void (*spoil)(GridRecord&); const char* says; };
    // Each case spoils one field of an otherwise valid record and names a phrase the refusal
    // message must contain.
    const Case cases[] = {
        {"negative columns", [](GridRecord& g) { g.columns = -4; }, "negative"},
        {"more cells than bytes", [](GridRecord& g) { g.columns = 1 << 20; }, "more cells"},
        {"cell head out of range", [](GridRecord& g) { g.cellHeads[3] = 99; }, "cell head out of range"},
        {"entry link out of range", [](GridRecord& g) { g.entries[0].nextInCell = 16; }, "entry link"},
        {"cell index out of range", [](GridRecord& g) { g.entries[0].cellIndex = 16; }, "cell index"},
        {"entry in a wrong cell list", [](GridRecord& g) { g.entries[0].cellIndex = 9; }, "another cell"},
        {"cell list loops", [](GridRecord& g) { g.entries[0].nextInCell = 0; }, "loops"},
        {"broken back link", [](GridRecord& g) { g.entries[1].prevInCell = 3; }, "back link"},
        {"free list holds a used entry", [](GridRecord& g) { g.freeHead = 0; }, "free list"},
        {"free count out of range", [](GridRecord& g) { g.freeCount = 17; }, "free count"},
        {"used entry off its cell list", [](GridRecord& g) { g.cellHeads[g.entries[6].cellIndex] = -1; }, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridRecord rec = TwoNodeGrid();
        c.spoil(rec);
        env.console.m_Lines.clear();
        auto grid = std::make_unique<SeadHandle_Z>();
        EXPECT_FALSE(LoadGrid(*grid, rec));
        EXPECT_TRUE(env.Said(c.says));
        // A refused load leaves the grid empty: no entries, no columns and a zone query that finds
        // nothing.
        EXPECT_EQ(grid->GetNbEntries(), 0);
        EXPECT_EQ(grid->GetNbColumns(), 0);
        EXPECT_EQ(grid->SetZone(Vec2f(0.0f, 0.0f), Vec2f(4.0f, 4.0f)), 0);
    }
}
