// HostDisc.h: host-side set-up of the disc stand-in (the seams App and tests use) and
// the development file system behind File_Z's host mode (Host.h gathers it with the
// other seams).
//
// Every path below is relative to a root folder: a leading '/' or '\' means the root
// itself. A path that would leave its root (".." climbing above it, a drive name such
// as "C:", a symbolic link pointing outside) is refused with a line on stderr.
#pragma once
#include "Types.h"
#include <stdio.h>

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

// Development file system (File_Z's host mode): opens a file below the disc root for
// reading ("rb": matched ignoring case, like disc paths), or below the write root for
// writing or appending ("wb", "ab": folders are matched ignoring case and must exist;
// a new file keeps the case given; an existing symbolic link is never written
// through). Null when the file cannot be opened; errno is then EPERM for a refused
// path (trying again changes nothing) and ENOENT for a missing one.
FILE*       HostFileOpen(const char* path, const char* mode);

#ifdef __cplusplus
}
#endif
