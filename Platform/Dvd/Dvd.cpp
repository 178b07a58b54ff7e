// The disc stand-in: an entry table of resolved host files and one worker thread that
// runs the queued commands by priority. Every field of a command block that the worker
// writes is written under the drive lock and read through DVDGetCommandBlockStatus.
// Under the virtual clock the worker takes a command only while someone waits for the drive
// (the frame's end, a synchronous command, a poll of the drive's status), and such a wait
// lasts until the drive has run all it holds: when a read ends then follows the program's
// order alone, never the host's speed, and runs repeat.
#include "Dvd.h"
#include "DiscRoot.h"
#include "HostDisc.h"
#include "Host.h"
#include "Os.h"
#include "../Host/HostInternal.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum : s32 { CMD_READ = 1, CMD_SEEK = 2 };
constexpr int PRIORITIES = 4;

// A drive state held for a while (HostDiscQueueCondition).
struct Condition {
    s32     state;
    s64     ticks;      // < 0: until cleared
    s64     start;      // set when the condition becomes the current one
};

struct Entry {
    std::string hostPath;
    std::string root;       // the disc root it was found below: every open is checked against it
    bool        folder;
};

struct Drive {
    std::mutex                   lock;
    std::condition_variable      work;       // the worker waits for commands
    std::condition_variable      done;       // callers wait for commands to end
    std::deque<DVDCommandBlock*> queues[PRIORITIES];
    DVDCommandBlock*             running = nullptr;
    bool                         runningCallback = false;    // its completion callback may still run
    bool                         stop = false;
    bool                         gated = false;    // the virtual clock's gate applies
    u32                          openers = 0;      // waits holding the gate open
    std::thread                  worker;

    std::vector<Entry>           entries;    // entry number = index
    std::map<std::string, s32>   bySpelling; // root + '|' + the upper-cased disc path
    std::map<std::string, s32>   byHost;     // one entry per host file (its real path)

    std::deque<Condition>        conditions;  // the front one holds the drive
    u32                          failTransfers = 0;

    ~Drive()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            stop = true;
        }
        work.notify_all();
        if (worker.joinable()) worker.join();
    }
};

Drive& TheDrive()
{
    static Drive drive;
    return drive;
}

// The state the conditions hold the drive in at time now (expired ones are dropped);
// timed is set when that condition ends by itself.
s32 ConditionLocked(Drive& d, s64 now, bool* timed = nullptr)
{
    while (!d.conditions.empty()) {
        Condition& c = d.conditions.front();
        if (c.ticks < 0 || now < c.start + c.ticks) {
            if (timed) *timed = c.ticks >= 0;
            return c.state;
        }
        const s64 end = c.start + c.ticks;
        d.conditions.pop_front();
        if (!d.conditions.empty()) d.conditions.front().start = end;
    }
    return DVD_STATE_END;
}

// A poll made while a timed condition holds: the virtual clock moves on (see HostDisc.h).
void PolledLocked(Drive& d)
{
    bool timed = false;
    if (ConditionLocked(d, OSGetTime(), &timed) != DVD_STATE_END && timed && HostConfig().virtualClock)
        HostSetTime((u64)OSGetTime() + OSMillisecondsToTicks(1));
}

bool Queued(const Drive& d)
{
    for (const auto& q : d.queues)
        if (!q.empty()) return true;
    return false;
}

bool AllowedLocked(const Drive& d)
{
    return !d.gated || d.openers > 0;
}

bool RemoveQueued(Drive& d, DVDCommandBlock* block)
{
    for (auto& q : d.queues) {
        auto it = std::find(q.begin(), q.end(), block);
        if (it != q.end()) {
            q.erase(it);
            return true;
        }
    }
    return false;
}

// Reads length bytes at offset; bytes past fileLength (the length at open) read as zero.
// A file cut shorter since it was opened gives a short transfer: the bytes it still had.
s32 HostRead(const Entry& entry, void* addr, u32 length, u32 offset, u32 fileLength)
{
    int fd = discroot::OpenReadWithin(entry.root, entry.hostPath, "DVD");
    if (fd < 0) return DVD_RESULT_FATAL_ERROR;
    u8* dst = static_cast<u8*>(addr);
    u32 done = 0;
    while (done < length) {
        ssize_t n = pread(fd, dst + done, length - done, (off_t)offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return DVD_RESULT_FATAL_ERROR;
        }
        if (n == 0) break;
        done += (u32)n;
    }
    close(fd);
    memset(dst + done, 0, length - done);
    const u32 expected = offset < fileLength ? std::min(length, fileLength - offset) : 0;
    return (s32)(done < expected ? done : length);
}

void WorkerLoop(Drive* d)
{
    std::unique_lock<std::mutex> g(d->lock);
    for (;;) {
        d->work.wait(g, [d] { return d->stop || (Queued(*d) && AllowedLocked(*d)); });
        if (d->stop) return;
        DVDCommandBlock* block = nullptr;
        for (auto& q : d->queues) {
            if (!q.empty()) {
                block = q.front();
                q.pop_front();
                break;
            }
        }
        d->running = block;
        d->runningCallback = reinterpret_cast<DVDFileInfo*>(block)->callback || block->callback;
        block->state = DVD_STATE_BUSY;
        d->done.notify_all();     // a wait ends when a condition holds the command taken
        // A held drive runs nothing until the condition ends (and, gated, someone waits again).
        while (!d->stop && (ConditionLocked(*d, OSGetTime()) != DVD_STATE_END || !AllowedLocked(*d)))
            d->work.wait_for(g, std::chrono::milliseconds(1));
        if (d->stop) return;
        const bool fail = d->failTransfers > 0;
        if (fail) --d->failTransfers;
        DVDFileInfo* info = reinterpret_cast<DVDFileInfo*>(block);
        const s32 command = block->command;
        void* addr = block->addr;
        const u32 length = block->length, offset = block->offset, fileLength = info->length;
        const Entry entry = info->startAddr < d->entries.size() ? d->entries[info->startAddr] : Entry{};
        DVDCallback fileCb = info->callback;
        DVDCBCallback blockCb = block->callback;
        g.unlock();

        s32 result = DVD_RESULT_GOOD;
        if (fail) result = DVD_RESULT_FATAL_ERROR;
        else if (command == CMD_READ) result = entry.hostPath.empty() ? DVD_RESULT_FATAL_ERROR : HostRead(entry, addr, length, offset, fileLength);

        g.lock();
        block->transferredSize = result > 0 ? (u32)result : 0;
        block->state = result < 0 ? DVD_STATE_FATAL_ERROR : DVD_STATE_END;
        d->done.notify_all();
        g.unlock();
        // The drive stays busy until the callback returns, as it would at interrupt level.
        if (fileCb) fileCb(result, info);
        else if (blockCb) blockCb(result, block);
        g.lock();
        d->running = nullptr;
        d->done.notify_all();
    }
}

void StartLocked(Drive& d)
{
    if (!d.worker.joinable()) d.worker = std::thread(WorkerLoop, &d);
}

bool OnWorker(const Drive& d)
{
    return std::this_thread::get_id() == d.worker.get_id();
}

// Holds the gate open until done() and, gated, until the drive has run all it holds or a
// condition holds the command it took: the gate closes between two commands, never while
// the worker could be taking one.
template <class Done>
void WaitOpenLocked(Drive& d, std::unique_lock<std::mutex>& g, Done done)
{
    d.gated = HostConfig().virtualClock;
    ++d.openers;
    d.work.notify_all();
    HostThreadDriveWait(true);
    d.done.wait(g, [&] {
        if (!done()) return false;
        if (d.stop || !d.gated) return true;
        if (!d.running) return !Queued(d);
        return ConditionLocked(d, OSGetTime()) != DVD_STATE_END;
    });
    HostThreadDriveWait(false);
    --d.openers;
}

// Takes a block out of the drive: a queued command is dropped, a running one waited
// for (not from a callback, which runs on the worker itself).
void ReleaseLocked(Drive& d, std::unique_lock<std::mutex>& g, DVDCommandBlock* block)
{
    if (RemoveQueued(d, block)) {
        block->state = DVD_STATE_CANCELED;
        d.done.notify_all();
    }
    if (!OnWorker(d) && d.running == block) WaitOpenLocked(d, g, [&] { return d.running != block; });
}

bool ValidOpenFile(Drive& d, const DVDFileInfo* info)
{
    return info && info->startAddr < d.entries.size() && !d.entries[info->startAddr].folder;
}

BOOL Submit(DVDFileInfo* info, s32 command, void* addr, s32 length, s32 offset, DVDCallback cb, s32 prio,
            const char* who)
{
    Drive& d = TheDrive();
    if (prio < 0 || prio >= PRIORITIES) {
        OSReport("%s: priority %d refused\n", who, (int)prio);
        return 0;
    }
    if (offset < 0 || length < 0) {
        OSReport("%s: negative offset or length refused\n", who);
        return 0;
    }
    std::lock_guard<std::mutex> g(d.lock);
    if (!ValidOpenFile(d, info)) {
        OSReport("%s: the file is not open\n", who);
        return 0;
    }
    const u64 end = (u64)offset + (command == CMD_READ ? (u64)length : 0);
    const u64 limit = command == CMD_READ ? ((u64)info->length + 31) / 32 * 32 : info->length;
    if (command == CMD_READ) {
        if (((uintptr_t)addr % DVD_READ_ALIGN) != 0 || (length % DVD_READ_ALIGN) != 0 ||
            (offset % DVD_OFFSET_ALIGN) != 0) {
            OSReport("%s: %d bytes at %d into %p break the drive's alignment rules\n", who, (int)length,
                     (int)offset, addr);
            return 0;
        }
    }
    if (end > limit) {
        OSReport("%s: %d bytes at %d lie past the end of a file of %u bytes\n", who, (int)length, (int)offset,
                 (unsigned)info->length);
        return 0;
    }
    DVDCommandBlock* block = &info->cb;
    // A block whose command has ended may be reused, also from its own callback, but not
    // from another thread while that callback may still read it.
    if (block->state == DVD_STATE_WAITING || block->state == DVD_STATE_BUSY ||
        (d.running == block && d.runningCallback && !OnWorker(d))) {
        OSReport("%s: the file's command block is still in use\n", who);
        return 0;
    }
    block->command = command;
    block->addr = addr;
    block->length = (u32)length;
    block->offset = (u32)offset;
    block->transferredSize = 0;
    block->priority = prio;
    block->callback = nullptr;
    block->state = DVD_STATE_WAITING;
    info->callback = cb;
    d.gated = HostConfig().virtualClock;
    d.queues[prio].push_back(block);
    StartLocked(d);
    d.work.notify_one();
    return 1;
}

s32 WaitResult(DVDFileInfo* info)
{
    Drive& d = TheDrive();
    std::unique_lock<std::mutex> g(d.lock);
    DVDCommandBlock* block = &info->cb;
    if (OnWorker(d)) {
        // A completion callback cannot wait for the worker it runs on.
        OSReport("DVD: a synchronous command inside a completion callback is refused\n");
        RemoveQueued(d, block);
        block->state = DVD_STATE_CANCELED;
        return DVD_RESULT_FATAL_ERROR;
    }
    // Until its callback has returned the block still belongs to the drive: wait for that
    // too, so the caller may issue its next command at once.
    WaitOpenLocked(d, g, [&d, block] {
        return block->state != DVD_STATE_WAITING && block->state != DVD_STATE_BUSY && d.running != block;
    });
    if (block->state == DVD_STATE_END) return (s32)block->transferredSize;
    return block->state == DVD_STATE_CANCELED ? DVD_RESULT_CANCELED : DVD_RESULT_FATAL_ERROR;
}

}

extern "C" void DVDInit(void)
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    StartLocked(d);
}

extern "C" s32 DVDConvertPathToEntrynum(const char* path)
{
    if (!path || !*path) return -1;
    std::string disc(path);
    for (char& c : disc) {
        c = (char)toupper((unsigned char)c);
        if (c == '\\') c = '/';
    }
    const std::string root = discroot::DiscRoot();
    const std::string key = root + '|' + disc;
    Drive& d = TheDrive();
    {
        std::lock_guard<std::mutex> g(d.lock);
        auto it = d.bySpelling.find(key);
        if (it != d.bySpelling.end()) {
            // The host folder may change under the game: a file deleted since is looked up anew.
            const Entry& e = d.entries[it->second];
            struct stat now;
            if (stat(e.hostPath.c_str(), &now) == 0 && S_ISDIR(now.st_mode) == e.folder) return it->second;
            d.bySpelling.erase(it);
        }
    }
    std::string hostPath;
    if (discroot::Resolve(root, disc.c_str(), false, hostPath, "DVD") != discroot::Lookup::Found) return -1;
    // What the path leads to now, checked on the opened object itself.
    struct stat st;
    std::string file;
    const int fd = discroot::OpenReadWithin(root, hostPath, "DVD", &file);
    if (fd < 0) return -1;
    const bool known = fstat(fd, &st) == 0;
    close(fd);
    if (!known) return -1;

    // One entry per file, however it is reached (spellings, links inside the disc).
    std::lock_guard<std::mutex> g(d.lock);
    s32 entry;
    auto it = d.byHost.find(file);
    if (it != d.byHost.end()) {
        entry = it->second;
        d.entries[entry].folder = S_ISDIR(st.st_mode);     // it may have been made again as the other kind
    } else {
        entry = (s32)d.entries.size();
        d.entries.push_back({file, root, S_ISDIR(st.st_mode)});
        d.byHost.emplace(file, entry);
    }
    d.bySpelling.emplace(key, entry);
    return entry;
}

extern "C" BOOL DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo)
{
    if (!fileInfo || entrynum < 0) return 0;
    Drive& d = TheDrive();
    Entry e;
    {
        std::lock_guard<std::mutex> g(d.lock);
        if ((size_t)entrynum >= d.entries.size() || d.entries[entrynum].folder) return 0;
        e = d.entries[entrynum];
    }
    // NOTE: the entry was checked when it was made; a link swapped in since is caught here.
    struct stat st;
    const int fd = discroot::OpenReadWithin(e.root, e.hostPath, "DVD");
    if (fd < 0) return 0;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!regular) return 0;
    if ((u64)st.st_size > 0xFFFFFFE0ull) {
        OSReport("DVD: %s is too big for a disc file\n", e.hostPath.c_str());
        return 0;
    }
    std::unique_lock<std::mutex> g(d.lock);
    ReleaseLocked(d, g, &fileInfo->cb);
    memset(fileInfo, 0, sizeof(*fileInfo));
    fileInfo->startAddr = (u32)entrynum;
    fileInfo->length = (u32)st.st_size;
    fileInfo->cb.state = DVD_STATE_END;
    return 1;
}

extern "C" BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo)
{
    s32 entry = DVDConvertPathToEntrynum(path);
    return entry >= 0 && DVDFastOpen(entry, fileInfo);
}

extern "C" s32 DVDCancel(DVDCommandBlock* block)
{
    if (!block) return 0;
    Drive& d = TheDrive();
    DVDCallback fileCb = nullptr;
    DVDCBCallback blockCb = nullptr;
    {
        std::unique_lock<std::mutex> g(d.lock);
        if (RemoveQueued(d, block)) {
            block->state = DVD_STATE_CANCELED;
            fileCb = reinterpret_cast<DVDFileInfo*>(block)->callback;
            blockCb = block->callback;
            d.done.notify_all();
        } else if (!OnWorker(d) && d.running == block) {
            WaitOpenLocked(d, g, [&] { return d.running != block; });
        }
    }
    // A cancelled command's callback runs on the cancelling thread.
    if (fileCb) fileCb(DVD_RESULT_CANCELED, reinterpret_cast<DVDFileInfo*>(block));
    else if (blockCb) blockCb(DVD_RESULT_CANCELED, block);
    return 0;
}

extern "C" BOOL DVDClose(DVDFileInfo* fileInfo)
{
    if (!fileInfo) return 0;
    Drive& d = TheDrive();
    std::unique_lock<std::mutex> g(d.lock);
    ReleaseLocked(d, g, &fileInfo->cb);
    return 1;
}

extern "C" BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback,
                                 s32 prio)
{
    return Submit(fileInfo, CMD_READ, addr, length, offset, callback, prio, "DVDReadAsyncPrio");
}

extern "C" s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio)
{
    if (!Submit(fileInfo, CMD_READ, addr, length, offset, nullptr, prio, "DVDReadPrio"))
        return DVD_RESULT_FATAL_ERROR;
    return WaitResult(fileInfo);
}

extern "C" BOOL DVDSeekAsyncPrio(DVDFileInfo* fileInfo, s32 offset, DVDCallback callback, s32 prio)
{
    return Submit(fileInfo, CMD_SEEK, nullptr, 0, offset, callback, prio, "DVDSeekAsyncPrio");
}

extern "C" s32 DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32 prio)
{
    if (!Submit(fileInfo, CMD_SEEK, nullptr, 0, offset, nullptr, prio, "DVDSeekPrio")) return DVD_RESULT_FATAL_ERROR;
    s32 r = WaitResult(fileInfo);
    return r < 0 ? r : DVD_RESULT_GOOD;
}

extern "C" s32 DVDGetDriveStatus(void)
{
    Drive& d = TheDrive();
    s32 state;
    {
        std::unique_lock<std::mutex> g(d.lock);
        // NOTE: gated, asking the drive lets it run what it holds first, so the answer (and
        // a loop polling it for a read's end) follows the program's order.
        if (HostConfig().virtualClock && !OnWorker(d) && (d.running || Queued(d))) WaitOpenLocked(d, g, [] { return true; });
        state = ConditionLocked(d, OSGetTime());
        PolledLocked(d);
        if (state == DVD_STATE_END && (d.running || Queued(d))) state = DVD_STATE_BUSY;
    }
    if (state != DVD_STATE_END) std::this_thread::yield();
    return state;
}

extern "C" u32 DVDGetTransferredSize(const DVDFileInfo* fileInfo)
{
    if (!fileInfo) return 0;
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    return fileInfo->cb.transferredSize;
}

extern "C" s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block)
{
    if (!block) return DVD_STATE_FATAL_ERROR;
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    const s32 held = ConditionLocked(d, OSGetTime());
    PolledLocked(d);
    // The command the drive holds reports the drive's condition; one that has ended, its end.
    if (d.running == block && block->state == DVD_STATE_BUSY && held != DVD_STATE_END && held != DVD_STATE_BUSY)
        return held;
    return block->state;
}

namespace {
std::atomic<BOOL> sAutoFatalMessaging{1};
}

extern "C" void DVDSetAutoFatalMessaging(BOOL on) { sAutoFatalMessaging = on ? 1 : 0; }
extern "C" BOOL DVDGetAutoFatalMessaging(void) { return sAutoFatalMessaging; }

// ---- Drive conditions (HostDisc.h) ----------------------------------------------------

namespace {

void QueueConditionLocked(Drive& d, s32 state, f32 seconds)
{
    const s64 now = OSGetTime();
    ConditionLocked(d, now);    // drop what has ended, so a new front starts now
    Condition c{state, seconds < 0.0f ? -1 : (s64)((double)seconds * OS_TIMER_CLOCK), now};
    d.conditions.push_back(c);
    d.work.notify_all();
    d.done.notify_all();
}

} // namespace

void HostDiscQueueCondition(s32 state, f32 seconds)
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    QueueConditionLocked(d, state, seconds);
}

void HostDiscSetCondition(s32 state, f32 seconds)
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    d.conditions.clear();
    QueueConditionLocked(d, state, seconds);
}

void HostQueueDiscConditions(u32 frame)
{
    for (const HostDiscCondition_Z& c : HostConfig().discConditions)
        if (c.frame == frame) HostDiscQueueCondition(c.state, c.seconds);
}

void HostDiscClearConditions(void)
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    d.conditions.clear();
    d.work.notify_all();
}

s32 HostDiscGetCondition(void)
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    return ConditionLocked(d, OSGetTime());
}

void HostDiscFailTransfers(u32 n)
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    d.failTransfers = n;
}

void HostDiscSettle()
{
    Drive& d = TheDrive();
    std::unique_lock<std::mutex> g(d.lock);
    if (OnWorker(d)) return;
    WaitOpenLocked(d, g, [&d] {
        return d.stop || (!d.running && !Queued(d)) || ConditionLocked(d, OSGetTime()) != DVD_STATE_END;
    });
}

void HostDiscResetForTests()
{
    Drive& d = TheDrive();
    std::lock_guard<std::mutex> g(d.lock);
    d.conditions.clear();
    d.failTransfers = 0;
    d.gated = false;
    d.work.notify_all();
}
