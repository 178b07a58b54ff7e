/*
 * Widens Latin-1 bytes one-to-one into 16-bit units, stopping at a zero byte (not copied) when
 * *srclen is -1. A null dst only counts, and both lengths return the units read and written.
 */
#include "Enc.h"

s32 ENCConvertStringLatin1ToUnicode(u16* dst, s32* dstlen, const u8* src, s32* srclen)
{
    if (!dstlen || !srclen || !src || *srclen < -1 || *dstlen < 0) return ENC_ERR_INVALID_PARAM;
    const bool toZero = *srclen == -1;
    const s32 room = *dstlen;
    s32 read = 0, written = 0;
    s32 result = ENC_OK;
    while (toZero ? src[read] != 0 : read < *srclen) {
        if (dst) {
            // A full buffer stops the loop with the counts so far: room 3 and a 5-byte source give
            // 3 and 3.
            if (written >= room) {
                result = ENC_ERR_NO_BUF_LEFT;
                break;
            }
            dst[written] = src[read];
        }
        ++written;
        ++read;
    }
    *srclen = read;
    *dstlen = written;
    return result;
}
