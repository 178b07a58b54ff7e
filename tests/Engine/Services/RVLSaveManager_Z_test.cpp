/*
 * Runs RVLSaveManager_Z against a host folder used as the flash and a temporary disc holding
 * banner.tpl and icon.tpl. The tests check where each save lands, the banner.bin it builds, the
 * code each call answers and what a power cut leaves. The fixture builds, in order, the disc with
 * its pictures, the flash path, a TestEngine, a StreamCounter set as the sound manager, and a
 * manager whose Init must answer 1. Failures are armed per flash step with HostNandFail and
 * HostNandShort before the call under test and cleared by hand where a test goes on. The power-cut
 * test forks and re-runs this program on its disabled child case, which kills itself at a chosen
 * flash step, then inspects the flash it left.
 */
#include "Core/RVLGlobals.h"
#include "Host.h"
#include "Nand.h"
#include "Services/RVLSaveManager_Z.h"
#include "Services/SoundManager_Z.h"
#include "Support/TempDisc.h"
#include "Support/TestEngine.h"
#include "TplWriter.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace RVLSaveManagerZSuite {

namespace fs = std::filesystem;

namespace {

const char kSave[] = "pommet.sav";
const long kRecordSize = 8248;
// The banner is a 160-byte head, then the 192×64 picture at 2 bytes a texel (24576 bytes), then
// two 48×48 icons of 4608 bytes each: 160 + 24576 + 9216 = 33952.
const long kBannerSize2 = 33952;   // two icons
// Every failing save below must answer one of these codes.
const std::set<long> kSaveCodes = {0, 1, 4, 5, 6, 9, 13, 17, 19, 28, 30};

// Texels that differ at every byte and between pictures, so a copy from the wrong place shows.
TplImageIn Picture(uint16_t w, uint16_t h, int seed)
{
    TplImageIn img;
    img.width = w;
    img.height = h;
    img.format = 0x5;
    img.data.resize(size_t(w) * h * 2);
    // i*13 alone repeats every 256 bytes, so i >> 8 shifts each 256-byte run and a copy taken 256
    // bytes off shows; seed*71 tells the pictures apart. For seed 1, byte 0 is 71 and byte 256 is
    // 72.
    for (size_t i = 0; i < img.data.size(); ++i) img.data[i] = uint8_t(i * 13 + seed * 71 + (i >> 8));
    return img;
}

// A missing file reads as an empty string.
std::string HostBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutHost(const fs::path& p, const std::string& bytes)
{
    // Writes every byte, NULs included, replacing what the file held.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A record of one save generation: its number first, then bytes that follow from it.
std::string Record(u32 generation)
{
    std::string r(kRecordSize, 0);
    // The generation is copied in host byte order so the power-cut test can read it back with
    // memcpy. Every other byte depends on both generation and offset, so any two generations
    // differ. For generation 1, byte 4 is 31 + 28 = 59.
    memcpy(r.data(), &generation, 4);
    for (long i = 4; i < kRecordSize; ++i) r[i] = char(generation * 31 + i * 7 + (i >> 9));
    return r;
}

// Counts the streaming wake-ups and what the flash had done at each.
class StreamCounter : public SoundManager_Z {
public:
    // Each streaming wake-up during a save records how many creates, closes and moves the flash
    // had done, so the test can place each wake-up between flash steps.
    void StreamUpdate() override
    {
        seen.push_back({HostNandCallCount(HOST_NAND_CREATE), HostNandCallCount(HOST_NAND_CLOSE),
                        HostNandCallCount(HOST_NAND_MOVE)});
    }
    struct At { u32 creates, closes, moves; };
    std::vector<At> seen;
};

// The disc holds banner.tpl and icon.tpl (two icons); the flash is a fresh folder.
void WriteBannerPictures(const TempDisc& disc, int icons)
{
    // The banner picture uses seed 0 and icon i uses seed i + 1, so each can be told apart where
    // it is found in banner.bin.
    const std::vector<uint8_t> banner = TplBytes({Picture(192, 64, 0)});
    std::vector<TplImageIn> pictures;
    for (int i = 0; i < icons; ++i) pictures.push_back(Picture(48, 48, i + 1));
    const std::vector<uint8_t> icon = TplBytes(pictures);
    disc.Put("banner.tpl", std::string(banner.begin(), banner.end()));
    disc.Put("icon.tpl", std::string(icon.begin(), icon.end()));
}

class RVLSaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        disc = std::make_unique<TempDisc>();
        WriteBannerPictures(*disc, 2);
        // The flash is a folder beside the disc, set before the engine is built and before Init
        // runs.
        HostConfig().nand = (disc->Outside() / "flash").string();
        env = std::make_unique<TestEngine<>>();
        sound = new StreamCounter;
        // The counter is set as gData.m_pSoundManager before the manager exists, so the streaming
        // calls made while saving reach it.
        gData.m_pSoundManager = sound;
        save = new RVLSaveManager_Z;
        ASSERT_EQ(save->Init(), 1);
    }
    void TearDown() override
    {
        // Teardown goes in reverse order, and the sound manager is unset before it is deleted.
        delete save;
        gData.m_pSoundManager = nullptr;
        delete sound;
        env.reset();
        disc.reset();
        HostResetForTests();
    }
    // The manager's home for this title is flash/title/pommet; tmp is where a save is written
    // before it is moved there.
    fs::path Home(const std::string& name = "") const { return disc->Outside() / "flash" / "title" / "pommet" / name; }
    fs::path Tmp() const { return disc->Outside() / "flash" / "tmp"; }
    long Save(const std::string& bytes, const char* name = kSave)
    {
        return save->SaveFile(name, bytes.data(), (long)bytes.size());
    }

    std::unique_ptr<TempDisc> disc;
    std::unique_ptr<TestEngine<>> env;
    StreamCounter* sound = nullptr;
    RVLSaveManager_Z* save = nullptr;
};

// Banner text is big-endian UTF-16, 32 characters (64 bytes) a line, ending at the first zero; the
// bytes 0x00 0x50 give U+0050.
std::u16string Line(const std::string& bytes, size_t at)
{
    std::u16string s;
    for (size_t i = 0; i < 32; ++i) {
        const char16_t c = char16_t((u8)bytes[at + 2 * i] << 8 | (u8)bytes[at + 2 * i + 1]);
        if (!c) break;
        s += c;
    }
    return s;
}

// The manager's own names are native u16, read up to 32 characters or the first zero.
std::u16string Name(const u16* name)
{
    std::u16string s;
    for (int i = 0; i < 32 && name[i]; ++i) s += char16_t(name[i]);
    return s;
}

TEST_F(RVLSaveManagerTest, InitNamesTheGameAndFindsItsDirectory)
{
    EXPECT_EQ(Name(save->GetGameName()), u"No Game Name");
    EXPECT_EQ(Name(save->GetComment()), u"");
    EXPECT_EQ(save->GetLastError(), SAVE_OK);
    EXPECT_EQ(save->saveEnabled, 1);
    // Asynchronous mode is refused: setting it answers 0, the mode stays 0, and AsynchUpdate
    // answers -1.
    EXPECT_EQ(save->SetAsynchMode(1), 0);
    EXPECT_EQ(save->GetAsynchMode(), 0);
    EXPECT_EQ(save->AsynchUpdate(), -1);

    // A fatal error at flash init, or while finding the current directory, makes a fresh manager's
    // Init answer 0 and set SAVE_ERR_INIT or SAVE_ERR_DIR.
    const struct { HostNandCall_Z call; long error; } kCases[] = {
        {HOST_NAND_INIT, SAVE_ERR_INIT}, {HOST_NAND_GET_CURRENT_DIR, SAVE_ERR_DIR}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.error);
        HostNandFail(c.call, NAND_RESULT_FATAL_ERROR);
        RVLSaveManager_Z other;
        EXPECT_EQ(other.Init(), 0);
        EXPECT_EQ(other.GetLastError(), c.error);
    }
}

TEST_F(RVLSaveManagerTest, SaveGoesThroughTmpAndWritesTheBannerOnce)
{
    save->SetGameName("Pommet\nThe dog's day out", nullptr);
    const std::string first = Record(1);
    ASSERT_EQ(Save(first), SAVE_OK);
    EXPECT_EQ(HostBytes(Home(kSave)), first);
    // The record is written under tmp and then moved home, so tmp ends empty.
    EXPECT_TRUE(fs::is_empty(Tmp()));
    // Streaming serviced after the create, after the close and after the move.
    ASSERT_EQ(sound->seen.size(), 3u);
    EXPECT_EQ(sound->seen[0].creates, 1u);
    EXPECT_EQ(sound->seen[0].closes, 0u);
    EXPECT_EQ(sound->seen[1].closes, 1u);
    EXPECT_EQ(sound->seen[1].moves, 0u);
    EXPECT_EQ(sound->seen[2].moves, 1u);

    // Offsets follow kBannerSize2: the name lines sit at 32 and 96, 64 bytes apart; the picture
    // sits at 160; the icons start at 160 + 24576 = 24736.
    const std::string banner = HostBytes(Home("banner.bin"));
    ASSERT_EQ((long)banner.size(), kBannerSize2);
    EXPECT_EQ(save->GetBannerSize(), kBannerSize2);
    EXPECT_EQ(banner.substr(0, 4), "PBNR");
    EXPECT_EQ(banner.substr(4, 4), std::string("\0\0\0\x10", 4));
    EXPECT_EQ(banner.substr(8, 2), std::string("\x00\x0F", 2));   // speed 3 for icons 0 and 1, then 0
    EXPECT_EQ(Line(banner, 32), u"Pommet");
    EXPECT_EQ(Line(banner, 96), u"The dog's day out");
    const std::vector<uint8_t> picture = Picture(192, 64, 0).data;
    EXPECT_EQ(banner.substr(160, 24576), std::string(picture.begin(), picture.end()));
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> icon = Picture(48, 48, i + 1).data;
        EXPECT_EQ(banner.substr(24736 + 4608 * i, 4608), std::string(icon.begin(), icon.end())) << "icon " << i;
    }

    // A second save replaces the record and keeps the banner as it is.
    std::string marked = banner;
    // Byte 200 lies inside the picture. Flipping it on the flash shows whether the second save
    // rewrites banner.bin.
    marked[200] ^= 0x55;
    PutHost(Home("banner.bin"), marked);
    const std::string second = Record(2);
    ASSERT_EQ(Save(second), SAVE_OK);
    EXPECT_EQ(HostBytes(Home(kSave)), second);
    EXPECT_EQ(HostBytes(Home("banner.bin")), marked);
    EXPECT_TRUE(fs::is_empty(Tmp()));
}

TEST_F(RVLSaveManagerTest, TitleSplitsAtTheFirstLineFeed)
{
    // Text past the first line feed becomes the comment; without a line feed, the old comment
    // stays. The second argument of SetGameName leaves the comment alone. The byte 0xE9 is widened
    // to U+00E9, and each part is cut to 32 characters.
    const struct { const char* title; const char16_t* name; const char16_t* comment; } kCases[] = {
        {"Pommet\nA walk", u"Pommet", u"A walk"},
        {"Pommet alone", u"Pommet alone", u"A walk"},   // the comment stays as it was
        {"Caf\xE9\n", u"Caf\u00E9", u"A walk"},          // nothing after the LF
        {"0123456789012345678901234567890123456789\nabcdefghijabcdefghijabcdefghijabcdefghij",
         u"01234567890123456789012345678901", u"abcdefghijabcdefghijabcdefghijab"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.title);
        save->SetGameName(c.title, "ignored");
        EXPECT_EQ(Name(save->GetGameName()), c.name);
        EXPECT_EQ(Name(save->GetComment()), c.comment);
    }
    save->SetComment("Second line");
    EXPECT_EQ(Name(save->GetComment()), u"Second line");
}

TEST_F(RVLSaveManagerTest, SpaceNeededRoundsEachFileUpAndChecksTheQuota)
{
    long bytes = 0;
    // Each file takes its size in whole 16384-byte blocks plus one. The 100-byte record takes 1
    // block and the 33952-byte banner 2 + 1 = 3, which gives 4 blocks (65536 bytes) and 2 entries.
    // A 16384-byte record takes 2 blocks, 32768 bytes.
    EXPECT_EQ(save->CalculateSpaceNeeded(100, &bytes), SAVE_OK);
    EXPECT_EQ(bytes, 65536);
    u32 blocks = 0, entries = 0;
    HostNandGetLastCheck(&blocks, &entries);
    EXPECT_EQ(blocks, 4u);
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(save->CalculateSpaceNeeded(16384, &bytes), SAVE_OK);   // a full block gets one more
    EXPECT_EQ(bytes, 49152 + 32768);

    // HostNandSetQuota takes the free blocks and entries for the home first, then for the whole
    // flash. When both are short, the lack of space is reported rather than the lack of entries.
    const struct { const char* name; u32 quota[4]; bool failCheck; long error; } kCases[] = {
        {"home short of blocks", {3, 32, 100, 100}, false, SAVE_ERR_NOSPACE},
        {"flash short of blocks", {100, 32, 3, 100}, false, SAVE_ERR_NOSPACE},
        {"home short of entries", {100, 1, 100, 100}, false, SAVE_ERR_NOFILES},
        {"flash short of entries", {100, 32, 100, 1}, false, SAVE_ERR_NOFILES},
        {"both short", {3, 1, 100, 100}, false, SAVE_ERR_NOSPACE},
        {"the check fails", {100, 32, 100, 100}, true, SAVE_ERR_ACCESS},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        HostNandSetQuota(c.quota[0], c.quota[1], c.quota[2], c.quota[3]);
        if (c.failCheck) HostNandFail(HOST_NAND_CHECK, NAND_RESULT_ACCESS);
        EXPECT_EQ(save->CalculateSpaceNeeded(100, nullptr), c.error);
        EXPECT_EQ(save->GetLastError(), c.error);
    }
}

TEST_F(RVLSaveManagerTest, LoadQueryAndDeleteAnswerTheirCodes)
{
    // The 64 'x' bytes past the record show that LoadFile writes nothing beyond the size asked.
    std::string back(kRecordSize + 64, 'x');
    // Before any save, the missing record answers SAVE_ERR_NOFILE for load and query, while
    // deleting it answers SAVE_OK.
    EXPECT_EQ(save->LoadFile(kSave, back.data(), kRecordSize), SAVE_ERR_NOFILE);
    EXPECT_EQ(save->QueryFile(kSave), SAVE_ERR_NOFILE);
    EXPECT_EQ(save->DeleteFile(kSave), SAVE_OK);   // nothing to delete is no error

    const std::string record = Record(7);
    ASSERT_EQ(Save(record), SAVE_OK);
    EXPECT_EQ(save->LoadFile(kSave, back.data(), kRecordSize), SAVE_OK);
    EXPECT_EQ(back.substr(0, kRecordSize), record);
    EXPECT_EQ(back.substr(kRecordSize), std::string(64, 'x'));   // nothing past size
    EXPECT_EQ(save->QueryFile(kSave), SAVE_OK);

    struct Case { const char* name; long (*run)(RVLSaveManager_Z&, std::string&); void (*arm)(); long error; };
    auto load = [](RVLSaveManager_Z& s, std::string& b) { return s.LoadFile(kSave, b.data(), kRecordSize); };
    auto query = [](RVLSaveManager_Z& s, std::string&) { return s.QueryFile(kSave); };
    auto del = [](RVLSaveManager_Z& s, std::string&) { return s.DeleteFile(kSave); };
    // Each case arms one failure. A third argument of 1 fails the second call of that step, which
    // is the banner's, coming after the record's. Load must ask for the record's exact size: 40
    // bytes more or less is a read error.
    const Case kCases[] = {
        {"load: larger than the file", [](RVLSaveManager_Z& s, std::string& b) { return s.LoadFile(kSave, b.data(), kRecordSize + 40); }, [] {}, SAVE_ERR_READ},
        {"load: smaller than the file", [](RVLSaveManager_Z& s, std::string& b) { return s.LoadFile(kSave, b.data(), kRecordSize - 40); }, [] {}, SAVE_ERR_READ},
        {"load: no home", load, [] { HostNandFail(HOST_NAND_GET_HOME_DIR, NAND_RESULT_ACCESS); }, SAVE_ERR_DIR},
        {"load: open fails", load, [] { HostNandFail(HOST_NAND_OPEN, NAND_RESULT_ACCESS); }, SAVE_ERR_OPEN},
        {"load: short read", load, [] { HostNandShort(HOST_NAND_READ, 100); }, SAVE_ERR_READ},
        {"load: close fails", load, [] { HostNandFail(HOST_NAND_CLOSE, NAND_RESULT_ACCESS); }, SAVE_ERR_CLOSE},
        {"query: no home", query, [] { HostNandFail(HOST_NAND_GET_HOME_DIR, NAND_RESULT_ACCESS); }, SAVE_ERR_DIR},
        {"query: open fails", query, [] { HostNandFail(HOST_NAND_OPEN, NAND_RESULT_ACCESS); }, SAVE_ERR_OPEN},
        {"query: banner does not open", query, [] { HostNandFail(HOST_NAND_OPEN, NAND_RESULT_NOEXISTS, 1); }, SAVE_ERR_OPEN},
        {"query: banner read short", query, [] { HostNandShort(HOST_NAND_READ, 1000); }, SAVE_ERR_READ},
        {"query: close fails", query, [] { HostNandFail(HOST_NAND_CLOSE, NAND_RESULT_ACCESS, 1); }, SAVE_ERR_CLOSE},
        {"delete: no home", del, [] { HostNandFail(HOST_NAND_GET_HOME_DIR, NAND_RESULT_ACCESS); }, SAVE_ERR_DIR},
        {"delete: record refused", del, [] { HostNandFail(HOST_NAND_DELETE, NAND_RESULT_ACCESS); }, SAVE_ERR_DELETE},
        {"delete: banner refused", del, [] { HostNandFail(HOST_NAND_DELETE, NAND_RESULT_ACCESS, 1); }, SAVE_ERR_DELETE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A delete case may have removed the record, so it is saved again before the next case.
        if (!fs::exists(Home(kSave))) {
            ASSERT_EQ(Save(record), SAVE_OK);
        }
        c.arm();
        EXPECT_EQ(c.run(*save, back), c.error);
        EXPECT_EQ(save->GetLastError(), c.error);
        // Failures armed on these four steps are cleared so they cannot reach the next case.
        HostNandFail(HOST_NAND_GET_HOME_DIR, 0, 0, 0);
        HostNandFail(HOST_NAND_OPEN, 0, 0, 0);
        HostNandFail(HOST_NAND_CLOSE, 0, 0, 0);
        HostNandFail(HOST_NAND_DELETE, 0, 0, 0);
    }

    // The banner missing, then cut short.
    ASSERT_EQ(Save(record), SAVE_OK);
    // QueryFile also reads banner.bin: with the banner gone it answers SAVE_ERR_OPEN, and with it
    // one byte short SAVE_ERR_READ.
    const std::string banner = HostBytes(Home("banner.bin"));
    fs::remove(Home("banner.bin"));
    EXPECT_EQ(save->QueryFile(kSave), SAVE_ERR_OPEN);
    PutHost(Home("banner.bin"), banner.substr(0, banner.size() - 1));
    EXPECT_EQ(save->QueryFile(kSave), SAVE_ERR_READ);

    // DeleteFile removes both the record and banner.bin.
    EXPECT_EQ(save->DeleteFile(kSave), SAVE_OK);
    EXPECT_FALSE(fs::exists(Home(kSave)));
    EXPECT_FALSE(fs::exists(Home("banner.bin")));
}

TEST_F(RVLSaveManagerTest, CardCallsAndBadVersionOnlySetTheirCodes)
{
    // The card calls answer SAVE_ERR_INIT and touch nothing on the flash. SetBadVersion only sets
    // SAVE_ERR_READ and answers it.
    ASSERT_EQ(Save(Record(3)), SAVE_OK);
    EXPECT_EQ(save->FormatCard(), SAVE_ERR_INIT);
    EXPECT_EQ(save->UnFormatCard(), SAVE_ERR_INIT);
    EXPECT_EQ(HostBytes(Home(kSave)), Record(3));   // nothing erased
    EXPECT_EQ(save->SetBadVersion(), SAVE_ERR_READ);
    EXPECT_EQ(save->GetLastError(), SAVE_ERR_READ);
}

// Every failing step of a save answers its code, leaves no "/tmp" file behind, keeps the old
// record whole, and the next save goes through.
TEST_F(RVLSaveManagerTest, FailedSaveStepLeavesNothingInTmp)
{
    // Record steps fail on their first call, and the banner steps use a third argument of 1 to
    // fail the banner's call. Only a failed home directory or a failed record move answers
    // SAVE_ERR_DIR.
    const struct { const char* name; void (*arm)(); long error; } kCases[] = {
        {"create", [] { HostNandFail(HOST_NAND_CREATE, NAND_RESULT_ACCESS); }, SAVE_ERR_ACCESS},
        {"open", [] { HostNandFail(HOST_NAND_OPEN, NAND_RESULT_ACCESS); }, SAVE_ERR_ACCESS},
        {"write refused", [] { HostNandFail(HOST_NAND_WRITE, NAND_RESULT_ACCESS); }, SAVE_ERR_ACCESS},
        {"write short", [] { HostNandShort(HOST_NAND_WRITE, 4096); }, SAVE_ERR_ACCESS},
        {"close", [] { HostNandFail(HOST_NAND_CLOSE, NAND_RESULT_ACCESS); }, SAVE_ERR_ACCESS},
        {"home directory", [] { HostNandFail(HOST_NAND_GET_HOME_DIR, NAND_RESULT_ACCESS); }, SAVE_ERR_DIR},
        {"move", [] { HostNandFail(HOST_NAND_MOVE, NAND_RESULT_ACCESS); }, SAVE_ERR_DIR},
        // The banner's own steps: the record is in place, the banner is not.
        {"banner create", [] { HostNandFail(HOST_NAND_CREATE, NAND_RESULT_ACCESS, 1); }, SAVE_ERR_ACCESS},
        {"banner write short", [] { HostNandShort(HOST_NAND_WRITE, 100, 1); }, SAVE_ERR_ACCESS},
        {"banner close", [] { HostNandFail(HOST_NAND_CLOSE, NAND_RESULT_ACCESS, 1); }, SAVE_ERR_ACCESS},
        {"banner move", [] { HostNandFail(HOST_NAND_MOVE, NAND_RESULT_ACCESS, 1); }, SAVE_ERR_ACCESS},
    };
    u32 generation = 100;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // banner.bin is removed first so that each save here writes the banner and runs its steps.
        fs::remove(Home("banner.bin"));
        const std::string before = fs::exists(Home(kSave)) ? HostBytes(Home(kSave)) : "";
        c.arm();
        // Each case uses two new generations, one for the failing save and one for the next save,
        // so no two records match.
        const long code = Save(Record(++generation));
        EXPECT_EQ(code, c.error);
        EXPECT_TRUE(kSaveCodes.count(code));
        EXPECT_TRUE(fs::is_empty(Tmp()));
        // A banner step fails after the record is in place, so the new record stays. A record step
        // keeps whatever record was there; in the first case there was none.
        if (strncmp(c.name, "banner", 6) == 0) {
            EXPECT_EQ(HostBytes(Home(kSave)), Record(generation));
        } else if (!before.empty()) {
            EXPECT_EQ(HostBytes(Home(kSave)), before);   // the old record stays whole
        }
        EXPECT_FALSE(fs::exists(Home("banner.bin")));
        // Every step's failure is cleared, so the following save must succeed and write both the
        // new record and a whole banner.
        for (int call = 0; call < HOST_NAND_CALL_COUNT; ++call) HostNandFail(HostNandCall_Z(call), 0, 0, 0);
        const std::string next = Record(++generation);
        EXPECT_EQ(Save(next), SAVE_OK);
        EXPECT_EQ(HostBytes(Home(kSave)), next);
        EXPECT_EQ((long)HostBytes(Home("banner.bin")).size(), kBannerSize2);
    }
}

TEST_F(RVLSaveManagerTest, MissingPicturesFailTheBannerWithAMessage)
{
    // Without banner.tpl the record still goes home, but the banner fails with SAVE_ERR_ACCESS and
    // a message naming the file. A file that is not a texture fails the same way.
    fs::remove(disc->Disc() / "banner.tpl");
    EXPECT_EQ(Save(Record(1)), SAVE_ERR_ACCESS);
    EXPECT_TRUE(env->Said("banner.tpl"));
    EXPECT_EQ(HostBytes(Home(kSave)), Record(1));   // the record itself is saved
    EXPECT_FALSE(fs::exists(Home("banner.bin")));
    EXPECT_TRUE(fs::is_empty(Tmp()));
    disc->Put("banner.tpl", "not a texture file");
    EXPECT_EQ(Save(Record(2)), SAVE_ERR_ACCESS);
    EXPECT_FALSE(fs::exists(Home("banner.bin")));
}

// --- Power cut -------------------------------------------------------------------------------
// A child process (this program again, running only the disabled case below) saves 200
// records in a row and ends itself with SIGKILL at a seeded flash step; the flash it leaves
// must hold a whole record of the last or the next generation, and no banner or a whole one.

const char kChildEnv[] = "POMMET_POWERCUT";

// A kill step of 0 never kills. Otherwise the hook counts every flash step and raises SIGKILL on
// step sKillStep, so nothing after it runs, destructors included.
u32 sKillStep = 0;
u32 sSteps = 0;
void CutThePower(const char*)
{
    if (sKillStep && ++sSteps == sKillStep) raise(SIGKILL);
}

// Runs only as the child that the power-cut test starts; a plain run skips it as disabled.
TEST(RVLSaveManagerPowerCut, DISABLED_Child)
{
    // Arguments: "<disc> <flash> <kill step> <first generation> <progress file>".
    const char* args = getenv(kChildEnv);
    ASSERT_NE(args, nullptr);
    char discDir[512], flashDir[512], progress[512];
    unsigned step = 0, first = 0;
    // Each path is read up to 511 characters to fit its buffer, and all five fields must be
    // present.
    ASSERT_EQ(sscanf(args, "%511s %511s %u %u %511s", discDir, flashDir, &step, &first, progress), 5);
    HostResetForTests();
    HostDiscSetRoot(discDir);
    HostConfig().nand = flashDir;
    TestEngine<> env;
    RVLSaveManager_Z save;
    ASSERT_EQ(save.Init(), 1);
    const int out = open(progress, O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(out, 0);
    // The hook is set after Init, so the kill step counts only the flash steps of the saves.
    sKillStep = step;
    HostNandSetStepHook(CutThePower);
    for (u32 g = first; g < first + 200; ++g) {
        const std::string r = Record(g);
        ASSERT_EQ(save.SaveFile(kSave, r.data(), kRecordSize), SAVE_OK);
        // Each generation is appended to the progress file only after SaveFile answered SAVE_OK,
        // so the file's last four bytes name the newest save known to have finished.
        ASSERT_EQ(write(out, &g, 4), 4);
    }
    close(out);
}

TEST(RVLSaveManagerPowerCut, AlwaysLeavesAWholeOldOrNewSave)
{
    HostResetForTests();
    TempDisc disc;
    WriteBannerPictures(disc, 2);
    const fs::path flash = disc.Outside() / "flash";
    const fs::path home = flash / "title" / "pommet";
    const fs::path progress = disc.Outside() / "progress";
    // A fixed seed gives the same kill steps on every run.
    std::mt19937 random(20261215);
    // The first run is never cut: it shows the child really makes its 200 saves.
    std::vector<u32> steps = {0};
    for (int i = 0; i < 6; ++i) steps.push_back(std::uniform_int_distribution<u32>(1, 7 * 200 + 13)(random));
    steps.push_back(3);    // inside the first record's write, before any save exists
    steps.push_back(12);   // inside the first banner

    u32 lastWhole = 0;    // generation of the record on the flash, 0: none
    u32 first = 1;
    for (u32 step : steps) {
        SCOPED_TRACE("killed at flash step " + std::to_string(step));
        // Each run starts on an empty flash when it cuts before any save, to test the first banner too.
        if (step < 20) {
            fs::remove_all(flash);
            lastWhole = 0;
        }
        // The progress file is emptied so that only this run's generations are read.
        PutHost(progress, "");
        const std::string args = disc.Disc().string() + " " + flash.string() + " " + std::to_string(step) + " " +
                                 std::to_string(first) + " " + progress.string();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child puts the arguments in its environment and replaces itself with this program,
        // filtered to the child case. Exit code 127 marks an exec that failed.
        if (child == 0) {
            setenv(kChildEnv, args.c_str(), 1);
            execl("/proc/self/exe", "pommet_tests", "--gtest_also_run_disabled_tests",
                  "--gtest_filter=RVLSaveManagerPowerCut.DISABLED_Child", (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An uncut run must end normally, and a cut run only by SIGKILL.
        if (step == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }

        const std::string done = HostBytes(progress);
        // With an empty progress file, the flash may still hold the previous run's record
        // (lastWhole) or this run's first one. Otherwise the last four bytes give old, and next is
        // the one after it.
        u32 old = lastWhole, next = first;
        if (done.size() >= 4) {
            memcpy(&old, done.data() + done.size() - 4, 4);
            next = old + 1;
        }
        if (step == 0) {
            // The uncut run must have finished all 200 saves.
            EXPECT_EQ(old, first + 199);
        }
        // Whole: the last saved record, or the one whose move had ended before the cut.
        const std::string onFlash = HostBytes(home / kSave);
        // A missing record is allowed only when no save has finished, in this run or in a kept
        // earlier one.
        if (!fs::exists(home / kSave)) {
            EXPECT_EQ(old, 0u);
        } else {
            ASSERT_EQ((long)onFlash.size(), kRecordSize);
            u32 g = 0;
            memcpy(&g, onFlash.data(), 4);
            // A cut after the move but before SaveFile returned leaves the next generation, which
            // is not yet in the progress file.
            EXPECT_TRUE(g == old || g == next) << g << " after " << old;
            EXPECT_EQ(onFlash, Record(g));
            // The flash is kept for the next run unless that run wipes it, so the record found
            // here becomes its old one.
            lastWhole = g;
        }
        // A banner may be missing, but a banner that is present must be whole.
        if (fs::exists(home / "banner.bin")) {
            const std::string banner = HostBytes(home / "banner.bin");
            EXPECT_EQ((long)banner.size(), kBannerSize2);
            EXPECT_EQ(banner.substr(0, 4), "PBNR");
        }
        // Each run starts 1000 generations on, past the 200 the previous run could reach, so
        // records from different runs never match.
        first += 1000;
    }

    // What the cut left in "/tmp" goes at the next start, and saving works again.
    HostConfig().nand = flash.string();
    {
        TestEngine<> env;
        RVLSaveManager_Z save;
        ASSERT_EQ(save.Init(), 1);
        EXPECT_TRUE(fs::is_empty(flash / "tmp"));
        const std::string r = Record(424242);
        EXPECT_EQ(save.SaveFile(kSave, r.data(), kRecordSize), SAVE_OK);
        EXPECT_EQ(HostBytes(home / kSave), r);
        // QueryFile reads banner.bin too, so it passes only with a whole banner on the flash.
        EXPECT_EQ(save.QueryFile(kSave), SAVE_OK);
    }
    HostResetForTests();
}

} // namespace

} // namespace RVLSaveManagerZSuite
