// The data kit's big files: the byte layout by hand, the text descriptions, the command,
// and the engine reading back what they write.
#include "BigFileText.h"
#include "BigFileWriter.h"
#include "ResourceTableWriter.h"
#include "SmallResourceWriters.h"
#include "Core/BigFile_Z.h"
#include "Core/ClassNameResManager_Z.h"
#include "Core/EngineParameters.h"
#include "Core/ResourceObject_Z.h"
#include "Core/Sys_Z.h"
#include "Core/Txt_Z.h"
#include "Core/UserDefine_Z.h"
#include "Core/Xml_Z.h"
#include "Support/TestEngine.h"
#include "Support/TempDisc.h"
#include "Host.h"
#include "Support/FuzzCorpus.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "TestPaths.h"

namespace {

// Big-endian, as the big file stores its words: 2048 becomes 00 00 08 00.
std::vector<uint8_t> U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

TEST(BigFileWriter, LayoutByHand)
{
    // The file is a 2048-byte header followed by blocks of the given size, so one record gives
    // 2048 + 2048 = 4096 bytes.
    BigFileWriter bf(2048);
    PayloadWriter p;
    p.U32(0x01020304);
    ASSERT_TRUE(bf.Add("Cls", "Obj", p));
    const std::vector<uint8_t> file = bf.Bytes();
    ASSERT_EQ(file.size(), 4096u);
    // The header holds the 19-byte text, then zeros except the block size at offsets 256 to 259.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 19), "Bigfile Data v1.76 ");
    for (size_t i = 19; i < 2048; ++i)
        if (i < 256 || i >= 260) { ASSERT_EQ(file[i], 0) << i; }
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 256, file.begin() + 260), U32(2048));
    std::vector<uint8_t> block;
    // A block starts with its record count. The 16 is the record's whole length: the size word,
    // the class and object ids, and the 4-byte payload. The ids are Name_Z::GetID of the names in
    // the casing shown.
    for (auto part : {U32(1), U32(16), U32(Name_Z::GetID("CLS")), U32(Name_Z::GetID("obj")), U32(0x01020304)})
        block.insert(block.end(), part.begin(), part.end());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2048, file.begin() + 2048 + block.size()), block);
    for (size_t i = 2048 + block.size(); i < file.size(); ++i) ASSERT_EQ(file[i], 0) << i;
}

TEST(BigFileWriter, RecordsFillBlocksInOrder)
{
    BigFileWriter bf(2048);
    PayloadWriter big;
    big.Bytes(std::vector<uint8_t>(1000).data(), 1000);
    // A 1000-byte payload plus 12 bytes of record head is 1012 bytes, and two of them plus the
    // 4-byte count is 2028, which fits 2048; the third record starts a second block.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bf.AddIds(1, 10 + i, big.Data()));   // two fit a block
    EXPECT_EQ(bf.GetNbBlocks(), 2u);
    PayloadWriter tooBig;
    // 2048 - 4 - 12 + 1 = 2033 is one byte more than an empty block can hold, so the add is
    // refused whatever space is left.
    tooBig.Bytes(std::vector<uint8_t>(2048 - 4 - 12 + 1).data(), 2048 - 4 - 12 + 1);
    EXPECT_FALSE(bf.AddIds(1, 2, tooBig.Data()));
    EXPECT_NE(bf.Error().find("does not fit"), std::string::npos);
    PayloadWriter exact;
    exact.Bytes(std::vector<uint8_t>(2048 - 4 - 12).data(), 2048 - 4 - 12);
    // 2032 bytes fill an empty block exactly, so this record opens a third block.
    EXPECT_TRUE(bf.AddIds(1, 3, exact.Data()));
    EXPECT_EQ(bf.GetNbBlocks(), 3u);
    // Header plus three blocks: 4 × 2048 = 8192 bytes.
    EXPECT_EQ(bf.Bytes().size(), 2048u * 4);
    const std::vector<uint8_t> file = bf.Bytes();
    // The first block holds two records and the second one, read from each block's leading count.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2048, file.begin() + 2052), U32(2));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 4096, file.begin() + 4100), U32(1));

    // With block size 0 every record is refused and only the header is written.
    BigFileWriter none(0);
    EXPECT_FALSE(none.AddIds(1, 2, {}));
    EXPECT_EQ(none.Bytes().size(), 2048u);
    // 3000 is not a multiple of 2048, so the error is set at construction and later adds fail.
    BigFileWriter odd(3000);
    EXPECT_FALSE(odd.Error().empty());
    EXPECT_FALSE(odd.AddIds(1, 2, {}));
}

// Reads every field kind of the text descriptions, and a nested probe.
class KitProbe_Z : public ResourceObject_Z {
    // Registered under "KitProbe" in the test so that records of that class in the description
    // load as this type.
    REGISTRY_CLASS_Z(KitProbe_Z, ResourceObject_Z)
public:
    // Must be set before loading, since Load and EndLoad call through it.
    static inline ClassNameResManager_Z* sTables = nullptr;
    void Load(void** p) override
    {
        // The fields are read in the exact order the description's record lists them; any change
        // in order on one side misreads every field after it.
        ResourceObject_Z::Load(p);
        Sys_Z::Read(p, m_U8);
        Sys_Z::Read(p, m_S8);
        Sys_Z::Read(p, m_U16);
        Sys_Z::Read(p, m_S16);
        Sys_Z::Read(p, m_U32);
        Sys_Z::Read(p, m_S32);
        Sys_Z::Read(p, m_F32);
        ClassManager_Z::LoadName(m_Kind, p);
        ClassManager_Z::LoadLink(m_Link, p);
        Sys_Z::ReadBytes(p, m_Fixed, sizeof(m_Fixed));
        u32 n;
        // The count comes from the "u32 5" line and the bytes from "text hello".
        Sys_Z::Read(p, n);
        m_Text.resize(n);
        Sys_Z::ReadBytes(p, m_Text.data(), n);
        // Reads the "table" line as key/name pairs stored under this object's name and "Anims".
        sTables->Load(GetName(), Name_Z("Anims"), p);
        // Reads the nested "object" or "noobject" that ends the record.
        gData.m_pClassManager->LoadObject(m_Nested, p);
    }
    // Links are resolved only here, after every block has loaded, so Inner's link to Outer and
    // Outer's link to Notes both find their objects.
    void EndLoad() override
    {
        gData.m_pClassManager->UpdateLink(m_Link);
        long id;
        // Table links are updated only when a table exists under this object's name and "Anims".
        if (sTables->GetClassID(GetName(), Name_Z("Anims"), id, 0)) sTables->UpdateLinks(GetName(), Name_Z("Anims"));
    }
    u8 m_U8 = 0;
    s8 m_S8 = 0;
    u16 m_U16 = 0;
    s16 m_S16 = 0;
    u32 m_U32 = 0;
    s32 m_S32 = 0;
    f32 m_F32 = 0;
    Name_Z m_Kind;
    BaseObject_ZHdl m_Link, m_Nested;
    // "fixed 8" fills these bytes: "abc" comes back zero-padded, and "0123456789" is cut to its
    // first 8 characters.
    char m_Fixed[8] = {};
    std::string m_Text;
};

// The "block" statement ends the first 4096-byte block, so the userdefine and txt go in block one
// and the rest in block two. The engineparameters line gives 15 values, with "-" leaving a value
// unset.
const char* const kDescription = R"(# every statement once
blocksize 4096
header "Bigfile Data v1.76 "
userdefine Props "[Anim Walk;Speed 2]"
txt Notes "line one\nline \"two\"\x21"
block
xml Doc "<level id=\"3\"><actor>12</actor></level>"
engineparameters Params Default 1.5 - 2 - - - - - - - - - - - -0.25
record KitProbe Outer
    u8 255
    s8 -2
    u16 0xBEEF
    s16 -300
    u32 4000000000
    s32 -5
    f32 0.125
    name Dog
    link Notes
    fixed 8 "abc"
    u32 5
    text hello
    table 0x00010005 Props 7 Notes
    object KitProbe Inner
        u8 1
        s8 0
        u16 0
        s16 0
        u32 0
        s32 0
        f32 0
        name ""
        link Outer
        fixed 8 "0123456789"
        u32 0
        table
        noobject
    end
end
)";

TEST(BigFileText, EveryStatementReadsBackThroughTheEngine)
{
    BigFileTextResult result;
    std::string error;
    ASSERT_TRUE(BuildBigFileFromText(kDescription, result, error)) << error;
    // Five top-level records: Props, Notes, Doc, Params and Outer. Inner is written inside Outer,
    // which is why the engine reports 6 objects.
    EXPECT_EQ(result.records, 5u);
    EXPECT_EQ(result.blocks, 2u);

    TestEngine env;
    ClassNameResManager_Z tables;
    KitProbe_Z::sTables = &tables;
    ClassManager_Z& cm = env.Manager();
    cm.Register<KitProbe_Z>("KitProbe", "ResourceObject");
    u32 blockSize;
    ASSERT_TRUE(BigFile_Z::CheckHeader(result.bytes.data(), blockSize, nullptr));
    ASSERT_EQ(blockSize, 4096u);
    // The file is 2048 + 2 × 4096 = 10240 bytes, i.e. 5 units of 2048, which GetNbBlocks turns
    // into 2 blocks of 4096.
    const s32 blocks = BigFile_Z::GetNbBlocks(s32(result.bytes.size() / 2048), blockSize);
    ASSERT_EQ(blocks, 2);
    ASSERT_TRUE(cm.BeginLoadBigFile("KIT.DBR"));
    for (s32 i = 0; i < blocks; ++i)
        ASSERT_TRUE(cm.LoadBlock(result.bytes.data() + 2048 + i * blockSize, blockSize));
    cm.EndLoadBigFile();
    // The load writes exactly one console line, its summary.
    ASSERT_EQ(env.console.m_Lines.size(), 1u);
    EXPECT_EQ(env.console.m_Lines[0], "OpenBF : KIT.DBR loaded, 6 objects");

    UserDefine_Z* props = static_cast<UserDefine_Z*>(cm.GetResourceObject("Props").GetPtr());
    ASSERT_NE(props, nullptr);
    props->MakeCommandList();
    u32 length;
    const char* command = props->GetFirstCommand(length);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(std::string(command, length), "Anim Walk");
    Txt_Z* notes = static_cast<Txt_Z*>(cm.GetResourceObject("Notes").GetPtr());
    ASSERT_NE(notes, nullptr);
    // The escapes \n, \" and \x21 come back as a newline, a quote and '!'.
    EXPECT_EQ(std::string(notes->GetBuffer(), notes->GetSize()), "line one\nline \"two\"!");
    Xml_Z* doc = static_cast<Xml_Z*>(cm.GetResourceObject("Doc").GetPtr());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Parse());
    s32 id = 0;
    EXPECT_TRUE(doc->GetS32Attribute("id", id));
    EXPECT_EQ(id, 3);
    EngineParameters* params = static_cast<EngineParameters*>(cm.GetResourceObject("Params").GetPtr());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(std::string(params->GetSetName()), "Default");
    EXPECT_EQ(params->GetParam(0), 1.5f);
    // The second value was "-", so it is unset, while the fifteenth and last is -0.25.
    EXPECT_FALSE(params->IsSet(1));
    EXPECT_EQ(params->GetParam(14), -0.25f);

    KitProbe_Z* outer = static_cast<KitProbe_Z*>(cm.GetResourceObject("Outer").GetPtr());
    KitProbe_Z* inner = static_cast<KitProbe_Z*>(cm.GetResourceObject("Inner").GetPtr());
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->m_U8, 255);
    EXPECT_EQ(outer->m_S8, -2);
    EXPECT_EQ(outer->m_U16, 0xBEEF);
    EXPECT_EQ(outer->m_S16, -300);
    EXPECT_EQ(outer->m_U32, 4000000000u);
    EXPECT_EQ(outer->m_S32, -5);
    EXPECT_EQ(outer->m_F32, 0.125f);
    // "name Dog" is expected back as Name_Z("DOG").
    EXPECT_EQ(outer->m_Kind, Name_Z("DOG"));
    EXPECT_EQ(outer->m_Link.GetPtr(), notes);
    EXPECT_EQ(std::string(outer->m_Fixed, 8), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(outer->m_Text, "hello");
    EXPECT_EQ(outer->m_Nested.GetPtr(), inner);
    EXPECT_EQ(inner->m_Link.GetPtr(), outer);
    EXPECT_EQ(std::string(inner->m_Fixed, 8), "01234567");
    // "noobject" leaves the handle empty.
    EXPECT_FALSE(inner->m_Nested);
    long cls;
    ASSERT_TRUE(tables.GetClassID(Name_Z("Outer"), Name_Z("Anims"), cls, 0));
    // Both table keys map to the objects named on the table line: 0x00010005 to Props and 7 to
    // Notes.
    EXPECT_EQ(tables.GetObjectInClass(cls, 0x00010005).GetPtr(), props);
    EXPECT_EQ(tables.GetObjectInClass(cls, 7).GetPtr(), notes);
    cm.CloseBigFile();
}

TEST(BigFileText, ErrorsNameTheirLine)
{
    // Each case must fail with the quoted text inside the error, which is how line numbers such as
    // 4 after two blank lines are checked.
    const struct { const char* text; const char* said; } cases[] = {
        {"blocksize 1000\n", "line 1: the block size is a multiple of 2,048"},
        {"txt A \"x\"\nblocksize 2048\n", "line 2: blocksize comes before the first record"},
        {"\n\nrecord A B\n  u8 256\nend\n", "line 4: \"256\" is no u8"},
        {"record A B\n  s8 x\nend\n", "line 2: \"x\" is no s8"},
        {"record A B\n  u8 1\n", "\"A B\" has no \"end\""},
        {"frobnicate\n", "line 1: unknown statement \"frobnicate\""},
        {"record A B\n  wibble 1\nend\n", "line 2: unknown field \"wibble\""},
        {"txt A \"open\n", "line 1: a string without its closing quote"},
        {"txt A \"\\q\"\n", "line 1: unknown escape \\q"},
        {"record A B\n  table 1\nend\n", "line 2: table takes KEY NAME pairs"},
        {"engineparameters P S 1 2 3\n", "line 1: \"engineparameters\" takes the form"},
        {"blocksize 0\ntxt A B\n", "line 2: a big file with block size 0 takes no record"},
        {"blocksize 2048\nrecord A B\n  fixed 3000 x\nend\n", "line 4: a record of 3016 bytes does not fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BigFileTextResult result;
        std::string error;
        EXPECT_FALSE(BuildBigFileFromText(c.text, result, error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    BigFileTextResult empty;
    std::string error;
    // A description with block size 0 and no records succeeds and gives the 2048-byte header
    // alone.
    ASSERT_TRUE(BuildBigFileFromText("# nothing\nblocksize 0\n", empty, error));
    EXPECT_EQ(empty.bytes.size(), 2048u);
}

// --- the command ------------------------------------------------------------------------

int RunDatakit(const std::string& args)
{
    // Errors from the command are thrown away; the test looks only at the exit status.
    const std::string cmd = std::string(POMMET_DATAKIT) + " " + args + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WEXITSTATUS(status);
}

TEST(Datakit, CommandsWriteBigFilesScrambledScriptsAndTheSampleSet)
{
    TempDisc disc;
    const std::filesystem::path src = disc.Outside() / "src", out = disc.Outside() / "out";
    std::filesystem::create_directories(src / "Script");
    std::ofstream(src / "Boot.tsc") << "SetBFPath BigFiles\\\n";
    std::ofstream(src / "Script" / "Level.bft") << "blocksize 2048\ntxt A \"a\"\n";
    std::ofstream(src / "Notes.txt") << "kept as it is";

    // "sample" turns each .bft into a .DBR, copies other files unchanged, and writes Boot.csc,
    // which is Boot.tsc scrambled with HOST_DEFAULT_DATA_KEY.
    ASSERT_EQ(RunDatakit("sample " + src.string() + " " + out.string()), 0);
    BigFileTextResult expected;
    std::string error;
    ASSERT_TRUE(BuildBigFileFromText("blocksize 2048\ntxt A \"a\"\n", expected, error));
    const std::string dbr = TempDisc::Slurp(out / "Script" / "Level.DBR");
    EXPECT_EQ(std::vector<uint8_t>(dbr.begin(), dbr.end()), expected.bytes);
    EXPECT_EQ(TempDisc::Slurp(out / "Boot.tsc"), "SetBFPath BigFiles\\\n");
    EXPECT_EQ(TempDisc::Slurp(out / "Notes.txt"), "kept as it is");
    const std::string csc = TempDisc::Slurp(out / "Boot.csc");
    // 20 is the length of "SetBFPath BigFiles\\\n": 9 + 1 + 8 + 1 + 1 characters.
    ASSERT_EQ(csc.size(), 20u);
    EXPECT_EQ(uint8_t(csc[0]), uint8_t('S' ^ HOST_DEFAULT_DATA_KEY));
    EXPECT_FALSE(std::filesystem::exists(out / "Script" / "Level.bft"));

    // Scrambling twice with one key gives the text back.
    const std::filesystem::path once = disc.Outside() / "once", twice = disc.Outside() / "twice";
    // 0x1C3 and 451 are the same key; the first byte shows that only its low byte 0xC3 is XORed
    // into it, and scrambling again with the same key restores the text.
    ASSERT_EQ(RunDatakit("scramble " + (out / "Boot.tsc").string() + " " + once.string() + " --key 0x1C3"), 0);
    EXPECT_EQ(uint8_t(TempDisc::Slurp(once)[0]), uint8_t('S' ^ 0xC3));
    ASSERT_EQ(RunDatakit("scramble " + once.string() + " " + twice.string() + " --key 451"), 0);
    EXPECT_EQ(TempDisc::Slurp(twice), "SetBFPath BigFiles\\\n");

    ASSERT_EQ(RunDatakit("bigfile " + (src / "Script" / "Level.bft").string() + " " + (disc.Outside() / "L.DBR").string()), 0);
    EXPECT_EQ(TempDisc::Slurp(disc.Outside() / "L.DBR"), dbr);

    std::ofstream(src / "Bad.bft") << "blocksize 7\n";
    // Bad input gives exit status 1.
    EXPECT_EQ(RunDatakit("bigfile " + (src / "Bad.bft").string() + " " + (disc.Outside() / "B.DBR").string()), 1);
    // "sample" now fails as well, because src also holds Bad.bft.
    EXPECT_EQ(RunDatakit("sample " + src.string() + " " + out.string()), 1);
    // A bad key or an unknown command gives exit status 2.
    EXPECT_EQ(RunDatakit("scramble a b --key nope"), 2);
    EXPECT_EQ(RunDatakit("frobnicate"), 2);
    EXPECT_EQ(RunDatakit("scramble " + (disc.Outside() / "missing").string() + " x"), 1);
}

TEST(Datakit, TheSampleSetHoldsItsBootScriptsAndABigFile)
{
    const std::filesystem::path data = POMMET_SAMPLE_DATA;
    EXPECT_TRUE(std::filesystem::exists(data / "Boot.tsc"));
    EXPECT_TRUE(std::filesystem::exists(data / "Script" / "Startup" / "Start.tsc"));
    const std::string dbr = TempDisc::Slurp(data / "BigFiles" / "Sample.DBR");
    ASSERT_GE(dbr.size(), 2048u);
    u32 blockSize;
    EXPECT_TRUE(BigFile_Z::CheckHeader(dbr.data(), blockSize, nullptr));
    // The sample's big file is a whole number of 2048-byte units.
    EXPECT_EQ(dbr.size() % 2048, 0u);
}

} // namespace

namespace {

// Small big files written by the data kit: the seeds of fuzz/bigfile, and of fuzz/stream
// behind a byte choosing the drive's conditions.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BigFileSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    BigFileTextResult r;
    std::string error;
    EXPECT_TRUE(BuildBigFileFromText("blocksize 2048\n"
                                     "userdefine Props \"[A;B]\"\n"
                                     "txt Notes \"text\"\n"
                                     "xml Doc \"<a x='1'><b/></a>\"\n"
                                     "engineparameters P Default 1 2 3 4 5 6 7 8 9 10 11 12 13 14 -\n",
                                     r, error));
    // emplace_back copies r.bytes, so reusing r for the next build leaves this seed as it is.
    seeds.emplace_back("small_resources", r.bytes);
    // Outer record A holds a nested In; the second block holds two records both named B, one
    // linking back to A and one to the nested In.
    EXPECT_TRUE(BuildBigFileFromText("blocksize 2048\n"
                                     "record FuzzProbe A\n link B\n object FuzzProbe In\n  link A\n  noobject\n end\nend\n"
                                     "block\n"
                                     "record FuzzProbe B\n link A\n noobject\nend\n"
                                     "record FuzzProbe B\n link In\n noobject\nend\n",
                                     r, error));
    seeds.emplace_back("links_nested_blocks", r.bytes);
    EXPECT_TRUE(BuildBigFileFromText("blocksize 0\n", r, error));
    seeds.emplace_back("no_blocks", r.bytes);
    return seeds;
}

// POMMET_WRITE_CORPUS=1 writes the files; otherwise they are compared.
TEST(BigFileWriter, FuzzSeedCorpusIsWhatTheWriterWrites)
{
    ExpectCorpusIsWritten("bigfile", BigFileSeeds());
}

// The stream's seeds: each file on a well drive; the resources while the drive is busy,
// then without a disc, and with a failed transfer; the two blocks behind a wrong disc;
// and a header cut short.
TEST(BigFileWriter, StreamFuzzSeedsAreBigFilesBehindDriveConditions)
{
    const auto files = BigFileSeeds();
    ASSERT_EQ(files.size(), 3u);
    // Puts the control bytes that choose the drive's conditions in front of a big file's bytes.
    auto behind = [](std::vector<uint8_t> control, std::vector<uint8_t> bytes) {
        control.insert(control.end(), bytes.begin(), bytes.end());
        return control;
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    // Each file behind a single 0x00 control byte, the well drive.
    for (const auto& [name, bytes] : files) seeds.emplace_back("well_" + name, behind({0x00}, bytes));
    seeds.emplace_back("busy_nodisc_failed_small_resources", behind({0x06, 0, 20, 1, 5}, files[0].second));
    seeds.emplace_back("wrongdisc_links_nested_blocks", behind({0x01, 2, 40}, files[1].second));
    // Only the first 100 bytes of a file, so the header is cut short.
    seeds.emplace_back("short_header",
                       behind({0x00}, std::vector<uint8_t>(files[0].second.begin(), files[0].second.begin() + 100)));
    ExpectCorpusIsWritten("stream", seeds);
}

} // namespace
