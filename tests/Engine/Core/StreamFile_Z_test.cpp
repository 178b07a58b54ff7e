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
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Deleter for buffers from aligned_alloc, which are released with free.
struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};
std::unique_ptr<u8, AlignedFree> Buffer(size_t size)
{
    // 128-byte aligned buffers for disc reads; every size used is a multiple of 2048, and so of
    // 128, as aligned_alloc requires.
    return std::unique_ptr<u8, AlignedFree>((u8*)std::aligned_alloc(128, size));
}

std::string Sectors(int n)
{
    // Each 2048-byte sector holds its own letter, 'a' for the first, so a read shows which sector
    // it came from.
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(2048, char('a' + i));
    return s;
}

class Stream_ZTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual clock is set before DVDInit, so reads progress only as frames end or the
        // drive status is asked.
        HostResetForTests();
        HostConfig().virtualClock = true;
        DVDInit();
    }
    void TearDown() override
    {
        // Injected drive conditions are cleared so none outlasts the test.
        HostDiscClearConditions();
        HostResetForTests();
    }
    // Polls frame after frame until the read is no longer in progress (on the virtual clock a
    // read ends when the frame does).
    static s32 Finish(Stream_Z& s)
    {
        s32 st;
        while ((st = s.Read()) == Stream_Z::STATUS_READING) HostEndFrame();
        return st;
    }
    TempDisc disc;
};

TEST_F(Stream_ZTest, ReadsTheHeaderThenBlocksToTheEnd)
{
    disc.Put("BF/LEVEL.DBR", Sectors(5) + "tail");   // 5 whole sectors; the tail is not counted
    Stream_Z s;
    // Init takes a backslash path in any case and keeps it upper-cased with forward slashes; only
    // whole sectors count, so five sectors plus "tail" gives 5.
    EXPECT_EQ(s.Init("bf\\level.dbr"), Stream_Z::STATUS_STARTED);
    EXPECT_STREQ(s.GetPath(), "BF/LEVEL.DBR");
    EXPECT_EQ(s.GetTotalSectors(), 5);
    auto header = Buffer(2048);
    // The header read takes sector 0 and returns at once; the position then points at sector 1.
    EXPECT_EQ(s.ReadHeader(header.get(), 1), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(header.get()[0], 'a');
    EXPECT_EQ(s.GetPosition(), 1);

    auto block = Buffer(2 * 2048);
    // Process starts a read of sectors 1 and 2 ('b', 'c'); Finish reports BLOCK as sectors remain.
    // The next read takes sectors 3 and 4 ('d', 'e') and reaches the end, EOF.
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
    // Each failure sets the text GetWhy returns: a missing file, then a folder; a path of 200
    // characters fails too.
    EXPECT_EQ(s.Init("BF\\NONE.DBR"), Stream_Z::STATUS_ERROR);
    EXPECT_STREQ(s.GetWhy(), "is not on the disc");
    std::filesystem::create_directories(disc.Disc() / "DIR.DBR");
    EXPECT_EQ(s.Init("DIR.DBR"), Stream_Z::STATUS_ERROR);
    EXPECT_STREQ(s.GetWhy(), "is no file that can be opened");
    EXPECT_EQ(s.Init(std::string(200, 'x').c_str()), Stream_Z::STATUS_ERROR);
    // Seven bytes are less than one sector: Init succeeds, the header read fails, and its message
    // is captured off stderr.
    disc.Put("SHORT.DBR", "Bigfile");
    EXPECT_EQ(s.Init("SHORT.DBR"), Stream_Z::STATUS_STARTED);
    auto header = Buffer(2048);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.ReadHeader(header.get(), 1), Stream_Z::STATUS_ERROR);
    testing::internal::GetCapturedStderr();
    // A drive in an error state reads no header.
    disc.Put("OK.DBR", Sectors(1));
    EXPECT_EQ(s.Init("OK.DBR"), Stream_Z::STATUS_STARTED);
    // A drive reporting the wrong disc fails the header read with PROBLEM_WRONG_DISK as its cause.
    HostDiscQueueCondition(DVD_STATE_WRONG_DISK, -1.0f);
    EXPECT_EQ(s.ReadHeader(header.get(), 1), Stream_Z::STATUS_ERROR);
    EXPECT_EQ(s.GetProblem(), Stream_Z::PROBLEM_WRONG_DISK);
}

// Sector counts from a header are turned into bytes in 64 bits: a read no disc command can
// express is refused, not wrapped round.
TEST_F(Stream_ZTest, ReadsBeyondThirtyTwoBitsAreRefused)
{
    disc.Put("F.DBR", Sectors(3));
    Stream_Z s;
    ASSERT_EQ(s.Init("F.DBR"), Stream_Z::STATUS_STARTED);
    auto block = Buffer(2048);
    // 0x100000 sectors is 2^31 bytes, 0x7FFFFFFF sectors overflow 32 bits when multiplied by 2048,
    // and -1 is negative; each is refused before any read starts, and Init restores the stream for
    // the next case.
    for (s32 sectors : {0x100000, 0x7FFFFFFF, -1}) {
        SCOPED_TRACE(sectors);
        EXPECT_EQ(s.Process(block.get(), sectors), Stream_Z::STATUS_PROBLEM);
        EXPECT_FALSE(s.IsTransferring());
        EXPECT_EQ(s.ReadHeader(block.get(), sectors), Stream_Z::STATUS_ERROR);
        ASSERT_EQ(s.Init("F.DBR"), Stream_Z::STATUS_STARTED);
    }
    // A normal read still works afterwards, so the refusals left no transfer behind.
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_STARTED);
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_BLOCK);
}

TEST_F(Stream_ZTest, AFailedTransferIsAProblemUntilTheStreamResumes)
{
    disc.Put("F.DBR", Sectors(3));
    Stream_Z s;
    ASSERT_EQ(s.Init("F.DBR"), Stream_Z::STATUS_STARTED);
    auto block = Buffer(2048);
    // One transfer fails: Finish reports PROBLEM and the position stays at 0, so after Resume
    // sector 'a' is read again.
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
    // Static, so the lambda without captures can push to it.
    static std::vector<s32> shown;
    shown.clear();
    // Records each error screen the disc handler reports.
    DVDHandler::m_errReportCb = [](DVDHandler::DVDERR e) { shown.push_back(e); };
    disc.Put("W.DBR", Sectors(2));
    Stream_Z s;
    ASSERT_EQ(s.Init("W.DBR"), Stream_Z::STATUS_STARTED);
    auto block = Buffer(2048);
    HostDiscQueueCondition(DVD_STATE_NO_DISK, 0.3f);
    EXPECT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_PROBLEM);   // no disc: no read starts
    // No read started, so the handler reported nothing.
    EXPECT_TRUE(shown.empty());
    HostDiscClearConditions();
    ASSERT_TRUE(s.Resume());
    // The drive is busy when the read starts, then the disc goes: the handler's screen,
    // then the read ends.
    HostDiscQueueCondition(DVD_STATE_BUSY, -1.0f);
    ASSERT_EQ(s.Process(block.get(), 1), Stream_Z::STATUS_STARTED);
    while (DVDGetCommandBlockStatus(&s.GetFileInfo().cb) != DVD_STATE_BUSY) HostEndFrame();   // the drive took it
    HostDiscSetCondition(DVD_STATE_NO_DISK, 0.3f);
    // The read waits in the handler through the missing disc and still ends with sector 'a'; the
    // handler's first report was NO_DISK.
    EXPECT_EQ(Finish(s), Stream_Z::STATUS_BLOCK);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], DVDHandler::DVDERR_NO_DISK);
    EXPECT_EQ(block.get()[0], 'a');
    // Cleared so later tests do not reach the lambda.
    DVDHandler::m_errReportCb = nullptr;
}

} // namespace

// ---- StreamFile_Z and StreamAgent_Z ------------------------------------------------------
#include "Agents/StreamAgent_Z.h"
#include "ABC_Message_Engine.h"
#include "Core/ClassManager_Z.h"
#include "Core/ResourceObject_Z.h"
#include "Core/Sys_Z.h"
#include "Support/RuntimeTestEnv.h"

namespace {

// Log of loading steps and agent behaviours, compared in order by the tests.
std::vector<std::string> gEvents;

// A record that logs its loading steps: payload name, link, u32 label.
class SFProbe_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(SFProbe_Z, ResourceObject_Z)
public:
    void Load(void** ppData) override
    {
        // The base record, then the link, then the label: the order Record writes them.
        ResourceObject_Z::Load(ppData);
        ClassManager_Z::LoadLink(m_Link, ppData);
        Sys_Z::Read(ppData, m_Label);
        gEvents.push_back("Load " + std::to_string(m_Label));
    }
    void EndLoad() override
    {
        // UpdateLink resolves the link read in Load; the log shows whether it ended non-null, that
        // is whether its target was loaded by then.
        gData.m_pClassManager->UpdateLink(m_Link);
        gEvents.push_back("EndLoad " + std::to_string(m_Label) + (m_Link ? " linked" : " null"));
    }
    void AfterEndLoad() override { gEvents.push_back("AfterEndLoad " + std::to_string(m_Label)); }
    BaseObject_ZHdl m_Link;
    u32 m_Label = 0;
};

// Logs every operation its behaviours call, then does what the base does.
class TestStreamAgent_Z : public StreamAgent_Z {
    AGENT_CLASS_Z(TestStreamAgent_Z, StreamAgent_Z)
public:
    static void InitClass()
    {
        StreamAgent_Z::InitClass();
        DeclareClass<TestStreamAgent_Z>({});
    }
    void Start() override { Log("Start"); }
    void End() override { Log("End"); StreamAgent_Z::End(); }
    void Error() override { Log("Error"); }
    // The base Resume runs only while allowResume is set, so a test can keep the stream in its
    // error state.
    void Resume() override { Log("Resume"); if (allowResume) StreamAgent_Z::Resume(); }
    void Resumed() override { Log("Resumed"); }
    void Abort() override { Log("Abort"); StreamAgent_Z::Abort(); }
    void Aborted() override { Log("Aborted"); StreamAgent_Z::Aborted(); }
    void Log(const char* what)
    {
        char at[32];
        snprintf(at, sizeof(at), "%.4f", gData.m_pScriptManager->GetTime() - sStart);
        gEvents.push_back(std::string(what) + "@" + at);
    }
    static inline bool allowResume = true;
    static inline f32 sStart = 0.0f;
};

// Writes the payload in the order SFProbe_Z::Load reads it; an empty link name leaves a null link
// after EndLoad.
PayloadWriter Record(const std::string& name, const std::string& link, u32 label)
{
    PayloadWriter w;
    w.Name(name);
    w.Link(link);
    w.U32(label);
    return w;
}

class StreamFile_ZTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        DVDInit();
        gEvents.clear();
        TestStreamAgent_Z::allowResume = true;
        // The test agent and the probe class are registered before the commands, so OpenBF can
        // name them.
        env.RegisterAgent<TestStreamAgent_Z>("TestStreamAgent_Z", "StreamAgent_Z");
        cm().Register<SFProbe_Z>("SFProbe", "ResourceObject");
        env.console.AddCommand("OpenBF", CmdOpenBF, "No Comment");
        env.console.AddCommand("CloseBF", CmdCloseBF, "No Comment");
        env.console.AddCommand("EnableBF", CmdEnableBF, " [Read/Write]");
        // Read mode makes OpenBF set the console's wait flag, holding the script until the stream
        // ends or aborts.
        env.console.InterpCommand("EnableBF read");
        env.runtime->Cycle(0.0f);
        // One cycle first, so sStart is taken after the runtime's first step.
        TestStreamAgent_Z::sStart = env.runtime->GetTime();
    }
    void TearDown() override
    {
        HostDiscClearConditions();
        // Any big file left open is closed so the next test's OpenBF starts clean.
        cm().CloseBigFile();
        HostResetForTests();
    }
    ClassManager_Z& cm() { return env.Manager(); }
    StreamAgent_Z* Agent() { return static_cast<StreamAgent_Z*>(env.runtime->GetStreamAgent().GetPtr()); }
    // The stream file belongs to the stream agent; null while there is none.
    StreamFile_Z* File() { return Agent() ? (StreamFile_Z*)Agent()->GetStreamFile() : nullptr; }
    bool Waiting() const { return (env.console.GetFlags() & CONSOLE_FLAG_WAIT) != 0; }
    void Put(const char* name, const BigFileWriter& bf)
    {
        const std::vector<uint8_t> bytes = bf.Bytes();
        disc.Put(name, std::string(bytes.begin(), bytes.end()));
    }
    // One update of the stream as the frame loop makes it, after its disc read has ended
    // (so that each update finds its read complete).
    void Update()
    {
        StreamFile_Z* f = File();
        ASSERT_NE(f, nullptr);
        while (f->GetStream().IsTransferring()) DVDGetDriveStatus();   // on the virtual clock, asking runs it
        gEvents.push_back("update");
        f->Update(0.0f);
    }
    // One frame: the stream's update before the frame, the runtime, the activable update.
    void Frame(f32 dt)
    {
        if (StreamFile_Z* f = File()) {
            // Updates before and after the runtime cycle, each only while the stream is active, as
            // the frame loop does; the second update receives the frame's time.
            if (f->IsActive()) f->Update(0.0f);
            env.runtime->Cycle(dt);
            if (f->IsActive()) f->Update(dt);
        } else {
            env.runtime->Cycle(dt);
        }
    }
    std::vector<std::string> Events(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& e : gEvents)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    std::string Joined() const
    {
        std::string s;
        for (const std::string& e : gEvents) s += (s.empty() ? "" : ", ") + e;
        return s;
    }

    RuntimeTestEnv env;
    TempDisc disc;
};

TEST_F(StreamFile_ZTest, BlockSizeZeroEndsAtOnceAndMessageNinetyFollowsAfterOneFifteenth)
{
    // A block size of 0 means no blocks, so loading ends inside OpenBF.
    Put("EMPTY.DBR", BigFileWriter(0));
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Empty TestStreamAgent_Z"));
    EXPECT_FALSE(cm().IsLoadingBigFile());          // EndLoadBigFile has run
    EXPECT_TRUE(cm().IsBigFileOpen());
    EXPECT_TRUE(Waiting());
    // Only Start is logged; End waits for the script clock.
    EXPECT_EQ(gEvents, std::vector<std::string>{"Start@0.0000"});
    // After 0.05 s the script still waits; 0.02 s more, 0.07 in all, brings End, past the 1/15 s
    // of the test's name.
    env.runtime->Cycle(0.05f);
    EXPECT_TRUE(Waiting());
    env.runtime->Cycle(0.02f);
    EXPECT_EQ(Events("End@"), std::vector<std::string>{"End@0.0700"});
    EXPECT_FALSE(Waiting());
    ASSERT_TRUE(env.console.InterpCommand("CloseBF"));
    EXPECT_FALSE(cm().IsBigFileOpen());
}

TEST_F(StreamFile_ZTest, ThreeBlocksParseInOrderOnePerUpdateThenEveryEndLoadThenNinety)
{
    // Three 2048-byte blocks of one record each; A links to C from the last block, so its link
    // resolves only because every EndLoad waits for the last block.
    BigFileWriter bf(2048);
    bf.Add("SFProbe", "A", Record("A", "C", 1));
    bf.EndBlock();
    bf.Add("SFProbe", "B", Record("B", "A", 2));
    bf.EndBlock();
    bf.Add("SFProbe", "C", Record("C", "", 3));
    Put("LEVEL.DBR", bf);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF level TestStreamAgent_Z"));
    ASSERT_NE(File(), nullptr);
    EXPECT_EQ(File()->GetNbBlocks(), 3);
    EXPECT_NE(File()->GetBuffer(1), nullptr);       // more than one block: two buffers
    // Each Update parses one block; the third then runs every EndLoad, then every AfterEndLoad, in
    // loading order.
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(Joined(), "Start@0.0000, update, Load 1, update, Load 2, update, Load 3, EndLoad 1 linked, "
                        "EndLoad 2 linked, EndLoad 3 null, AfterEndLoad 1, AfterEndLoad 2, AfterEndLoad 3");
    EXPECT_FALSE(File()->IsStreaming());
    EXPECT_EQ(File()->GetBuffer(0), nullptr);       // freed at the end
    EXPECT_TRUE(Waiting());
    // 0.06 s falls short of the delay; 0.01 s more reaches 0.07.
    env.runtime->Cycle(0.06f);
    EXPECT_TRUE(Events("End@").empty());
    env.runtime->Cycle(0.01f);
    EXPECT_EQ(Events("End@"), std::vector<std::string>{"End@0.0700"});
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 3);
}

TEST_F(StreamFile_ZTest, OneBlockUsesOneBufferAndEndsInTheUpdateThatParsesIt)
{
    // One 4096-byte block holds both records; B's link to A resolves, A has none.
    BigFileWriter bf(4096);
    bf.Add("SFProbe", "A", Record("A", "", 1));
    bf.Add("SFProbe", "B", Record("B", "A", 2));
    Put("ONE.DBR", bf);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF One TestStreamAgent_Z"));
    // A single block needs no second buffer.
    EXPECT_EQ(File()->GetBuffer(1), nullptr);
    Update();
    EXPECT_EQ(Joined(), "Start@0.0000, update, Load 1, Load 2, EndLoad 1 null, EndLoad 2 linked, AfterEndLoad 1, "
                        "AfterEndLoad 2");
}

// On the host disc a missing file, a folder, a short file, a bad header or a refused
// path stays so: said once, 91, the stream aborted (95) and the script goes on.
TEST_F(StreamFile_ZTest, LastingFailuresAreSaidOnceAbortedAndTheScriptGoesOn)
{
    // Each file fails in its own way: an old header text, a header-only file, an empty file, a
    // folder, a path out of the disc folder and a symbolic link.
    BigFileWriter old(2048);
    old.SetHeaderText("Bigfile Data v1.75 ");
    old.Add("SFProbe", "A", Record("A", "", 1));
    Put("OLD.DBR", old);
    disc.Put("SHORT.DBR", "Bigfile Data v1.76 ");
    disc.Put("ZERO.DBR", "");
    std::filesystem::create_directories(disc.Disc() / "FOLDER.DBR");
    BigFileWriter good(2048);
    good.Add("SFProbe", "G", Record("G", "", 7));
    const std::vector<uint8_t> bytes = good.Bytes();
    // OUT.DBR lies outside the disc folder and LINK.DBR points at it, so both routes lead to a
    // valid big file that the disc must still refuse.
    std::ofstream(disc.Outside() / "OUT.DBR", std::ios::binary).write((const char*)bytes.data(), bytes.size());
    std::filesystem::create_symlink(disc.Outside() / "OUT.DBR", disc.Disc() / "LINK.DBR");
    Put("GOOD.DBR", good);
    const struct { const char* line; const char* said; bool refused; } cases[] = {
        {"OpenBF Missing TestStreamAgent_Z", "StreamFile : MISSING.DBR is not on the disc; the load is aborted", false},
        {"OpenBF Folder TestStreamAgent_Z", "StreamFile : FOLDER.DBR is no file that can be opened; the load is aborted", false},
        {"OpenBF Zero TestStreamAgent_Z", "StreamFile : ZERO.DBR is no big file: it is shorter than its header", false},
        {"OpenBF Short TestStreamAgent_Z", "StreamFile : SHORT.DBR is no big file: it is shorter than its header", false},
        {"OpenBF Old TestStreamAgent_Z", "StreamFile : OLD.DBR is no big file: the header text", false},
        {"OpenBF ../Out TestStreamAgent_Z", "StreamFile : ../OUT.DBR is not on the disc; the load is aborted", true},
        {"OpenBF Link TestStreamAgent_Z", "StreamFile : LINK.DBR is not on the disc; the load is aborted", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gEvents.clear();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(env.console.InterpCommand(c.line));
        EXPECT_TRUE(Waiting());
        // Four frames leave room for any repeat; each message must still appear once.
        for (int i = 0; i < 4; ++i) Frame(1.0f / 60.0f);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(env.TimesSaid(c.said), 1) << env.console.Text();
        if (c.refused) {
            // The disc says why once; no retry asks it again every frame.
            const size_t first = err.find("DVD");
            ASSERT_NE(first, std::string::npos) << err;
            EXPECT_EQ(err.find("DVD", first + 3), std::string::npos) << err;
        }
        EXPECT_EQ(Events("Error").size(), 1u) << Joined();
        EXPECT_EQ(Events("Aborted").size(), 1u) << Joined();
        EXPECT_TRUE(Events("Load").empty());
        EXPECT_FALSE(Waiting());
        EXPECT_FALSE(cm().IsLoadingBigFile());
        // The next big file loads.
        gEvents.clear();
        // After the failure the next OpenBF must load normally within eight frames.
        ASSERT_TRUE(env.console.InterpCommand("OpenBF Good TestStreamAgent_Z"));
        EXPECT_FALSE(env.Said("OpenBF : Good refused"));
        for (int i = 0; i < 8 && Waiting(); ++i) {
            while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
            Frame(1.0f / 30.0f);
        }
        EXPECT_EQ(Events("Load"), std::vector<std::string>{"Load 7"}) << Joined();
        EXPECT_FALSE(Waiting());
        ASSERT_TRUE(env.console.InterpCommand("CloseBF"));
    }
}

// A drive condition the host injects passes: the stream waits it out and loads.
TEST_F(StreamFile_ZTest, InjectedDriveConditionsAreWaitedOutAndTheFileLoads)
{
    BigFileWriter good(2048);
    good.Add("SFProbe", "G", Record("G", "", 7));
    Put("GOOD.DBR", good);
    for (s32 state : {DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY}) {
        SCOPED_TRACE(state);
        gEvents.clear();
        // Set before OpenBF and cleared only after four frames.
        HostDiscSetCondition(state, -1.0f);
        ASSERT_TRUE(env.console.InterpCommand("OpenBF Good TestStreamAgent_Z"));
        for (int i = 0; i < 4; ++i) Frame(1.0f / 60.0f);
        // While the condition lasts the load neither aborts nor ends: the script waits and the
        // file is still loading.
        EXPECT_TRUE(Waiting());
        EXPECT_TRUE(cm().IsLoadingBigFile());
        EXPECT_TRUE(Events("Aborted").empty()) << Joined();
        HostDiscClearConditions();
        for (int i = 0; i < 8 && Waiting(); ++i) {
            while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
            Frame(1.0f / 30.0f);
        }
        EXPECT_EQ(Events("Load"), std::vector<std::string>{"Load 7"}) << Joined();
        EXPECT_TRUE(Events("Aborted").empty()) << Joined();
        EXPECT_FALSE(Waiting());
        ASSERT_TRUE(env.console.InterpCommand("CloseBF"));
    }
}

// A header whose block size no arena holds is refused before any size is computed from it.
TEST_F(StreamFile_ZTest, AHugeBlockSizeIsRefusedWithAMessage)
{
    BigFileWriter bf(2048);
    bf.Add("SFProbe", "A", Record("A", "", 1));
    std::vector<uint8_t> bytes = bf.Bytes();
    // Bytes 256 to 259 hold the block size, big-endian: FF FF F8 00 is 4294967296 - 2048 =
    // 4294965248.
    bytes[256] = 0xFF; bytes[257] = 0xFF; bytes[258] = 0xF8; bytes[259] = 0x00;    // 4 GB - 2 KB
    disc.Put("HUGE.DBR", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Huge TestStreamAgent_Z"));
    for (int i = 0; i < 3; ++i) Frame(1.0f / 60.0f);
    EXPECT_EQ(env.TimesSaid("StreamFile : HUGE.DBR has blocks of 4294965248 bytes, more than the memory arena"), 1)
        << env.console.Text();
    // Refused as a lasting failure: one abort and the script released.
    EXPECT_EQ(Events("Aborted").size(), 1u) << Joined();
    EXPECT_FALSE(Waiting());
    EXPECT_FALSE(cm().IsLoadingBigFile());
}

TEST_F(StreamFile_ZTest, AnAbortLeavesNullLinksNoAfterEndLoadAndAnEmptyList)
{
    BigFileWriter bf(2048);
    // A links to B and B to A; the abort before the third block leaves both links null.
    bf.Add("SFProbe", "A", Record("A", "B", 1));
    bf.EndBlock();
    bf.Add("SFProbe", "B", Record("B", "A", 2));
    bf.EndBlock();
    bf.Add("SFProbe", "C", Record("C", "A", 3));
    Put("LEVEL.DBR", bf);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Level TestStreamAgent_Z"));
    // Block 1 parsed, block 2's read started.
    Update();
    // The third block's read, issued by the next update, is held by the drive while the abort comes.
    while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
    HostDiscQueueCondition(DVD_STATE_BUSY, -1.0f);
    File()->Update(0.0f);
    EXPECT_TRUE(File()->GetStream().IsTransferring());
    // Abort while the read is held: the next update runs every EndLoad with null links, skips
    // AfterEndLoad and empties the loaded list, yet keeps the buffers the read still writes into.
    Agent()->Abort();
    File()->Update(0.0f);
    EXPECT_EQ(Events("EndLoad"), (std::vector<std::string>{"EndLoad 1 null", "EndLoad 2 null"}));
    EXPECT_TRUE(Events("AfterEndLoad").empty());
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 0);
    EXPECT_FALSE(cm().IsLoadingBigFile());
    EXPECT_NE(File()->GetBuffer(0), nullptr);        // the read in flight still writes into them
    HostDiscClearConditions();
    while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
    // Once the held read ends, an update frees both buffers; the next cycle delivers Aborted.
    File()->Update(0.0f);
    EXPECT_EQ(File()->GetBuffer(0), nullptr);
    EXPECT_EQ(File()->GetBuffer(1), nullptr);
    env.runtime->Cycle(0.0f);
    EXPECT_EQ(Events("Aborted").size(), 1u);
    EXPECT_FALSE(Waiting());
}

TEST_F(StreamFile_ZTest, FailedReadsAreIssuedAgainAndNoBlockIsParsedTwice)
{
    BigFileWriter bf(2048);
    for (u32 i = 1; i <= 4; ++i) {
        bf.Add("SFProbe", "R" + std::to_string(i), Record("R" + std::to_string(i), "", i));
        bf.EndBlock();
    }
    Put("LEVEL.DBR", bf);
    // With resume held back, the stream stays in its error state and the agent is asked again on
    // each update.
    TestStreamAgent_Z::allowResume = false;
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Level TestStreamAgent_Z"));
    Update();                                   // block 1 parsed, block 2 read
    while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
    // Only the next transfer fails: the read of block 3 started by the following update.
    HostDiscFailTransfers(1);
    Update();                                   // block 2 parsed, block 3 read: it fails
    Update();                                   // 91; the other buffer holds block 2, parsed already
    for (int i = 0; i < 3; ++i) Frame(1.0f / 60.0f);
    ASSERT_FALSE(Events("Error").empty()) << Joined();
    EXPECT_GE(Events("Resume@").size(), 2u) << Joined();    // asked again on every update until allowed
    TestStreamAgent_Z::allowResume = true;
    // Once resume is allowed the failed read is issued again; each block loads once, in order.
    for (int i = 0; i < 6 && cm().IsLoadingBigFile(); ++i) {
        while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
        Frame(1.0f / 60.0f);
    }
    EXPECT_FALSE(Events("Resumed").empty());
    EXPECT_EQ(Events("Load"), (std::vector<std::string>{"Load 1", "Load 2", "Load 3", "Load 4"})) << Joined();

    // The next read refused by a drive that is not ready: the completed block waits,
    // and is parsed once after the resumption.
    cm().CloseBigFile();
    gEvents.clear();
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Level TestStreamAgent_Z"));
    while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
    HostDiscQueueCondition(DVD_STATE_WRONG_DISK, -1.0f);
    File()->Update(0.0f);                       // block 1 complete; block 2 cannot start
    EXPECT_TRUE(Events("Load").empty());
    HostDiscClearConditions();
    for (int i = 0; i < 8 && cm().IsLoadingBigFile(); ++i) {
        while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
        Frame(1.0f / 60.0f);
    }
    // Block 1 waited across the refusal and was still parsed only once.
    EXPECT_EQ(Events("Load"), (std::vector<std::string>{"Load 1", "Load 2", "Load 3", "Load 4"})) << Joined();
    EXPECT_FALSE(Events("Resumed").empty());
}

TEST_F(StreamFile_ZTest, AMalformedBlockIsSaidOnceAndAbortedSoTheScriptGoesOn)
{
    BigFileWriter bf(2048);
    bf.Add("SFProbe", "A", Record("A", "", 1));
    bf.EndBlock();
    bf.Add("SFProbe", "B", Record("B", "", 2));
    std::vector<uint8_t> bytes = bf.Bytes();
    // The index is the second block's start, 2048 header bytes plus 2048 of block 1, then 6 bytes
    // in.
    bytes[2048 * 2 + 4 + 2] = 0x40;           // the second block's record claims 16 KB
    disc.Put("BAD.DBR", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Bad TestStreamAgent_Z"));
    Update();
    Update();
    // The second update parses the bad block and marks the file failed.
    EXPECT_TRUE(File()->IsFailed());
    EXPECT_TRUE(env.Said("BAD.DBR: a block is malformed; the load is aborted"));
    env.runtime->Cycle(0.0f);
    EXPECT_EQ(Events("Error").size(), 1u);
    // No abort from the agent is needed: the file will not mend itself.
    for (int i = 0; i < 4; ++i) Frame(1.0f / 60.0f);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Events("Aborted").size(), 1u) << Joined();
    // The malformed block is reported once, though frames go on after it.
    EXPECT_EQ(env.TimesSaid("a block is malformed"), 1);
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 0);
    EXPECT_FALSE(cm().IsLoadingBigFile());
}

TEST_F(StreamFile_ZTest, TheAgentIsKeptForItsClassAndReplacedForAnother)
{
    Put("EMPTY.DBR", BigFileWriter(0));
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Empty TestStreamAgent_Z"));
    // The agent after the first OpenBF; a second OpenBF with the same class must keep it.
    const ABC_AgentHdl first = env.runtime->GetStreamAgent();
    Frame(0.1f);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Empty TestStreamAgent_Z"));
    EXPECT_EQ(env.runtime->GetStreamAgent(), first);
    Frame(0.1f);
    // No class name gives the base StreamAgent_Z, replacing the test agent.
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Empty"));
    EXPECT_EQ(cm().GetClassName(env.runtime->GetStreamAgent()), Name_Z("StreamAgent_Z"));
    Frame(0.1f);
    // An unknown class and a class that is no stream agent fall back to StreamAgent_Z.
    for (const char* line : {"OpenBF Empty NoSuchAgent_Z", "OpenBF Empty Agent_Z"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(env.console.InterpCommand(line));
        EXPECT_EQ(cm().GetClassName(env.runtime->GetStreamAgent()), Name_Z("StreamAgent_Z"));
        Frame(0.1f);
        EXPECT_FALSE(Waiting());
    }
    // Write mode: the script does not wait; no name: the help text.
    ASSERT_TRUE(env.console.InterpCommand("EnableBF Write"));
    EXPECT_EQ(cm().GetWriteMode(), 1);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Empty"));
    EXPECT_FALSE(Waiting());
    ASSERT_TRUE(env.console.InterpCommand("EnableBF Sideways"));
    // An unknown mode prints EnableBF's help text, and an OpenBF with no name prints its own, each
    // behind a tab.
    EXPECT_TRUE(env.Said("\t [Read/Write]"));
    ASSERT_TRUE(env.console.InterpCommand("OpenBF"));
    EXPECT_TRUE(env.Said("\tNo Comment"));
}

TEST_F(StreamFile_ZTest, ADriveBusyOverTwoSecondsOnTheHeaderShowsIndexFour)
{
    static std::vector<s32> shown;
    shown.clear();
    DVDHandler::m_errReportCb = [](DVDHandler::DVDERR e) { shown.push_back(e); };
    BigFileWriter bf(2048);
    bf.Add("SFProbe", "A", Record("A", "", 1));
    Put("SLOW.DBR", bf);
    // Busy for 2.5 s during the header read: the handler reports DVDERR_BUSY before OpenBF
    // returns, and the load still goes on.
    HostDiscQueueCondition(DVD_STATE_BUSY, 2.5f);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Slow TestStreamAgent_Z"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], DVDHandler::DVDERR_BUSY);
    Update();
    EXPECT_EQ(Events("Load"), std::vector<std::string>{"Load 1"});
    DVDHandler::m_errReportCb = nullptr;
}

TEST_F(StreamFile_ZTest, OnlyWholeBlocksLoadAndTheRestIsSaidOnceAsUnread)
{
    // Blocks of 4,096 bytes: A and B in the first, C in the second.
    BigFileWriter bf(4096);
    bf.Add("SFProbe", "A", Record("A", "C", 1));
    bf.Add("SFProbe", "B", Record("B", "A", 2));
    bf.EndBlock();
    bf.Add("SFProbe", "C", Record("C", "B", 3));
    const std::vector<uint8_t> whole = bf.Bytes();
    // Header sector plus two blocks of 4096: 2048 + 8192 bytes.
    ASSERT_EQ(whole.size(), 2048u + 2 * 4096u);
    std::vector<uint8_t> padded = whole;
    // PADDED gets 2048 zero bytes after its blocks and loads all three records; CUT ends 1000
    // bytes into block 2, so only A and B load and A's link to C stays null.
    padded.resize(whole.size() + 2048, 0);                  // one sector more than the blocks
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 2048 + 4096 + 1000);   // inside block 2
    disc.Put("PADDED.DBR", std::string(padded.begin(), padded.end()));
    disc.Put("CUT.DBR", std::string(cut.begin(), cut.end()));
    const struct {
        const char* name;
        const char* said;
        std::vector<std::string> loads;
        std::vector<std::string> endLoads;
    } cases[] = {
        {"Padded", "StreamFile : PADDED.DBR: 2048 bytes after its last whole block are left unread",
         {"Load 1", "Load 2", "Load 3"}, {"EndLoad 1 linked", "EndLoad 2 linked", "EndLoad 3 linked"}},
        {"Cut", "StreamFile : CUT.DBR: 1000 bytes after its last whole block are left unread",
         {"Load 1", "Load 2"}, {"EndLoad 1 null", "EndLoad 2 linked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cm().CloseBigFile();
        // After the close, no handle may be left over from the previous case.
        cm().CheckHandles();
        gEvents.clear();
        ASSERT_TRUE(env.console.InterpCommand((std::string("OpenBF ") + c.name + " TestStreamAgent_Z").c_str()));
        EXPECT_TRUE(Waiting());
        // The unread bytes are reported during OpenBF, before any block streams.
        EXPECT_TRUE(env.Said(c.said)) << env.console.Text();
        for (int i = 0; i < 20 && (cm().IsLoadingBigFile() || Waiting()); ++i) {
            while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
            Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(Events("Load"), c.loads) << Joined();
        EXPECT_EQ(Events("EndLoad"), c.endLoads);
        EXPECT_EQ(Events("AfterEndLoad").size(), c.loads.size());
        EXPECT_EQ(Events("End@").size(), 1u);           // message 90: the script goes on
        EXPECT_TRUE(Events("Error").empty());
        EXPECT_FALSE(Waiting());
        EXPECT_EQ(env.TimesSaid(c.said), 1);
    }
}

// The host folder changes between two blocks of one load: the file deleted, or cut inside
// its second block. Neither mends itself: said once, aborted, and the script goes on.
TEST_F(StreamFile_ZTest, AFileChangedOnTheDiscWhileItStreamsIsSaidOnceAndAborted)
{
    BigFileWriter bf(2048);
    for (u32 i = 1; i <= 3; ++i) {
        bf.Add("SFProbe", "R" + std::to_string(i), Record("R" + std::to_string(i), "", i));
        bf.EndBlock();
    }
    const struct {
        const char* name;
        const char* file;
        void (*change)(const std::filesystem::path&);
        const char* said;
    } cases[] = {
        {"Deleted", "DELETED.DBR", [](const std::filesystem::path& p) { std::filesystem::remove(p); },
         "StreamFile : DELETED.DBR is no longer on the disc; the load is aborted"},
        {"Cut", "CUT.DBR", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 2048 + 2048 + 1000); },
         "StreamFile : CUT.DBR was cut short on the disc while it loaded; the load is aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cm().CloseBigFile();
        gEvents.clear();
        const std::string file = c.file;
        const std::vector<uint8_t> bytes = bf.Bytes();
        // Put returns the file's host path, so the case can change it on disc.
        const std::filesystem::path path = disc.Put(file, std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(env.console.InterpCommand((std::string("OpenBF ") + c.name + " TestStreamAgent_Z").c_str()));
        // The drive holds the second block's read while the file changes.
        while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
        // Block 1 is parsed and block 2's read is held busy while the file changes.
        HostDiscQueueCondition(DVD_STATE_BUSY, -1.0f);
        File()->Update(0.0f);
        ASSERT_EQ(Events("Load"), std::vector<std::string>{"Load 1"});
        // Deleted removes the file; Cut keeps the header, block 1 and 1000 bytes of block 2.
        c.change(path);
        HostDiscClearConditions();
        for (int i = 0; i < 20 && Waiting(); ++i) {
            while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
            Frame(1.0f / 60.0f);
        }
        EXPECT_FALSE(Waiting()) << Joined();
        EXPECT_EQ(env.TimesSaid(c.said), 1) << env.console.Text();
        EXPECT_EQ(Events("Load"), std::vector<std::string>{"Load 1"}) << Joined();
        EXPECT_EQ(Events("Aborted").size(), 1u) << Joined();
        // No End and no AfterEndLoad: the load aborted, and the console never reports the file as
        // loaded.
        EXPECT_TRUE(Events("End@").empty()) << Joined();
        EXPECT_TRUE(Events("AfterEndLoad").empty());
        EXPECT_FALSE(env.Said(" loaded, ")) << env.console.Text();
        EXPECT_FALSE(cm().IsLoadingBigFile());
        EXPECT_EQ(File()->GetBuffer(0), nullptr);
    }
}

TEST_F(StreamFile_ZTest, CloseBFWhileStreamingAbortsTheStreamFirst)
{
    // A live object whose handle value the first record carries as its link id: released
    // as a handle, that id would take a reference the object never gave.
    BaseObject_ZHdl victim = cm().NewObject(Name_Z("SFProbe"), Name_Z("Victim"));
    ASSERT_TRUE(victim.IsValid());
    // Its reference count is kept to show the abort leaves it untouched.
    const s32 victimCount = cm().GetCount(victim);
    PayloadWriter forged;
    forged.Name("A");
    // Record A's link field holds the victim's handle value instead of a name, followed by the
    // label 1.
    forged.U32(victim.GetValue());
    forged.U32(1);
    BigFileWriter bf(2048);
    bf.Add("SFProbe", "A", forged);
    bf.EndBlock();
    bf.Add("SFProbe", "B", Record("B", "A", 2));
    bf.EndBlock();
    bf.Add("SFProbe", "C", Record("C", "A", 3));
    Put("LEVEL.DBR", bf);
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Level TestStreamAgent_Z"));
    Update();
    Update();                                       // A and B are in; C's block is being read
    ASSERT_TRUE(cm().IsLoadingBigFile());
    ASSERT_EQ(Events("Load"), (std::vector<std::string>{"Load 1", "Load 2"}));
    EXPECT_TRUE(Waiting());

    // CloseBF while C's block is being read closes the big file and stops loading before it
    // returns.
    ASSERT_TRUE(env.console.InterpCommand("CloseBF"));
    EXPECT_FALSE(cm().IsBigFileOpen());
    EXPECT_FALSE(cm().IsLoadingBigFile());
    EXPECT_FALSE(File()->IsStreaming());
    // The abort path: EndLoad with null links, no AfterEndLoad, the list released.
    EXPECT_EQ(Events("EndLoad"), (std::vector<std::string>{"EndLoad 1 null", "EndLoad 2 null"}));
    EXPECT_TRUE(Events("AfterEndLoad").empty());
    EXPECT_EQ(cm().GetLoadedList().GetSize(), 0);
    EXPECT_TRUE(victim.IsValid());
    // Releasing A's unresolved link left the victim valid with the same count.
    EXPECT_EQ(cm().GetCount(victim), victimCount);
    // Message 95 releases the waiting script; the stream reads no further block.
    for (int i = 0; i < 3; ++i) {
        while (File()->GetStream().IsTransferring()) DVDGetDriveStatus();
        Frame(1.0f / 60.0f);
    }
    EXPECT_EQ(Events("Aborted@").size(), 1u) << Joined();
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Events("Load").size(), 2u);
    EXPECT_EQ(File()->GetBuffer(0), nullptr);
    // The handle check and the name lookups show none of the streamed records outlived the close.
    cm().CheckHandles();
    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cm().GetObjectByName(Name_Z(name)).IsValid());
    }
    // A later file loads as usual.
    gEvents.clear();
    // The same file opened again loads all three records in three updates.
    ASSERT_TRUE(env.console.InterpCommand("OpenBF Level TestStreamAgent_Z"));
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(Events("Load").size(), 3u) << Joined();
}

} // namespace
