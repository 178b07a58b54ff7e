// The mixer's output: the null sink (mixing on demand) and the SDL2 audio device.
#include "AxInternal.h"
#include "Host.h"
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

bool OpenSdl()
{
    if (gDevice) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = AX_SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = SdlFill;
    gPendingAt = AX_FRAME_SAMPLES * 2;
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!gDevice) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(gDevice, 0);
    return true;
}
#else
void CloseSdl() {}
bool OpenSdl() { return false; }
#endif

void PutLe16(std::vector<u8>& b, u32 v) { b.push_back(u8(v)); b.push_back(u8(v >> 8)); }
void PutLe32(std::vector<u8>& b, u32 v) { PutLe16(b, v & 0xFFFF); PutLe16(b, v >> 16); }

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
    if (gSink != HOST_AUDIO_NULL) return false;
    const size_t at = out.size();
    out.resize(at + size_t(frames) * AX_FRAME_SAMPLES * 2);
    for (u32 f = 0; f < frames; ++f) ax::RenderFrame(out.data() + at + size_t(f) * AX_FRAME_SAMPLES * 2);
    return true;
}

bool HostAudioRenderWav(u32 frames, const std::string& path)
{
    std::vector<s16> samples;
    if (!HostAudioRender(frames, samples)) return false;
    std::vector<u8> b;
    const u32 bytes = u32(samples.size() * 2);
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
    for (s16 v : samples) PutLe16(b, u16(v));
    // A host path of the test or tool that asks, not a disc path.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}

void HostAudioResetForTests()
{
    HostAudioSetSink(HOST_AUDIO_NULL);
    AXQuit();
    MIXQuit();
    MIXSetSoundMode(MIX_SOUND_MODE_STEREO);
    AXSetAuxAReturnVolume(0);
    AXSetAuxBReturnVolume(0);
    AXSetAuxCReturnVolume(0);
}
