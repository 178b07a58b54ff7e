// The flash file system on a host folder. Every path is walked one directory at a time
// from the root with O_NOFOLLOW, so neither ".." nor a symbolic link can lead out of it;
// the last component is then used relative to its directory's descriptor.
#include "Nand.h"
#include "Host.h"
#include "../Host/HostInternal.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The banner record is built through a raw byte pointer in NANDInitBanner and stored as a flat
// block, so its size must equal NAND_BANNER_SIZE with the most icons allowed.
static_assert(sizeof(NANDBanner) == NAND_BANNER_SIZE(NAND_BANNER_ICON_MAX), "banner record layout");
// These offsets pin the layout: comment lines at 32, banner texture at 160, icon textures at
// 24736. A field added or padded earlier stops the build here instead of shifting the stored
// record.
static_assert(offsetof(NANDBanner, comment) == 32 && offsetof(NANDBanner, bannerTexture) == 160 &&
              offsetof(NANDBanner, iconTexture) == 24736, "banner record layout");

namespace {

// Split joins relative paths onto this directory, and NANDInit creates it below the root.
// NANDGetHomeDir and NANDGetCurrentDir both return this same string, and NANDCheck measures what
// it holds.
const char kHomeDir[] = "/title/pommet";
// NANDWrite moves at most this many bytes per write call and calls the step hook before each one,
// so a hook can stop the process between chunks. For example, 10000 bytes go as 4096, 4096 and
// 1808.
const u32 kWriteChunk = 4096;   // a power cut can fall between two of them

// An injected failure for one kind of call. The next `skip` calls run normally, then the following
// `times` calls return `result` without running. When times is 0 the fault is off.
struct Fault {
    s32 result = 0;
    u32 skip = 0;
    u32 times = 0;
};
// A one-shot short transfer. After `skip` full-length reads or writes, the next one moves at most
// `bytes`, and then the short count disarms itself.
struct Short {
    u32 bytes = 0;
    u32 skip = 0;
    bool armed = false;
};

// All shared state of the flash layer sits behind one mutex. Every accessor takes the lock. The
// hook is copied out and called after the lock is released, because std::mutex is not recursive
// and a hook that calls back into this file would otherwise deadlock.
struct NandState {
    std::mutex lock;
    std::string root;           // canonical host folder; "" until NANDInit
    // These three arrays are indexed by call kind. The public seams reject any index at or above
    // HOST_NAND_CALL_COUNT before using it.
    Fault fault[HOST_NAND_CALL_COUNT];
    Short shortCount[HOST_NAND_CALL_COUNT];
    u32 calls[HOST_NAND_CALL_COUNT] = {};
    // Default quotas in blocks and entries. HostNandResetForTests restores the same four numbers,
    // so both places must change together.
    u32 homeBlocks = 2048, homeEntries = 32, freeBlocks = 8192, freeEntries = 1024;
    // The fsBlock and inode values from the last NANDCheck call. They are recorded even when a
    // fault answers that call.
    u32 lastCheckBlocks = 0, lastCheckEntries = 0;
    HostNandStepHook_Z hook = nullptr;
};
NandState& State()
{
    // A function-local static, so the state is built on first use, whichever function reaches it
    // first.
    static NandState s;
    return s;
}

// Counts the call; true (and the result) when a fault answers it.
bool Faulted(HostNandCall_Z call, s32& result)
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Every call is counted, including those a fault answers, so HostNandCallCount reports
    // attempts rather than successes.
    ++s.calls[call];
    Fault& f = s.fault[call];
    if (f.times == 0) return false;
    // Example: skip 2, times 1. Calls one and two run (skip goes 2 to 1 to 0), call three fails
    // with result (times drops to 0), and call four runs again.
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    --f.times;
    result = f.result;
    return true;
}

// The most bytes the next read or write may move (length when no short count is armed).
u32 Limit(HostNandCall_Z call, u32 length)
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Short& c = s.shortCount[call];
    if (!c.armed) return length;
    if (c.skip > 0) {
        --c.skip;
        return length;
    }
    // The short count disarms before answering, so only one transfer is cut. With bytes 10 and
    // length 100 the answer is 10; with bytes 500 it is 100.
    c.armed = false;
    return c.bytes < length ? c.bytes : length;
}

// Tells the test hook which step is about to happen: "create", "write", "sync", "rename", "sync
// dir" or "unlink".
void Step(const char* step)
{
    HostNandStepHook_Z hook;
    {
        NandState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        hook = s.hook;
    }
    if (hook) hook(step);
}

std::string Root()
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Returns a copy, so callers use it outside the lock. An empty string means NANDInit has not
    // succeeded since start or since the last reset.
    return s.root;
}

s32 FromErrno(int e)
{
    // A missing entry, or a file used as a directory, maps to NOEXISTS. Every other errno, such as
    // EACCES or EEXIST, maps to ACCESS.
    return e == ENOENT || e == ENOTDIR ? NAND_RESULT_NOEXISTS : NAND_RESULT_ACCESS;
}

// A flash path split into components, made absolute from the home directory. Refused:
// null, too long, ".", ".." or nothing to name.
bool Split(const char* who, const char* path, std::vector<std::string>& parts, bool rootAllowed = false)
{
    if (!path || !*path) {
        fprintf(stderr, "%s : empty flash path refused\n", who);
        return false;
    }
    // The limit counts the terminator, so NAND_MAX_PATH - 1 characters is the longest path
    // accepted. It is checked on the path as given, before the home prefix is added.
    if (strlen(path) >= NAND_MAX_PATH) {
        fprintf(stderr, "%s : flash path \"%.80s\" longer than %d characters refused\n", who, path, NAND_MAX_PATH - 1);
        return false;
    }
    // Example: "save/a.dat" becomes "/title/pommet/save/a.dat", which splits into title, pommet,
    // save and a.dat.
    std::string full = path[0] == '/' ? std::string(path) : std::string(kHomeDir) + "/" + path;
    parts.clear();
    size_t start = 0;
    // The `<=` lets the loop take the piece after the last slash. Empty pieces from the leading
    // slash, doubled slashes or a trailing slash are dropped, so "/a//b/" gives a and b.
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "." || part == "..") {
            fprintf(stderr, "%s : flash path \"%s\" leaves its directory: refused\n", who, path);
            return false;
        }
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    // Only NANDMove's destination passes rootAllowed, so only it may name the root itself; "/"
    // splits into no parts.
    if (parts.empty() && !rootAllowed) {
        fprintf(stderr, "%s : flash path \"%s\" names no file\n", who, path);
        return false;
    }
    return true;
}

// Opens the directories of parts[0 .. count) below the root, never through a link.
// Returns the descriptor of the last one, or a negative NAND result.
s32 OpenDirs(const char* who, const std::vector<std::string>& parts, size_t count)
{
    const std::string root = Root();
    if (root.empty()) return NAND_RESULT_FATAL_ERROR;
    // The walk starts from the canonical root. Each later component is opened relative to the
    // previous descriptor with O_NOFOLLOW, so a link fails with ELOOP instead of being followed.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return NAND_RESULT_FATAL_ERROR;
    for (size_t i = 0; i < count; ++i) {
        int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is saved before close, which may overwrite it. The previous descriptor is closed
        // whether or not the next open worked.
        const int e = errno;
        close(fd);
        if (next < 0) {
            if (e == ELOOP) {
                fprintf(stderr, "%s : \"%s\" is a link out of the flash: refused\n", who, parts[i].c_str());
                return NAND_RESULT_INVALID;
            }
            return FromErrno(e);
        }
        fd = next;
    }
    // With count 0 the root descriptor itself is returned. The caller owns the returned descriptor
    // and must close it.
    return fd;
}

// The directory holding path's last component, and that component.
s32 OpenParent(const char* who, const char* path, std::string& name)
{
    std::vector<std::string> parts;
    if (!Split(who, path, parts)) return NAND_RESULT_INVALID;
    // Split has already refused an empty result here, so back() always has a component.
    name = parts.back();
    return OpenDirs(who, parts, parts.size() - 1);
}

// Empties a directory given by descriptor (files and folders below it, links not followed).
void Empty(int dirFd)
{
    // fdopendir takes the descriptor it is given and closedir closes it. A duplicate is handed
    // over instead, so dirFd stays open for the unlinkat calls below.
    int dup = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return;
    DIR* dir = fdopendir(dup);
    if (!dir) {
        close(dup);
        return;
    }
    // Names are collected first and removed only after the stream is closed, so removal never runs
    // during the readdir walk.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(dir);
    for (const std::string& n : names) {
        // With flag 0, unlinkat removes files and links (the link itself, not its target) but
        // fails on a directory. A directory is then opened without following links, emptied
        // recursively and removed. Failures are ignored, so anything that cannot be removed stays.
        if (unlinkat(dirFd, n.c_str(), 0) == 0) continue;
        int sub = openat(dirFd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            Empty(sub);
            close(sub);
            unlinkat(dirFd, n.c_str(), AT_REMOVEDIR);
        }
    }
}

// Makes each directory of a '/' path below fd when missing.
bool MakeDirs(const std::string& root, const char* path)
{
    // Works on host path strings. After mkdir, each level is checked with lstat, so a link or file
    // standing where a folder should be stops init. New folders get mode 0700.
    std::vector<std::string> parts;
    if (!Split("NANDInit", path, parts)) return false;
    std::string at = root;
    for (const std::string& p : parts) {
        at += "/" + p;
        if (mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// Stores the value high byte first on any host. For example, 0x1234 becomes the bytes 12 34.
void PutBE16(u16* at, u16 v)
{
    u8* b = reinterpret_cast<u8*>(at);
    b[0] = (u8)(v >> 8);
    b[1] = (u8)v;
}

} // namespace

// --- Set-up ------------------------------------------------------------------------------

s32 NANDInit(void)
{
    s32 result;
    if (Faulted(HOST_NAND_INIT, result)) return result;
    const std::string wanted = HostConfig().nand;
    if (wanted.empty()) {
        fprintf(stderr, "NANDInit : no flash folder (--nand)\n");
        return NAND_RESULT_FATAL_ERROR;
    }
    std::error_code ec;
    // The create error is not checked by itself. canonical fails on a missing folder and resolves
    // links and "..", so the root becomes an absolute real path that every later walk starts from.
    std::filesystem::create_directories(wanted, ec);
    std::filesystem::path root = std::filesystem::canonical(wanted, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        fprintf(stderr, "NANDInit : the flash folder %s cannot be made\n", wanted.c_str());
        return NAND_RESULT_FATAL_ERROR;
    }
    if (!MakeDirs(root.string(), kHomeDir) || !MakeDirs(root.string(), "/tmp")) {
        fprintf(stderr, "NANDInit : the home or /tmp folder cannot be made in %s\n", root.c_str());
        return NAND_RESULT_FATAL_ERROR;
    }
    {
        NandState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // The root is published only after the home and /tmp folders exist. Other calls therefore
        // see either no root or a complete tree.
        s.root = root.string();
    }
    // Whatever an interrupted write left in "/tmp" goes now.
    std::vector<std::string> tmp{"tmp"};
    // /tmp is opened through OpenDirs, so a link named tmp is refused rather than emptied. The
    // fsync makes the removals durable.
    const s32 fd = OpenDirs("NANDInit", tmp, 1);
    if (fd < 0) return fd;
    Empty(fd);
    fsync(fd);
    close(fd);
    return NAND_RESULT_OK;
}

static s32 CopyHome(HostNandCall_Z call, char* path)
{
    s32 result;
    if (Faulted(call, result)) return result;
    if (!path) return NAND_RESULT_INVALID;
    if (Root().empty()) return NAND_RESULT_FATAL_ERROR;
    // The caller's buffer must hold NAND_MAX_PATH bytes. The order of checks is fault, then null
    // buffer, then whether NANDInit has run.
    snprintf(path, NAND_MAX_PATH, "%s", kHomeDir);
    return NAND_RESULT_OK;
}

s32 NANDGetHomeDir(char* path)
{
    return CopyHome(HOST_NAND_GET_HOME_DIR, path);
}

s32 NANDGetCurrentDir(char* path)
{
    return CopyHome(HOST_NAND_GET_CURRENT_DIR, path);
}

// --- Files -------------------------------------------------------------------------------

s32 NANDCreate(const char* path, u8 perm, u8 attr)
{
    (void)attr;
    s32 result;
    if (Faulted(HOST_NAND_CREATE, result)) return result;
    std::string name;
    const s32 dir = OpenParent("NANDCreate", path, name);
    if (dir < 0) return dir;
    // NOTE: the host owner always reads and writes; the group's and others' bits are kept.
    mode_t mode = 0600;
    // Example: a perm with group read and other read gives 0644, before the process umask is
    // applied.
    if (perm & NAND_PERM_GROUP_READ) mode |= 0040;
    if (perm & NAND_PERM_GROUP_WRITE) mode |= 0020;
    if (perm & NAND_PERM_OTHER_READ) mode |= 0004;
    if (perm & NAND_PERM_OTHER_WRITE) mode |= 0002;
    Step("create");
    // O_EXCL reports an existing name as EXISTS instead of truncating it, and O_NOFOLLOW refuses a
    // link as the last component. The new file is closed at once, because creating does not open
    // it.
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    const int e = errno;
    if (fd >= 0) close(fd);
    close(dir);
    if (fd < 0) return e == EEXIST ? NAND_RESULT_EXISTS : FromErrno(e);
    return NAND_RESULT_OK;
}

s32 NANDOpen(const char* path, NANDFileInfo* info, u8 accType)
{
    s32 result;
    if (Faulted(HOST_NAND_OPEN, result)) return result;
    if (!info || accType < NAND_ACCESS_READ || accType > NAND_ACCESS_RW) return NAND_RESULT_INVALID;
    // fd is set to -1 first, so after a failed open, NANDRead, NANDWrite and NANDClose all refuse
    // this info.
    info->fd = -1;
    std::string name;
    const s32 dir = OpenParent("NANDOpen", path, name);
    if (dir < 0) return dir;
    const int flags = accType == NAND_ACCESS_READ ? O_RDONLY : accType == NAND_ACCESS_WRITE ? O_WRONLY : O_RDWR;
    // O_NONBLOCK keeps the open from waiting on a FIFO. The fstat below then refuses anything that
    // is not a regular file.
    const int fd = openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int e = errno;
    close(dir);
    if (fd < 0) return e == ELOOP ? NAND_RESULT_INVALID : FromErrno(e);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return NAND_RESULT_ACCESS;
    }
    info->fd = fd;
    info->accType = accType;
    return NAND_RESULT_OK;
}

s32 NANDRead(NANDFileInfo* info, void* buf, u32 length)
{
    s32 result;
    if (Faulted(HOST_NAND_READ, result)) return result;
    // The length cap keeps the byte count within the s32 answer. A null buffer is accepted only
    // with length 0.
    if (!info || info->fd < 0 || !(info->accType & NAND_ACCESS_READ) || (!buf && length) || length > 0x7FFFFFFF)
        return NAND_RESULT_INVALID;
    // Limit runs after validation, so a refused call does not use up an armed short count.
    const u32 want = Limit(HOST_NAND_READ, length);
    u32 done = 0;
    while (done < want) {
        const ssize_t n = read(info->fd, (u8*)buf + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        // An error after some bytes have moved reports the count so far, and the error itself is
        // lost. A short answer otherwise means end of file or a short count.
        if (n < 0) return done ? (s32)done : NAND_RESULT_ACCESS;
        if (n == 0) break;
        done += (u32)n;
    }
    return (s32)done;
}

s32 NANDWrite(NANDFileInfo* info, const void* buf, u32 length)
{
    s32 result;
    if (Faulted(HOST_NAND_WRITE, result)) return result;
    if (!info || info->fd < 0 || !(info->accType & NAND_ACCESS_WRITE) || (!buf && length) || length > 0x7FFFFFFF)
        return NAND_RESULT_INVALID;
    const u32 want = Limit(HOST_NAND_WRITE, length);
    u32 done = 0;
    while (done < want) {
        Step("write");
        const u32 chunk = want - done < kWriteChunk ? want - done : kWriteChunk;
        const ssize_t n = write(info->fd, (const u8*)buf + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure, so the loop cannot spin without making
        // progress.
        if (n <= 0) return done ? (s32)done : NAND_RESULT_ACCESS;
        done += (u32)n;
    }
    return (s32)done;
}

s32 NANDClose(NANDFileInfo* info)
{
    s32 result;
    if (Faulted(HOST_NAND_CLOSE, result)) {
        // The descriptor goes anyway: a failed close must not leak it.
        if (info && info->fd >= 0) close(info->fd);
        if (info) info->fd = -1;
        return result;
    }
    if (!info || info->fd < 0) return NAND_RESULT_INVALID;
    const int r = close(info->fd);
    info->fd = -1;
    return r == 0 ? NAND_RESULT_OK : NAND_RESULT_ACCESS;
}

s32 NANDMove(const char* path, const char* destDir)
{
    s32 result;
    if (Faulted(HOST_NAND_MOVE, result)) return result;
    std::string name;
    const s32 from = OpenParent("NANDMove", path, name);
    if (from < 0) return from;
    std::vector<std::string> parts;
    if (!Split("NANDMove", destDir, parts, true)) {
        close(from);
        return NAND_RESULT_INVALID;
    }
    const s32 to = OpenDirs("NANDMove", parts, parts.size());
    if (to < 0) {
        close(from);
        return to;
    }
    // The new bytes reach the flash before the rename can make them the file.
    const int fd = openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    s32 answer = NAND_RESULT_OK;
    if (fd < 0) {
        // errno is read straight after the failed openat, before any other call can change it.
        answer = errno == ELOOP ? NAND_RESULT_INVALID : FromErrno(errno);
    } else {
        Step("sync");
        // If the file cannot be synced, the rename is skipped, so an unsynced file never replaces
        // the name in destDir.
        if (fsync(fd) != 0) answer = NAND_RESULT_ACCESS;
        close(fd);
    }
    if (answer == NAND_RESULT_OK) {
        Step("rename");
        // The file keeps its name. Following POSIX rename, an existing file of that name in the
        // destination is replaced.
        if (renameat(from, name.c_str(), to, name.c_str()) != 0) answer = FromErrno(errno);
    }
    if (answer == NAND_RESULT_OK) {
        // The rename itself reaches the flash before the answer.
        Step("sync dir");
        if (fsync(to) != 0) answer = NAND_RESULT_ACCESS;
        // Only the destination's sync decides the answer; the result of syncing the source
        // directory is ignored.
        fsync(from);
    }
    close(to);
    close(from);
    return answer;
}

s32 NANDDelete(const char* path)
{
    s32 result;
    if (Faulted(HOST_NAND_DELETE, result)) return result;
    std::string name;
    const s32 dir = OpenParent("NANDDelete", path, name);
    if (dir < 0) return dir;
    Step("unlink");
    int r = unlinkat(dir, name.c_str(), 0);
    // Unlinking a directory fails with EISDIR or EPERM depending on the system, so the call is
    // retried with AT_REMOVEDIR, which removes only an empty directory.
    if (r != 0 && (errno == EISDIR || errno == EPERM)) r = unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    const int e = errno;
    // The parent is synced so the removal is durable before OK is returned.
    if (r == 0) fsync(dir);
    close(dir);
    return r == 0 ? NAND_RESULT_OK : FromErrno(e);
}

s32 NANDCheck(u32 fsBlock, u32 inode, u32* answer)
{
    s32 result;
    {
        NandState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // These values are recorded before the fault check, so HostNandGetLastCheck sees them even
        // when a fault answers the call.
        s.lastCheckBlocks = fsBlock;
        s.lastCheckEntries = inode;
    }
    if (Faulted(HOST_NAND_CHECK, result)) return result;
    if (!answer) return NAND_RESULT_INVALID;
    std::vector<std::string> parts;
    if (!Split("NANDCheck", kHomeDir, parts)) return NAND_RESULT_INVALID;
    const s32 home = OpenDirs("NANDCheck", parts, parts.size());
    if (home < 0) return home;
    // What the home holds: its entries and their blocks, folders one block each.
    u64 usedBlocks = 0, usedEntries = 0;
    int dup = fcntl(home, F_DUPFD_CLOEXEC, 0);
    DIR* dir = dup >= 0 ? fdopendir(dup) : nullptr;
    if (!dir) {
        if (dup >= 0) close(dup);
        close(home);
        return NAND_RESULT_ACCESS;
    }
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        // Only the direct entries of home are counted. Entries that vanish are skipped, and links
        // are not followed. A regular file costs its size rounded up to whole blocks (0 bytes
        // gives 0 blocks, 1 byte gives 1); anything else costs one block.
        if (fstatat(home, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        ++usedEntries;
        usedBlocks += S_ISREG(st.st_mode) ? ((u64)st.st_size + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE : 1;
    }
    closedir(dir);
    close(home);
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    u32 bits = 0;
    // Example: homeBlocks 2048, usedBlocks 2000 and fsBlock 60 give 2060, which is over the quota,
    // so HOME_NO_SPACE is set. The two system bits compare the request alone against the free
    // counts.
    if (usedBlocks + fsBlock > s.homeBlocks) bits |= NAND_CHECK_HOME_NO_SPACE;
    if (usedEntries + inode > s.homeEntries) bits |= NAND_CHECK_HOME_NO_FILES;
    if (fsBlock > s.freeBlocks) bits |= NAND_CHECK_SYS_NO_SPACE;
    if (inode > s.freeEntries) bits |= NAND_CHECK_SYS_NO_FILES;
    *answer = bits;
    return NAND_RESULT_OK;
}

// --- Banner ------------------------------------------------------------------------------

void NANDInitBanner(NANDBanner* banner, u32 flag, const u16* title, const u16* comment)
{
    if (!banner) return;
    // Everything is zeroed first, so the textures and any unused characters stay zero.
    memset(banner, 0, sizeof(*banner));
    u8* head = reinterpret_cast<u8*>(banner);
    const u32 words[2] = {NAND_BANNER_SIGNATURE, flag};
    for (int w = 0; w < 2; ++w) {
        // The signature and the flag fill the first 8 bytes, big-endian: byte b of word w holds
        // bits 24 - 8b and below.
        for (int b = 0; b < 4; ++b) head[w * 4 + b] = (u8)(words[w] >> (24 - 8 * b));
    }
    const u16* lines[2] = {title, comment};
    for (int l = 0; l < 2; ++l) {
        // The title goes to comment[0] and the comment to comment[1]. Each is copied up to
        // NAND_BANNER_TITLE_MAX characters or its first zero, in big-endian order; a null line
        // stays zero.
        for (int i = 0; lines[l] && i < NAND_BANNER_TITLE_MAX && lines[l][i]; ++i) PutBE16(&banner->comment[l][i], lines[l][i]);
    }
}

// --- Seams -------------------------------------------------------------------------------

void HostNandFail(HostNandCall_Z call, s32 result, u32 skip, u32 times)
{
    if (call >= HOST_NAND_CALL_COUNT) return;
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Replaces any earlier fault for this call. Passing times 0 clears it.
    s.fault[call] = Fault{result, skip, times};
}

void HostNandShort(HostNandCall_Z call, u32 bytes, u32 skip)
{
    if (call >= HOST_NAND_CALL_COUNT) return;
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Arms a new short count, replacing any earlier one for this call.
    s.shortCount[call] = Short{bytes, skip, true};
}

u32 HostNandCallCount(HostNandCall_Z call)
{
    if (call >= HOST_NAND_CALL_COUNT) return 0;
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.calls[call];
}

void HostNandSetQuota(u32 homeBlocks, u32 homeEntries, u32 freeBlocks, u32 freeEntries)
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // NANDCheck compares against these limits: blocks of NAND_BLOCK_SIZE and directory entries.
    s.homeBlocks = homeBlocks;
    s.homeEntries = homeEntries;
    s.freeBlocks = freeBlocks;
    s.freeEntries = freeEntries;
}

void HostNandGetLastCheck(u32* blocks, u32* entries)
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (blocks) *blocks = s.lastCheckBlocks;
    if (entries) *entries = s.lastCheckEntries;
}

void HostNandSetStepHook(HostNandStepHook_Z hook)
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.hook = hook;
}

void HostNandResetForTests()
{
    NandState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Clearing the root makes every flash call fail until NANDInit runs again. The host folder and
    // its files are left untouched.
    s.root.clear();
    for (u32 i = 0; i < HOST_NAND_CALL_COUNT; ++i) {
        s.fault[i] = Fault{};
        s.shortCount[i] = Short{};
        s.calls[i] = 0;
    }
    s.homeBlocks = 2048;
    s.homeEntries = 32;
    s.freeBlocks = 8192;
    s.freeEntries = 1024;
    s.lastCheckBlocks = s.lastCheckEntries = 0;
    s.hook = nullptr;
}
