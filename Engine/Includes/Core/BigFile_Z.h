// BigFile_Z: the fixed layout of a big file (".DBR"), shared by the stream that reads it
// and the tools that check it. A 2,048-byte header (its text, then the block size at
// byte 256), then blocks of block-size bytes, each a u32 record count followed by
// records {u32 size (12-byte head included), u32 class id, u32 object id, payload}.
// Only whole blocks count: what follows the last one is left unread. All big-endian. Static helpers only; allocates nothing.
#pragma once
#include "Types.h"

struct BigFile_Z {
    static constexpr char BF_HEADER_MESSAGE[] = "Bigfile Data v1.76 ";   // every byte compared
    static constexpr u32  HEADER_TEXT_SIZE  = 19;
    static constexpr u32  SECTOR_SIZE       = 2048;    // the header, and the unit of block sizes
    static constexpr u32  BLOCK_SIZE_OFFSET = 256;
    static constexpr u32  RECORD_HEAD_SIZE  = 12;

    // Checks the header text and takes the block size (0: a file with no blocks). False,
    // with why set, for another text or a block size that is not a multiple of 2,048.
    static bool CheckHeader(const void* header, u32& blockSize, const char** why);
    // Whole blocks after the header in a file of totalSectors 2,048-byte sectors.
    static s32  GetNbBlocks(s32 totalSectors, u32 blockSize);
    // Bytes of a file of length bytes that lie after its header and its whole blocks
    // (a padded file, or a last block cut short); they are never read.
    static u32  GetUnreadBytes(u32 length, u32 blockSize);
};
