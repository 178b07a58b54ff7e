#include "Core/StreamFile_Z.h"
#include "Core/Console_Z.h"
#include "Core/DVDHandler.h"
#include "Core/RVLGlobals.h"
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

} // namespace

Stream_Z::Stream_Z() { m_szPath[0] = 0; }

Stream_Z::~Stream_Z() { Close(); }

s32 Stream_Z::Init(const char* path)
{
    Close();
    if (!path || strlen(path) >= sizeof(m_szPath)) {
        if (gData.m_pConsole)
            gData.m_pConsole->Message("StreamFile : path %.64s... is longer than %d characters", path ? path : "",
                                      PATH_SIZE - 1);
        m_szPath[0] = 0;
        return m_nStatus = STATUS_ERROR;
    }
    char* o = m_szPath;
    for (const char* c = path; *c; ++c) *o++ = *c == '\\' ? '/' : (char)toupper((unsigned char)*c);
    *o = 0;
    m_nEntry = DVDConvertPathToEntrynum(m_szPath);
    if (m_nEntry < 0 || !DVDFastOpen(m_nEntry, &m_FileInfo)) {
        m_nEntry = -1;
        return m_nStatus = STATUS_ERROR;
    }
    m_bOpen = 1;
    m_nPosition = 0;
    m_nTotalSectors = (s32)(DVDGetLength(&m_FileInfo) / SECTOR_SIZE);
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
    if (Reopen() && DVDHandler::ReadProtected(&m_FileInfo, buffer, sectors * SECTOR_SIZE, 0)) {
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
    m_nRequested = sectors;
    DVDHandler::ClearBusyTimer();
    // NOTE: a read the drive refuses is a problem; taking it as started would end the
    // previous read a second time and parse its block again.
    if (!Reopen() || !DVDReadAsyncPrio(&m_FileInfo, buffer, sectors * SECTOR_SIZE, m_nPosition * SECTOR_SIZE, nullptr, 2)) {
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
    if (DVDGetDriveStatus() != DVD_STATE_END) return false;
    const s32 entry = DVDConvertPathToEntrynum(m_szPath);
    m_bReopen = entry >= 0;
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

StreamFile_Z::StreamFile_Z() = default;

void StreamFile_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
