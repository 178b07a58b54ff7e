/*
 * Encodes 16-bit PCM into 8-byte ADPCM frames by searching every predictor and scale, and decodes
 * them with the same Predict step. The encoder's carried history is therefore what DecodeAdpcm
 * rebuilds. The results go out as Sound and LipSync payloads, as DSP stream files with a 96-byte
 * big-endian header, or as little-endian RIFF WAVE bytes. MakeTone and MakeMusicLoop make test
 * PCM.
 */
#include "SoundWriters.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// Rebuilds one sample from the nibble times 2^scaleExp, raised 11 bits to the coefficients'
// fraction, plus the coefficient-weighted history. Take predictor 0 (coefficients 0, 0), nibble 3
// and scale 2: 3*4<<11 = 24576, plus 1024 is 25600, and shifting down 11 gives 12.
int16_t Predict(int32_t nibble, int pred, int scaleExp, const std::array<int16_t, 16>& c, int16_t& h1, int16_t& h2)
{
    // 64 bits, as the mixer: large coefficient pairs pass 32 bits.
    int64_t v = ((int64_t(nibble) * (int64_t(1) << scaleExp)) << 11) + int64_t(c[pred * 2]) * h1 + int64_t(c[pred * 2 + 1]) * h2;
    v = (v + 1024) >> 11;
    const int16_t out = Clamp16(v);
    h2 = h1;
    h1 = out;
    return out;
}

void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

} // namespace

const std::array<int16_t, 16>& AdpcmCoefficients()
{
    static const std::array<int16_t, 16> kCoefs = {0,    0,     2048, 0,     0,    0,     1024, 1024,
                                                   4096, -2048, 3584, -1536, 3072, -1024, 3840, -1920};
    return kCoefs;
}

// Takes 14 samples per frame, zero-padding the last frame, and keeps the predictor and scale (8 by
// 12 tries) with the least squared error. Empty input gives no bytes and a count of 0.
AdpcmSound EncodeAdpcm(const std::vector<int16_t>& pcm)
{
    AdpcmSound out;
    out.coefs = AdpcmCoefficients();
    out.samples = uint32_t(pcm.size());
    int16_t h1 = 0, h2 = 0;
    for (size_t at = 0; at < pcm.size(); at += 14) {
        int16_t frame[14] = {};
        for (size_t i = 0; i < 14 && at + i < pcm.size(); ++i) frame[i] = pcm[at + i];
        double best = std::numeric_limits<double>::max();
        uint8_t bestBytes[8] = {};
        int16_t bestH1 = 0, bestH2 = 0;
        for (int pred = 0; pred < 8; ++pred) {
            for (int scale = 0; scale < 12; ++scale) {
                int16_t e1 = h1, e2 = h2;
                // Predictor goes in the high nibble and scale in the low one, so predictor 3 with
                // scale 5 gives 0x35. The other seven bytes start at zero so the nibbles can be
                // ORed in.
                uint8_t bytes[8] = {uint8_t((pred << 4) | scale)};
                double err = 0;
                for (int i = 0; i < 14; ++i) {
                    const int32_t guess = (out.coefs[pred * 2] * e1 + out.coefs[pred * 2 + 1] * e2 + 1024) >> 11;
                    const double step = double(1 << scale);
                    int32_t n = int32_t(std::lround((frame[i] - guess) / step));
                    n = std::clamp(n, -8, 7);
                    // Runs the decoder's step on this candidate's own history, so the error
                    // measures what DecodeAdpcm will rebuild, clamping included.
                    const int16_t got = Predict(n, pred, scale, out.coefs, e1, e2);
                    err += double(got - frame[i]) * double(got - frame[i]);
                    // Even samples go in the high nibble and odd samples in the low one, so
                    // samples 0 and 1 share byte 1. A value of -3 is stored as 0xD.
                    bytes[1 + i / 2] |= uint8_t((n & 0xF) << ((i & 1) ? 0 : 4));
                    // A candidate that can no longer win stops early. Its partial bytes are then
                    // dropped because the test below fails.
                    if (err >= best) break;
                }
                if (err < best) {
                    best = err;
                    std::copy(bytes, bytes + 8, bestBytes);
                    bestH1 = e1;
                    bestH2 = e2;
                }
            }
        }
        out.bytes.insert(out.bytes.end(), bestBytes, bestBytes + 8);
        // The next frame starts from the winner's history, the same history the decoder holds at
        // that point.
        h1 = bestH1;
        h2 = bestH2;
    }
    return out;
}

std::vector<int16_t> DecodeAdpcm(const AdpcmSound& sound)
{
    std::vector<int16_t> out;
    int16_t h1 = 0, h2 = 0;
    // Stops at the sample count or when less than a whole frame is left, so padding and trailing
    // bytes are never output.
    for (size_t f = 0; f + 8 <= sound.bytes.size() && out.size() < sound.samples; f += 8) {
        const int pred = (sound.bytes[f] >> 4) & 7, scale = sound.bytes[f] & 0xF;
        for (int i = 0; i < 14 && out.size() < sound.samples; ++i) {
            const uint8_t b = sound.bytes[f + 1 + i / 2];
            int32_t n = (i & 1) ? (b & 0xF) : (b >> 4);
            // Sign-extends the nibble: 0xD (13) becomes -3.
            if (n >= 8) n -= 16;
            out.push_back(Predict(n, pred, scale, sound.coefs, h1, h2));
        }
    }
    return out;
}

std::vector<int16_t> MakeTone(float frequency, float amplitude, uint32_t count, uint32_t rate)
{
    std::vector<int16_t> out(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / double(rate))));
    return out;
}

void WriteSound(PayloadWriter& w, const std::string& objectName, const SoundRecord& s)
{
    w.Name(objectName);
    w.U32(s.flags);
    w.F32(s.length);
    w.S32(s.rate);
    w.F32(s.volume);
    w.U32(uint32_t(s.adpcm.bytes.size()));
    // The voice block: address record (no loop, ADPCM; addresses set at load), converter,
    // decoder (coefficients, gain, predictor/scale of the first frame, history), loop context.
    w.U16(0);
    w.U16(0);
    for (int i = 0; i < 6; ++i) w.U16(0);
    // The rate over 48000 as 16.16 fixed point: this word is the whole part and the next is the
    // fraction, cut to 16 bits. A rate of 32000 gives 0 and 43690, and 48000 gives 1 and 0.
    w.U16(uint16_t(s.rate / 48000));
    w.U16(uint16_t(uint32_t(double(s.rate) / 48000.0 * 65536.0)));
    for (int i = 0; i < 5; ++i) w.U16(0);
    // The 15 words before, these 16 coefficients and the 7 words after make up the 76-byte block.
    for (int16_t c : s.adpcm.coefs) w.S16(c);
    w.U16(0);
    // The first frame's predictor/scale byte goes here in the decoder part and again in the loop
    // context.
    w.U16(s.adpcm.bytes.empty() ? 0 : s.adpcm.bytes[0]);
    w.U16(0);
    w.U16(0);
    w.U16(s.adpcm.bytes.empty() ? 0 : s.adpcm.bytes[0]);
    w.U16(0);
    w.U16(0);
    w.Bytes(s.adpcm.bytes.data(), s.adpcm.bytes.size());
    // Without the flag no link is written, even when lipSync is set.
    if (s.flags & SOUND_FLAG_HAS_LIPSYNC) w.Link(s.lipSync);
}

void WriteLipSync(PayloadWriter& w, const std::string& objectName, const std::vector<SpeechInterval>& intervals)
{
    w.Name(objectName);
    w.U32(uint32_t(intervals.size()));
    for (const SpeechInterval& s : intervals) {
        w.F32(s.start);
        w.F32(s.end);
        w.U32(s.value);
    }
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels)
{
    std::vector<uint8_t> b;
    const uint32_t bytes = uint32_t(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes. For example, 1000 mono samples give 2000
    // data bytes and 2036 here.
    Put32(b, 36 + bytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * 2);
    Put16(b, uint16_t(channels * 2));
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, bytes);
    for (int16_t v : samples) Put16(b, uint16_t(v));
    return b;
}

namespace {
void PutBe16(std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t(v >> 8); b[at + 1] = uint8_t(v); }
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) { PutBe16(b, at, v >> 16); PutBe16(b, at + 2, v & 0xFFFF); }
uint32_t GetBe32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
} // namespace

std::vector<uint8_t> MakeDspStream(const std::vector<int16_t>& pcm, uint32_t rate, bool loop)
{
    const AdpcmSound sound = EncodeAdpcm(pcm);
    std::vector<uint8_t> b(DSP_STREAM_HEADER_SIZE, 0);
    PutBe32(b, 0, sound.samples);
    // The nibble count includes each frame's header byte, so 2 frames of 8 bytes give 32.
    PutBe32(b, 4, uint32_t(sound.bytes.size() * 2));
    PutBe32(b, 8, rate);
    PutBe16(b, 12, loop ? 1 : 0);
    for (size_t i = 0; i < 16; ++i) PutBe16(b, 28 + 2 * i, uint16_t(sound.coefs[i]));
    PutBe16(b, 62, sound.bytes.empty() ? 0 : sound.bytes[0]);
    b.insert(b.end(), sound.bytes.begin(), sound.bytes.end());
    return b;
}

bool ReadDspStream(const std::vector<uint8_t>& file, AdpcmSound& sound, uint32_t& rate, std::string& error)
{
    if (file.size() < DSP_STREAM_HEADER_SIZE) {
        error = "a DSP stream file of " + std::to_string(file.size()) + " bytes is shorter than its 96-byte header";
        return false;
    }
    // Sound is reset and rate is set before the sample check, so if that check fails both already
    // hold the file's values.
    sound = AdpcmSound{};
    rate = GetBe32(file, 8);
    for (size_t i = 0; i < 16; ++i) sound.coefs[i] = int16_t(uint16_t(file[28 + 2 * i] << 8 | file[29 + 2 * i]));
    sound.bytes.assign(file.begin() + DSP_STREAM_HEADER_SIZE, file.end());
    const uint32_t samples = GetBe32(file, 0);
    // Only whole frames count: 20 frame bytes make 2 frames, so at most 28 samples.
    if (samples > sound.bytes.size() / 8 * 14) {
        error = "a DSP stream file counts " + std::to_string(samples) + " samples in " +
                std::to_string(sound.bytes.size()) + " bytes of frames";
        return false;
    }
    sound.samples = samples;
    return true;
}

std::vector<int16_t> MakeMusicLoop(uint32_t frames, uint32_t rate)
{
    // Two voices a fifth apart under a slow swell; the loop is whole periods of neither, so
    // the wrap is heard as a change of phase, not as a click of silence.
    std::vector<int16_t> out;
    // Two samples per frame, left then right. The swell runs from 0.2 to 1.0 times 6000, so every
    // value fits 16 bits.
    out.reserve(size_t(frames) * 2);
    const double pi = 3.14159265358979323846;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double swell = 0.6 + 0.4 * std::sin(2 * pi * 0.5 * t);
        const double l = 6000.0 * swell * std::sin(2 * pi * 220.0 * t);
        const double r = 6000.0 * swell * std::sin(2 * pi * 330.0 * t);
        out.push_back(int16_t(std::lround(l)));
        out.push_back(int16_t(std::lround(r)));
    }
    return out;
}
