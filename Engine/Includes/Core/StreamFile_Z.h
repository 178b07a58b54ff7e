// StreamFile_Z: the manipulator that streams a big file in over frames: it reads the
// header, then the blocks with two alternating buffers (the next block is read from the
// disc while the current one is parsed by the class manager), at most one block per
// update, and reports to its stream agent with messages 90 to 95. Created by the class
// registry (class "StreamFile") for each big file; the stream agent holds it. Its block
// buffers come from the MEM1 heap.
// Stream_Z: its small disc reader: one disc file, read by sectors of 2,048 bytes.
#pragma once
#include "Core/Manipulator_Z.h"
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
    s32             Read();                         // polls the read: 0, 1, 4, 6, or 7 when it came back short
    bool            Resume();                       // the drive is idle and the file is there again
    void            Close();                        // cancels or waits for the read in flight, then closes
    bool            IsTransferring() const;         // a read may still write into its buffer

    s32             GetStatus() const               { return m_nStatus; }
    void            SetStatus(s32 status)           { m_nStatus = status; }
    s32             GetTotalSectors() const         { return m_nTotalSectors; }
    u32             GetLength() const               { return m_nLength; }      // bytes, as Init found it
    s32             GetPosition() const             { return m_nPosition; }
    const char*     GetPath() const                 { return m_szPath; }
    u8              GetProblem() const              { return m_nProblem; }
    const DVDFileInfo& GetFileInfo() const          { return m_FileInfo; }
    // Why the last Init or Resume found no file ("is not on the disc" ...), or why the last
    // Read failed for good; null when it did, when the drive was not ready, or when the
    // reason has been said already.
    const char*     GetWhy() const                  { return m_pWhy; }

private:
    bool            Reopen();

    s32             m_nEntry = -1;                  // -1 when closed
    DVDFileInfo     m_FileInfo = {};
    char            m_szPath[PATH_SIZE];            // upper-cased, '/' separators
    s32             m_nTotalSectors = 0;
    u32             m_nLength = 0;
    s32             m_nRequested = 0;               // sectors of the read in progress
    s32             m_nPosition = 0;                // the next sector to read
    s32             m_nStatus = STATUS_EOF;
    u8              m_bReopen = 0;                  // open the file again before the next read
    u8              m_nProblem = PROBLEM_NONE;      // the kind of the last drive problem
    u8              m_bOpen = 0;                    // m_FileInfo holds an open file
    const char*     m_pWhy = nullptr;
};

HANDLE_CLASS_Z(StreamAgent_Z)
HANDLE_CLASS_Z(StreamFile_Z)

class StreamFile_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(StreamFile_Z, Manipulator_Z)
public:
    static constexpr f32 END_DELAY = 1.0f / 15.0f;   // message 90 follows the end by this much

                    StreamFile_Z();                 // active as an activable at once
                    ~StreamFile_Z() override;       // waits for a read in flight, frees the buffers

    // Opens the big file at path and starts the first block read; failures are reported
    // to agent (91) or retried by Update. A file of block size 0 ends at once.
    void            Start(const char* path, const StreamAgent_ZHdl& agent);
    // Twice a frame (the frame loop, then the activable manager): completes at most one
    // block, starts the next read and parses the completed block; recovers from failures.
    void            Update(f32 dt) override;
    void            End();                          // last block parsed: EndLoadBigFile, then 90
    void            Aborted();                      // AbortedBigFile, then 95

    // The agent's side.
    void            SetResume()                     { m_bResume = 1; }
    void            SetAbort()                      { m_bAbort = 1; }

    bool            IsStreaming() const             { return m_bActive != 0; }
    bool            IsFailed() const                { return m_bFailed != 0; }
    s32             GetNbBlocks() const             { return m_nBlockCount; }
    s32             GetBlocksLeft() const           { return m_nBlocksLeft; }
    u8*             GetBuffer(int i) const          { return m_pBuffer[i]; }
    const Stream_Z& GetStream() const               { return m_Stream; }

private:
    void            Report(int message);            // to the agent, now
    bool            AllocateBuffers(s32 count);
    void            ReleaseBuffers(bool wait);      // without wait, later when a read is in flight
    void            Fail(const char* why);          // a malformed block: 91, aborted next update
    void            GiveUp(const char* why);        // a lasting failure: said once, 91, aborted next update

    Stream_Z        m_Stream;
    s32             m_nTotalSectors = 0;
    s32             m_nBlockSectors = 0;
    s32             m_nBlockCount = 0;
    s32             m_nBlocksLeft = 0;              // goes up by one when a read fails
    void*           m_pAlloc[2] = {nullptr, nullptr};
    u8*             m_pBuffer[2] = {nullptr, nullptr};     // 128-byte aligned
    s32             m_nCurrentBuffer = 0;           // receives the read in progress
    StreamAgent_ZHdl m_Agent;
    f32             m_fStartTime = 0.0f;
    f32             m_fReadTime = 0.0f;
    u8              m_bActive = 0;                  // the stream runs
    u8              m_bResume = 0;                  // the next resume may go on
    u8              m_bReissue = 0;                 // the failed read is to be issued again
    u8              m_bAbort = 0;
    // NOTE: the original reissues a failed read by swapping buffers, and then parses the
    // other buffer; it holds an unparsed block only when the failure was the next read's.
    u8              m_bUnparsed = 0;
    u8              m_bFailed = 0;                  // a malformed block: the load is aborted
    u8              m_bBuffersPending = 0;          // freed once the read in flight has ended
    u32             m_nBlockSize = 0;
    s32             m_nStarts = 0;                  // restarts do not repeat the console messages
};
