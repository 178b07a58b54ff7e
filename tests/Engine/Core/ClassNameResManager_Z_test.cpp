/*
 * Tests for ClassNameResManager_Z, which keeps one table per pair of names, mapping integer keys
 * to resource handles. A table is read from a payload made by the test kit's writer inside load
 * bounds, and its links are then resolved by name with UpdateLinks, as in LoadTable. Class ids are
 * dense slots: GetClassID finds or creates them, RemoveClassId frees them, and Shut empties the
 * tables but keeps the ids. The tests also cover reference counts held by tables, marking during a
 * collection, a refused oversize count, and the fuzz seed corpus built from the same writer.
 */
#include "Core/ClassNameResManager_Z.h"
#include "Core/ResourceObject_Z.h"
#include "Core/Sys_Z.h"
#include "BigFileWriter.h"
#include "ResourceTableWriter.h"
#include "Support/TestEngine.h"
#include "Support/FuzzCorpus.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

class ClassNameResManager_ZTest : public ::testing::Test {
protected:
    ClassManager_Z& cm() { return env.Manager(); }
    // The explicit name lets a table link written as that name resolve to this object.
    BaseObject_ZHdl Resource(const char* name) { return cm().NewObject(Name_Z("UserDefine"), Name_Z(name)); }
    // Loads a table payload inside its bounds, then resolves it as the owner's EndLoad does.
    void LoadTable(const Name_Z& first, const Name_Z& second, const PayloadWriter& w, bool resolve = true)
    {
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            // The bounds stay alive only for the Load call, so reads past the payload fail rather
            // than leaving the buffer. The scope closes before UpdateLinks runs.
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            mgr.Load(first, second, &cursor);
        }
        // A correct load consumes the payload exactly.
        EXPECT_EQ(cursor, (void*)(bytes.data() + bytes.size()));
        if (resolve) mgr.UpdateLinks(first, second);
    }

    TestEngine<> env;
    ClassNameResManager_Z mgr;
};

TEST_F(ClassNameResManager_ZTest, AnimationKeysCarryTheVariantAboveTheSymbol)
{
    // Each key keeps the symbol in the low half: variant 1 leaves it unchanged, while variant 2
    // adds 0x10000.
    EXPECT_EQ(ClassNameResManager_Z::AnimKey(5, 2), 0x00010005);
    EXPECT_EQ(AnimKey(5, 2), 0x00010005);   // the data kit's writer agrees
    EXPECT_EQ(ClassNameResManager_Z::AnimKey(7, 1), 7);

    BaseObject_ZHdl walk = Resource("Walk"), run = Resource("Run");
    PayloadWriter w;
    // The third entry repeats the first key.
    WriteResourceTable(w, {{AnimKey(5, 2), "Walk"}, {AnimKey(5, 1), "Run"}, {AnimKey(5, 2), "Run"}});
    LoadTable(Name_Z("Dog"), Name_Z("DogRecord"), w);
    long id;
    // GetClassID returns 1 when the pair already has a class and fills in its id.
    ASSERT_EQ(mgr.GetClassID(Name_Z("Dog"), Name_Z("DogRecord"), id, 0), 1);
    EXPECT_EQ(mgr.GetTable(id)->GetNb(), 2);                       // the repeated key was refused
    EXPECT_EQ(mgr.GetObjectInClass(id, 0x00010005).GetPtr(), walk.GetPtr());   // the first entry stays
    EXPECT_EQ(mgr.GetObjectInClass(id, 5).GetPtr(), run.GetPtr());
    // Key 6 was never written, so the lookup yields a null handle.
    EXPECT_FALSE(mgr.GetObjectInClass(id, 6));

    // The table keeps one reference; each fetched handle holds its own.
    const s32 before = cm().GetCount(walk);
    {
        BaseObject_ZHdl h = mgr.GetObjectInClass(id, 0x00010005);
        EXPECT_EQ(cm().GetCount(walk), before + 1);
    }
    EXPECT_EQ(cm().GetCount(walk), before);
    EXPECT_EQ(before, 2);                   // walk here, and the table
}

TEST_F(ClassNameResManager_ZTest, ClassesArePairsAndFreedSlotsAreReused)
{
    long a, b, c, again;
    // With the create flag at 0, an absent pair returns 0 and sets the id to -1. With the flag at
    // 1, it still returns 0 because the pair was absent, but the class is created.
    EXPECT_EQ(mgr.GetClassID(Name_Z("A"), Name_Z("1"), a, 0), 0);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(mgr.GetClassID(Name_Z("A"), Name_Z("1"), a, 1), 0);
    EXPECT_EQ(mgr.GetClassID(Name_Z("A"), Name_Z("2"), b, 1), 0);
    EXPECT_EQ(mgr.GetClassID(Name_Z("B"), Name_Z("1"), c, 1), 0);
    EXPECT_EQ((std::vector<long>{a, b, c}), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(mgr.GetClassID(Name_Z("A"), Name_Z("2"), again, 0), 1);
    EXPECT_EQ(again, 1);

    // Removing a pair frees its slot without renumbering the others.
    mgr.RemoveClassId(Name_Z("A"), Name_Z("2"));
    mgr.RemoveClassId(Name_Z("None"), Name_Z("2"));       // nothing
    EXPECT_EQ(mgr.GetClassID(Name_Z("A"), Name_Z("2"), again, 0), 0);
    EXPECT_EQ(mgr.GetNbClasses(), 2);
    EXPECT_EQ(mgr.GetTable(1), nullptr);
    EXPECT_FALSE(mgr.GetObjectInClass(1, 0));             // a class id that names no class
    EXPECT_FALSE(mgr.GetObjectInClass(-1, 0));
    long d;
    mgr.GetClassID(Name_Z("C"), Name_Z("3"), d, 1);
    // The next class created takes the lowest freed slot before growing.
    EXPECT_EQ(d, 1);                                       // the freed slot, in all three arrays
    EXPECT_EQ(mgr.GetClassID(Name_Z("C"), Name_Z("3"), again, 0), 1);
}

TEST_F(ClassNameResManager_ZTest, ShutEmptiesTablesAndKeepsClasses)
{
    BaseObject_ZHdl r = Resource("R");
    PayloadWriter w;
    // Key 2 links to a name that no object carries, so resolving leaves it null.
    WriteResourceTable(w, {{1, "R"}, {2, "Missing"}});
    LoadTable(Name_Z("O"), Name_Z("Rec"), w);
    long id;
    ASSERT_TRUE(mgr.GetClassID(Name_Z("O"), Name_Z("Rec"), id, 0));
    EXPECT_TRUE(mgr.GetObjectInClass(id, 1));
    EXPECT_FALSE(mgr.GetObjectInClass(id, 2));             // an id that names no object: null
    // Shut drops every entry but keeps the class and its id, so the same pair finds the same, now
    // empty, table.
    mgr.Shut();
    long after;
    EXPECT_EQ(mgr.GetClassID(Name_Z("O"), Name_Z("Rec"), after, 0), 1);
    EXPECT_EQ(after, id);
    EXPECT_FALSE(mgr.GetObjectInClass(id, 1));
    EXPECT_EQ(mgr.GetTable(id)->GetNb(), 0);
}

TEST_F(ClassNameResManager_ZTest, TablesKeepTheirResourcesThroughACollection)
{
    {
        BaseObject_ZHdl kept = Resource("Kept");
        BaseObject_ZHdl other = Resource("Other");
        PayloadWriter w;
        WriteResourceTable(w, {{1, "Kept"}});
        // When this scope closes, both local handles are released: Kept is referenced only by the
        // table, and Other by nothing.
        LoadTable(Name_Z("O"), Name_Z("Rec"), w);
    }
    // The lambda captures nothing, so it reaches the fixture's manager through a static pointer.
    static ClassNameResManager_Z* sMgr;
    sMgr = &mgr;
    // During the collection, the animation manager root slot marks whatever the tables hold.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, [] { sMgr->MarkHandles(); });
    cm().CheckHandles();
    // The marker is cleared so no later collection calls into this fixture after it is destroyed.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, nullptr);
    EXPECT_NE(cm().GetObjectByName(Name_Z("Kept")), nullptr);
    EXPECT_EQ(cm().GetObjectByName(Name_Z("Other")), nullptr);
}

TEST_F(ClassNameResManager_ZTest, ATableLongerThanItsRecordReadsNothing)
{
    PayloadWriter w;
    // The count claims far more entries than the bytes hold.
    w.U32(0x40000000);      // a count that would run far past the record
    w.S32(1);
    w.Link("R");
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    // The read fails the bounds and the table stays empty, yet the cursor still ends at the
    // payload's end.
    mgr.Load(Name_Z("O"), Name_Z("Rec"), &cursor);
    EXPECT_TRUE(bounds.IsFailed());
    EXPECT_EQ(cursor, (void*)(bytes.data() + bytes.size()));
    long id;
    ASSERT_TRUE(mgr.GetClassID(Name_Z("O"), Name_Z("Rec"), id, 0));
    EXPECT_EQ(mgr.GetTable(id)->GetNb(), 0);
}

} // namespace

// The seed corpus of fuzz/class_name_res: the owner pair byte, the count of payloads, then
// the payloads one after the other, as the writer makes them.
TEST(ClassNameResManager_Z, FuzzSeedCorpusIsWhatTheWriterWrites)
{
    // A seed is made of the pair byte, the payload count minus one (0 for a single payload), and
    // the payload bytes.
    auto seed = [](uint8_t pair, const std::vector<PayloadWriter>& payloads) {
        std::vector<uint8_t> bytes = {pair, uint8_t(payloads.size() - 1)};
        for (const PayloadWriter& w : payloads) bytes.insert(bytes.end(), w.Data().begin(), w.Data().end());
        return bytes;
    };
    PayloadWriter anims, again, sounds, claims;
    WriteResourceTable(anims, {{AnimKey(5, 2), "Walk"}, {AnimKey(5, 1), "Run"}, {AnimKey(5, 2), "Bark"}});
    WriteResourceTable(again, {{0, "Sit"}, {1, "Nobody"}});
    WriteResourceTable(sounds, {{7, "Bark"}, {8, "Sit"}});   // as long as again: the target splits evenly
    claims.U32(0x40000000u);   // a count the payload cannot hold
    claims.S32(1);
    // The corpus on disc must match these bytes. "loaded_twice" loads two tables under pair 2, and
    // "count_too_big" repeats the oversize count case.
    ExpectCorpusIsWritten("class_name_res", {{"one_table", seed(0, {anims})},
                                             {"loaded_twice", seed(2, {sounds, again})},
                                             {"count_too_big", seed(1, {claims})}});
}
