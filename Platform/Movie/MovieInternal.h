// MovieInternal.h: the decoder behind Movie.h (MovieDecode.cpp, on FFmpeg) as Movie.cpp
// drives it. One decoder per open movie; main thread only.
#pragma once
#include "Types.h"
#include <string>
#include <vector>

namespace movie {

constexpr u32 SOUND_RATE = 32000;           // the movie's sound, mono, as the voice plays it

struct Info {
    u32 width = 0, height = 0, frames = 0;
    u32 rateNum = 0, rateDiv = 1;
    bool hasSound = false;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    // Decodes frame (1 .. frames) into the packed YUV 4:2:2 picture; seeks when it is not
    // the one after the last decoded. False when it cannot be decoded.
    virtual bool Decode(u32 frame) = 0;
    virtual u32  KeyFrameAtOrBefore(u32 frame) const = 0;
    // After a seek: the sound restarts at the time of frame.
    virtual void RestartSound(u32 frame) = 0;
    // Moves up to `count` samples of decoded sound into out (appended); reads on in the file
    // when fewer are ready. Answers how many; fewer only at the end of the sound.
    virtual u32  TakeSound(u32 count, std::vector<s16>& out) = 0;
    const Info&  GetInfo() const { return info; }
    // The decoded picture: rows of (width rounded up to even) x 2 bytes, Y0 U Y1 V.
    const std::vector<u8>& Picture() const { return picture; }
    u32          PicturePitch() const { return ((info.width + 1u) & ~1u) * 2u; }
    bool         HasPicture() const { return hasPicture; }

protected:
    Info            info;
    std::vector<u8> picture;
    bool            hasPicture = false;
};

// Opens the host file (already resolved below the disc root) by its descriptor, which it
// then owns. Null, with a line on stderr naming path, when it holds no playable video.
Decoder* OpenDecoder(int fd, const char* path);

} // namespace movie
