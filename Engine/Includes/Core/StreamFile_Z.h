// StreamFile_Z: the manipulator that streams a big file in over frames: it reads the
// header, then the blocks with two alternating buffers (the next block is read from the
// disc while the current one is parsed by the class manager), at most one block per
// update, and reports to its stream agent with messages 90 to 95. Created by the class
// registry (class "StreamFile") for each big file; the stream agent holds it. Its block
// buffers come from the MEM1 heap.
// Stream_Z: its small disc reader: one disc file, read by sectors of 2,048 bytes.
#pragma once
#include "Agents/Manipulator_Z.h"
#include "Dvd.h"

class Stream_Z {
public:
    enum Status : s32 {
        STATUS_READING   = 0,    // a block read is in progress
        STATUS_BLOCK     = 1,    // a block is done
        STATUS_EOF       = 4,    // the last block is done (also the initial value)
        STATUS_STARTED   = 5,    // opened, or a read was issued
        STATUS_PROBLEM   = 6,    // a drive problem that the disc handler does not cover
        STATUS_ERROR     = 7,    // the file is missing or unreadable
    };
    enum Problem : u8 { PROBLEM_NONE = 0, PROBLEM_OTHER = 1, PROBLEM_NO_DISK = 2, PROBLEM_WRONG_DISK = 3 };
    static constexpr s32 SECTOR_SIZE = 2048;
    static constexpr int PATH_SIZE = 128;

                    Stream_Z();
                    ~Stream_Z();                    // closes; waits for a read in flight
                    Stream_Z(const Stream_Z&) = delete;
    Stream_Z&       operator=(const Stream_Z&) = delete;

    s32             Init(const char* path);         // opens the file: 5, or 7 when missing
    s32             ReadHeader(void* buffer, s32 sectors);   // a blocking read at sector 0: 5 or 7
    s32             Process(void* buffer, s32 sectors);      // starts a read at the position: 5 or 6
    s32             Read();                         // polls the read: 0, 1, 4 or 6
    bool            Resume();                       // the drive is idle and the file is there again
    void            Close();                        // cancels or waits for the read in flight, then closes
    bool            IsTransferring() const;         // a read may still write into its buffer

    s32             GetStatus() const               { return m_nStatus; }
    void            SetStatus(s32 status)           { m_nStatus = status; }
    s32             GetTotalSectors() const         { return m_nTotalSectors; }
    s32             GetPosition() const             { return m_nPosition; }
    const char*     GetPath() const                 { return m_szPath; }
    u8              GetProblem() const              { return m_nProblem; }
    const DVDFileInfo& GetFileInfo() const          { return m_FileInfo; }

private:
    bool            Reopen();

    s32             m_nEntry = -1;                  // -1 when closed
    DVDFileInfo     m_FileInfo = {};
    char            m_szPath[PATH_SIZE];            // upper-cased, '/' separators
    s32             m_nTotalSectors = 0;
    s32             m_nRequested = 0;               // sectors of the read in progress
    s32             m_nPosition = 0;                // the next sector to read
    s32             m_nStatus = STATUS_EOF;
    u8              m_bReopen = 0;                  // open the file again before the next read
    u8              m_nProblem = PROBLEM_NONE;      // the kind of the last drive problem
    u8              m_bOpen = 0;                    // m_FileInfo holds an open file
};

HANDLE_CLASS_Z(StreamFile_Z)

class StreamFile_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(StreamFile_Z, Manipulator_Z)
public:
                    StreamFile_Z();
    void            Load(void** ppData) override;
};
