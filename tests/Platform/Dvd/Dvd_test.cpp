/*
 * Checks the disc layer that maps game paths onto a host folder, along with the host file calls
 * built on it. Paths resolve to entry numbers without regard to case, separators or dot segments.
 * Any spelling that leaves the root, including through a symbolic link, is refused with a message,
 * both when resolved and again at open or read time. Synchronous reads enforce the drive's 32-byte
 * alignment and length rules. Asynchronous reads go through a queue served by a worker thread in
 * priority order, and under the virtual clock they finish only when the program waits for the
 * drive. Callbacks reach the test through globals, because they receive only a result and a file
 * info.
 */
#include "Dvd.h"
#include "HostDisc.h"
#include "Host.h"
#include "ScriptWriter.h"
#include "Support/FuzzCorpus.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Read buffers must be 32-byte aligned. The 256 bytes leave room for a 96-byte read plus a byte
// past it that must stay untouched.
struct alignas(32) Block {
    u8 bytes[256];
};

// Repeats A to Z, so the bytes at any offset are known and a read from the wrong place shows up.
std::string DvdPattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = (char)('A' + i % 26);
    return s;
}

TEST(Dvd, PathsResolveIgnoringCaseAndSeparators)
{
    TempDisc disc;
    disc.Put("Data/Hud/menu.txt", "m");
    // Resolving paths needs the disc's table, which is built from the root the TempDisc set up.
    DVDInit();
    s32 entry = DVDConvertPathToEntrynum("/DATA/HUD/MENU.TXT");
    ASSERT_GE(entry, 0);
    // Each spelling varies case, separator direction, doubled slashes or dot segments. The last
    // one climbs out of a folder NONE that does not exist, so dot-dot is resolved on the spelling
    // rather than on the host folders.
    for (const char* spelling : {"data/hud/menu.txt", "\\Data\\Hud\\Menu.Txt", "DATA//./HUD/MENU.TXT",
                                 "/DATA/NONE/../HUD/MENU.TXT"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(DVDConvertPathToEntrynum(spelling), entry);
    }
    EXPECT_EQ(DVDConvertPathToEntrynum("/DATA/HUD/NONE.TXT"), -1);
    EXPECT_EQ(DVDConvertPathToEntrynum(""), -1);
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);

    // A folder has an entry but does not open as a file.
    DVDFileInfo info;
    s32 folder = DVDConvertPathToEntrynum("/data/HUD");
    ASSERT_GE(folder, 0);
    // Folders get entry numbers so paths can pass through them, but opening one as a file fails.
    // So does an entry number that was never handed out.
    EXPECT_FALSE(DVDFastOpen(folder, &info));
    EXPECT_FALSE(DVDFastOpen(12345, &info));
}

TEST(Dvd, PathsLeavingTheRootAreRefusedWithAMessage)
{
    TempDisc disc;
    disc.Put("IN.TXT", "in");
    // Outside is a folder next to the disc root, so anything found there means a path escaped the
    // root.
    std::ofstream(disc.Outside() / "SECRET.TXT") << "secret";
    std::filesystem::create_directory_symlink(disc.Outside(), disc.Disc() / "UP");
    std::filesystem::create_symlink(disc.Outside() / "SECRET.TXT", disc.Disc() / "LINK.TXT");
    // A link whose target is still inside the root, kept to show that links as such are not
    // refused.
    std::filesystem::create_symlink(disc.Disc() / "IN.TXT", disc.Disc() / "INSIDE.TXT");

    // Each refused path must print both "refused" and its own reason, so the reason given for each
    // kind of escape is pinned down.
    const struct { const char* path; const char* why; } refused[] = {
        {"/../SECRET.TXT", "climbs out"},
        {"/A/../../SECRET.TXT", "climbs out"},
        {"C:/SECRET.TXT", "drive"},
        {"/UP/SECRET.TXT", "link"},
        {"/LINK.TXT", "link"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DVDConvertPathToEntrynum(c.path), -1);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("refused"), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
    }
    EXPECT_GE(DVDConvertPathToEntrynum("/INSIDE.TXT"), 0);   // a link inside the root is fine
}

TEST(Dvd, ALinkSwappedInAfterTheCheckReadsNothingOutside)
{
    // The disc checks a path once and keeps its entry; whatever is swapped in below the
    // root afterwards, a file or a folder becoming a link out, is refused at the open.
    namespace fs = std::filesystem;
    struct Case { const char* name; const char* path; const char* swapped; bool folder; bool openFirst; };
    const Case cases[] = {
        {"file swapped before the open", "/IN.TXT", "IN.TXT", false, false},
        {"folder swapped before the open", "/DIR/IN.TXT", "DIR", true, false},
        {"folder swapped between the open and the read", "/DIR/IN.TXT", "DIR", true, true},
        {"file swapped between the open and the read", "/IN.TXT", "IN.TXT", false, true},
    };
    // Each case uses a fresh disc, so a link left by an earlier case cannot affect the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDisc disc;
        disc.Put("IN.TXT", std::string(32, 'i'));
        disc.Put("DIR/IN.TXT", std::string(32, 'i'));
        fs::create_directories(disc.Outside() / "out");
        std::ofstream(disc.Outside() / "out" / "IN.TXT") << std::string(32, 's');
        // The entry is resolved while the path is still a plain file or folder, so this lookup
        // succeeds.
        const s32 entry = DVDConvertPathToEntrynum(c.path);
        ASSERT_GE(entry, 0);
        DVDFileInfo info;
        if (c.openFirst) { ASSERT_TRUE(DVDFastOpen(entry, &info)); }

        // Replaces the file or folder with a link out of the root after the entry was made.
        fs::remove_all(disc.Disc() / c.swapped);
        if (c.folder) fs::create_directory_symlink(disc.Outside() / "out", disc.Disc() / c.swapped);
        else fs::create_symlink(disc.Outside() / "out" / "IN.TXT", disc.Disc() / c.swapped);

        testing::internal::CaptureStderr();
        if (c.openFirst) {
            Block block;
            memset(block.bytes, 0, sizeof(block.bytes));
            // The read must fail, and none of the outside file's 's' bytes may reach the buffer.
            EXPECT_LT(DVDReadPrio(&info, block.bytes, 32, 0, 2), 0);
            EXPECT_EQ(std::string((char*)block.bytes, 32).find('s'), std::string::npos);
            DVDClose(&info);
        } else {
            EXPECT_FALSE(DVDFastOpen(entry, &info));
        }
        // The entry stays cached under the same number, so only the open-time check refuses it.
        EXPECT_EQ(DVDConvertPathToEntrynum(c.path), entry);   // the spelling is still known...
        EXPECT_FALSE(DVDOpen(c.path, &info));                   // ...and still refused
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("refused"), std::string::npos) << said;
        EXPECT_NE(said.find("a link leads out of the root"), std::string::npos) << said;
    }
}

TEST(Dvd, SynchronousReadsFollowTheDriveRules)
{
    TempDisc disc;
    const std::string bytes = DvdPattern(70);
    disc.Put("FILE.BIN", bytes);
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("/file.bin", &info));
    EXPECT_EQ(DVDGetLength(&info), 70u);

    Block block;
    memset(block.bytes, 0xEE, sizeof(block.bytes));
    // The last 32-byte piece may run past the end: the rest reads as zero.
    EXPECT_EQ(DVDReadPrio(&info, block.bytes, 96, 0, 2), 96);
    EXPECT_EQ(std::string((char*)block.bytes, 70), bytes);
    for (int i = 70; i < 96; ++i) EXPECT_EQ(block.bytes[i], 0) << i;
    EXPECT_EQ(block.bytes[96], 0xEE);
    EXPECT_EQ(DVDRead(&info, block.bytes, 32, 32), 32);
    EXPECT_EQ(std::string((char*)block.bytes, 32), bytes.substr(32, 32));

    const struct { void* addr; s32 length; s32 offset; s32 prio; } refused[] = {
        {block.bytes + 1, 32, 0, 2},   // misaligned buffer
        {block.bytes, 31, 0, 2},       // length not a multiple of 32
        {block.bytes, 32, 2, 2},       // offset not a multiple of 4
        {block.bytes, 128, 0, 2},      // past the end rounded up to 32
        {block.bytes, 32, 96, 2},
        {block.bytes, 32, 0, 4},       // no such priority
        {block.bytes, -32, 0, 2},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.length);
        testing::internal::CaptureStderr();
        EXPECT_LT(DVDReadPrio(&info, r.addr, r.length, r.offset, r.prio), 0);
        // Every refusal writes something to stderr, not just a return code.
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    }
    EXPECT_EQ(DVDSeekPrio(&info, 64, 1), 0);
    EXPECT_TRUE(DVDClose(&info));
    // With nothing queued or running, the drive reports that it has ended.
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

// The host folder may change under a running game: a deleted file is no longer found, and
// a file cut shorter since it was opened ends its reads short instead of padding them.
TEST(Dvd, FilesChangedOnTheHostAreSeenAsTheyAreNow)
{
    TempDisc disc;
    const std::string bytes = DvdPattern(200);
    const auto path = disc.Put("CHANGE.BIN", bytes);
    DVDInit();
    const s32 entry = DVDConvertPathToEntrynum("/change.bin");
    ASSERT_GE(entry, 0);
    DVDFileInfo info;
    ASSERT_TRUE(DVDFastOpen(entry, &info));
    EXPECT_EQ(DVDGetLength(&info), 200u);

    // The file is cut to 100 bytes after it was opened at 200.
    std::filesystem::resize_file(path, 100);
    Block block;
    memset(block.bytes, 0xEE, sizeof(block.bytes));
    // Reading 64 at offset 64 finds only 100 - 64 = 36 bytes. The count is 36 and the rest of the
    // buffer is zeroed rather than padded as a short last piece.
    EXPECT_EQ(DVDReadPrio(&info, block.bytes, 64, 64, 2), 36);     // 36 of 64: the read came back short
    EXPECT_EQ(DVDGetTransferredSize(&info), 36u);
    EXPECT_EQ(std::string((char*)block.bytes, 36), bytes.substr(64, 36));
    for (int i = 36; i < 64; ++i) EXPECT_EQ(block.bytes[i], 0) << i;
    // A read wholly inside the current length still returns its full 64.
    EXPECT_EQ(DVDReadPrio(&info, block.bytes, 64, 0, 2), 64);       // a whole piece still reads whole
    EXPECT_EQ(DVDGetTransferredSize(&info), 64u);
    EXPECT_TRUE(DVDClose(&info));

    std::filesystem::remove(path);
    // After the file is removed, no spelling of it resolves any more: the lookup checks the host
    // folder rather than only a stored table.
    EXPECT_EQ(DVDConvertPathToEntrynum("/change.bin"), -1);
    EXPECT_EQ(DVDConvertPathToEntrynum("/CHANGE.BIN"), -1);
    // The file is written again with a lowercase name, and an uppercase lookup finds it with its
    // new 5-byte length.
    disc.Put("change.bin", "again");                                // made again: found again
    const s32 again = DVDConvertPathToEntrynum("/CHANGE.BIN");
    ASSERT_GE(again, 0);
    ASSERT_TRUE(DVDFastOpen(again, &info));
    EXPECT_EQ(DVDGetLength(&info), 5u);
    EXPECT_TRUE(DVDClose(&info));
}

// Completions recorded by the asynchronous tests.
struct Log {
    // Guards every field below, because callbacks write them from the worker thread.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<DVDFileInfo*, s32>> done;
    // The thread the last held callback ran on, compared with the test's thread.
    std::thread::id thread;
    bool hold = false;   // the first callback waits until released
};
// Callbacks get only a result and a file info, so they reach the log through this global, set and
// cleared by each test.
Log* gDvdLog = nullptr;

// Records the completion and wakes the test. While hold is set it then keeps the worker inside
// this callback, so reads queued meanwhile cannot start.
void Completed(s32 result, DVDFileInfo* info)
{
    std::unique_lock<std::mutex> g(gDvdLog->lock);
    gDvdLog->thread = std::this_thread::get_id();
    gDvdLog->done.emplace_back(info, result);
    gDvdLog->changed.notify_all();
    // Waiting on the same condition variable releases the lock, so the test can take it to clear
    // hold and notify.
    gDvdLog->changed.wait(g, [] { return !gDvdLog->hold; });
}

// Records without holding (for callbacks that run on the calling thread).
void Noted(s32 result, DVDFileInfo* info)
{
    std::lock_guard<std::mutex> g(gDvdLog->lock);
    gDvdLog->done.emplace_back(info, result);
}

TEST(Dvd, AsynchronousReadsCompleteByPriorityOnTheWorker)
{
    TempDisc disc;
    disc.Put("A.BIN", DvdPattern(64));
    Log log;
    gDvdLog = &log;
    DVDInit();

    DVDFileInfo first, low, high, seek;
    for (DVDFileInfo* f : {&first, &low, &high, &seek}) ASSERT_TRUE(DVDOpen("/A.BIN", f));
    Block a, b, c;

    // The first read's callback holds the worker while the others queue up.
    log.hold = true;
    // Priority 2 is submitted alone, so the worker takes it at once and then blocks in its
    // callback.
    ASSERT_TRUE(DVDReadAsyncPrio(&first, a.bytes, 64, 0, Completed, 2));
    {
        std::unique_lock<std::mutex> g(log.lock);
        log.changed.wait(g, [&] { return log.done.size() == 1; });
    }
    // The command block has already ended, but the worker is still in the callback, so the drive
    // reports busy.
    EXPECT_EQ(DVDGetCommandBlockStatus(&first.cb), DVD_STATE_END);   // ended; its callback runs
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
    ASSERT_TRUE(DVDReadAsyncPrio(&low, b.bytes, 32, 32, Completed, 3));
    ASSERT_TRUE(DVDSeekAsyncPrio(&seek, 32, Completed, 2));
    // Queued last but with priority 0, the highest, so it must run first once the worker is free.
    ASSERT_TRUE(DVDReadAsyncPrio(&high, c.bytes, 32, 0, Completed, 0));
    EXPECT_EQ(DVDGetFileInfoStatus(&high), DVD_STATE_WAITING);
    // A file info's command block can hold only one request, so a second submit while it waits is
    // refused.
    EXPECT_FALSE(DVDReadAsyncPrio(&high, c.bytes, 32, 0, Completed, 0));   // its block is in use

    {
        std::lock_guard<std::mutex> g(log.lock);
        log.hold = false;
    }
    log.changed.notify_all();
    // Spins until the worker has run the whole queue and gone idle.
    while (DVDGetDriveStatus() != DVD_STATE_END) {}

    // First comes the held read, then the rest by priority, 0 before 2 before 3. Each read returns
    // its length and the seek returns 0.
    std::vector<std::pair<DVDFileInfo*, s32>> expected = {{&first, 64}, {&high, 32}, {&seek, 0}, {&low, 32}};
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ(log.done, expected);
    // Callbacks ran on the worker, not on the test's thread.
    EXPECT_NE(log.thread, std::this_thread::get_id());
    EXPECT_EQ(std::string((char*)a.bytes, 64), DvdPattern(64));
    EXPECT_EQ(std::string((char*)c.bytes, 32), DvdPattern(32));
    EXPECT_EQ(std::string((char*)b.bytes, 32), DvdPattern(64).substr(32));
    gDvdLog = nullptr;
}

TEST(Dvd, CancelAndCloseDropAQueuedRead)
{
    TempDisc disc;
    disc.Put("A.BIN", DvdPattern(32));
    Log log;
    gDvdLog = &log;
    DVDFileInfo busy, queued, closed;
    for (DVDFileInfo* f : {&busy, &queued, &closed}) ASSERT_TRUE(DVDOpen("/A.BIN", f));
    Block a, b, c;

    log.hold = true;
    // Priority 0 starts at once and holds the worker, so the two reads queued next cannot begin.
    ASSERT_TRUE(DVDReadAsyncPrio(&busy, a.bytes, 32, 0, Completed, 0));
    {
        std::unique_lock<std::mutex> g(log.lock);
        log.changed.wait(g, [&] { return log.done.size() == 1; });
    }
    ASSERT_TRUE(DVDReadAsyncPrio(&queued, b.bytes, 32, 0, Noted, 1));
    ASSERT_TRUE(DVDReadAsyncPrio(&closed, c.bytes, 32, 0, Noted, 1));

    // The worker is held: both are certainly still queued.
    EXPECT_EQ(DVDCancel(&queued.cb), 0);
    EXPECT_EQ(DVDGetFileInfoStatus(&queued), DVD_STATE_CANCELED);
    // Closing a file with a read still queued cancels that read.
    EXPECT_TRUE(DVDClose(&closed));
    EXPECT_EQ(DVDGetFileInfoStatus(&closed), DVD_STATE_CANCELED);
    {
        std::lock_guard<std::mutex> g(log.lock);
        log.hold = false;
    }
    log.changed.notify_all();
    while (DVDGetDriveStatus() != DVD_STATE_END) {}
    std::lock_guard<std::mutex> g(log.lock);
    // Two entries: the held read and the canceled one, which Noted recorded. The read dropped by
    // the close leaves no entry.
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[1], std::make_pair(&queued, (s32)DVD_RESULT_CANCELED));
    gDvdLog = nullptr;
}

// Reads the file 32 bytes at a time, each read started by the previous one's callback.
struct DvdChain {
    Block block;
    std::string got;
    // Atomic because the worker sets it and the test thread polls it.
    std::atomic<bool> finished{false};
};
DvdChain* gChain = nullptr;

// Starts the next 32-byte read from inside the previous one's callback. It stops on a short or
// failed result, at the end of the file, or when the next submit is refused.
void NextPiece(s32 result, DVDFileInfo* info)
{
    if (result != 32) {
        gChain->finished = true;
        return;
    }
    gChain->got.append((char*)gChain->block.bytes, 32);
    // The next offset is the number of bytes gathered so far: 32, 64, 96, and 128 ends a 128-byte
    // file after four reads.
    const s32 offset = (s32)gChain->got.size();
    if (offset >= (s32)info->length || !DVDReadAsyncPrio(info, gChain->block.bytes, 32, offset, NextPiece, 2))
        gChain->finished = true;
}

TEST(Dvd, ACallbackMayStartTheNextReadOnItsFile)
{
    TempDisc disc;
    disc.Put("CHAIN.BIN", DvdPattern(128));
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("/CHAIN.BIN", &info));
    DvdChain chain;
    gChain = &chain;
    ASSERT_TRUE(DVDReadAsyncPrio(&info, chain.block.bytes, 32, 0, NextPiece, 2));
    while (!chain.finished) std::this_thread::yield();
    // The last callback has returned, but the worker may not have gone idle yet, so the test waits
    // for that too.
    while (DVDGetDriveStatus() != DVD_STATE_END) {}
    EXPECT_EQ(chain.got, DvdPattern(128));
    DVDClose(&info);
    gChain = nullptr;
}

// Under the virtual clock a read ends when the program waits for the drive (the frame's end,
// a synchronous read, a poll of the drive's status), however long the host takes meanwhile:
// runs repeat. Without it the worker reads at once.
TEST(Dvd, UnderTheVirtualClockReadsEndWhenTheDriveIsWaitedFor)
{
    // Resets first so the virtual clock starts from a known state, and again at the end so it does
    // not reach other tests.
    HostResetForTests();
    HostConfig().virtualClock = true;
    TempDisc disc;
    disc.Put("A.BIN", DvdPattern(64));
    DVDInit();
    DVDFileInfo a, b, c;
    for (DVDFileInfo* f : {&a, &b, &c}) ASSERT_TRUE(DVDOpen("/A.BIN", f));
    Block x, y, z;

    ASSERT_TRUE(DVDReadAsyncPrio(&a, x.bytes, 64, 0, nullptr, 2));
    // Gives a free-running worker ample time. Under the virtual clock the read must still be
    // waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(DVDGetCommandBlockStatus(&a.cb), DVD_STATE_WAITING) << "the read ran in the middle of the frame";
    // The end of a frame counts as waiting for the drive, so the queued read ends here.
    HostEndFrame();
    EXPECT_EQ(DVDGetCommandBlockStatus(&a.cb), DVD_STATE_END);
    EXPECT_EQ(std::string((char*)x.bytes, 64), DvdPattern(64));

    // A synchronous read: what was queued before it ends with it, whatever its priority.
    ASSERT_TRUE(DVDReadAsyncPrio(&b, y.bytes, 32, 32, nullptr, 3));
    // A synchronous read first finishes everything already queued, even the lower-priority 3.
    EXPECT_EQ(DVDReadPrio(&c, z.bytes, 32, 0, 2), 32);
    EXPECT_EQ(DVDGetCommandBlockStatus(&b.cb), DVD_STATE_END);
    EXPECT_EQ(std::string((char*)y.bytes, 32), DvdPattern(64).substr(32));

    // A loop polling the drive for a read's end ends.
    ASSERT_TRUE(DVDReadAsyncPrio(&a, x.bytes, 32, 0, nullptr, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&a.cb), DVD_STATE_WAITING);
    // Polling the drive status counts as waiting, so this loop ends instead of spinning forever.
    while (DVDGetDriveStatus() != DVD_STATE_END) {}
    EXPECT_EQ(DVDGetCommandBlockStatus(&a.cb), DVD_STATE_END);

    // Closing a file drops its queued read, which never ran.
    ASSERT_TRUE(DVDReadAsyncPrio(&b, y.bytes, 32, 0, nullptr, 2));
    EXPECT_TRUE(DVDClose(&b));
    // The queued read never ran: closing marks it canceled.
    EXPECT_EQ(DVDGetCommandBlockStatus(&b.cb), DVD_STATE_CANCELED);

    HostConfig().virtualClock = false;
    // Without the virtual clock the worker runs the read by itself, so only the block's status is
    // polled.
    ASSERT_TRUE(DVDReadAsyncPrio(&c, z.bytes, 32, 32, nullptr, 2));
    while (DVDGetCommandBlockStatus(&c.cb) != DVD_STATE_END) std::this_thread::yield();
    for (DVDFileInfo* f : {&a, &c}) DVDClose(f);
    HostResetForTests();
}

TEST(HostDisc, RootMustBeAFolder)
{
    TempDisc disc;
    std::string before = HostDiscGetRoot();
    // A TempDisc sets the disc root to its folder, in canonical form.
    EXPECT_EQ(before, std::filesystem::canonical(disc.Disc()).string());
    testing::internal::CaptureStderr();
    // A missing folder cannot be a root. The call fails with a message and the previous root
    // stays.
    EXPECT_FALSE(HostDiscSetRoot((disc.Outside() / "missing").c_str()));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(std::string(HostDiscGetRoot()), before);
}

TEST(HostDisc, HostFilesStayInsideTheirRoots)
{
    TempDisc disc;
    disc.Put("Dir/Read.txt", "text");
    std::filesystem::create_directories(disc.Outside() / "w");
    // Writes go to this separate root. Reads still come from the disc root.
    ASSERT_TRUE(HostDiscSetWriteRoot((disc.Outside() / "w").c_str()));
    std::filesystem::create_directories(disc.Outside() / "w" / "Out");

    HostFile_Z* f = HostFileOpen("/DIR/READ.TXT", "rb");
    ASSERT_NE(f, nullptr);
    HostFileClose(f);

    // The existing folder Out matches by case, while the new file keeps the case given.
    f = HostFileOpen("/out/New.bin", "wb");   // folder matched ignoring case, name kept
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(HostFileWrite(f, "x", 1), 1u);
    HostFileClose(f);
    EXPECT_EQ(TempDisc::Slurp(disc.Outside() / "w" / "Out" / "New.bin"), "x");

    // A link planted in the write root is never written through.
    std::filesystem::create_symlink(disc.Outside() / "victim", disc.Outside() / "w" / "Trap.bin");
    testing::internal::CaptureStderr();
    EXPECT_EQ(HostFileOpen("/Trap.bin", "wb"), nullptr);
    EXPECT_EQ(HostFileOpen("/../escape.bin", "wb"), nullptr);
    EXPECT_EQ(HostFileOpen("/../SECRET", "rb"), nullptr);
    // Append mode into a folder that does not exist fails instead of creating the folder.
    EXPECT_EQ(HostFileOpen("/NoFolder/x.bin", "ab"), nullptr);
    // Only swallows the refusal messages. They are not checked here.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(disc.Outside() / "victim"));
    EXPECT_FALSE(std::filesystem::exists(disc.Outside() / "escape.bin"));
    // Clears the write root so later tests write under the disc root again.
    HostDiscSetWriteRoot(nullptr);
}

TEST(HostDisc, HostFilesReadWriteSeekAndTellTheirSize)
{
    TempDisc disc;
    disc.Put("Data.bin", "0123456789");
    HostFile_Z* f = HostFileOpen("/Data.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(HostFileSize(f), 10);
    char buf[16] = {};
    EXPECT_EQ(HostFileRead(f, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Asking for the size leaves the read position at 4, so the next read goes on from there.
    EXPECT_EQ(HostFileSize(f), 10);                   // the position stays
    EXPECT_EQ(HostFileRead(f, buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "45");
    // From position 6, -3 goes back to 3, so the next two bytes read are 3 and 4.
    EXPECT_TRUE(HostFileSeek(f, -3, HOST_SEEK_CUR));
    EXPECT_EQ(HostFileRead(f, buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "34");
    EXPECT_TRUE(HostFileSeek(f, 8, HOST_SEEK_SET));
    // From 8, only the two bytes before the end are left, whatever length is asked for.
    EXPECT_EQ(HostFileRead(f, buf, sizeof(buf)), 2u);  // fewer at the end
    EXPECT_TRUE(HostFileSeek(f, -1, HOST_SEEK_END));
    EXPECT_EQ(HostFileRead(f, buf, 1), 1u);
    EXPECT_EQ(buf[0], '9');
    EXPECT_FALSE(HostFileSeek(f, 0, 7));               // no such origin
    HostFileClose(f);

    // With no write root set, writes land in the disc folder itself, where Slurp finds them.
    f = HostFileOpen("/Out.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(HostFileWrite(f, "abc", 3), 3u);
    EXPECT_EQ(HostFileSize(f), 3);
    // Flushing makes the bytes visible on the host before the file is closed.
    EXPECT_TRUE(HostFileFlush(f));
    EXPECT_EQ(TempDisc::Slurp(disc.Disc() / "Out.bin"), "abc");
    HostFileClose(f);
    // Append mode keeps the three bytes already there and adds after them.
    f = HostFileOpen("/Out.bin", "ab");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(HostFileWrite(f, "de", 2), 2u);
    HostFileClose(f);
    EXPECT_EQ(TempDisc::Slurp(disc.Disc() / "Out.bin"), "abcde");
    HostFileClose(nullptr);                             // nothing
}

// The seed corpus of fuzz/disc_path: one path a line, as the data kit writes script lines;
// the names are those of the target's own disc.
TEST(Dvd, FuzzSeedCorpusIsWhatTheDataKitWrites)
{
    // Joins the paths with newlines and returns the text as bytes: one seed file's contents.
    auto lines = [](const std::vector<std::string>& paths) {
        const std::string text = ScriptText(paths, "\n");
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // The three seeds cover spellings that should resolve, paths that leave the root, and write
    // paths, including a link and dot-dot escapes.
    ExpectCorpusIsWritten(
        "disc_path",
        {{"spellings", lines({"/A.TXT", "a.txt", "\\Sub\\deep\\c.bin", "/Sub/./Deep/../Deep/C.BIN", "In.txt", "Sub"})},
         {"outside", lines({"/../SECRET.TXT", "Link.txt", "Up/A.TXT", "Rel.txt", "C:/x", "Pipe", "Empty/"})},
         {"writes", lines({"Out/new.bin", "Trap.bin", "UpW/A.TXT", "/Out/../../x.bin", "out/NEW.BIN"})}});
}

}
