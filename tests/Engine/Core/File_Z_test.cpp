/*
 * Exercises File_Z on files placed in a TempDisc. It covers whole-file loading, reading lines,
 * words and bytes, seeking, buffered writing, host-mode confinement, streamed reads, the alias
 * rule, name checks and copies. Tests of the in-memory readers fill the buffer with Init and
 * memcpy instead of opening a file, so those readers are checked apart from disc access.
 * ConsoleScope is held wherever a console message is checked through Said.
 */
#include "Core/File_Z.h"
#include "Support/TestConsoles.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Pattern(size_t n)
{
    std::string s(n, 0);
    // Letters step by 7 modulo 26; since 7 and 26 share no factor, every letter appears within 26
    // bytes, so a byte read from the wrong offset shows.
    for (size_t i = 0; i < n; ++i) s[i] = (char)('a' + (i * 7) % 26);
    return s;
}

TEST(File_Z, FailFlagAndAnAlreadyLoadedFile)
{
    TempDisc disc;
    disc.Put("A.TXT", "abc");
    File_Z file;
    // With FILE_FAIL added, the same existing file is refused.
    EXPECT_FALSE(file.Open("/A.TXT", FILE_READ | FILE_FAIL));
    ASSERT_TRUE(file.Open("/A.TXT", FILE_READ));
    EXPECT_TRUE(file.Open("/NOT/THERE", FILE_READ));   // holds a buffer: no reopening
    EXPECT_EQ(file.GetSize(), 3u);
}

TEST(File_Z, ReadLoadsTheWholeFileFollowedByLineFeedAndZero)
{
    TempDisc disc;
    const std::string bytes = Pattern(100);
    disc.Put("Data/Hud/Menu", bytes);
    File_Z file;
    // The case differs from the disc name Data/Hud/Menu, and backslashes are accepted; the file
    // still loads.
    ASSERT_TRUE(file.Open("\\data\\hud\\MENU", FILE_READ));
    EXPECT_EQ(file.GetSize(), 100u);
    EXPECT_EQ(std::string((char*)file.GetBuffer(), 100), bytes);
    // Two bytes follow the data in the buffer, a line feed and a zero, so text readers always find
    // an end.
    EXPECT_EQ(file.GetBuffer()[100], '\n');
    EXPECT_EQ(file.GetBuffer()[101], 0);
    EXPECT_EQ(file.m_bOpen, 0);   // the disc file is closed once loaded
    EXPECT_GE(file.m_nEntryNum, 0);

    EXPECT_FALSE(File_Z().Open("/DATA/HUD/NONE", FILE_READ));
    // An empty path fails to open.
    EXPECT_FALSE(File_Z().Open("", FILE_READ));
    EXPECT_TRUE(File_Z().Open("/DATA/HUD/NONE", 0));   // without the read flag nothing is done
}

TEST(File_Z, AnEmptyFileFailsToOpen)
{
    TempDisc disc;
    disc.Put("EMPTY.TXT", "");
    // In both plain and host mode, a zero-length file fails and leaves no buffer, no open flag and
    // no host handle.
    for (u32 flags : {(u32)FILE_READ, (u32)(FILE_READ | FILE_HOST)}) {
        SCOPED_TRACE(flags);
        File_Z file;
        EXPECT_FALSE(file.Open("/EMPTY.TXT", flags));
        EXPECT_EQ(file.GetBuffer(), nullptr);
        EXPECT_EQ(file.m_bOpen, 0);
        EXPECT_EQ(file.m_pHostFile, nullptr);
    }
}

TEST(File_Z, ReadUntilCharOverLineEndMixes)
{
    // Runs of delimiters between lines yield no empty lines. The third case shows that a run at
    // the very start yields a single empty line.
    const struct { const char* text; const char* delimiters; std::vector<std::string> lines; } cases[] = {
        {"a\r\n\r\nb", "\n\r", {"a", "b"}},
        {"a\rb\nc\r\n", "\n\r", {"a", "b", "c"}},
        {"\r\n\r\nfirst\n\n\nsecond\r\r", "\n\r", {"", "first", "second"}},
        {"one;two;;three", ";", {"one", "two"}},   // no ';' after three: end of file
        {"x\0y\n", "\n", {"x", "y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text holds a zero byte, so strlen would stop at 1; the length 4 is given explicitly.
        // The expected lines show the zero ending "x" like a delimiter.
        const size_t len = c.text[0] == 'x' ? 4 : strlen(c.text);
        File_Z file;
        ASSERT_TRUE(file.Init((u32)len));
        memcpy(file.GetBuffer(), c.text, len);
        std::vector<std::string> lines;
        char line[128];
        while (file.ReadUntilChar(line, c.delimiters)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(file.IsEOF());
        // A final piece with no delimiter makes ReadUntilChar return false, but it is left in
        // line.
        if (c.delimiters[0] == ';') {
            EXPECT_STREQ(line, "three");   // what was read stays
        }
    }
}

TEST(File_Z, OverLongLinesAreCutAndTheNextLineFollows)
{
    ConsoleScope scope;
    File_Z file;
    std::string text(200, 'L');
    text += "\nnext\n";
    ASSERT_TRUE(file.Init((u32)text.size()));
    memcpy(file.GetBuffer(), text.data(), text.size());
    // A 16-byte line holds 15 characters and a terminator. The rest of the 200-character line is
    // skipped, so the next read starts at "next".
    char line[16];
    ASSERT_TRUE(file.ReadUntilChar(line, "\n"));
    EXPECT_EQ(std::string(line), std::string(15, 'L'));
    EXPECT_TRUE(scope.Said("a line longer than 15 characters was cut"));
    ASSERT_TRUE(file.ReadUntilChar(line, "\n"));
    EXPECT_STREQ(line, "next");

    // Mode 1 seeks from the start.
    file.SeekTo(0, 1);
    char word[8];
    // The 8-byte word takes 7 L's. The rest of the run is skipped, and at the end the call returns
    // false with the word emptied.
    ASSERT_TRUE(file.ReadString(word));
    EXPECT_STREQ(word, "LLLLLLL");
    ASSERT_TRUE(file.ReadString(word));
    EXPECT_STREQ(word, "next");
    EXPECT_FALSE(file.ReadString(word));
    EXPECT_STREQ(word, "");
}

TEST(File_Z, SeekToAndReadStayInsideTheFile)
{
    ConsoleScope scope;
    File_Z file;
    ASSERT_TRUE(file.Init(10));
    memcpy(file.GetBuffer(), "0123456789", 10);
    // SeekTo(4, 2) counts from the end (10 - 4 = 6), SeekTo(2, 0) from the current position (6 + 2
    // = 8), and SeekTo(3, 1) from the start (3).
    EXPECT_EQ(file.SeekTo(4, 2), 6u);
    EXPECT_EQ(file.SeekTo(2, 0), 8u);
    EXPECT_EQ(file.ReadChar(), '8');
    EXPECT_EQ(file.SeekTo(3, 1), 3u);

    char bytes[8];
    EXPECT_TRUE(file.Read(bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "3456");
    memset(bytes, 'x', sizeof(bytes));
    EXPECT_FALSE(file.Read(bytes, 5));   // three left: the rest reads as zero
    EXPECT_EQ(std::string(bytes, 5), std::string("789\0\0", 5));
    EXPECT_TRUE(file.IsEOF());
    // Past the end, ReadChar returns 0.
    EXPECT_EQ(file.ReadChar(), 0);

    // Out-of-range targets are clamped to 10 and 0 and reported.
    EXPECT_EQ(file.SeekTo(50, 1), 10u);
    EXPECT_EQ(file.SeekTo(-3, 1), 0u);
    EXPECT_TRUE(scope.Said("lies outside the file"));
}

TEST(File_Z, WritesGoOutInPiecesAndFlushPadsToThirtyTwoBytes)
{
    TempDisc disc;
    {
        File_Z file;
        ASSERT_TRUE(file.Open("\\out.bin", FILE_WRITE));
        EXPECT_TRUE(file.Write("abc", 3));
        file.Flush();
        EXPECT_EQ(file.GetSize(), 3u);
        // Flush pads the 3 bytes to 32 with zeros on disc, while GetSize still reports 3.
        EXPECT_EQ(TempDisc::Slurp(disc.Disc() / "out.bin"), std::string("abc") + std::string(29, '\0'));
    }
    // More than one write buffer: a full piece goes out at once, Close writes the rest.
    const std::string big = Pattern(File_Z::WRITE_BUFFER_SIZE + 100);
    {
        File_Z file;
        ASSERT_TRUE(file.Open("/big.bin", FILE_WRITE));
        EXPECT_TRUE(file.Write(big.data(), 1000));
        EXPECT_TRUE(file.Write(big.data() + 1000, (u32)big.size() - 1000));
        // Before Close, only one full WRITE_BUFFER_SIZE piece has reached the disc.
        EXPECT_EQ(TempDisc::Slurp(disc.Disc() / "big.bin").size(), File_Z::WRITE_BUFFER_SIZE);
    }
    const std::string written = TempDisc::Slurp(disc.Disc() / "big.bin");
    // Close writes the remaining 100 bytes padded to 128, the next multiple of 32.
    ASSERT_EQ(written.size(), File_Z::WRITE_BUFFER_SIZE + 128);
    EXPECT_EQ(written.substr(0, big.size()), big);

    // Append mode adds to the end.
    {
        File_Z file;
        // The upper-case name opens the lower-case out.bin, and append mode leaves the file open.
        ASSERT_TRUE(file.Open("/OUT.BIN", FILE_APPEND));
        EXPECT_EQ(file.m_bOpen, 1);
        file.Write("z", 1);
    }
    // The existing 32 bytes plus one byte padded to 32 make 64.
    EXPECT_EQ(TempDisc::Slurp(disc.Disc() / "out.bin").size(), 64u);

    File_Z reader;
    ASSERT_TRUE(reader.Open("/out.bin", FILE_READ));
    // A file opened for reading refuses writes.
    EXPECT_FALSE(reader.Write("no", 2));
}

TEST(File_Z, HostModeIsConfinedToTheDataRoot)
{
    ConsoleScope scope;
    TempDisc disc;
    disc.Put("Dev/Notes.txt", "notes");
    // SECRET sits outside the data root, where no path accepted by Open should reach.
    std::ofstream(disc.Outside() / "SECRET") << "secret";
    File_Z file;
    ASSERT_TRUE(file.Open("\\DEV\\NOTES.TXT", FILE_READ | FILE_HOST));
    EXPECT_EQ(std::string((char*)file.GetBuffer(), file.GetSize()), "notes");

    testing::internal::CaptureStderr();
    // Paths that climb with '..' or name a drive are refused in host, write and plain read mode
    // alike. Captured stderr must contain "refused", and the outside file must stay unchanged.
    for (const char* path : {"/../SECRET", "..\\SECRET", "\\DEV\\..\\..\\SECRET", "C:\\SECRET"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(File_Z().Open(path, FILE_READ | FILE_HOST));
        EXPECT_FALSE(File_Z().Open(path, FILE_WRITE));
        EXPECT_FALSE(File_Z().Open(path, FILE_READ));
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(TempDisc::Slurp(disc.Outside() / "SECRET"), "secret");
}

TEST(File_Z, StreamedReadsComeFromTheOpenFile)
{
    TempDisc disc;
    const std::string bytes = Pattern(300);
    disc.Put("STREAM.BIN", bytes);
    for (u32 flags : {(u32)(FILE_READ | FILE_STREAM), (u32)(FILE_READ | FILE_STREAM | FILE_HOST)}) {
        SCOPED_TRACE(flags);
        File_Z file;
        ASSERT_TRUE(file.Open("/STREAM.BIN", flags));
        // A streamed open keeps no buffer; GetSize reports the disc file's 300 bytes.
        EXPECT_EQ(file.GetBuffer(), nullptr);
        EXPECT_EQ(file.GetSize(), 300u);
        // Both a 32-byte-aligned destination and an odd-sized one must be filled correctly from
        // the open file.
        alignas(32) char aligned[64];
        char odd[7];
        ASSERT_TRUE(file.Read(aligned, 64));
        EXPECT_EQ(std::string(aligned, 64), bytes.substr(0, 64));
        ASSERT_TRUE(file.Read(odd, 7));
        EXPECT_EQ(std::string(odd, 7), bytes.substr(64, 7));
        file.SeekTo(96, 1);
        ASSERT_TRUE(file.Read(aligned, 32));
        EXPECT_EQ(std::string(aligned, 32), bytes.substr(96, 32));
        // The absolute seek to 96 plus a 32-byte read leaves the position at 128.
        EXPECT_EQ(file.GetPos(), 128u);
    }
}

TEST(File_Z, TheAliasRuleContinuesFromTheRoot)
{
    ConsoleScope scope;
    TempDisc disc;
    disc.Put("HOME/X.TXT", "x");
    // A path starting with the alias \DATA continues from the root \HOME, in any case, so
    // \data\X.TXT reaches HOME/X.TXT.
    strcpy(gData.m_szDBPath, "\\HOME");
    strcpy(gData.m_szDBPathAlias, "\\DATA");
    File_Z file;
    EXPECT_TRUE(file.Open("\\data\\X.TXT", FILE_READ));
    EXPECT_TRUE(File_Z::DoFileExists("\\DATA\\X.TXT"));
    EXPECT_FALSE(File_Z::DoFileExists("\\DATA\\Y.TXT"));

    // A path made too long by the rule is refused.
    strcpy(gData.m_szDBPath, ("\\" + std::string(120, 'R')).c_str());
    EXPECT_FALSE(File_Z().Open("\\DATA\\LONGER_NAME.TXT", FILE_READ));
    EXPECT_TRUE(scope.Said("is longer than 127 characters; refused"));
}

TEST(File_Z, NamesAndCopies)
{
    char out[File_Z::PATH_SIZE];
    // Backslashes become forward slashes.
    EXPECT_TRUE(File_Z::GetRealFileName("\\DATA\\HUD\\MENU", out));
    EXPECT_STREQ(out, "/DATA/HUD/MENU");

    // The last name needs one dot, a base of at most eight characters and an extension of at most
    // three. A dot in a directory does not count.
    const struct { const char* path; bool valid; } names[] = {
        {"/A/FILE.EXT", true}, {"ABCDEFGH.TXT", true}, {"ABCDEFGHI.TXT", false}, {"A.TEXT", false},
        {"NOEXT", false}, {"A.B.C", false}, {"/DIR.X/NAME.T", true},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.path);
        EXPECT_EQ(File_Z::IsValidName(n.path), n.valid);
    }

    File_Z original;
    ASSERT_TRUE(original.Init(5));
    memcpy(original.GetBuffer(), "hello", 5);
    original.SeekTo(1, 1);
    // The copy gets its own buffer and the read position 1. It therefore reads 'e' even after the
    // original's byte is changed.
    File_Z copy(original);
    ASSERT_NE(copy.GetBuffer(), original.GetBuffer());
    original.GetBuffer()[1] = 'E';
    EXPECT_EQ(copy.ReadChar(), 'e');
    char line[8];
    EXPECT_TRUE(copy.ReadUntilChar(line, "\n"));
    EXPECT_STREQ(line, "llo");
}

TEST(File_Z, ReadFileGivesAMem1Block)
{
    TempDisc disc;
    disc.Put("R.BIN", "0123456789");
    u32 size = 99;
    void* block = ReadFile("/R.BIN", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string((char*)block, 10), "0123456789");
    // The caller frees the block through the Mem1 manager. On failure the call returns null and
    // sets the size to 0.
    GetMem1Manager().Free(block);
    EXPECT_EQ(ReadFile("/NONE.BIN", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

}
