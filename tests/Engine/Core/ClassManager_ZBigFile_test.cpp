// Big-file loading by the class manager, driven block by block as the stream does.
// Files are written by the data kit's BigFileWriter.
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/File_Z.h"
#include "Core/HashTable_Z.h"
#include "Core/ResourceObject_Z.h"
#include "Core/Sys_Z.h"
#include "Services/SoundManager_Z.h"
#include "BigFileWriter.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Shared log of load steps and block markers. SetUp clears it, and the tests compare it against
// exact expected sequences.
std::vector<std::string> gLog;

// Payload: name id, a link, a nested object, a u32 label. Logs its three loading steps.
class BFProbe_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(BFProbe_Z, ResourceObject_Z)
public:
    // Reads in payload order: the base name id, the link's id, a nested object made through the
    // manager, then the u32 label. The bytes it takes must equal the record's size, or the record
    // is skipped.
    void Load(void** ppData) override
    {
        ResourceObject_Z::Load(ppData);
        // Only the id is read here. UpdateLink in EndLoad turns it into a handle, which is why a
        // record can link to one later in the file.
        ClassManager_Z::LoadLink(m_Link, ppData);
        gData.m_pClassManager->LoadObject(m_Nested, ppData);
        Sys_Z::Read(ppData, m_Label);
        gLog.push_back("Load " + std::to_string(m_Label));
    }
    void EndLoad() override
    {
        // The link resolves to a loaded or live object of that name. It stays null when there is
        // none, or when the load was aborted.
        gData.m_pClassManager->UpdateLink(m_Link);
        gLog.push_back("EndLoad " + std::to_string(m_Label) + (m_Link ? " linked" : " null"));
    }
    void AfterEndLoad() override { gLog.push_back("AfterEndLoad " + std::to_string(m_Label)); }

    BaseObject_ZHdl m_Link;
    BaseObject_ZHdl m_Nested;
    u32 m_Label = 0;
};

// Reads 8 bytes after its name, whatever its record holds.
class BFGreedy_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(BFGreedy_Z, ResourceObject_Z)
public:
    // Always takes 8 bytes after the name, which lets a test hand it a record of another size.
    void Load(void** ppData) override
    {
        ResourceObject_Z::Load(ppData);
        Sys_Z::Read(ppData, m_A);
        Sys_Z::Read(ppData, m_B);
    }
    u32 m_A = 0, m_B = 0;
};

// The same payload as BFProbe_Z; each logs only the end-of-load step it declares itself.
class BFLinkOnly_Z : public BFGreedy_Z {
    REGISTRY_CLASS_Z(BFLinkOnly_Z, BFGreedy_Z)
public:
    // Declares EndLoad only, so the manager flags this class for that step alone and logs the
    // second word.
    void EndLoad() override { gLog.push_back("EndLoad " + std::to_string(m_B)); }
};
class BFAfterOnly_Z : public BFGreedy_Z {
    REGISTRY_CLASS_Z(BFAfterOnly_Z, BFGreedy_Z)
public:
    void AfterEndLoad() override { gLog.push_back("AfterEndLoad " + std::to_string(m_B)); }
};
// Inherits both steps of BFProbe_Z without declaring them.
class BFHeir_Z : public BFProbe_Z {
    REGISTRY_CLASS_Z(BFHeir_Z, BFProbe_Z)
};

// Builds a BFProbe_Z payload. Without a nested payload it writes NoObject, a class id of 0 that
// still takes four bytes.
PayloadWriter Probe(const std::string& name, const std::string& link, u32 label,
                    const PayloadWriter* nested = nullptr, const std::string& nestedName = "")
{
    PayloadWriter w;
    w.Name(name);
    w.Link(link);
    if (nested) w.Object("BFProbe", nestedName, *nested);
    else w.NoObject();
    w.U32(label);
    return w;
}

class ClassManager_ZBigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        cm().Register<BFProbe_Z>("BFProbe", "ResourceObject");
        cm().Register<BFGreedy_Z>("BFGreedy", "ResourceObject");
    }
    ClassManager_Z& cm() { return env.Manager(); }

    // Header check, then one LoadBlock per block (each block in a buffer of its exact
    // size), then the end of load; false when a block fails (the load is then aborted).
    bool LoadFile(const std::vector<uint8_t>& file, bool end = true)
    {
        u32 blockSize;
        // CheckHeader takes the block size from the file's header. A bad header ends the load
        // before anything begins.
        if (!BigFile_Z::CheckHeader(file.data(), blockSize, nullptr)) return false;
        // The header fills the first 2048-byte sector, and blocks follow it. For example, 4
        // sectors with 2048-byte blocks give 3 blocks.
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(file.size() / 2048), blockSize);
        EXPECT_TRUE(cm().BeginLoadBigFile("TEST.DBR"));
        for (s32 i = 0; i < blocks; ++i) {
            // Each block gets a buffer of exactly blockSize bytes, as the stream hands it over.
            std::vector<uint8_t> block(file.begin() + 2048 + i * blockSize, file.begin() + 2048 + (i + 1) * blockSize);
            gLog.push_back("block " + std::to_string(i));
            if (!cm().LoadBlock(block.data(), blockSize)) {
                // A failing block aborts the whole load, as the stream would.
                cm().AbortedBigFile();
                return false;
            }
        }
        // With end false the load stays open, so the caller can abort it or run several loads.
        if (end) cm().EndLoadBigFile();
        return true;
    }
    // Looks the object up by resource name. A null handle gives a null pointer.
    BFProbe_Z* Find(const char* name)
    {
        BaseObject_ZHdl h = cm().GetResourceObject(name);
        return static_cast<BFProbe_Z*>(h.GetPtr());
    }

    TestEngine<> env;
};

TEST_F(ClassManager_ZBigFile, ThreeBlocksLoadInOrderAndEveryEndLoadComesBeforeAnyAfterEndLoad)
{
    BigFileWriter bf(2048);
    // A's link to C points forward in the file. It still resolves because links are resolved only
    // at the end of the load, after every block.
    ASSERT_TRUE(bf.Add("BFProbe", "A", Probe("A", "C", 1)));   // a link forward in the file
    bf.EndBlock();
    ASSERT_TRUE(bf.Add("BFProbe", "B", Probe("B", "A", 2)));
    bf.EndBlock();
    ASSERT_TRUE(bf.Add("BFProbe", "C", Probe("C", "Nobody", 3)));
    ASSERT_EQ(bf.GetNbBlocks(), 3u);
    const std::vector<uint8_t> file = bf.Bytes();
    // One header sector plus three blocks of 2048 bytes.
    EXPECT_EQ(file.size(), 2048u * 4);

    ASSERT_TRUE(LoadFile(file));
    // Each record loads as its block arrives. After the last block, EndLoad runs for every object
    // in load order, and only then AfterEndLoad for each.
    const std::vector<std::string> expected = {
        "block 0", "Load 1", "block 1", "Load 2", "block 2", "Load 3",
        "EndLoad 1 linked", "EndLoad 2 linked", "EndLoad 3 null",
        "AfterEndLoad 1", "AfterEndLoad 2", "AfterEndLoad 3"};
    EXPECT_EQ(gLog, expected);
    EXPECT_EQ(Find("A")->m_Link.GetPtr(), Find("C"));
    EXPECT_EQ(Find("B")->m_Link.GetPtr(), Find("A"));
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 3);
    EXPECT_FALSE(cm().IsLoadingBigFile());
    // The id table outlives the end of the load and is dropped only when the file is closed.
    EXPECT_NE(cm().GetIdTable(), nullptr);   // kept until "CloseBF"
}

TEST_F(ClassManager_ZBigFile, TheEndOfLoadCallsTheStepsEachClassHasOfItsOwnOrInherits)
{
    cm().Register<BFLinkOnly_Z>("BFLinkOnly", "BFGreedy");
    cm().Register<BFAfterOnly_Z>("BFAfterOnly", "BFGreedy");
    cm().Register<BFHeir_Z>("BFHeir", "BFProbe");
    // A class made through a factory gets both steps, since the factory may make an object of any
    // class.
    cm().RegisterClass("BFAnyFactory", "BFProbe", &BFProbe_Z::NewObject<BFProbe_Z>);
    struct Row { const char* name; u8 calls; };
    const Row rows[] = {
        {"BFProbe", ClassManager_Z::ALL_LOAD_CALLS},
        {"BFGreedy", 0},
        {"BFLinkOnly", ClassManager_Z::END_LOAD_CALL},
        {"BFAfterOnly", ClassManager_Z::AFTER_END_LOAD_CALL},
        {"BFHeir", ClassManager_Z::ALL_LOAD_CALLS},
        {"BFAnyFactory", ClassManager_Z::ALL_LOAD_CALLS},   // a factory may make any class
        {"ResourceObject", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const s32 k = cm().GetClassIndex(Name_Z(row.name));
        ASSERT_GE(k, 0);
        // m_LoadCalls holds which end-of-load steps the class has, declared itself or inherited.
        // BFGreedy_Z has neither, so its objects are never called.
        EXPECT_EQ(cm().GetClassDesc(k).m_LoadCalls, row.calls);
    }

    // The payload is the name, a zero word, then b, which is the word BFLinkOnly_Z and
    // BFAfterOnly_Z log.
    auto words = [](const std::string& name, u32 b) {   // a BFGreedy_Z payload
        PayloadWriter w;
        w.Name(name);
        w.U32(0);
        w.U32(b);
        return w;
    };
    BigFileWriter bf(4096);
    ASSERT_TRUE(bf.Add("BFGreedy", "G", words("G", 10)));
    ASSERT_TRUE(bf.Add("BFLinkOnly", "L", words("L", 20)));
    ASSERT_TRUE(bf.Add("BFAfterOnly", "F", words("F", 30)));
    ASSERT_TRUE(bf.Add("BFHeir", "H", Probe("H", "L", 40)));
    ASSERT_TRUE(bf.Add("BFAnyFactory", "Y", Probe("Y", "H", 50)));
    ASSERT_TRUE(LoadFile(bf.Bytes()));
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 5);
    // Only BFProbe_Z's Load logs, hence Load 40 and 50. EndLoad runs for L, H and Y, and
    // AfterEndLoad for F, H and Y, each in load order. G runs neither step.
    EXPECT_EQ(gLog, (std::vector<std::string>{"block 0", "Load 40", "Load 50", "EndLoad 20", "EndLoad 40 linked",
                                              "EndLoad 50 linked", "AfterEndLoad 30", "AfterEndLoad 40",
                                              "AfterEndLoad 50"}));
}

TEST_F(ClassManager_ZBigFile, APlayingSoundStreamIsFedBeforeEveryRecord)
{
    // Through the sound service's own virtuals, whatever its class.
    struct StreamingSound : SoundManager_Z {
        // The sound service is reached only through these two virtuals.
        bool IsAnyStreamPlaying() override { return playing; }
        void StreamUpdate() override { gLog.push_back("feed"); }
        bool playing = false;
    } sound;
    SoundManager_Z* previous = gData.m_pSoundManager;
    gData.m_pSoundManager = &sound;
    BigFileWriter bf(2048);
    ASSERT_TRUE(bf.Add("BFProbe", "A", Probe("A", "Nobody", 1)));
    ASSERT_TRUE(bf.Add("BFProbe", "B", Probe("B", "Nobody", 2)));
    const std::vector<uint8_t> file = bf.Bytes();

    // While a stream plays, the manager calls StreamUpdate before each record's Load. When nothing
    // plays it never does.
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing);
        sound.playing = playing;
        gLog.clear();
        ASSERT_TRUE(LoadFile(file, false));
        const std::vector<std::string> fed = {"block 0", "feed", "Load 1", "feed", "Load 2"};
        const std::vector<std::string> quiet = {"block 0", "Load 1", "Load 2"};
        EXPECT_EQ(gLog, playing ? fed : quiet);
        // Aborting drops this pass's objects. Otherwise the next pass would find A and B alive and
        // skip their records.
        cm().AbortedBigFile();
    }
    // Puts back the global sound service for the tests that follow.
    gData.m_pSoundManager = previous;
}

TEST_F(ClassManager_ZBigFile, ARecordNamedLikeALiveObjectIsSkippedAndLinksGoToTheLiveObject)
{
    BaseObject_ZHdl live = cm().NewObject(Name_Z("BFProbe"), Name_Z("Live"));
    static_cast<BFProbe_Z*>(live.GetPtr())->m_Label = 99;
    BigFileWriter bf(4096);
    // The record named like the live object is skipped, so there is no "Load 1" and the live label
    // stays 99. Links to that name reach the live object.
    ASSERT_TRUE(bf.Add("BFProbe", "Live", Probe("Live", "", 1)));
    ASSERT_TRUE(bf.Add("BFProbe", "User", Probe("User", "Live", 2)));
    ASSERT_TRUE(LoadFile(bf.Bytes()));
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"block 0", "Load 2", "EndLoad 2 linked", "AfterEndLoad 2"}));
    EXPECT_EQ(Find("User")->m_Link.GetPtr(), live.GetPtr());
    EXPECT_EQ(static_cast<BFProbe_Z*>(live.GetPtr())->m_Label, 99u);
}

TEST_F(ClassManager_ZBigFile, TwoRecordsOfOneNameMakeTwoObjectsAndLinksTakeTheLowerHandle)
{
    BigFileWriter bf(4096);
    ASSERT_TRUE(bf.Add("BFProbe", "Twin", Probe("Twin", "", 1)));
    ASSERT_TRUE(bf.Add("BFProbe", "Twin", Probe("Twin", "", 2)));
    ASSERT_TRUE(bf.Add("BFProbe", "User", Probe("User", "Twin", 3)));
    ASSERT_TRUE(LoadFile(bf.Bytes()));
    const BaseObjectHdlArray_Z& list = cm().GetLoadedList();
    ASSERT_EQ(list.GetSize(), 3);
    // Both Twin records make objects. The one whose handle value has the lower low 24 bits is the
    // one User's link is expected to reach.
    BaseObject_Z* lower = (list[0].GetValue() & 0xFFFFFF) < (list[1].GetValue() & 0xFFFFFF) ? list[0] : list[1];
    EXPECT_EQ(static_cast<BFProbe_Z*>(list[2].GetPtr())->m_Link.GetPtr(), lower);
}

TEST_F(ClassManager_ZBigFile, NestedObjectsLoadInsideTheirRecordAndClassIdZeroTakesFourBytes)
{
    // The inner object links back to Outer, so links reach both into and out of a nested object.
    PayloadWriter inner = Probe("Inner", "Outer", 20);
    BigFileWriter bf(4096);
    ASSERT_TRUE(bf.Add("BFProbe", "Outer", Probe("Outer", "Inner", 10, &inner, "Inner")));
    PayloadWriter empty = Probe("Empty", "", 30);
    // 16 bytes in all, 4 for each field. An absent nested object still takes its four-byte class
    // id.
    ASSERT_EQ(empty.Size(), 4u + 4u + 4u + 4u);    // name, link, class id 0, label
    ASSERT_TRUE(bf.Add("BFProbe", "Empty", empty));
    ASSERT_TRUE(LoadFile(bf.Bytes()));

    BFProbe_Z* outer = Find("Outer");
    BFProbe_Z* in = Find("Inner");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(outer->m_Nested.GetPtr(), in);
    EXPECT_EQ(outer->m_Label, 10u);
    EXPECT_EQ(in->m_Link.GetPtr(), outer);
    EXPECT_EQ(outer->m_Link.GetPtr(), in);
    EXPECT_FALSE(Find("Empty")->m_Nested);
    EXPECT_EQ(Find("Empty")->m_Label, 30u);
    // The nested object enters the list when loaded, before the record that holds it.
    EXPECT_EQ(gLog[1], "Load 20");
    EXPECT_EQ(cm().GetLoadedList()[0].GetPtr(), in);
}

TEST_F(ClassManager_ZBigFile, RecordsThatCannotBeLoadedAreSkippedBySizeAndTheRestLoads)
{
    const u32 unknown = NameId("NoSuchClass");
    struct Case {
        const char* what;
        std::string className;
        PayloadWriter payload;
        const char* said;
    };
    // The record holds 8 bytes, the name and one word, but the reader takes 12, so it runs past
    // the record.
    PayloadWriter shortGreedy;      // the reader wants 8 bytes after the name, there are 4
    shortGreedy.Name("Bad");
    shortGreedy.U32(7);
    // Probe writes 16 bytes and the extra word makes 20, which leaves 4 bytes the reader never
    // takes.
    PayloadWriter longProbe = Probe("Bad", "", 5);  // the reader leaves 4 bytes
    longProbe.U32(0xDEADBEEF);
    PayloadWriter nestedUnknown;
    nestedUnknown.Name("Bad");
    nestedUnknown.Link("");
    // A class id no class is registered under, inside a BFProbe_Z record. The bytes that follow
    // cannot be read as a nested object.
    nestedUnknown.U32(unknown);
    nestedUnknown.Name("Inner");
    nestedUnknown.U32(6);
    PayloadWriter nestedFirst = Probe("InnerOk", "", 8);   // nested object created, then its record fails
    // The nested InnerOk loads fully, then its holding record leaves a word unread. InnerOk must
    // go with the skipped record.
    PayloadWriter nestedThenShort = Probe("Bad", "", 9, &nestedFirst, "InnerOk");
    nestedThenShort.U32(1);
    char hex[16];
    // The skip message names the object by its name id as eight upper-case hex digits.
    snprintf(hex, sizeof(hex), "%08X", NameId("Bad"));
    Case cases[] = {
        {"class not registered", "NoSuchClass", Probe("Bad", "", 4), "no object of that class"},
        {"reader reads past", "BFGreedy", shortGreedy, "went past its 8 bytes"},
        {"reader leaves bytes", "BFProbe", longProbe, "took 16 of its 20 bytes"},
        {"nested class not registered", "BFProbe", nestedUnknown, "went past"},
        {"nested object then bytes left", "BFProbe", nestedThenShort, "took"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        env.console.m_Lines.clear();
        BigFileWriter bf(4096);
        // Before links to the bad record by name and After links back to Before. The records on
        // both sides must load whatever happens to the middle one.
        ASSERT_TRUE(bf.Add("BFProbe", "Before", Probe("Before", "Bad", 1)));
        ASSERT_TRUE(bf.Add(c.className, "Bad", c.payload));
        ASSERT_TRUE(bf.Add("BFProbe", "After", Probe("After", "Before", 2)));
        ASSERT_TRUE(LoadFile(bf.Bytes()));
        const char* classText = c.className == "NoSuchClass" ? "NoSuchClass" : c.className.c_str();
        char classHex[16];
        snprintf(classHex, sizeof(classHex), "%08X", NameId(classText));
        EXPECT_TRUE(env.Said(std::string("record of class ") + classHex + " object " + hex + " skipped"));
        EXPECT_TRUE(env.Said(c.said));
        EXPECT_EQ(Find("Bad"), nullptr);
        EXPECT_EQ(Find("InnerOk"), nullptr);
        ASSERT_NE(Find("After"), nullptr);
        EXPECT_EQ(Find("After")->m_Link.GetPtr(), Find("Before"));
        // A skipped record leaves no object, so a link to its name stays null.
        EXPECT_FALSE(Find("Before")->m_Link);   // the skipped object is not alive
        EXPECT_EQ(cm().GetLoadedList().GetSize(), 2);
        // Closing releases this case's objects, so the next case can load the same names rather
        // than have them skipped as live.
        cm().CloseBigFile();
    }
    (void)unknown;
}

TEST_F(ClassManager_ZBigFile, MalformedBlocksFailWithoutReadingPastThem)
{
    BigFileWriter bf(2048);
    ASSERT_TRUE(bf.Add("BFProbe", "One", Probe("One", "", 1)));
    ASSERT_TRUE(bf.Add("BFProbe", "Two", Probe("Two", "", 2)));
    const std::vector<uint8_t> file = bf.Bytes();
    // The first block alone, with the 2048-byte header cut off.
    const std::vector<uint8_t> good(file.begin() + 2048, file.end());
    // A 12-byte record head plus the 16-byte Probe payload.
    const u32 recordSize = 12 + 16;
    struct Case {
        const char* what;
        size_t keep;                       // bytes of the block handed over
        std::vector<std::pair<size_t, uint8_t>> patch;
    };
    const Case cases[] = {
        {"no room for the count", 3, {}},
        {"count larger than the records", 2048, {{3, 200}}},
        {"size below the record head", 2048, {{4 + 3, 11}}},
        {"size past the block", 2048, {{4 + 2, 0x08}, {4 + 3, 0x00}}},   // 2,048 from offset 4
        {"block cut inside a record", 4 + recordSize + 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        std::vector<uint8_t> block(good.begin(), good.begin() + c.keep);
        for (auto [at, v] : c.patch) block[at] = v;
        ASSERT_TRUE(cm().BeginLoadBigFile("BAD.DBR"));
        // The block is refused, and the message names the file.
        EXPECT_FALSE(cm().LoadBlock(block.data(), (u32)block.size()));
        EXPECT_TRUE(env.Said("BAD.DBR"));
        cm().AbortedBigFile();
        // No object survives a failed block, not even the whole first record of the cut block.
        EXPECT_EQ(cm().GetLoadedList().GetSize(), 0);
    }
}

TEST_F(ClassManager_ZBigFile, AnAbortEndsLoadsWithNullLinksAndNoAfterEndLoad)
{
    BigFileWriter bf(2048);
    ASSERT_TRUE(bf.Add("BFProbe", "A", Probe("A", "B", 1)));
    ASSERT_TRUE(bf.Add("BFProbe", "B", Probe("B", "A", 2)));
    // The load is left open, so the abort happens after the records load but before the end of
    // load.
    ASSERT_TRUE(LoadFile(bf.Bytes(), false));
    BaseObject_ZHdl keep = cm().GetResourceObject("A");
    cm().AbortedBigFile();
    // The abort still runs EndLoad, but links now resolve to null, and AfterEndLoad is never
    // called.
    EXPECT_EQ(gLog, (std::vector<std::string>{"block 0", "Load 1", "Load 2", "EndLoad 1 null", "EndLoad 2 null"}));
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 0);
    EXPECT_EQ(cm().GetIdTable(), nullptr);
    EXPECT_FALSE(cm().IsLoadingBigFile());
    EXPECT_TRUE(keep.IsValid());                       // held here
    // B was held only by the loaded list, so the abort released it. A survives only through keep.
    EXPECT_EQ(cm().GetObjectByName(Name_Z("B")), nullptr);   // nothing else held it
}

TEST_F(ClassManager_ZBigFile, AnEarlierFileKeepsItsObjectsWhenTheNextLoadsOrAborts)
{
    BigFileWriter first(2048);
    ASSERT_TRUE(first.Add("BFProbe", "A", Probe("A", "", 1)));
    ASSERT_TRUE(LoadFile(first.Bytes()));
    BigFileWriter second(2048);
    ASSERT_TRUE(second.Add("BFProbe", "B", Probe("B", "A", 2)));
    gLog.clear();
    ASSERT_TRUE(LoadFile(second.Bytes()));
    // The end-of-load passes run over the second file's objects only.
    EXPECT_EQ(gLog, (std::vector<std::string>{"block 0", "Load 2", "EndLoad 2 linked", "AfterEndLoad 2"}));
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 2);
    EXPECT_EQ(Find("B")->m_Link.GetPtr(), Find("A"));

    BigFileWriter third(2048);
    ASSERT_TRUE(third.Add("BFProbe", "C", Probe("C", "A", 3)));
    ASSERT_TRUE(LoadFile(third.Bytes(), false));
    cm().AbortedBigFile();
    // Aborting the third file drops only C. The objects of the first two stay.
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 2);
    EXPECT_NE(Find("A"), nullptr);

    // Closing empties the loaded list of every file and releases what only it held.
    cm().CloseBigFile();
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 0);
    EXPECT_EQ(cm().GetObjectByName(Name_Z("A")), nullptr);   // released: nothing else held it
}

TEST_F(ClassManager_ZBigFile, ResourcesAreFoundByTheirPathName)
{
    BigFileWriter bf(2048);
    ASSERT_TRUE(bf.Add("BFProbe", "LIB>MATERIALS", Probe("LIB>MATERIALS", "", 1)));
    ASSERT_TRUE(bf.Add("BFProbe", "DB:>LIB>SKINS", Probe("DB:>LIB>SKINS", "", 2)));
    ASSERT_TRUE(LoadFile(bf.Bytes()));
    char saved[128];
    memcpy(saved, gData.m_szDBPath, sizeof(saved));
    gData.m_szDBPath[0] = 0;
    // Resource names match with '>' or '\\' as separator and in any case.
    EXPECT_NE(Find("LIB\\MATERIALS"), nullptr);
    EXPECT_NE(Find("lib>materials"), nullptr);
    EXPECT_EQ(Find("LIB\\OTHER"), nullptr);
    strcpy(gData.m_szDBPath, "\\DATA");
    // With the DB root set to \DATA, a system path below it finds the object stored under the DB:
    // prefix.
    EXPECT_NE(Find("\\DATA\\LIB\\SKINS"), nullptr);   // a system path below the DB root
    EXPECT_NE(Find("DB:>LIB>SKINS"), nullptr);
    memcpy(gData.m_szDBPath, saved, sizeof(saved));
    // An over-long name finds nothing.
    EXPECT_EQ(Find(std::string(200, 'x').c_str()), nullptr);
}

TEST_F(ClassManager_ZBigFile, LinksResolveAgainstAGivenList)
{
    BaseObject_ZHdl a = cm().NewObject(Name_Z("BFProbe"), Name_Z("Bone"));
    BaseObject_ZHdl b = cm().NewObject(Name_Z("BFProbe"), Name_Z("Bone"));
    BaseObjectHdlArray_Z list;
    // Both objects are named Bone and the list holds b first. Resolution goes against this list
    // alone.
    list.Add(b);
    list.Add(a);
    PayloadWriter w;
    w.Link("Bone");
    w.Link("Other");
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    BaseObject_ZHdl first, second;
    ClassManager_Z::LoadLink(first, &cursor);
    ClassManager_Z::LoadLink(second, &cursor);
    cm().UpdateLink(first, list);
    cm().UpdateLink(second, list);
    EXPECT_EQ(first.GetPtr(), b.GetPtr());
    // The link to Other has no match in the list and stays null.
    EXPECT_EQ(cm().GetCount(b), 3);       // b, the list's copy, first
    EXPECT_FALSE(second);
}

TEST_F(ClassManager_ZBigFile, PathCommandsAndOpenBFWithoutAStreamAgent)
{
    CaptureConsole& console = env.console;
    console.AddCommand("SetBFPath", CmdSetBFPath, " [Target] [Source]");
    console.AddCommand("EnableBF", CmdEnableBF, " [Read/Write]");
    ASSERT_TRUE(console.InterpCommand("SetBFPath DATA\\LOAD\\"));
    // The path gains a leading backslash. With a single argument only the read path is set.
    EXPECT_STREQ(cm().GetBFPathRead(), "\\DATA\\LOAD\\");
    EXPECT_EQ(cm().GetBFPathWrite(), nullptr);
    ASSERT_TRUE(console.InterpCommand("EnableBF READ"));
    EXPECT_EQ(cm().GetReadMode(), 1);
    EXPECT_EQ(cm().GetWriteMode(), 0);
    const u32 flags = gData.m_nFlags;
    gData.m_nFlags |= FLAG_LOCKED_PATHS;        // locked paths hold in read mode
    // With the locked-paths flag set in read mode, the command leaves the read path as it was.
    ASSERT_TRUE(console.InterpCommand("SetBFPath OTHER\\"));
    EXPECT_STREQ(cm().GetBFPathRead(), "\\DATA\\LOAD\\");
    gData.m_nFlags = flags;

    // Without an agent runtime no stream takes the file: the load ends at once, no wait.
    ASSERT_TRUE(console.InterpCommand("OpenBF Level"));
    // The full path is the read path, the name and ".DBR".
    EXPECT_TRUE(env.Said("OpenBF : no stream to read \\DATA\\LOAD\\Level.DBR"));
    EXPECT_FALSE(cm().IsLoadingBigFile());
    EXPECT_EQ(console.GetFlags() & CONSOLE_FLAG_WAIT, 0u);
    // 11 path characters, 120 name characters and 4 for ".DBR" make 135, over the 127 allowed.
    ASSERT_TRUE(console.InterpCommand(("OpenBF " + std::string(120, 'x')).c_str()));
    EXPECT_TRUE(env.Said("is longer than 127 characters; refused"));
}

TEST(ClassManager_ZBigFileTable, AFileLargerThanTheFreeRecordsGrowsTheHandleTableOnceWithTheSameHandles)
{
    // Four blocks of small records against a handle table with 10 records free. Told the
    // block count (as the stream is), the first block reserves records for the whole file;
    // without it each block reserves its own. The objects get the same handles either way.
    BigFileWriter bf(8192);
    for (int i = 0; i < 1100; ++i) ASSERT_TRUE(bf.Add("BFProbe", "R" + std::to_string(i), Probe("R" + std::to_string(i), "", (u32)i)));
    const std::vector<uint8_t> file = bf.Bytes();
    const s32 blocks = (s32)bf.GetNbBlocks();
    ASSERT_EQ(blocks, 4);
    std::vector<u32> handles[2];
    std::vector<s32> sizes[2];
    for (int told = 0; told < 2; ++told) {
        SCOPED_TRACE(told ? "block count told" : "block count not told");
        TestEngine<> env;
        ClassManager_Z& cm = env.Manager();
        cm.Register<BFProbe_Z>("BFProbe", "ResourceObject");
        std::vector<BaseObject_ZHdl> live;
        live.reserve(16384);
        while (cm.GetFreeCount() > 10) live.push_back(cm.NewObject("BFProbe"));
        ASSERT_TRUE(cm.BeginLoadBigFile("TABLE.DBR"));
        // Told the block count, the first block reserves records for the whole file rather than
        // its own block.
        if (told) cm.SetLoadBlockCount(blocks);
        for (s32 i = 0; i < blocks; ++i) {
            std::vector<uint8_t> block(file.begin() + 2048 + i * 8192, file.begin() + 2048 + (i + 1) * 8192);
            ASSERT_TRUE(cm.LoadBlock(block.data(), 8192));
            sizes[told].push_back(cm.GetTableSize());
        }
        cm.EndLoadBigFile();
        ASSERT_EQ(cm.GetLoadedList().GetSize(), 1100);
        for (const BaseObject_ZHdl& h : cm.GetLoadedList()) handles[told].push_back(h.GetValue());
        cm.CloseBigFile();
    }
    // Told: one growth before the first record, by whole steps of 512, for the four blocks.
    const s32 grown = 16384 + 3 * 512;
    EXPECT_EQ(sizes[1], std::vector<s32>(4, grown));
    // Not told: a step when a block finds too few records.
    EXPECT_NE(sizes[0].front(), sizes[0].back());
    // The two ways of growing must give every object the same handle value.
    EXPECT_EQ(handles[0], handles[1]);
}

TEST(BigFile_Z, HeadersAndBlockCounts)
{
    BigFileWriter good(4096);
    std::vector<uint8_t> bytes = good.Bytes();
    // Starts away from 4096, so the check shows CheckHeader wrote the size.
    u32 blockSize = 1;
    const char* why = nullptr;
    EXPECT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, &why));
    EXPECT_EQ(blockSize, 4096u);
    BigFileWriter old(4096);
    // Header text of another version is refused.
    old.SetHeaderText("Bigfile Data v1.75 ");
    bytes = old.Bytes();
    EXPECT_FALSE(BigFile_Z::CheckHeader(bytes.data(), blockSize, &why));
    bytes = good.Bytes();
    bytes[18] = 0;     // the blank ending the text is compared too
    EXPECT_FALSE(BigFile_Z::CheckHeader(bytes.data(), blockSize, &why));
    bytes = good.Bytes();
    bytes[259] = 0x10;   // 4,112: not a whole number of sectors
    EXPECT_FALSE(BigFile_Z::CheckHeader(bytes.data(), blockSize, &why));
    // The refusal reason names the 2048-byte sector size.
    EXPECT_NE(std::string(why).find("2,048"), std::string::npos);

    // Whole blocks only; what follows the last one is unread.
    const struct { u32 length; u32 blockSize; s32 blocks; u32 unread; } counts[] = {
        {2048, 0, 0, 0}, {2048 + 50, 0, 0, 50}, {2048, 4096, 0, 0}, {3 * 2048, 4096, 1, 0},
        {4 * 2048, 4096, 1, 2048}, {7 * 2048, 2048, 6, 0}, {7 * 2048, 4096, 3, 0}, {0, 2048, 0, 0},
        {2048 + 4096 + 100, 4096, 1, 100}, {2048 + 2048 + 100, 4096, 0, 2148}, {1000, 2048, 0, 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.length);
        // The header sector is never a block, and only whole blocks count. For example, 7 sectors
        // with 4096-byte blocks give 6 × 2048 / 4096 = 3 blocks. 2048 + 2048 + 100 bytes give no
        // block and leave 2148 unread. A file no longer than the header leaves nothing unread.
        EXPECT_EQ(BigFile_Z::GetNbBlocks(s32(c.length / 2048), c.blockSize), c.blocks);
        EXPECT_EQ(BigFile_Z::GetUnreadBytes(c.length, c.blockSize), c.unread);
    }
}

} // namespace
