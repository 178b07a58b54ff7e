#include "Core/StreamFile_Z.h"
#include "ABC_Message_Engine.h"
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/DVDHandler.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Os.h"
#include <cctype>
#include <cstring>

// ---------------------------------------------------------------- Stream_Z

namespace {

bool CommonDiscCondition(s32 drive)
{
    return drive == DVD_STATE_NO_DISK || drive == DVD_STATE_WRONG_DISK || drive == DVD_STATE_RETRY ||
           drive == DVD_STATE_FATAL_ERROR;
}

u8 ProblemOf(s32 drive)
{
    return drive == DVD_STATE_NO_DISK ? Stream_Z::PROBLEM_NO_DISK
         : drive == DVD_STATE_WRONG_DISK ? Stream_Z::PROBLEM_WRONG_DISK
                                         : Stream_Z::PROBLEM_OTHER;
}

// The bytes of sectors sectors, computed without overflow; -1 when they do not fit a
// disc command (a signed 32-bit length or offset).
s64 SectorBytes(s64 sectors)
{
    const s64 bytes = sectors * Stream_Z::SECTOR_SIZE;
    return sectors < 0 || bytes > 0x7FFFFFFF ? -1 : bytes;
}

} // namespace

Stream_Z::Stream_Z() { m_szPath[0] = 0; }

Stream_Z::~Stream_Z() { Close(); }

s32 Stream_Z::Init(const char* path)
{
    Close();
    m_pWhy = nullptr;
    if (!path || strlen(path) >= sizeof(m_szPath)) {
        ConsoleReport("StreamFile : path %.64s... is longer than %d characters", path ? path : "", PATH_SIZE - 1);
        m_szPath[0] = 0;
        return m_nStatus = STATUS_ERROR;
    }
    char* o = m_szPath;
    for (const char* c = path; *c; ++c) *o++ = *c == '\\' ? '/' : (char)toupper((unsigned char)*c);
    *o = 0;
    m_nEntry = DVDConvertPathToEntrynum(m_szPath);
    if (m_nEntry < 0 || !DVDFastOpen(m_nEntry, &m_FileInfo)) {
        m_pWhy = m_nEntry < 0 ? "is not on the disc" : "is no file that can be opened";
        m_nEntry = -1;
        return m_nStatus = STATUS_ERROR;
    }
    m_bOpen = 1;
    m_nPosition = 0;
    m_nLength = DVDGetLength(&m_FileInfo);
    m_nTotalSectors = (s32)(m_nLength / SECTOR_SIZE);
    m_bReopen = 0;
    return m_nStatus = STATUS_STARTED;
}

bool Stream_Z::Reopen()
{
    if (!m_bReopen) return m_bOpen != 0;
    m_bReopen = 0;
    Close();
    if (m_nEntry < 0 || !DVDFastOpen(m_nEntry, &m_FileInfo)) return false;
    m_bOpen = 1;
    return true;
}

s32 Stream_Z::ReadHeader(void* buffer, s32 sectors)
{
    const s32 drive = DVDGetDriveStatus();
    if (drive != DVD_STATE_END && drive != DVD_STATE_BUSY) {
        m_nProblem = ProblemOf(drive);
        return m_nStatus = STATUS_ERROR;
    }
    const s64 bytes = SectorBytes(sectors);
    if (bytes < 0) {
        ConsoleReport("StreamFile : %s: a header of %d sectors is refused", m_szPath, (int)sectors);
        return m_nStatus = STATUS_ERROR;
    }
    if (Reopen() && DVDHandler::ReadProtected(&m_FileInfo, buffer, (s32)bytes, 0)) {
        m_nPosition += sectors;
        return m_nStatus = STATUS_STARTED;
    }
    Close();
    m_nEntry = -1;
    return m_nStatus = STATUS_ERROR;
}

s32 Stream_Z::Process(void* buffer, s32 sectors)
{
    const s32 drive = DVDGetDriveStatus();
    if (drive != DVD_STATE_END && drive != DVD_STATE_BUSY) {
        m_nProblem = ProblemOf(drive);
        Close();
        m_nEntry = -1;
        return m_nStatus = STATUS_PROBLEM;
    }
    // NOTE: sizes from a header reach here: a read that no disc command can express is refused.
    const s64 bytes = SectorBytes(sectors);
    const s64 offset = SectorBytes(m_nPosition);
    if (bytes < 0 || offset < 0) {
        ConsoleReport("StreamFile : %s: a read of %d sectors at sector %d is refused", m_szPath, (int)sectors,
                      (int)m_nPosition);
        m_nProblem = PROBLEM_OTHER;
        return m_nStatus = STATUS_PROBLEM;
    }
    m_nRequested = sectors;
    DVDHandler::ClearBusyTimer();
    // NOTE: a read the drive refuses is a problem; taking it as started would end the
    // previous read a second time and parse its block again.
    if (!Reopen() || !DVDReadAsyncPrio(&m_FileInfo, buffer, (s32)bytes, (s32)offset, nullptr, 2)) {
        m_nProblem = PROBLEM_OTHER;
        return m_nStatus = STATUS_PROBLEM;
    }
    return m_nStatus = STATUS_STARTED;
}

s32 Stream_Z::Read()
{
    if (!m_bOpen) return m_nStatus = STATUS_PROBLEM;
    const s32 block = DVDGetCommandBlockStatus(&m_FileInfo.cb);
    if (block == DVD_STATE_BUSY || block == DVD_STATE_WAITING) {
        if (DVDHandler::CheckBusyState(&m_FileInfo) > 4.0f) DVDHandler::WaitIOForCompletion();
        return m_nStatus = STATUS_READING;
    }
    if (block == DVD_STATE_END) {
        // A file cut short on the host since it was opened: its blocks will not come back.
        if (DVDGetTransferredSize(&m_FileInfo) < (u32)SectorBytes(m_nRequested)) {
            m_pWhy = "was cut short on the disc while it loaded";
            return m_nStatus = STATUS_ERROR;
        }
        m_nPosition += m_nRequested;
        m_nRequested = 0;
        if (m_nPosition < m_nTotalSectors) return m_nStatus = STATUS_BLOCK;
        Close();
        m_nEntry = -1;
        return m_nStatus = STATUS_EOF;
    }
    const s32 drive = DVDGetDriveStatus();
    m_nProblem = ProblemOf(drive);
    if (CommonDiscCondition(drive)) {
        // The disc handler shows its screens until the condition ends; the read goes on.
        DVDHandler::WaitIOForCompletion();
        return m_nStatus = STATUS_READING;
    }
    return m_nStatus = STATUS_PROBLEM;
}

bool Stream_Z::Resume()
{
    m_pWhy = nullptr;
    if (DVDGetDriveStatus() != DVD_STATE_END) return false;
    const s32 entry = DVDConvertPathToEntrynum(m_szPath);
    m_bReopen = entry >= 0;
    m_pWhy = m_bReopen ? nullptr : "is no longer on the disc";
    if (m_bReopen) m_nEntry = entry;
    return m_bReopen != 0;
}

bool Stream_Z::IsTransferring() const
{
    if (!m_bOpen) return false;
    const s32 s = DVDGetCommandBlockStatus(&m_FileInfo.cb);
    return s == DVD_STATE_BUSY || s == DVD_STATE_WAITING || s == DVD_STATE_NO_DISK ||
           s == DVD_STATE_WRONG_DISK || s == DVD_STATE_RETRY;
}

void Stream_Z::Close()
{
    if (!m_bOpen) return;
    DVDCancel(&m_FileInfo.cb);     // a queued read is dropped, a running one waited for
    DVDClose(&m_FileInfo);
    m_bOpen = 0;
}

// ---------------------------------------------------------------- StreamFile_Z


StreamFile_Z::StreamFile_Z() { Activate(); }

StreamFile_Z::~StreamFile_Z() { ReleaseBuffers(true); }

void StreamFile_Z::Report(int message)
{
    SendTo(message, m_Agent, MSG_NO_PARAM);
}

bool StreamFile_Z::AllocateBuffers(s32 count)
{
    for (s32 i = 0; i < count; ++i) {
        m_pAlloc[i] = GetMem1Manager().Alloc(m_nBlockSize + 128, "StreamFile_Z", __FILE__, __LINE__, 32);
        if (!m_pAlloc[i]) return false;
        m_pBuffer[i] = (u8*)(((uintptr_t)m_pAlloc[i] + 127) & ~(uintptr_t)127);
    }
    return true;
}

void StreamFile_Z::ReleaseBuffers(bool wait)
{
    // A read in flight still writes into its buffer.
    if (!wait && m_Stream.IsTransferring()) {
        m_bBuffersPending = 1;
        return;
    }
    m_Stream.Close();
    for (int i = 0; i < 2; ++i) {
        if (m_pAlloc[i]) GetMem1Manager().Free(m_pAlloc[i]);
        m_pAlloc[i] = nullptr;
        m_pBuffer[i] = nullptr;
    }
    m_bBuffersPending = 0;
}

void StreamFile_Z::Start(const char* path, const StreamAgent_ZHdl& agent)
{
    const bool restart = m_nStarts++ > 0;
    m_bActive = m_bResume = m_bReissue = m_bAbort = 0;
    m_bUnparsed = m_bFailed = 0;
    m_Agent = agent;
    ReleaseBuffers(true);
    m_fStartTime = GetAbsoluteTime();

    char own[Stream_Z::PATH_SIZE];
    snprintf(own, sizeof(own), "%s", path ? path : "");
    // NOTE: the host disc does not change under the game: a file that is missing, no file
    // or no big file stays so, and waiting for it would hold the script for ever. Only the
    // drive's own conditions are waited out.
    if (m_Stream.Init(own) != Stream_Z::STATUS_STARTED) {
        GiveUp(m_Stream.GetWhy());
        return;
    }
    if (m_Stream.GetTotalSectors() < 1) {
        GiveUp("is no big file: it is shorter than its header");
        return;
    }
    void* header = GetMem1Manager().Alloc(BigFile_Z::SECTOR_SIZE, "StreamFile_Z", __FILE__, __LINE__, 32);
    if (!header || m_Stream.ReadHeader(header, 1) != Stream_Z::STATUS_STARTED) {
        if (header) GetMem1Manager().Free(header);
        m_Stream.SetStatus(Stream_Z::STATUS_ERROR);
        m_bResume = m_bActive = 1;
        return;
    }
    u32 blockSize;
    const char* why = nullptr;
    const bool good = BigFile_Z::CheckHeader(header, blockSize, &why);
    GetMem1Manager().Free(header);
    m_nTotalSectors = m_Stream.GetTotalSectors();
    if (!good) {
        char text[160];
        snprintf(text, sizeof(text), "is no big file: %s", why);
        GiveUp(text);
        return;
    }
    // Two buffers of a block each come from the MEM1 arena: a block it cannot hold is refused.
    const u64 arena = (u64)((uintptr_t)OSGetMEM1ArenaHi() - (uintptr_t)OSGetMEM1ArenaLo());
    if ((u64)blockSize + 128 > arena) {
        char text[160];
        snprintf(text, sizeof(text), "has blocks of %u bytes, more than the memory arena of %llu bytes holds",
                 blockSize, (unsigned long long)arena);
        GiveUp(text);
        return;
    }
    m_nBlockSize = blockSize;
    m_nBlockSectors = (s32)(blockSize / BigFile_Z::SECTOR_SIZE);
    m_nBlockCount = BigFile_Z::GetNbBlocks(m_nTotalSectors, blockSize);
    m_nBlocksLeft = m_nBlockCount;
    if (gData.m_pClassManager) gData.m_pClassManager->SetLoadBlockCount(m_nBlockCount);
    // Only whole blocks are read; a padded or cut file is said once, and still loads.
    const u32 unread = BigFile_Z::GetUnreadBytes(m_Stream.GetLength(), blockSize);
    if (unread && !restart)
        ConsoleReport("StreamFile : %s: %u bytes after its last whole block are left unread", m_Stream.GetPath(), unread);
    if (blockSize == 0 || m_nBlockCount == 0) {
        // NOTE: a header without blocks ends as block size 0 does; no read is made.
        m_Stream.Close();
        End();
        return;
    }
    if (!AllocateBuffers(m_nBlockCount > 1 ? 2 : 1)) {
        ReleaseBuffers(true);
        GiveUp("finds no memory for its block buffers");
        return;
    }
    m_nCurrentBuffer = 0;
    m_bActive = 1;
    if (m_Stream.Process(m_pBuffer[0], m_nBlockSectors) == Stream_Z::STATUS_PROBLEM) {
        m_bResume = 0;
        ++m_nBlocksLeft;
        m_Stream.SetStatus(Stream_Z::STATUS_ERROR);
        Report(MSG_STREAM_ERROR);
    }
}

void StreamFile_Z::GiveUp(const char* why)
{
    // A null reason has been said already.
    if (why) ConsoleReport("StreamFile : %s %s; the load is aborted", m_Stream.GetPath(), why);
    m_Stream.Close();
    m_Stream.SetStatus(Stream_Z::STATUS_ERROR);
    Report(MSG_STREAM_ERROR);
    // The next update takes the abort path: AbortedBigFile, then 95 releases the script.
    m_bResume = 0;
    m_bActive = m_bAbort = 1;
}

void StreamFile_Z::Fail(const char* why)
{
    ConsoleReport("StreamFile : %s: %s; the load is aborted", m_Stream.GetPath(), why);
    m_bFailed = 1;
    ReleaseBuffers(false);
    Report(MSG_STREAM_ERROR);
    // The bytes on the host disc will not change: waiting for an abort would hold the
    // script for ever. The next update aborts, dropping what the file has loaded so far.
    m_bAbort = 1;
}

void StreamFile_Z::Update(f32)
{
    if (m_bBuffersPending && !m_Stream.IsTransferring()) ReleaseBuffers(false);
    if (!m_bActive) return;
    if (m_bAbort) {
        Aborted();
        return;
    }
    if (CoreHooks_Z::FeedSoundStreams) CoreHooks_Z::FeedSoundStreams();
    if (m_bFailed) return;      // aborted on the next update

    const s32 status = m_Stream.GetStatus();
    if (status == Stream_Z::STATUS_PROBLEM || status == Stream_Z::STATUS_ERROR) {
        if (!m_Stream.Resume()) {
            if (m_Stream.GetWhy()) GiveUp(m_Stream.GetWhy());    // the file has gone from the disc
            return;     // the drive is not ready: next time
        }
        if (!m_bResume) {
            Report(MSG_STREAM_RESUME);
            return;
        }
        if (status == Stream_Z::STATUS_ERROR) {
            char path[Stream_Z::PATH_SIZE];
            snprintf(path, sizeof(path), "%s", m_Stream.GetPath());
            const StreamAgent_ZHdl agent = m_Agent;
            Start(path, agent);
            if (m_bAbort) return;       // given up: said and reported
            Report(m_Stream.GetStatus() == Stream_Z::STATUS_ERROR ? MSG_STREAM_ERROR : MSG_STREAM_RESUMED);
            return;
        }
        m_Stream.SetStatus(Stream_Z::STATUS_STARTED);
        Report(MSG_STREAM_RESUMED);
        m_bResume = 0;
        m_bReissue = 1;
        return;
    }

    const bool reissued = m_bReissue != 0;
    if (!reissued) {
        const s32 read = m_Stream.Read();
        if (read == Stream_Z::STATUS_PROBLEM) {
            m_bResume = 0;
            ++m_nBlocksLeft;
            Report(MSG_STREAM_ERROR);
            return;
        }
        if (read == Stream_Z::STATUS_READING) return;
        if (read == Stream_Z::STATUS_ERROR) {
            // A short read is a failed read that no retry mends.
            GiveUp(m_Stream.GetWhy());
            return;
        }
    } else {
        m_nCurrentBuffer = 1 - m_nCurrentBuffer;
    }
    --m_nBlocksLeft;
    const s32 next = 1 - m_nCurrentBuffer;
    m_bReissue = 0;
    if (m_nBlocksLeft > 0 && m_Stream.Process(m_pBuffer[next], m_nBlockSectors) == Stream_Z::STATUS_PROBLEM) {
        m_bResume = 0;
        ++m_nBlocksLeft;
        Report(MSG_STREAM_ERROR);
        if (!reissued) m_bUnparsed = 1;    // the block just completed waits in the other buffer
        m_nCurrentBuffer = next;
        return;
    }
    // A reissued read leaves in the other buffer a block already parsed, unless the
    // failure was the next read's.
    if ((!reissued || m_bUnparsed) && m_nBlocksLeft < m_nBlockCount) {
        m_bUnparsed = 0;
        m_fReadTime = GetAbsoluteTime();
        if (CoreHooks_Z::FeedSoundStreams) CoreHooks_Z::FeedSoundStreams();
        if (!gData.m_pClassManager || !gData.m_pClassManager->LoadBlock(m_pBuffer[m_nCurrentBuffer], m_nBlockSize)) {
            Fail("a block is malformed");
            return;
        }
    }
    if (m_nBlocksLeft == 0) End();
    m_nCurrentBuffer = next;
}

void StreamFile_Z::End()
{
    m_bActive = 0;
    ReleaseBuffers(false);
    if (gData.m_pClassManager) gData.m_pClassManager->EndLoadBigFile();
    SendTimedTo(MSG_STREAM_END, m_Agent, END_DELAY, MSG_NO_PARAM);
}

void StreamFile_Z::Aborted()
{
    m_bAbort = 0;
    m_bActive = 0;
    ReleaseBuffers(false);
    if (gData.m_pClassManager) gData.m_pClassManager->AbortedBigFile();
    Report(MSG_STREAM_ABORTED);
}
