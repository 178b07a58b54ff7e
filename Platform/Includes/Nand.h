// Nand.h: the flash file calls the engine makes, by the console library's names.
// The flash is a host folder (--nand): it holds the title's home directory and a "/tmp"
// emptied by NANDInit. Flash paths are absolute ("/tmp/save.dat") or relative to the
// current directory, which is the home directory. A path that would leave the flash root
// (a ".." component, a symbolic link) or is longer than NAND_MAX_PATH is refused with
// NAND_RESULT_INVALID and a line on stderr.
//
// Every call blocks until it is done and runs on the caller's thread. Results are
// NAND_RESULT_* codes (0 success, negative failure); NANDRead and NANDWrite answer the
// number of bytes moved instead. Host.h can make any call fail or come up short (tests).
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    NAND_RESULT_OK          = 0,
    NAND_RESULT_ACCESS      = -1,    // the host refused the operation
    NAND_RESULT_EXISTS      = -6,    // NANDCreate: the file is already there
    NAND_RESULT_INVALID     = -8,    // a bad argument or a path out of the flash
    NAND_RESULT_NOEXISTS    = -12,   // no such file or directory
    NAND_RESULT_FATAL_ERROR = -128,  // no flash root, or NANDInit not called
};

enum {
    NAND_MAX_PATH     = 64,          // bytes of a path buffer, the final zero included
    NAND_BLOCK_SIZE   = 16384,       // the unit of NANDCheck's quota
};

// NANDOpen access modes.
enum { NAND_ACCESS_READ = 1, NAND_ACCESS_WRITE = 2, NAND_ACCESS_RW = 3 };

// NANDCreate permission bits (owner, group, others: read and write each).
enum {
    NAND_PERM_OWNER_READ = 0x10, NAND_PERM_OWNER_WRITE = 0x20,
    NAND_PERM_GROUP_READ = 0x04, NAND_PERM_GROUP_WRITE = 0x08,
    NAND_PERM_OTHER_READ = 0x01, NAND_PERM_OTHER_WRITE = 0x02,
};

// NANDCheck answer bits.
enum {
    NAND_CHECK_HOME_NO_SPACE = 0x1,  // the home quota lacks blocks
    NAND_CHECK_HOME_NO_FILES = 0x2,  // the home quota lacks file entries
    NAND_CHECK_SYS_NO_SPACE  = 0x4,  // the flash as a whole lacks blocks
    NAND_CHECK_SYS_NO_FILES  = 0x8,  // the flash as a whole lacks file entries
};

// An open file. Owned by the caller; only these calls touch it.
typedef struct NANDFileInfo {
    s32 fd;             // host descriptor, -1 when closed
    u8  accType;        // NAND_ACCESS_*
    u8  pad[3];
} NANDFileInfo;

// The banner record the console's data-management screen reads ("banner.bin" in the home
// directory), written as it lies in memory. Every multi-byte field is big-endian:
// NANDInitBanner writes the header and texts so, and callers keep the icon-speed word so.
//   0  signature   NAND_BANNER_SIGNATURE ("PBNR"), set by NANDInitBanner
//   4  flags       as given to NANDInitBanner
//   8  iconSpeed   2 bits per icon, icon 0 in the low bits; 0 ends the animation
//  10  reserved    22 zero bytes
//  32  comment[0]  the title line, 32 UTF-16 characters, zero-padded
//  96  comment[1]  the comment line, the same
// 160  bannerTexture  the 192 x 64 banner picture (RGB5A3, 24,576 bytes)
// 24736 iconTexture[i] the 48 x 48 icon pictures (RGB5A3, 4,608 bytes each), up to 8
// A file holds the header, the banner picture and as many icons as it shows.
enum {
    NAND_BANNER_SIGNATURE     = 0x50424E52,   // "PBNR"
    NAND_BANNER_TITLE_MAX     = 32,
    NAND_BANNER_TEXTURE_SIZE  = 24576,
    NAND_BANNER_ICON_SIZE     = 4608,
    NAND_BANNER_ICON_MAX      = 8,
};
typedef struct NANDBanner {
    u32 signature;
    u32 flag;
    u16 iconSpeed;
    u8  reserved[22];
    u16 comment[2][NAND_BANNER_TITLE_MAX];
    u8  bannerTexture[NAND_BANNER_TEXTURE_SIZE];
    u8  iconTexture[NAND_BANNER_ICON_MAX][NAND_BANNER_ICON_SIZE];
} NANDBanner;
#define NAND_BANNER_SIZE(icons) (32u + 128u + NAND_BANNER_TEXTURE_SIZE + NAND_BANNER_ICON_SIZE * (u32)(icons))

// --- Set-up -----------------------------------------------------------------------------
// Makes the flash root, the home directory and "/tmp" when missing and empties "/tmp".
s32 NANDInit(void);
// The home directory ("/title/pommet") into path (NAND_MAX_PATH bytes).
s32 NANDGetHomeDir(char* path);
// The current directory into path: always the home directory, so that files opened by
// a relative name are those written there by NANDMove.
s32 NANDGetCurrentDir(char* path);

// --- Files ------------------------------------------------------------------------------
// An empty file; NAND_RESULT_EXISTS when one is there. The permission bits and attributes
// are recorded nowhere (the host's owner always reads and writes).
s32 NANDCreate(const char* path, u8 perm, u8 attr);
// Opens an existing file at its start; writing does not shorten it.
s32 NANDOpen(const char* path, NANDFileInfo* info, u8 accType);
s32 NANDRead(NANDFileInfo* info, void* buf, u32 length);         // bytes read (< length at the end)
s32 NANDWrite(NANDFileInfo* info, const void* buf, u32 length);  // bytes written
s32 NANDClose(NANDFileInfo* info);
// Moves the file into the directory destDir under the same name, replacing a file there.
// The file's bytes reach the flash before the rename and the rename before the answer,
// so a power cut at any point leaves either the old or the new file whole.
s32 NANDMove(const char* path, const char* destDir);
s32 NANDDelete(const char* path);                                // a file, or an empty directory
// Would fsBlock more blocks and inode more entries fit in the home quota and on the
// flash? *answer receives NAND_CHECK_* bits (0: they fit).
s32 NANDCheck(u32 fsBlock, u32 inode, u32* answer);

// --- Banner -----------------------------------------------------------------------------
// Clears the record, then sets its signature, flags and the two text lines (UTF-16, at most
// NAND_BANNER_TITLE_MAX characters each, ending at a zero; null: empty).
void NANDInitBanner(NANDBanner* banner, u32 flag, const u16* title, const u16* comment);

#ifdef __cplusplus
}
#endif
