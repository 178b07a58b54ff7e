/*
 * Checks a big file's header, which is fixed text followed by a block size that must be a whole
 * number of sectors. It then derives the block count and the leftover bytes from a file length.
 */
#include "Core/BigFile_Z.h"
#include <cstring>

static_assert(sizeof(BigFile_Z::BF_HEADER_MESSAGE) == BigFile_Z::HEADER_TEXT_SIZE + 1);

bool BigFile_Z::CheckHeader(const void* header, u32& blockSize, const char** why)
{
    const u8* h = (const u8*)header;
    blockSize = 0;
    if (memcmp(h, BF_HEADER_MESSAGE, HEADER_TEXT_SIZE) != 0) {
        if (why) *why = "the header text is not \"" "Bigfile Data v1.76 " "\"";
        return false;
    }
    const u8* b = h + BLOCK_SIZE_OFFSET;
    // The size is stored big-endian, most significant byte first.
    const u32 size = (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | u32(b[3]);
    // NOTE: a block size of less than a sector would divide the sector count by zero.
    if (size % SECTOR_SIZE != 0) {
        if (why) *why = "the block size is not a multiple of 2,048 bytes";
        return false;
    }
    blockSize = size;
    return true;
}

s32 BigFile_Z::GetNbBlocks(s32 totalSectors, u32 blockSize)
{
    if (blockSize < SECTOR_SIZE || totalSectors < 1) return 0;
    // The first sector is the header. Example: 10 sectors with blocks of 4 sectors give (10-1)/4 =
    // 2 blocks.
    return (totalSectors - 1) / s32(blockSize / SECTOR_SIZE);
}

u32 BigFile_Z::GetUnreadBytes(u32 length, u32 blockSize)
{
    if (length <= SECTOR_SIZE) return 0;
    const s32 blocks = GetNbBlocks(s32(length / SECTOR_SIZE), blockSize);
    // Continuing that example, 2 blocks cover 8 sectors after the header, which leaves 1 sector
    // unread.
    return length - SECTOR_SIZE - u32(blocks) * blockSize;
}
