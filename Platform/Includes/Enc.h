// Enc.h: the text conversions the engine makes, by the console library's names.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ENC_OK                = 0,
    ENC_ERR_NO_BUF_LEFT   = -1,   // dst filled before the source ended: what fitted is there
    ENC_ERR_INVALID_PARAM = -3,   // a null length, or a source length below -1
};

// Latin-1 bytes to UTF-16 characters (each byte is the character of the same number).
// *srclen: bytes to convert, or -1 for up to the first zero byte (not converted); on return
// the bytes converted. *dstlen: room in dst, in characters; on return the characters
// written. A null dst only counts. Never writes a terminating zero.
s32 ENCConvertStringLatin1ToUnicode(u16* dst, s32* dstlen, const u8* src, s32* srclen);

#ifdef __cplusplus
}
#endif
