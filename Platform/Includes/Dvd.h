// Dvd.h: the disc calls the engine makes, by the console library's names.
// The disc root is a host folder (--data, HostDisc.h). Disc paths are upper-cased, use
// '/' and are resolved case-insensitively against that folder; nothing outside it is
// ever reached (".." climbing out, drive names and symbolic links out are refused).
//
// One worker thread runs every transfer in priority order (0 first, 3 last; first come
// first served within a priority). Completion callbacks run on that worker thread.
// A command block belongs to the disc library while its command is queued or running:
// read its state through DVDGetCommandBlockStatus, never from the field.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Drive and command block states.
enum {
    DVD_STATE_FATAL_ERROR  = -1,
    DVD_STATE_END          = 0,    // idle: the last command has ended
    DVD_STATE_BUSY         = 1,
    DVD_STATE_WAITING      = 2,    // queued behind other commands
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK      = 4,
    DVD_STATE_COVER_OPEN   = 5,
    DVD_STATE_WRONG_DISK   = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING      = 8,
    DVD_STATE_IGNORED      = 9,
    DVD_STATE_CANCELED     = 10,
    DVD_STATE_RETRY        = 11,
};

// Results passed to completion callbacks (else the number of bytes read).
enum {
    DVD_RESULT_GOOD        = 0,
    DVD_RESULT_FATAL_ERROR = -1,
    DVD_RESULT_CANCELED    = -3,
};

// Transfer rules of the drive, checked by every read.
enum {
    DVD_READ_ALIGN   = 32,   // buffer address and length
    DVD_OFFSET_ALIGN = 4,    // file offset
};

typedef struct DVDCommandBlock DVDCommandBlock;
typedef struct DVDFileInfo DVDFileInfo;
typedef void (*DVDCBCallback)(s32 result, DVDCommandBlock* block);
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

struct DVDCommandBlock {
    s32             state;            // DVD_STATE_*; use DVDGetCommandBlockStatus
    s32             command;          // what the block runs (host: 1 read, 2 seek)
    u32             offset;           // file offset of the transfer
    u32             length;           // bytes asked for
    void*           addr;             // destination
    u32             transferredSize;  // bytes done once the command ended
    s32             priority;
    DVDCBCallback   callback;
    void*           userData;         // free for the caller
};

struct DVDFileInfo {
    DVDCommandBlock cb;               // first: a block of a file converts back to its file
    u32             startAddr;        // host: the entry number
    u32             length;           // file length in bytes
    DVDCallback     callback;         // completion callback of the running file command
};

void    DVDInit(void);    // idempotent; readies the drive and its worker thread

// Entry number of a disc path, or -1 when the disc has no such entry (or the path is
// refused). The path is upper-cased and '\' becomes '/'; a leading '/' is the disc root.
s32     DVDConvertPathToEntrynum(const char* path);
BOOL    DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo);   // FALSE for an unknown entry or a folder
BOOL    DVDOpen(const char* path, DVDFileInfo* fileInfo);
// Closes a file: its queued command is cancelled, a running one is waited for.
BOOL    DVDClose(DVDFileInfo* fileInfo);
static inline u32 DVDGetLength(const DVDFileInfo* fileInfo) { return fileInfo->length; }

// Synchronous read: blocks until done; bytes read, or a DVD_RESULT_* below 0.
s32     DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
// Asynchronous read: FALSE when refused at once (bad alignment, a range past the file's
// end rounded up to 32 bytes, a block still in use); the callback (may be null) gets
// the bytes read or DVD_RESULT_FATAL_ERROR. Bytes past the file's end read as zero.
// A host file cut shorter since it was opened ends its read short: the bytes read are
// fewer than asked (DVDGetTransferredSize), the rest of the buffer zero.
BOOL    DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset,
                         DVDCallback callback, s32 prio);
static inline s32 DVDRead(DVDFileInfo* f, void* addr, s32 length, s32 offset)
{
    return DVDReadPrio(f, addr, length, offset, 2);
}
static inline BOOL DVDReadAsync(DVDFileInfo* f, void* addr, s32 length, s32 offset, DVDCallback cb)
{
    return DVDReadAsyncPrio(f, addr, length, offset, cb, 2);
}
// Seeks move nothing on the host; they end in order with the reads, result 0.
BOOL    DVDSeekAsyncPrio(DVDFileInfo* fileInfo, s32 offset, DVDCallback callback, s32 prio);
s32     DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32 prio);

// Cancels a queued command (state DVD_STATE_CANCELED, callback result -3) or waits for
// a running one to end. Returns 0.
s32     DVDCancel(DVDCommandBlock* block);

// DVD_STATE_BUSY while any command is queued or running, else DVD_STATE_END.
// NOTE: a poll that finds the drive busy yields the processor, so waiting loops
// do not starve the worker.
s32     DVDGetDriveStatus(void);
s32     DVDGetCommandBlockStatus(const DVDCommandBlock* block);
// Bytes moved by the file's last command, once it has ended.
u32     DVDGetTransferredSize(const DVDFileInfo* fileInfo);
// The disc library's own message on a fatal error: the host has none; the setting is kept.
void    DVDSetAutoFatalMessaging(BOOL on);
BOOL    DVDGetAutoFatalMessaging(void);
static inline s32 DVDGetFileInfoStatus(const DVDFileInfo* fileInfo)
{
    return DVDGetCommandBlockStatus(&fileInfo->cb);
}

#ifdef __cplusplus
}
#endif
