/*
 * Exercises the flash storage calls against a real host directory. SetUp gives each test a fresh
 * temporary directory, points the host's nand setting at its "flash" subdirectory and runs
 * NANDInit, so every test starts with a home directory and an empty tmp. Tests then call the NAND
 * functions and inspect the result on the host through Flash(), which maps a flash path without
 * its leading slash onto the host tree. The suite covers initialisation, file round trips, moves,
 * paths kept inside the flash, quota checks, injected results and short counts, the banner's byte
 * layout and Latin-1 conversion.
 */
#include "Enc.h"
#include "Host.h"
#include "Nand.h"
#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace NandSuite {

namespace fs = std::filesystem;

namespace {

// Reads a host file whole, byte for byte; a file that cannot be opened reads as an empty string.
std::string ReadHost(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        // The process id plus a counter that only grows give each test its own directory, so
        // successive tests and test processes running in parallel never share a flash.
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("pommet_nand_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        // Clears anything left from an earlier run that happened to get the same pid and count.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // This must be set before NANDInit runs; the init test shows that with it empty, NANDInit
        // answers NAND_RESULT_FATAL_ERROR.
        HostConfig().nand = (dir / "flash").string();
        ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
    }
    void TearDown() override
    {
        HostResetForTests();
        // The error_code overload keeps a failed removal from throwing inside TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Flash(const std::string& p) const { return dir / "flash" / p; }

    // Creates the file with owner read and write, accepting NAND_RESULT_EXISTS, then writes it. It
    // returns the first failing result, or else NANDWrite's byte count, and closes the file
    // whatever the write returned.
    s32 WriteFile(const char* path, const std::string& bytes)
    {
        NANDFileInfo info;
        s32 r = NANDCreate(path, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0);
        if (r != NAND_RESULT_OK && r != NAND_RESULT_EXISTS) return r;
        if ((r = NANDOpen(path, &info, NAND_ACCESS_WRITE)) != NAND_RESULT_OK) return r;
        r = NANDWrite(&info, bytes.data(), (u32)bytes.size());
        NANDClose(&info);
        return r;
    }

    fs::path dir;
};

TEST_F(NandTest, InitMakesHomeAndEmptiesTmp)
{
    char home[NAND_MAX_PATH], current[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    ASSERT_EQ(NANDGetCurrentDir(current), NAND_RESULT_OK);
    EXPECT_STREQ(home, current);   // the banner check looks where the banner is written
    // home + 1 skips the leading '/' so the path joins onto the flash directory.
    EXPECT_TRUE(fs::is_directory(Flash(home + 1)));
    ASSERT_EQ(WriteFile("/tmp/left.dat", "half"), 4);
    fs::create_directories(Flash("tmp/sub"));
    std::ofstream(Flash("tmp/sub/x")) << "x";
    ASSERT_EQ(WriteFile("kept.dat", "whole"), 5);
    // A second init must empty tmp, including its subdirectories, while files in the home stay.
    ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
    EXPECT_TRUE(fs::is_empty(Flash("tmp")));
    EXPECT_EQ(ReadHost(Flash(std::string(home + 1) + "/kept.dat")), "whole");

    // With no flash path configured, even after a reset, both init and later calls answer
    // FATAL_ERROR.
    HostConfig().nand.clear();
    HostResetForTests();
    EXPECT_EQ(NANDInit(), NAND_RESULT_FATAL_ERROR);
    EXPECT_EQ(NANDGetHomeDir(home), NAND_RESULT_FATAL_ERROR);
}

TEST_F(NandTest, FilesRoundTripAndMissingOnesAnswerNoExists)
{
    EXPECT_EQ(NANDCreate("/tmp/a.bin", 0x34, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("/tmp/a.bin", 0x34, 0), NAND_RESULT_EXISTS);
    NANDFileInfo info;
    ASSERT_EQ(NANDOpen("/tmp/a.bin", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    std::string data(10000, 0);
    // A repeating byte pattern, so any byte read back from the wrong offset is caught.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (char)(i * 7);
    EXPECT_EQ(NANDWrite(&info, data.data(), (u32)data.size()), 10000);
    char none = 0;
    EXPECT_EQ(NANDRead(&info, &none, 1), NAND_RESULT_INVALID);   // not opened for reading
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
    // A second close of the same info is refused because it is no longer open.
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_INVALID);

    ASSERT_EQ(NANDOpen("/tmp/a.bin", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    std::string back(12000, 0);
    // Asking for more than the file holds returns only the 10000 bytes that exist.
    EXPECT_EQ(NANDRead(&info, back.data(), 12000), 10000);
    EXPECT_EQ(back.substr(0, 10000), data);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);

    EXPECT_EQ(NANDOpen("/tmp/none.bin", &info, NAND_ACCESS_READ), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDOpen("/nodir/none.bin", &info, NAND_ACCESS_READ), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDDelete("/tmp/none.bin"), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDMove("/tmp/none.bin", "/title/pommet"), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDDelete("/tmp/a.bin"), NAND_RESULT_OK);
    EXPECT_FALSE(fs::exists(Flash("tmp/a.bin")));
}

TEST_F(NandTest, MoveReplacesTheFileInTheHome)
{
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    ASSERT_EQ(WriteFile("/tmp/save.dat", "old"), 3);
    // The destination is a directory and the file keeps its name inside it; the second move
    // replaces the save.dat already there.
    ASSERT_EQ(NANDMove("/tmp/save.dat", home), NAND_RESULT_OK);
    ASSERT_EQ(WriteFile("/tmp/save.dat", "newer"), 5);
    ASSERT_EQ(NANDMove("/tmp/save.dat", home), NAND_RESULT_OK);
    EXPECT_FALSE(fs::exists(Flash("tmp/save.dat")));
    EXPECT_EQ(ReadHost(Flash(std::string(home + 1) + "/save.dat")), "newer");
    // A relative name is the current directory's.
    NANDFileInfo info;
    // This resolves inside the home because the home and the current directory are the same.
    ASSERT_EQ(NANDOpen("save.dat", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    NANDClose(&info);
}

TEST_F(NandTest, PathsStayInTheFlash)
{
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "secret") << "secret";
    // Links inside the flash that point outside it, one to a directory and one to a file.
    fs::create_symlink(dir / "outside", Flash("title/pommet/link"));
    fs::create_symlink(dir / "outside" / "secret", Flash("title/pommet/filelink"));
    // Longer than NAND_MAX_PATH even before the "/tmp/" prefix.
    const std::string longPath = "/tmp/" + std::string(NAND_MAX_PATH, 'a');
    const struct { const char* path; } kCases[] = {
        {"/tmp/../../outside/secret"}, {"../../../outside/secret"}, {"/./tmp/x"}, {"link/secret"},
        {"filelink"}, {longPath.c_str()}, {""}, {"/"},
    };
    // Each path must be refused by open, create, delete and as a move destination.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        NANDFileInfo info;
        EXPECT_LT(NANDOpen(c.path, &info, NAND_ACCESS_READ), 0);
        EXPECT_NE(NANDCreate(c.path, 0x30, 0), NAND_RESULT_OK);
        // Deleting filelink is allowed, so it is left out here and checked once the loop is done.
        if (strcmp(c.path, "filelink") != 0) {
            EXPECT_NE(NANDDelete(c.path), NAND_RESULT_OK);
        }
        EXPECT_NE(NANDMove("/tmp/x", c.path), NAND_RESULT_OK);
    }
    // Deleting a link takes the link away, never what it points at.
    EXPECT_EQ(NANDDelete("filelink"), NAND_RESULT_OK);
    EXPECT_EQ(ReadHost(dir / "outside" / "secret"), "secret");
    // The outside directory still holds exactly its one file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), fs::directory_iterator()), 1);
}

TEST_F(NandTest, CheckCountsTheHomeAgainstItsQuota)
{
    // The home allows 10 blocks and 3 entries; the cases show 21 blocks passing a limit of 20 and
    // 6 entries passing a limit of 5 on the system side.
    HostNandSetQuota(10, 3, 20, 5);
    // One byte over a block spans 2 blocks. So 8 more blocks reach the home's 10 exactly and 9
    // exceed it, while 2 more entries reach 3 and 3 more make 4.
    ASSERT_EQ(WriteFile("one.dat", std::string(NAND_BLOCK_SIZE + 1, 'x')), NAND_BLOCK_SIZE + 1);   // 2 blocks, 1 entry
    const struct { u32 blocks, entries, answer; } kCases[] = {
        {8, 2, 0}, {9, 2, NAND_CHECK_HOME_NO_SPACE}, {8, 3, NAND_CHECK_HOME_NO_FILES},
        {21, 2, NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE},
        {1, 6, NAND_CHECK_HOME_NO_FILES | NAND_CHECK_SYS_NO_FILES},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " blocks, " + std::to_string(c.entries) + " entries");
        // answer starts at 99, so a call that never writes it fails the comparison.
        u32 answer = 99, blocks = 0, entries = 0;
        ASSERT_EQ(NANDCheck(c.blocks, c.entries, &answer), NAND_RESULT_OK);
        EXPECT_EQ(answer, c.answer);
        HostNandGetLastCheck(&blocks, &entries);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(NandTest, ResultsAndShortCountsAreInjected)
{
    // The last argument skips that many calls first, so only the second create fails, and only
    // once.
    HostNandFail(HOST_NAND_CREATE, NAND_RESULT_ACCESS, 1);
    EXPECT_EQ(NANDCreate("/tmp/a", 0x30, 0), NAND_RESULT_OK);     // skipped
    EXPECT_EQ(NANDCreate("/tmp/b", 0x30, 0), NAND_RESULT_ACCESS);
    // The failed create leaves no file behind.
    EXPECT_FALSE(fs::exists(Flash("tmp/b")));
    EXPECT_EQ(NANDCreate("/tmp/b", 0x30, 0), NAND_RESULT_OK);      // once only
    // The count includes the failed call.
    EXPECT_EQ(HostNandCallCount(HOST_NAND_CREATE), 3u);

    NANDFileInfo info;
    ASSERT_EQ(NANDOpen("/tmp/a", &info, NAND_ACCESS_RW), NAND_RESULT_OK);
    // The short count cuts only the next write; the one after it writes in full.
    HostNandShort(HOST_NAND_WRITE, 3);
    EXPECT_EQ(NANDWrite(&info, "abcdef", 6), 3);
    EXPECT_EQ(NANDWrite(&info, "XY", 2), 2);
    NANDClose(&info);
    // Only "abc" of the cut write landed, and the next write went on right after it.
    EXPECT_EQ(ReadHost(Flash("tmp/a")), "abcXY");
    ASSERT_EQ(NANDOpen("/tmp/a", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    HostNandShort(HOST_NAND_READ, 2);
    char buf[8] = {};
    EXPECT_EQ(NANDRead(&info, buf, 5), 2);
    // Without a skip count the very next close fails.
    HostNandFail(HOST_NAND_CLOSE, NAND_RESULT_ACCESS);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_ACCESS);
    EXPECT_EQ(info.fd, -1);   // the descriptor went all the same

    const HostNandCall_Z kEach[] = {HOST_NAND_INIT, HOST_NAND_GET_HOME_DIR, HOST_NAND_GET_CURRENT_DIR, HOST_NAND_OPEN,
                                   HOST_NAND_MOVE, HOST_NAND_DELETE, HOST_NAND_CHECK};
    // Each listed call returns the injected value unchanged instead of doing its work.
    for (HostNandCall_Z call : kEach) HostNandFail(call, -64);
    char path[NAND_MAX_PATH];
    u32 answer;
    EXPECT_EQ(NANDInit(), -64);
    EXPECT_EQ(NANDGetHomeDir(path), -64);
    EXPECT_EQ(NANDGetCurrentDir(path), -64);
    EXPECT_EQ(NANDOpen("/tmp/a", &info, NAND_ACCESS_READ), -64);
    EXPECT_EQ(NANDMove("/tmp/a", "/title/pommet"), -64);
    EXPECT_EQ(NANDDelete("/tmp/a"), -64);
    EXPECT_EQ(NANDCheck(1, 1, &answer), -64);
    // The injected delete failure left the file in place.
    EXPECT_TRUE(fs::exists(Flash("tmp/a")));
}

TEST_F(NandTest, BannerHeaderIsBigEndian)
{
    // Filling with 0xEE exposes any byte NANDInitBanner leaves unwritten.
    static NANDBanner banner;
    memset(&banner, 0xEE, sizeof(banner));
    const u16 title[] = {'P', 0xE9, 0};
    const u16 comment[40] = {'c'};
    NANDInitBanner(&banner, 0x10, title, comment);
    const u8* b = reinterpret_cast<const u8*>(&banner);
    EXPECT_EQ(std::string((const char*)b, 4), "PBNR");
    // The 32-bit field at bytes 4 to 7 is big-endian, so 0x10 lands in byte 7.
    EXPECT_EQ(b[7], 0x10);
    // The title starts at byte 32, one big-endian 16-bit unit per character: high byte first, then
    // low.
    EXPECT_EQ(b[32], 0);
    EXPECT_EQ(b[33], 'P');
    EXPECT_EQ(b[34], 0);
    EXPECT_EQ(b[35], 0xE9);
    EXPECT_EQ(b[36] | b[37], 0);
    EXPECT_EQ(b[97], 'c');
    // Bytes past the text fields are zeroed, not left at 0xEE.
    EXPECT_EQ(b[160], 0);
    EXPECT_EQ(b[sizeof(banner) - 1], 0);
    EXPECT_EQ(sizeof(NANDBanner), 61600u);
}

TEST(Enc, Latin1ToUnicode)
{
    const u8 text[] = {'A', 0xE9, 0xFF, 0};
    // read and written are the values expected back in src and dst after the call.
    struct Case { const char* name; s32 srclen, dstlen; s32 result, read, written; bool nullDst; };
    // srclen -1 reads up to the terminating zero. A dstlen of 2 stops after two units with
    // ENC_ERR_NO_BUF_LEFT. A null destination only counts. A length of -2 is rejected and both
    // lengths come back unchanged.
    const Case kCases[] = {
        {"to the zero", -1, 8, ENC_OK, 3, 3, false},
        {"counted", 2, 8, ENC_OK, 2, 2, false},
        {"no room", -1, 2, ENC_ERR_NO_BUF_LEFT, 2, 2, false},
        {"count only", -1, 0, ENC_OK, 3, 3, true},
        {"bad length", -2, 8, ENC_ERR_INVALID_PARAM, -2, 8, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The 0x1111 sentinel shows which slots the conversion wrote.
        u16 out[8] = {0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111};
        s32 src = c.srclen, dst = c.dstlen;
        EXPECT_EQ(ENCConvertStringLatin1ToUnicode(c.nullDst ? nullptr : out, &dst, text, &src), c.result);
        EXPECT_EQ(src, c.read);
        EXPECT_EQ(dst, c.written);
        if (!c.nullDst && c.result != ENC_ERR_INVALID_PARAM) {
            const u16 expect[] = {'A', 0xE9, 0xFF};
            for (s32 i = 0; i < c.written; ++i) EXPECT_EQ(out[i], expect[i]);
            EXPECT_EQ(out[c.written], 0x1111);   // no terminating zero
        }
    }
}

} // namespace

} // namespace NandSuite
