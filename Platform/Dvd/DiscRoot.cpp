/*
 * Maps '/'-separated paths onto host files below a disc root or a write root, both held in globals
 * under one mutex. Resolve cleans the path by name, matches each component against the host folder
 * (exact spelling first, then ignoring case) and refuses a result whose canonical form leaves the
 * root. OpenReadWithin and OpenWriteWithin then check again on the opened descriptor, so a link
 * swapped in after Resolve is refused. HostFileOpen chains these steps, using the write root for
 * 'w' and 'a' modes and the disc root for 'r', and wraps the descriptor in a stdio stream that the
 * other HostFile calls use.
 */
#include "DiscRoot.h"
#include "HostDisc.h"
#include "Os.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::mutex gRootLock;
std::string gDiscRoot;
std::string gWriteRoot;

// The added '/' keeps "/a/bc" from counting as inside "/a/b"; a root of "/" contains every path.
bool Within(const std::string& path, const std::string& root)
{
    if (root == "/") return true;
    return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// Finds the host name of one path component inside dir.
bool MatchEntry(const fs::path& dir, const std::string& comp, std::string& found)
{
    std::error_code ec;
    // symlink_status is used so that a dangling link still counts as the exact name.
    if (fs::exists(fs::symlink_status(dir / comp, ec))) {
        found = comp;
        return true;
    }
    fs::directory_iterator it(dir, ec);
    if (ec) return false;
    found.clear();
    for (const fs::directory_entry& e : it) {
        std::string name = e.path().filename().string();
        // Among several case-insensitive matches the smallest by byte order wins, whatever order
        // the folder lists them in: between "Data" and "DATA" it is "DATA".
        if (strcasecmp(name.c_str(), comp.c_str()) == 0 && (found.empty() || name < found))
            found = name;
    }
    return !found.empty();
}

// Where an open descriptor really leads, as the kernel resolved it.
bool RealPathOf(int fd, std::string& out)
{
    char link[64], target[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    // readlink writes no terminator, so one byte of target is kept back for it.
    const ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0) return false;
    target[n] = 0;
    out = target;
    return true;
}

// Keeps fd when it lies below root; else closes it and says so.
int KeepWithin(int fd, const std::string& root, const std::string& hostPath, const char* who,
               std::string* realOut = nullptr)
{
    std::string real;
    // A failed open passes through as -1 with errno as open left it.
    if (fd < 0) return -1;
    if (RealPathOf(fd, real) && Within(real, root)) {
        if (realOut) *realOut = real;
        return fd;
    }
    close(fd);
    OSReport("%s: refused %s (a link leads out of the root)\n", who, hostPath.c_str());
    // errno is set last, after close and OSReport, so callers see EPERM.
    errno = EPERM;
    return -1;
}

bool CanonicalFolder(const char* dir, std::string& out)
{
    std::error_code ec;
    // canonical needs the folder to exist and resolves every link, so the stored root is absolute
    // and link-free, which the string prefix test in Within relies on.
    fs::path p = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(p, ec)) return false;
    out = p.string();
    return true;
}
}

namespace discroot {

std::string DiscRoot()
{
    std::lock_guard<std::mutex> lock(gRootLock);
    return gDiscRoot;
}

std::string WriteRoot()
{
    std::lock_guard<std::mutex> lock(gRootLock);
    // An empty write root falls back to the disc root.
    return gWriteRoot.empty() ? gDiscRoot : gWriteRoot;
}

Lookup Resolve(const std::string& root, const char* path, bool lastMayBeMissing,
               std::string& hostPath, const char* who)
{
    if (root.empty()) {
        OSReport("%s: no root folder set, cannot reach %s\n", who, path ? path : "");
        return Lookup::Refused;
    }
    // A null path is Missing and is not reported.
    if (!path) return Lookup::Missing;
    if (strchr(path, ':')) {
        OSReport("%s: refused %s (a drive name leaves the root)\n", who, path);
        return Lookup::Refused;
    }

    std::vector<std::string> comps;
    std::string cur;
    // Both '/' and '\\' separate; "/a\\b" splits into "", "a", "b", and the empty parts are
    // dropped below.
    for (const char* c = path;; ++c) {
        if (*c == '/' || *c == '\\' || *c == 0) {
            comps.push_back(cur);
            cur.clear();
            if (*c == 0) break;
        } else {
            cur += *c;
        }
    }

    // ".." and "." are taken by name first, so a climb out is refused whatever exists.
    std::vector<std::string> names;
    for (const std::string& comp : comps) {
        if (comp.empty() || comp == ".") continue;
        // "a/../../b" pushes a, pops it, then meets ".." with nothing left and is refused, even
        // when a does not exist.
        if (comp == "..") {
            if (names.empty()) {
                OSReport("%s: refused %s (it climbs out of the root)\n", who, path);
                return Lookup::Refused;
            }
            names.pop_back();
            continue;
        }
        names.push_back(comp);
    }

    std::vector<std::string> resolved;
    for (size_t i = 0; i < names.size(); ++i) {
        fs::path dir(root);
        // Each component is looked up under the host spellings already found, so "data/stage" may
        // become root/DATA/Stage.
        for (const std::string& s : resolved) dir /= s;
        std::string found;
        if (MatchEntry(dir, names[i], found)) {
            resolved.push_back(found);
        } else if (lastMayBeMissing && i + 1 == names.size()) {
            resolved.push_back(names[i]);
        } else {
            return Lookup::Missing;
        }
    }

    fs::path full(root);
    for (const std::string& s : resolved) full /= s;
    std::error_code ec;
    // weakly_canonical follows links in the part that exists and leaves a missing last name as it
    // is, so a link inside the root that leads outside is refused here.
    fs::path canon = fs::weakly_canonical(full, ec);
    if (ec) return Lookup::Missing;
    if (!Within(canon.string(), root)) {
        OSReport("%s: refused %s (a link leads out of the root)\n", who, path);
        return Lookup::Refused;
    }
    // The uncanonical path is returned; links inside the root stay in it and are checked again
    // when it is opened.
    hostPath = full.string();
    return Lookup::Found;
}

int OpenReadWithin(const std::string& root, const std::string& hostPath, const char* who, std::string* real)
{
    // O_NONBLOCK: a pipe swapped in would otherwise hold the open for ever.
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (KeepWithin(fd, root, hostPath, who, real) < 0) return -1;
    // Once the descriptor is kept, blocking mode is restored so reads through it wait normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int OpenWriteWithin(const std::string& root, const std::string& hostPath, int extraFlags, const char* who)
{
    const fs::path p(hostPath);
    // The folder is checked through its own descriptor and the file is then opened relative to it,
    // so swapping the folder for a link after the check does not redirect the write.
    const int dir = KeepWithin(open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), root, hostPath, who);
    if (dir < 0) return -1;
    // O_NOFOLLOW: a link planted as the last component is never written through.
    const int fd = openat(dir, p.filename().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | extraFlags, 0644);
    // errno is carried across close so callers see openat's error, such as ELOOP when the last
    // name is a link.
    const int error = errno;
    close(dir);
    errno = error;
    return fd;
}

}

extern "C" BOOL HostDiscSetRoot(const char* dir)
{
    std::string canon;
    // On failure the previous disc root stays in force.
    if (!dir || !CanonicalFolder(dir, canon)) {
        OSReport("HostDisc: %s is no folder; the disc root stays as it was\n", dir ? dir : "(null)");
        return 0;
    }
    std::lock_guard<std::mutex> lock(gRootLock);
    gDiscRoot = canon;
    return 1;
}

extern "C" const char* HostDiscGetRoot(void)
{
    std::lock_guard<std::mutex> lock(gRootLock);
    return gDiscRoot.c_str();
}

extern "C" BOOL HostDiscSetWriteRoot(const char* dir)
{
    std::string canon;
    // A null or empty dir leaves canon empty, which clears the write root so writes go to the disc
    // root.
    if (dir && *dir && !CanonicalFolder(dir, canon)) {
        OSReport("HostDisc: %s is no folder; the write root stays as it was\n", dir);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gRootLock);
    gWriteRoot = canon;
    return 1;
}

struct HostFile_Z {
    FILE* f;
};

namespace {
HostFile_Z* WrapHostFile(FILE* f)
{
    if (!f) return nullptr;
    // If allocation fails the stream is closed so its descriptor is not left open, and null is
    // returned.
    HostFile_Z* file = new (std::nothrow) HostFile_Z{f};
    if (!file) fclose(f);
    return file;
}
}

extern "C" HostFile_Z* HostFileOpen(const char* path, const char* mode)
{
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    // Only the first mode character decides: 'w' truncates, 'a' appends, 'r' reads.
    const bool write = mode[0] == 'w' || mode[0] == 'a';
    if (!write && mode[0] != 'r') return nullptr;
    if (strchr(mode, '+')) {
        OSReport("HostFileOpen: mode %s is not offered\n", mode);
        return nullptr;
    }

    std::string hostPath;
    const std::string root = write ? discroot::WriteRoot() : discroot::DiscRoot();
    switch (discroot::Resolve(root, path, write, hostPath, "HostFileOpen")) {
    case discroot::Lookup::Found: break;
    case discroot::Lookup::Refused: errno = EPERM; return nullptr;
    case discroot::Lookup::Missing: errno = ENOENT; return nullptr;
    }

    if (!write) {
        const int fd = discroot::OpenReadWithin(root, hostPath, "HostFileOpen");
        if (fd < 0) return nullptr;
        struct stat st;
        // Anything but a regular file, such as a folder, is reported as ENOENT.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            errno = ENOENT;
            return nullptr;
        }
        FILE* f = fdopen(fd, "rb");
        // If fdopen fails the descriptor is still open and must be closed here.
        if (!f) close(fd);
        return WrapHostFile(f);
    }
    int fd = discroot::OpenWriteWithin(root, hostPath, mode[0] == 'a' ? O_APPEND : O_TRUNC, "HostFileOpen");
    if (fd < 0) {
        // O_NOFOLLOW makes a link as the last name fail with ELOOP, which is reported and turned
        // into EPERM.
        if (errno == ELOOP) {
            OSReport("HostFileOpen: refused %s (a link)\n", path);
            errno = EPERM;
        }
        return nullptr;
    }
    FILE* f = fdopen(fd, mode[0] == 'a' ? "ab" : "wb");
    if (!f) close(fd);
    return WrapHostFile(f);
}

extern "C" u32 HostFileRead(HostFile_Z* file, void* dest, u32 size)
{
    return file ? (u32)fread(dest, 1, size, file->f) : 0;
}

extern "C" u32 HostFileWrite(HostFile_Z* file, const void* src, u32 size)
{
    return file ? (u32)fwrite(src, 1, size, file->f) : 0;
}

extern "C" BOOL HostFileSeek(HostFile_Z* file, s64 offset, s32 whence)
{
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!file || whence < HOST_SEEK_SET || whence > HOST_SEEK_END) return 0;
    return fseeko(file->f, (off_t)offset, kWhence[whence]) == 0;
}

extern "C" s64 HostFileSize(HostFile_Z* file)
{
    if (!file) return -1;
    // The current position is saved, the size is read at the end and the position is restored; if
    // restoring fails, -1 is returned even though the size was found.
    const off_t at = ftello(file->f);
    if (at < 0 || fseeko(file->f, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(file->f);
    if (fseeko(file->f, at, SEEK_SET) != 0) return -1;
    return (s64)size;
}

extern "C" BOOL HostFileFlush(HostFile_Z* file)
{
    return file && fflush(file->f) == 0;
}

extern "C" void HostFileClose(HostFile_Z* file)
{
    if (!file) return;
    // fclose also closes the descriptor the stream was made from.
    fclose(file->f);
    delete file;
}
