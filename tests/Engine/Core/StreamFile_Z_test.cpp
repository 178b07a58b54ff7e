// The big-file stream: its disc reader Stream_Z against the host disc with injected drive
// conditions, and the manipulator StreamFile_Z with its agent.
#include "Core/StreamFile_Z.h"
#include "Core/DVDHandler.h"
#include "Core/RVLGlobals.h"
#include "BigFileWriter.h"
#include "Host.h"
#include "HostDisc.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};
std::unique_ptr<u8, AlignedFree> Buffer(size_t size)
{
    return std::unique_ptr<u8, AlignedFree>((u8*)std::aligned_alloc(128, size));
}

std::string Sectors(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(2048, char('a' + i));
    return s;
}

class Stream_ZTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        DVDInit();
    }
    void TearDown() override
    {
        HostDiscClearConditions();
        HostResetForTests();
    }
    // Polls until the read is no longer in progress.
    static s32 Finish(Stream_Z& s)
    {
        s32 st;
        while ((st = s.Read()) == Stream_Z::STATUS_READING) {}
        return st;
    }
    TempDisc disc;
};

TEST_F(Stream_ZTest, ReadsTheHeaderThenBlocksToTheEnd)
{
    disc.Put("BF/LEVEL.DBR", Sectors(5) + "tail");   // 5 whole sectors; the tail is not counted
    Stream_Z s;
    EXPECT_EQ(s.Init("bf\\level.dbr"), Stream_Z::STATUS_STARTED);
    EXPECT_STREQ(s.GetPath(), "BF/LEVEL.DBR");
    EXPECT_EQ(s.GetTotalSectors(), 5);
    auto header = Buffer(2048);
    EXPECT_EQ(s.ReadHeader(header.get(), 1), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(header.get()[0], 'a');
    EXPECT_EQ(s.GetPosition(), 1);

    auto block = Buffer(2 * 2048);
    EXPECT_EQ(s.Process(block.get(), 2), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_BLOCK);
    EXPECT_EQ(std::string((char*)block.get(), 4096), std::string(2048, 'b') + std::string(2048, 'c'));
    EXPECT_EQ(s.Process(block.get(), 2), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_EOF);
    EXPECT_EQ(block.get()[4095], 'e');
    EXPECT_FALSE(s.IsTransferring());
}

TEST_F(Stream_ZTest, MissingFilesAndShortHeadersAreErrors)
{
    Stream_Z s;
    EXPECT_EQ(s.Init("BF\\NONE.DBR"), Stream_Z::STATUS_ERROR);
    EXPECT_EQ(s.Init(std::string(200, 'x').c_str()), Stream_Z::STATUS_ERROR);
    disc.Put("SHORT.DBR", "Bigfile");
    EXPECT_EQ(s.Init("SHORT.DBR"), Stream_Z::STATUS_STARTED);
    auto header = Buffer(2048);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.ReadHeader(header.get(), 1), Stream_Z::STATUS_ERROR);
    testing::internal::GetCapturedStderr();
    // A drive in an error state reads no header.
    disc.Put("OK.DBR", Sectors(1));
    EXPECT_EQ(s.Init("OK.DBR"), Stream_Z::STATUS_STARTED);
    HostDiscQueueCondition(DVD_STATE_WRONG_DISK, -1.0f);
    EXPECT_EQ(s.ReadHeader(header.get(), 1), Stream_Z::STATUS_ERROR);
    EXPECT_EQ(s.GetProblem(), Stream_Z::PROBLEM_WRONG_DISK);
}

TEST_F(Stream_ZTest, AFailedTransferIsAProblemUntilTheStreamResumes)
{
    disc.Put("F.DBR", Sectors(3));
    Stream_Z s;
    ASSERT_EQ(s.Init("F.DBR"), Stream_Z::STATUS_STARTED);
    auto block = Buffer(2048);
    HostDiscFailTransfers(1);
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_PROBLEM);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_TRUE(s.Resume());
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_STARTED);   // the same sector again
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_BLOCK);
    EXPECT_EQ(block.get()[0], 'a');

    // A drive that is not ready refuses to start a read and to resume.
    HostDiscQueueCondition(DVD_STATE_RETRY, -1.0f);
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_PROBLEM);
    EXPECT_FALSE(s.Resume());
    HostDiscClearConditions();
    EXPECT_TRUE(s.Resume());
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_BLOCK);
    EXPECT_EQ(block.get()[0], 'b');
}

TEST_F(Stream_ZTest, DiscConditionsDuringAReadWaitInTheDiscHandler)
{
    static std::vector<s32> shown;
    shown.clear();
    DVDHandler::m_errReportCb = [](DVDHandler::DVDERR e) { shown.push_back(e); };
    disc.Put("W.DBR", Sectors(2));
    Stream_Z s;
    ASSERT_EQ(s.Init("W.DBR"), Stream_Z::STATUS_STARTED);
    auto block = Buffer(2048);
    HostDiscQueueCondition(DVD_STATE_NO_DISK, 0.3f);
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_PROBLEM);   // no disc: no read starts
    EXPECT_TRUE(shown.empty());
    HostDiscClearConditions();
    ASSERT_TRUE(s.Resume());
    // The drive is busy when the read starts, then the disc goes: the handler's screen,
    // then the read ends.
    HostDiscQueueCondition(DVD_STATE_BUSY, -1.0f);
    ASSERT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_STARTED);
    while (DVDGetCommandBlockStatus(&s.GetFileInfo().cb) != DVD_STATE_BUSY) {}   // the drive took it
    HostDiscClearConditions();
    HostDiscQueueCondition(DVD_STATE_NO_DISK, 0.3f);
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_BLOCK);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], DVDHandler::DVDERR_NO_DISK);
    EXPECT_EQ(block.get()[0], 'a');
    DVDHandler::m_errReportCb = nullptr;
}

} // namespace
