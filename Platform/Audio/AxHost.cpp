// The mixer's output: the null sink (mixing on demand), the SDL2 audio device, and the
// program's output that follows its frames (to a WAV file and, when one opens, the device).
#include "AxInternal.h"
#include "Host.h"
#include "Os.h"
#include "../Host/HostInternal.h"
#include <atomic>
#include <cstdio>
#include <algorithm>
#include <cstring>
#ifdef POMMET_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

std::atomic<HostAudioSink_Z> gSink{HOST_AUDIO_NULL};

// The program's output following its frames (main thread only).
struct FrameOutput {
    bool        on = false;
    u64         startTicks = 0;         // the clock when the output started
    u64         rendered = 0;           // audio frames mixed since
    FILE*       wav = nullptr;
    std::string wavPath;
    u64         wavBytes = 0;           // sample bytes written
    bool        queue = false;          // the device plays what the frames mix
};
FrameOutput gFrames;

#ifdef POMMET_HAVE_SDL2
SDL_AudioDeviceID gDevice = 0;
// Device thread only: the rest of the last frame mixed for the device.
s16 gPending[AX_FRAME_SAMPLES * 2];
u32 gPendingAt = AX_FRAME_SAMPLES * 2;

void SdlFill(void*, Uint8* stream, int len)
{
    s16* out = (s16*)stream;
    u32 want = u32(len) / sizeof(s16);
    while (want) {
        if (gPendingAt == AX_FRAME_SAMPLES * 2) {
            ax::RenderFrame(gPending);
            gPendingAt = 0;
        }
        const u32 n = std::min<u32>(want, AX_FRAME_SAMPLES * 2 - gPendingAt);
        memcpy(out, gPending + gPendingAt, n * sizeof(s16));
        out += n;
        gPendingAt += n;
        want -= n;
    }
}

void CloseSdl()
{
    if (!gDevice) return;
    SDL_CloseAudioDevice(gDevice);   // waits for the device thread to leave SdlFill
    gDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// queued: the device plays what the main thread queues (the frames' mix) instead of mixing
// on its own thread.
bool OpenSdl(bool queued = false)
{
    if (gDevice) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = AX_SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = queued ? nullptr : SdlFill;
    gPendingAt = AX_FRAME_SAMPLES * 2;
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!gDevice) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(gDevice, 0);
    return true;
}
// Keeps at most half a second waiting for the device: a run faster than real time (the
// virtual clock) does not pile up sound; the file still gets all of it.
void QueueSdl(const s16* samples, size_t count)
{
    if (!gDevice) return;
    if (SDL_GetQueuedAudioSize(gDevice) > AX_SAMPLE_RATE * 2 * sizeof(s16) / 2) return;
    SDL_QueueAudio(gDevice, samples, Uint32(count * sizeof(s16)));
}
#else
void CloseSdl() {}
bool OpenSdl(bool = false) { return false; }
void QueueSdl(const s16*, size_t) {}
#endif

void PutLe16(std::vector<u8>& b, u32 v) { b.push_back(u8(v)); b.push_back(u8(v >> 8)); }
void PutLe32(std::vector<u8>& b, u32 v) { PutLe16(b, v & 0xFFFF); PutLe16(b, v >> 16); }

// The 44-byte header of a 16-bit stereo RIFF WAVE file at 32 kHz holding `bytes` of samples.
std::vector<u8> WavHeader(u32 bytes)
{
    std::vector<u8> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    PutLe32(b, 36 + bytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe32(b, 16);
    PutLe16(b, 1);                              // PCM
    PutLe16(b, 2);
    PutLe32(b, AX_SAMPLE_RATE);
    PutLe32(b, AX_SAMPLE_RATE * 4);
    PutLe16(b, 4);
    PutLe16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLe32(b, bytes);
    return b;
}

// The largest sample data a RIFF file can hold (its sizes are 32-bit), in whole stereo samples.
constexpr u64 WAV_MAX_BYTES = (0xFFFFFFFFull - 36) & ~3ull;

void CloseWav()
{
    if (gFrames.wav) fclose(gFrames.wav);
    gFrames.wav = nullptr;
}

void WavFailed(const char* why)
{
    fprintf(stderr, "Audio : --audio-out %s: %s; the rest of the run is not recorded\n", gFrames.wavPath.c_str(), why);
    CloseWav();
}

// Appends the samples and rewrites the header's sizes, so the file is whole after every frame.
void WriteWav(const s16* samples, size_t count)
{
    if (!gFrames.wav) return;
    std::vector<u8> bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) PutLe16(bytes, u16(samples[i]));
    if (gFrames.wavBytes + bytes.size() > WAV_MAX_BYTES) {
        WavFailed("the file is full (4 GB)");
        return;
    }
    if (fseek(gFrames.wav, 0, SEEK_END) != 0 || fwrite(bytes.data(), 1, bytes.size(), gFrames.wav) != bytes.size()) {
        WavFailed("cannot write");
        return;
    }
    gFrames.wavBytes += bytes.size();
    const std::vector<u8> header = WavHeader(u32(gFrames.wavBytes));
    if (fseek(gFrames.wav, 0, SEEK_SET) != 0 || fwrite(header.data(), 1, header.size(), gFrames.wav) != header.size())
        WavFailed("cannot write");
}

} // namespace

bool HostAudioSetSink(HostAudioSink_Z sink)
{
    if (sink == HOST_AUDIO_SDL) {
        if (OpenSdl()) {
            gSink = HOST_AUDIO_SDL;
            return true;
        }
        fprintf(stderr, "Audio : no audio device (%s); sound goes to the null sink\n",
#ifdef POMMET_HAVE_SDL2
                SDL_GetError()
#else
                "built without SDL2"
#endif
        );
    }
    CloseSdl();
    gSink = HOST_AUDIO_NULL;
    return sink == HOST_AUDIO_NULL;
}

HostAudioSink_Z HostAudioGetSink() { return gSink; }

bool HostAudioRender(u32 frames, std::vector<s16>& out)
{
    if (gSink != HOST_AUDIO_NULL || gFrames.on) return false;
    const size_t at = out.size();
    out.resize(at + size_t(frames) * AX_FRAME_SAMPLES * 2);
    for (u32 f = 0; f < frames; ++f) ax::RenderFrame(out.data() + at + size_t(f) * AX_FRAME_SAMPLES * 2);
    return true;
}

bool HostAudioRenderWav(u32 frames, const std::string& path)
{
    std::vector<s16> samples;
    if (!HostAudioRender(frames, samples)) return false;
    std::vector<u8> b = WavHeader(u32(samples.size() * 2));
    for (s16 v : samples) PutLe16(b, u16(v));
    // A host path of the test or tool that asks, not a disc path.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}

bool HostAudioStartProgram(HostAudioSink_Z sink, const std::string& wavPath)
{
    HostAudioFinish();
    gFrames = FrameOutput{};
    if (!wavPath.empty()) {
        // A host path given on the command line, not a disc path.
        gFrames.wav = fopen(wavPath.c_str(), "wb");
        if (!gFrames.wav) return false;
        gFrames.wavPath = wavPath;
        const std::vector<u8> header = WavHeader(0);
        if (fwrite(header.data(), 1, header.size(), gFrames.wav) != header.size()) {
            CloseWav();
            return false;
        }
    }
    if (sink == HOST_AUDIO_SDL && gFrames.wav) {
        // Recorded in step with the frames: the device plays the same mix, queued.
        HostAudioSetSink(HOST_AUDIO_NULL);
        if (OpenSdl(true)) {
            gSink = HOST_AUDIO_SDL;
            gFrames.queue = true;
        } else {
            HostAudioSetSink(HOST_AUDIO_SDL);   // says why, and stays on the null sink
        }
    } else {
        HostAudioSetSink(sink);
    }
    // Without a device to pull it, the mix follows the frames.
    gFrames.on = gFrames.wav || gSink == HOST_AUDIO_NULL;
    gFrames.startTicks = u64(OSGetTime());
    return true;
}

void HostAudioEndFrame()
{
    if (!gFrames.on) return;
    const u64 now = u64(OSGetTime());
    const u64 elapsed = now > gFrames.startTicks ? now - gFrames.startTicks : 0;
    const u64 due = u64((unsigned __int128)elapsed * AX_SAMPLE_RATE / OS_TIMER_CLOCK / AX_FRAME_SAMPLES);
    if (due <= gFrames.rendered) return;
    // NOTE: a stall of more than a few seconds of real time is not caught up: its sound would
    // only come out as one burst.
    constexpr u64 MAX_FRAMES = 4 * AX_SAMPLE_RATE / AX_FRAME_SAMPLES;
    u64 count = due - gFrames.rendered;
    if (count > MAX_FRAMES && !gFrames.wav) count = MAX_FRAMES;
    gFrames.rendered = due;
    std::vector<s16> out(size_t(count) * AX_FRAME_SAMPLES * 2);
    for (u64 f = 0; f < count; ++f) ax::RenderFrame(out.data() + f * AX_FRAME_SAMPLES * 2);
    WriteWav(out.data(), out.size());
    if (gFrames.queue) QueueSdl(out.data(), out.size());
}

void HostAudioFinish()
{
    if (gFrames.wav) fflush(gFrames.wav);
    CloseWav();
    gFrames.on = false;
}

void HostAudioResetForTests()
{
    HostAudioFinish();
    gFrames = FrameOutput{};
    HostAudioSetSink(HOST_AUDIO_NULL);
    AXQuit();
    MIXQuit();
    MIXSetSoundMode(MIX_SOUND_MODE_STEREO);
    AXSetAuxAReturnVolume(0);
    AXSetAuxBReturnVolume(0);
    AXSetAuxCReturnVolume(0);
}
