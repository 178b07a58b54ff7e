// File_Z: a whole file read into memory at once (from the disc, or from the host's
// development file system) and parsed from there through a read cursor; a disc file
// kept open for streamed reads; or a host file written through a 512 KB buffer.
// Buffers come from the MEM2 heap, 32-byte aligned; a loaded buffer is followed by LF
// and a zero. Also the data paths: "DB:>" paths with '>' separators, relative to the
// DB root that the console commands below set in gData.
#pragma once
#include "Types.h"
#include "Dvd.h"
#include "Core/MemoryManager_Z.h"
#include <cstddef>

struct HostFile_Z;   // HostDisc.h

// Open flags.
enum : u32 {
    FILE_READ   = 1,    // load the whole file into the buffer
    FILE_WRITE  = 2,    // create a host file ("wb") with a write buffer
    FILE_FAIL   = 4,    // Open returns 0 at once
    FILE_STREAM = 16,   // with FILE_READ: keep the file open, load nothing
    FILE_HOST   = 32,   // with FILE_READ: the host file system instead of the disc
    FILE_APPEND = 64,   // append to a host file ("ab") with a write buffer
};

class File_Z : public HeapObject_Z {
public:
    static constexpr u32 WRITE_BUFFER_SIZE = 524288;
    static constexpr int PATH_SIZE = 128;       // paths of at most 127 characters

                File_Z();
                File_Z(const File_Z& other);    // own copy of a loaded buffer; never shares an open file
    File_Z&     operator=(const File_Z&) = delete;
                ~File_Z();

    bool        Init(u32 size);                 // an in-memory file of size bytes (LF and zero after)
    bool        Open(const char* path, u32 flags);
    void        Close();                        // also writes out bytes still waiting

    // Copies n bytes from the read position and advances it by n. Bytes past the end
    // of the file read as zero, with a message and a false result.
    bool        Read(void* dest, u32 n);
    u8          ReadChar();                     // 0 at the end of the file
    // The next word (up to a blank, tab, CR or LF); false when only blanks remain.
    bool        ReadString(char* dest, size_t destSize);
    template <size_t N> bool ReadString(char (&dest)[N]) { return ReadString(dest, N); }
    // Copies up to the first delimiter (a zero byte is one too), then skips every
    // delimiter that follows. False when the file ends first (what was read stays in
    // dest). A line longer than dest is cut, with a message; the rest of it is skipped.
    bool        ReadUntilChar(char* dest, const char* delimiters, size_t destSize);
    template <size_t N> bool ReadUntilChar(char (&dest)[N], const char* delimiters)
    {
        return ReadUntilChar(dest, delimiters, N);
    }
    // whence 0: from the position, 1: from the start, 2: back from the end (NOT the
    // C library's codes). Kept within 0..size. Returns the new position.
    u32         SeekTo(s32 offset, u32 whence);
    u32         GetSize() const                 { return m_nSize; }
    u32         GetPos() const                  { return m_nReadPos; }
    bool        IsEOF() const                   { return m_nReadPos >= m_nSize; }
    u8*         GetBuffer() const               { return m_pBuffer; }

    bool        Write(const void* src, u32 n);  // write and append modes only
    void        Flush();                        // pads the file with zeros to 32 bytes

    static bool DoFileExists(const char* path);
    static bool GetRealFileName(const char* path, char* out);   // '\' to '/'; out holds PATH_SIZE
    static bool IsValidName(const char* path);                  // an 8.3 last component

    s32         m_nEntryNum = -1;               // disc entry of the last disc file opened
    DVDFileInfo m_FileInfo = {};
    HostFile_Z* m_pHostFile = nullptr;
    u8          m_bOpen = 0;                    // a disc file is open (or a host file for appending)
    u8*         m_pBuffer = nullptr;
    u32         m_nSize = 0;                    // file bytes, or bytes written so far
    u32         m_nReadPos = 0;
    u32         m_nWriteFill = 0;

private:
    enum : u8 { MODE_NONE, MODE_READ, MODE_WRITE };
    u8          m_nMode = MODE_NONE;

    // The steps of Open, one per kind of file; path is the real path, alias applied.
    bool        OpenWrite(const char* path);        // a new host file
    bool        OpenAppend(const char* path);       // the end of a host file
    bool        StartWriting(const char* path, const char* mode);
    bool        OpenHostRead(const char* path);     // open with its size known, nothing read
    bool        OpenDiscRead(const char* path);
    bool        LoadWhole(const char* path);        // reads the open file into the buffer and closes it
};

// Reads a whole file into a new MEM1 block (32-byte aligned, rounded up to 32 bytes)
// that the caller frees with GetMem1Manager().Free. Null, with size 0, on failure.
void*   ReadFile(const char* path, u32* size);

// Data paths. Every output holds File_Z::PATH_SIZE bytes; a result that would not fit
// is refused: empty output, false, and a console message.
bool    PathKDBToSys(const char* dataPath, char* sysPath);   // "DB:>A>B" -> root + "\A\B"
bool    PathSysToDB(const char* sysPath, char* dataPath);    // root + "\A\B" -> "DB:>A>B"
// Fills the parts that are not null (each PATH_SIZE bytes): C:\A\B\FILE.EXT gives
// "C:", "\A\B\", "FILE", ".EXT". Does nothing for an empty path.
void    SplitPath(const char* path, char* drive, char* dir, char* name, char* ext);

// "SetBFPath" hands its paths to the big-file loader, which keeps the BF read path and
// the read mode; the loader installs itself here when it is created.
typedef void (*BFPathSetter_Z)(const char* readPath, const char* writePath);
typedef bool (*BFReadMode_Z)();
void    SetBFPathTarget(BFPathSetter_Z setter, BFReadMode_Z readMode);

// Path commands "SetDBPath", "SetDFPath", "SetMainDBPath", "SetDBPathAlias", "SetBFPath",
// registered by RegisterGlobalCommands.
char    CmdSetDBPath();
char    CmdSetDFPath();
char    CmdSetMainDBPath();
char    CmdSetDBPathAlias();
char    CmdSetBFPath();
