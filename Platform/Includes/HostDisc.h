// HostDisc.h: host-side set-up of the disc stand-in (the seams App and tests use) and
// the development file system behind File_Z's host mode (Host.h gathers it with the
// other seams).
//
// Every path below is relative to a root folder: a leading '/' or '\' means the root
// itself. A path that would leave its root (".." climbing above it, a drive name such
// as "C:", a symbolic link pointing outside) is refused with a line on stderr.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Seam: the disc root (--data). False, with a message, when dir is no readable folder;
// the previous root then stays. Thread-safe. Until a root is set every lookup fails.
BOOL        HostDiscSetRoot(const char* dir);
// The disc root as an absolute host path, "" when none. The pointer stays valid until
// the next HostDiscSetRoot.
const char* HostDiscGetRoot(void);

// Seam: where File_Z's write and append modes create files; by default the disc root.
// Null or "" goes back to the default.
BOOL        HostDiscSetWriteRoot(const char* dir);

// --- Development file system (File_Z's host mode) ---------------------------------------
// An open host file; only these calls touch it. Not shared between threads.
typedef struct HostFile_Z HostFile_Z;

enum { HOST_SEEK_SET = 0, HOST_SEEK_CUR = 1, HOST_SEEK_END = 2 };

// Opens a file below the disc root for reading ("rb": matched ignoring case, like disc
// paths), or below the write root for writing or appending ("wb", "ab": folders are
// matched ignoring case and must exist; a new file keeps the case given; an existing
// symbolic link is never written through). Null when the file cannot be opened; errno is
// then EPERM for a refused path (trying again changes nothing) and ENOENT for a missing one.
HostFile_Z* HostFileOpen(const char* path, const char* mode);
// Bytes read: fewer than size at the end of the file or on an error.
u32         HostFileRead(HostFile_Z* file, void* dest, u32 size);
// Bytes written: fewer than size when the host refuses them.
u32         HostFileWrite(HostFile_Z* file, const void* src, u32 size);
// Moves the position (HOST_SEEK_SET, HOST_SEEK_CUR or HOST_SEEK_END); false when refused.
BOOL        HostFileSeek(HostFile_Z* file, s64 offset, s32 whence);
// The file's length in bytes, -1 when it cannot be taken; the position stays.
s64         HostFileSize(HostFile_Z* file);
BOOL        HostFileFlush(HostFile_Z* file);      // bytes written so far reach the host
void        HostFileClose(HostFile_Z* file);      // null: nothing

// --- Drive conditions (tests) ------------------------------------------------------
// A condition holds the drive in one state for a time of the time base (OSGetTime):
// DVD_STATE_BUSY (a slow drive), DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY
// or DVD_STATE_FATAL_ERROR. While it holds, DVDGetDriveStatus reports its state, no
// command ends (nothing is transferred) and the command being run reports the state on
// its block (DVD_STATE_BUSY for a slow drive). Queued conditions follow each other: the
// first starts when queued, each next one when the one before ends; seconds < 0 holds
// until HostDiscClearConditions. Thread-safe.
// NOTE: under the virtual clock the time base moves only at the end of a frame, so a
// wait on the drive would never end: every poll of the drive or of a command block made
// while a timed condition holds moves the virtual clock on by one millisecond.
void        HostDiscQueueCondition(s32 state, f32 seconds);
void        HostDiscClearConditions(void);
void        HostDiscSetCondition(s32 state, f32 seconds);   // in place of all queued ones, at once
s32         HostDiscGetCondition(void);     // the state held now; DVD_STATE_END when none
// The next n transfers fail (their block ends in DVD_STATE_FATAL_ERROR, nothing copied)
// while the drive itself stays well: a drive problem that no error screen covers.
void        HostDiscFailTransfers(u32 n);

#ifdef __cplusplus
}
#endif
