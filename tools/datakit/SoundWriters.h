// SoundWriters: sounds for the engine's "Sound" and "LipSync" records, and the ADPCM codec
// that fills them: 8-byte frames (a predictor/scale byte, 14 four-bit samples) over 8
// coefficient pairs with 11 fractional bits. Also 16-bit RIFF WAVE output.
#pragma once
#include "PayloadWriter.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct AdpcmSound {
    std::vector<uint8_t> bytes;                 // whole frames
    std::array<int16_t, 16> coefs{};            // pairs per predictor
    uint32_t samples = 0;                       // samples encoded (the last frame may be padded)
};

// The coefficient set the encoder chooses from (the usual second-order predictors).
const std::array<int16_t, 16>& AdpcmCoefficients();
// Encodes every sample: each frame takes the predictor and scale of least squared error.
AdpcmSound EncodeAdpcm(const std::vector<int16_t>& pcm);
// The decoder the mixer follows, sample for sample (history starting at 0).
std::vector<int16_t> DecodeAdpcm(const AdpcmSound& sound);

// A test tone: amplitude * sin(2 pi f t), count samples at rate.
std::vector<int16_t> MakeTone(float frequency, float amplitude, uint32_t count, uint32_t rate);

// Sound resource flags.
constexpr uint32_t SOUND_FLAG_LOOPED = 0x2, SOUND_FLAG_NO_RANGE = 0x4, SOUND_FLAG_HAS_LIPSYNC = 0x20;

struct SoundRecord {
    uint32_t flags = 0;
    float length = -1.0f;                       // seconds; -1: not known
    int32_t rate = 32000;
    float volume = 1.0f;
    AdpcmSound adpcm;
    std::string lipSync;                        // the link; written only with SOUND_FLAG_HAS_LIPSYNC
};

// The console payload ("Sound" creates the console sound): name, flags, length, rate,
// volume, data size n, the 76-byte voice block (format ADPCM, coefficients; the addresses are
// set at load), n data bytes, and the lip-sync link when flagged.
void WriteSound(PayloadWriter& w, const std::string& objectName, const SoundRecord& sound);
// Name, count, then (start, end, value) per interval, in seconds.
struct SpeechInterval { float start, end; uint32_t value; };
void WriteLipSync(PayloadWriter& w, const std::string& objectName, const std::vector<SpeechInterval>& intervals);

// 16-bit PCM RIFF WAVE bytes, samples interleaved when channels is 2.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels);

// ---- Stream files ---------------------------------------------------------------------------
// A DSP-ADPCM stream file: a 96-byte big-endian header, then the ADPCM frames. The player
// reads only the sample rate (u32 at 8) and the 16 coefficients (u16 at 28); the rest of the
// header is ours: u32 sample count at 0, u32 nibble count at 4, u16 loop flag at 12, u16
// predictor and scale of the first frame at 62, zeros elsewhere.
constexpr size_t DSP_STREAM_HEADER_SIZE = 96;
std::vector<uint8_t> MakeDspStream(const std::vector<int16_t>& pcm, uint32_t rate, bool loop);
// The header's rate, coefficients and sample count, and the frames; false with a reason for a
// file shorter than its header or counting more samples than its frames hold.
bool ReadDspStream(const std::vector<uint8_t>& file, AdpcmSound& sound, uint32_t& rate, std::string& error);
// The sample's music: `frames` stereo frames (L R interleaved) of two soft tones under a swell.
std::vector<int16_t> MakeMusicLoop(uint32_t frames, uint32_t rate);
