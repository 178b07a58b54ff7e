/*
 * Reads files from the disc or the host and writes files to the host, through one object whose
 * m_nMode says which. Open applies the alias rule, then either starts a buffered write or opens a
 * handle for reading. A streamed read keeps the handle; otherwise LoadWhole reads the whole file
 * into a 32-byte-aligned buffer, followed by a '\n' and a zero byte, and closes the handle. All
 * the Read methods share m_nReadPos. Writes gather in m_pBuffer, go out in WRITE_BUFFER_SIZE
 * chunks and flush on Close. A present m_pBuffer makes later Open calls return true without
 * opening anything.
 */
#include "Core/File_Z.h"
#include "Core/String_Z.h"
#include "Core/Console_Z.h"
#include "Core/DVDHandler.h"
#include "Core/RVLGlobals.h"
#include "HostDisc.h"
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

// Used only by the write and append opens; reads try once.
constexpr int OPEN_TRIES = 26;          // the first try and 25 more
constexpr u32 MAX_FILE_SIZE = 0x7FFFFF00;

// Example: 33 becomes 64 and 32 stays 32; values above 0xFFFFFFE0 wrap to 0, and sizes capped at
// MAX_FILE_SIZE stay clear of that.
u32 RoundUp32(u32 n) { return (n + 31) & ~31u; }


// The alias rule of Open: a path that begins with the DB path alias continues from
// the DB root instead; then every '\' becomes '/'.
bool ApplyAliasRule(const char* path, char* out)
{
    const char* alias = gData.m_szDBPathAlias;
    const size_t aliasLen = strlen(alias);
    int n;
    // The prefix match ignores case. Example: alias "X:\ALIAS", DB path "C:\DATA",
    // "x:\alias\A.BIN" gives "C:/DATA/A.BIN".
    if (aliasLen && StrNICmp(path, alias, aliasLen) == 0)
        n = snprintf(out, File_Z::PATH_SIZE, "%s%s", gData.m_szDBPath, path + aliasLen);
    else
        n = snprintf(out, File_Z::PATH_SIZE, "%s", path);
    if (n < 0 || n >= File_Z::PATH_SIZE) {
        ConsoleReport("File_Z : path %.60s... is longer than %d characters; refused", path, File_Z::PATH_SIZE - 1);
        out[0] = 0;
        return false;
    }
    for (char* c = out; *c; ++c)
        if (*c == '\\') *c = '/';
    return true;
}

u8* AllocLoadBuffer(u32 size)
{
    // Two bytes past the rounded size hold the '\n' and zero put after the data; a size of 100
    // allocates 130 bytes.
    const u32 bytes = RoundUp32(size) + 2;
    return (u8*)AllocAlignL_Z(bytes, 32, "Anonymous Alloc");
}

HostFile_Z* OpenHostRetrying(const char* path, const char* mode)
{
    for (int i = 0; i < OPEN_TRIES; ++i) {
        errno = 0;
        if (HostFile_Z* f = HostFileOpen(path, mode)) return f;
        // Any other errno is retried, for up to 26 opens in all.
        if (errno == EPERM || errno == 0) break;   // refused, or no such place: trying again changes nothing
    }
    return nullptr;
}

}

File_Z::File_Z() = default;

File_Z::File_Z(const File_Z& other)
    : m_nEntryNum(other.m_nEntryNum), m_FileInfo(other.m_FileInfo), m_nSize(other.m_nSize),
      m_nReadPos(other.m_nReadPos)
{
    // The copy holds no open file: closing both would close one file twice.
    if (other.m_nMode == MODE_READ && other.m_pBuffer) {
        m_pBuffer = AllocLoadBuffer(m_nSize);
        if (m_pBuffer) {
            memcpy(m_pBuffer, other.m_pBuffer, m_nSize + 2);
            m_nMode = MODE_READ;
        } else {
            ConsoleReport("File_Z : no memory to copy a file of %u bytes", (unsigned)m_nSize);
            m_nSize = m_nReadPos = 0;
        }
    } else {
        m_nSize = m_nReadPos = 0;
    }
}

File_Z::~File_Z() { Close(); }

void File_Z::Close()
{
    if (m_nMode == MODE_WRITE && m_nWriteFill) Flush();   // waiting bytes are not lost
    // Computed before m_pHostFile is cleared: an open handle without a host file is a disc file
    // that needs DVDClose.
    const bool discOpen = m_bOpen && !m_pHostFile;
    HostFileClose(m_pHostFile);
    m_pHostFile = nullptr;
    if (discOpen) DVDClose(&m_FileInfo);
    m_bOpen = 0;
    if (m_pBuffer) Free_Z(m_pBuffer);
    m_pBuffer = nullptr;
    m_nSize = m_nReadPos = m_nWriteFill = 0;
    m_nMode = MODE_NONE;
}

// Leaves a zero-filled buffer with '\n' at size, which reads like a loaded file of that size.
bool File_Z::Init(u32 size)
{
    Close();
    if (size > MAX_FILE_SIZE) {
        ConsoleReport("File_Z::Init : %u bytes is too big", (unsigned)size);
        return false;
    }
    m_pBuffer = AllocLoadBuffer(size);
    if (!m_pBuffer) return false;
    memset(m_pBuffer, 0, RoundUp32(size) + 2);
    m_pBuffer[size] = '\n';
    m_nSize = size;
    m_nMode = MODE_READ;
    return true;
}

bool File_Z::Open(const char* path, u32 flags)
{
    // A buffer already present, loaded or for writing, counts as open and the path is ignored;
    // Close must come first to open another file.
    if (m_pBuffer) return true;
    if (flags & FILE_FAIL) return false;
    if (!path) return false;

    char real[PATH_SIZE];
    if (!ApplyAliasRule(path, real)) return false;
    if (flags & FILE_WRITE) return OpenWrite(real);
    if (flags & FILE_APPEND) return OpenAppend(real);
    // Without a read, write or append flag nothing opens, yet the call succeeds.
    if (!(flags & FILE_READ)) return true;
    if (!real[0]) return false;

    if (!((flags & FILE_HOST) ? OpenHostRead(real) : OpenDiscRead(real))) return false;
    // A streamed file keeps its handle and no buffer, so Read goes to the handle.
    if (flags & FILE_STREAM) {
        m_nMode = MODE_READ;
        return true;
    }
    return LoadWhole(real);
}

bool File_Z::OpenWrite(const char* path) { return StartWriting(path, "wb"); }

bool File_Z::OpenAppend(const char* path)
{
    // m_bOpen with a host file is not taken as a disc file by Close, so no DVDClose follows.
    if (!StartWriting(path, "ab")) return false;
    m_bOpen = 1;
    return true;
}

bool File_Z::StartWriting(const char* path, const char* mode)
{
    HostFile_Z* f = OpenHostRetrying(path, mode);
    if (!f) return false;
    m_pBuffer = (u8*)AllocAlignL_Z(WRITE_BUFFER_SIZE, 32, "Anonymous Alloc");
    if (!m_pBuffer) {
        ConsoleReport("File_Z : no memory for the write buffer of %s", path);
        HostFileClose(f);
        return false;
    }
    m_pHostFile = f;
    m_nSize = m_nReadPos = m_nWriteFill = 0;
    m_nMode = MODE_WRITE;
    return true;
}

bool File_Z::OpenHostRead(const char* path)
{
    HostFile_Z* f = HostFileOpen(path, "rb");
    if (!f) return false;
    const s64 length = HostFileSize(f);
    // A negative size means HostFileSize failed.
    if (length < 0 || length > (s64)MAX_FILE_SIZE) {
        ConsoleReport("File_Z : cannot take the size of %s", path);
        HostFileClose(f);
        return false;
    }
    m_pHostFile = f;
    m_bOpen = 1;
    m_nReadPos = 0;
    m_nSize = (u32)length;
    return true;
}

bool File_Z::OpenDiscRead(const char* path)
{
    s32 entry = DVDConvertPathToEntrynum(path);
    if (entry < 0) return false;
    if (!DVDFastOpen(entry, &m_FileInfo)) return false;
    m_nEntryNum = entry;
    // The size is known only after opening, so a refused file must be closed here.
    if (m_FileInfo.length > MAX_FILE_SIZE) {
        ConsoleReport("File_Z : %s is too big", path);
        DVDClose(&m_FileInfo);
        return false;
    }
    m_bOpen = 1;
    m_nReadPos = 0;
    m_nSize = m_FileInfo.length;
    return true;
}

// Example: size 100 reads 128 bytes into a 130-byte buffer, then byte 100 becomes '\n' and byte
// 101 zero. The handle is closed on every path. An empty file leaves ok false, so Open fails
// without a report.
bool File_Z::LoadWhole(const char* path)
{
    const u32 size = m_nSize;
    bool ok = false;
    if (size > 0) {
        m_pBuffer = AllocLoadBuffer(size);
        if (!m_pBuffer) {
            ConsoleReport("File_Z : no memory to load %s (%u bytes)", path, (unsigned)size);
        } else if (m_pHostFile) {
            ok = HostFileRead(m_pHostFile, m_pBuffer, RoundUp32(size)) >= size;
        } else {
            ok = DVDHandler::ReadProtected(&m_FileInfo, m_pBuffer, (s32)RoundUp32(size), 0);
        }
        if (ok) {
            m_pBuffer[size] = '\n';
            m_pBuffer[size + 1] = 0;
        }
    }
    if (m_pHostFile) {
        HostFileClose(m_pHostFile);
        m_pHostFile = nullptr;
    } else {
        DVDClose(&m_FileInfo);
    }
    m_bOpen = 0;
    if (!ok) {
        // A failed read keeps no buffer: a later Open would otherwise take it for a loaded file.
        if (size > 0) ConsoleReport("File_Z : reading %s failed", path);
        if (m_pBuffer) Free_Z(m_pBuffer);
        m_pBuffer = nullptr;
        m_nSize = 0;
        return false;
    }
    m_nMode = MODE_READ;
    return true;
}

// Serves from the loaded buffer, a host handle or a disc handle, in that order; a short or failed
// read zero-fills what is missing and returns false.
bool File_Z::Read(void* dest, u32 n)
{
    if (n == 0) return true;
    u8* out = (u8*)dest;
    if (m_nMode == MODE_WRITE) {
        ConsoleReport("File_Z::Read : the file is open for writing");
        memset(out, 0, n);
        return false;
    }
    if (m_pBuffer) {
        const u32 avail = m_nReadPos < m_nSize ? m_nSize - m_nReadPos : 0;
        const u32 count = n < avail ? n : avail;
        memcpy(out, m_pBuffer + m_nReadPos, count);
        m_nReadPos += count;
        if (count == n) return true;
        memset(out + count, 0, n - count);
        ConsoleReport("File_Z::Read : %u bytes asked past the end of the file", (unsigned)(n - count));
        return false;
    }
    if (n > MAX_FILE_SIZE) {
        ConsoleReport("File_Z::Read : %u bytes is too big", (unsigned)n);
        return false;
    }
    const u32 rounded = RoundUp32(n);
    if (m_pHostFile) {
        u8* temp = (u8*)AllocAlignL_Z(rounded, 32, "Anonymous Alloc");
        if (!temp) {
            memset(out, 0, n);
            return false;
        }
        const u32 got = HostFileRead(m_pHostFile, temp, rounded);
        const u32 count = got < n ? got : n;
        memcpy(out, temp, count);
        // Rounded bytes are read, and the extra is sought back. Example: n = 10 reads 32, so the
        // handle moves back 22.
        if (got > n) HostFileSeek(m_pHostFile, -(s64)(got - n), HOST_SEEK_CUR);
        Free_Z(temp);
        m_nReadPos += count;
        if (count == n) return true;
        memset(out + count, 0, n - count);
        ConsoleReport("File_Z::Read : %u bytes asked past the end of the file", (unsigned)(n - count));
        return false;
    }
    if (m_bOpen) {
        bool ok;
        // The disc reads straight into dest only when length and address are both 32-byte
        // multiples; otherwise it reads through an aligned temporary.
        if ((n % 32) == 0 && ((uintptr_t)dest % 32) == 0) {
            ok = DVDHandler::ReadProtected(&m_FileInfo, dest, (s32)n, (s32)m_nReadPos);
        } else {
            u8* temp = (u8*)AllocAlignL_Z(rounded, 32, "Anonymous Alloc");
            ok = temp && DVDHandler::ReadProtected(&m_FileInfo, temp, (s32)rounded, (s32)m_nReadPos);
            if (ok) memcpy(out, temp, n);
            if (temp) Free_Z(temp);
        }
        // The position advances by n even when the read failed.
        m_nReadPos += n;
        if (!ok) {
            memset(out, 0, n);
            ConsoleReport("File_Z::Read : the disc read failed");
        }
        return ok;
    }
    ConsoleReport("File_Z::Read : the file is not open");
    memset(out, 0, n);
    return false;
}

u8 File_Z::ReadChar()
{
    // Returns 0 at the end, which cannot be told apart from a zero byte in the data.
    if (!m_pBuffer || m_nMode != MODE_READ || m_nReadPos >= m_nSize) return 0;
    return m_pBuffer[m_nReadPos++];
}

// Skips blanks, then copies one word; characters past destSize - 1 are skipped, not kept. Example:
// destSize 4 and "ABCDEF" give "ABC", reported as cut. True when a word was found.
bool File_Z::ReadString(char* dest, size_t destSize)
{
    if (destSize == 0) return false;
    dest[0] = 0;
    if (!m_pBuffer || m_nMode != MODE_READ) return false;
    auto isBlank = [](u8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    u32 i = m_nReadPos;
    while (i < m_nSize && isBlank(m_pBuffer[i])) ++i;
    size_t n = 0;
    bool cut = false;
    while (i < m_nSize && !isBlank(m_pBuffer[i])) {
        if (n + 1 < destSize) dest[n++] = (char)m_pBuffer[i];
        else cut = true;
        ++i;
    }
    dest[n] = 0;
    m_nReadPos = i;
    if (cut) ConsoleReport("File_Z::ReadString : a word longer than %u characters was cut", (unsigned)(destSize - 1));
    return n > 0 || cut;
}

bool File_Z::ReadUntilChar(char* dest, const char* delimiters, size_t destSize)
{
    if (destSize == 0) return false;
    dest[0] = 0;
    if (!m_pBuffer || m_nMode != MODE_READ || m_nReadPos >= m_nSize) return false;
    // A zero byte is a delimiter; the LF after the data ends a last line without one.
    auto isDelimiter = [delimiters](u8 c) { return c == 0 || strchr(delimiters, c) != nullptr; };
    u32 i = m_nReadPos;
    size_t n = 0;
    bool cut = false;
    for (;; ++i) {
        // The position just past the data reads as the '\n' sentinel only when '\n' is a
        // delimiter. Example: "AB" with delimiters "\n" returns "AB" and true; without '\n',
        // reaching the end returns false and leaves the text in dest.
        if (i > m_nSize || (i == m_nSize && !strchr(delimiters, '\n'))) {
            dest[n] = 0;
            m_nReadPos = m_nSize;
            if (cut) ConsoleReport("File_Z::ReadUntilChar : a line longer than %u characters was cut", (unsigned)(destSize - 1));
            return false;
        }
        const u8 c = i < m_nSize ? m_pBuffer[i] : '\n';
        if (isDelimiter(c)) break;
        if (n + 1 < destSize) dest[n++] = (char)c;
        else cut = true;
    }
    dest[n] = 0;
    // Runs of delimiters are skipped together, so empty lines are never returned.
    for (++i; i < m_nSize && isDelimiter(m_pBuffer[i]); ++i) {}
    m_nReadPos = i < m_nSize ? i : m_nSize;
    if (cut) ConsoleReport("File_Z::ReadUntilChar : a line longer than %u characters was cut", (unsigned)(destSize - 1));
    return true;
}

// Origin 0 is the current position, 1 the start and 2 the end, where a positive offset moves back:
// size 100, origin 2, offset 10 gives 90. Out-of-range targets clamp to 0 or the size. For a disc
// stream m_nReadPos is the offset of the next read.
u32 File_Z::SeekTo(s32 offset, u32 whence)
{
    s64 pos;
    switch (whence) {
    case 0: pos = (s64)m_nReadPos + offset; break;
    case 1: pos = offset; break;
    case 2: pos = (s64)m_nSize - offset; break;
    default:
        ConsoleReport("File_Z::SeekTo : unknown origin %u", (unsigned)whence);
        return m_nReadPos;
    }
    if (pos < 0 || pos > (s64)m_nSize) {
        ConsoleReport("File_Z::SeekTo : position %lld lies outside the file (%u bytes)", (long long)pos, (unsigned)m_nSize);
        pos = pos < 0 ? 0 : m_nSize;
    }
    m_nReadPos = (u32)pos;
    if (m_pHostFile) HostFileSeek(m_pHostFile, pos, HOST_SEEK_SET);
    return m_nReadPos;
}

// Full chunks go to the host as they fill; the remainder waits for Flush or Close. m_nSize counts
// every byte passed in, even when a chunk write failed.
bool File_Z::Write(const void* src, u32 n)
{
    if (m_nMode != MODE_WRITE || !m_pHostFile) {
        ConsoleReport("File_Z::Write : the file is not open for writing");
        return false;
    }
    const u8* in = (const u8*)src;
    bool ok = true;
    u32 left = n;
    while (left) {
        u32 count = WRITE_BUFFER_SIZE - m_nWriteFill;
        if (count > left) count = left;
        memcpy(m_pBuffer + m_nWriteFill, in, count);
        m_nWriteFill += count;
        in += count;
        left -= count;
        if (m_nWriteFill == WRITE_BUFFER_SIZE) {
            ok = HostFileWrite(m_pHostFile, m_pBuffer, WRITE_BUFFER_SIZE) == WRITE_BUFFER_SIZE && ok;
            m_nWriteFill = 0;
        }
    }
    m_nSize += n;
    if (!ok) ConsoleReport("File_Z::Write : the host file refused bytes");
    return ok;
}

void File_Z::Flush()
{
    if (m_nMode != MODE_WRITE || !m_pHostFile || m_nWriteFill == 0) return;
    // The last chunk is padded with zeros to a 32-byte multiple: 40 waiting bytes write 64, so the
    // file grows by up to 31 zero bytes.
    memset(m_pBuffer + m_nWriteFill, 0, WRITE_BUFFER_SIZE - m_nWriteFill);
    const u32 bytes = RoundUp32(m_nWriteFill);
    if (HostFileWrite(m_pHostFile, m_pBuffer, bytes) != bytes) ConsoleReport("File_Z::Flush : the host file refused bytes");
    m_nWriteFill = 0;
    HostFileFlush(m_pHostFile);
}

// Checks only the disc file system; host files are not seen.
bool File_Z::DoFileExists(const char* path)
{
    char real[PATH_SIZE];
    return path && ApplyAliasRule(path, real) && DVDConvertPathToEntrynum(real) >= 0;
}

// No alias rule here; only '\' becomes '/'.
bool File_Z::GetRealFileName(const char* path, char* out)
{
    if (strlen(path) >= (size_t)PATH_SIZE) {
        ConsoleReport("File_Z : path %.60s... is longer than %d characters; refused", path, PATH_SIZE - 1);
        out[0] = 0;
        return false;
    }
    char* o = out;
    for (const char* c = path; *c; ++c) *o++ = *c == '\\' ? '/' : *c;
    *o = 0;
    return true;
}

// Checks the final name against 8.3: at most 3 characters after the last dot, at most 8 before it,
// and no other dot. "DIR/LEVEL01.BIN" passes, while "A.TAR.GZ" and "NONAME" fail.
bool File_Z::IsValidName(const char* path)
{
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const char* dot = strrchr(name, '.');
    if (!dot) return false;
    if (strlen(dot + 1) > 3) return false;
    if (dot - name > 8) return false;
    return memchr(name, '.', (size_t)(dot - name)) == nullptr;
}

// Returns a 32-byte-aligned MEM1 copy of the file's bytes, without the sentinel, which the caller
// owns; File_Z frees its own buffer when it goes out of scope. A missing or empty file gives null.
void* ReadFile(const char* path, u32* size)
{
    if (size) *size = 0;
    File_Z file;
    if (!file.Open(path, FILE_READ)) return nullptr;
    const u32 n = file.GetSize();
    void* block = GetMem1Manager().Alloc((n + 31) & ~31u, "Anonymous Alloc", __FILE__, __LINE__, 32);
    if (!block) {
        ConsoleReport("ReadFile : no memory for %s (%u bytes)", path, (unsigned)n);
        return nullptr;
    }
    memcpy(block, file.GetBuffer(), n);
    if (size) *size = n;
    return block;
}
