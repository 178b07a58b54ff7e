// The mixer channels: levels recorded per voice, turned into the voice's main mix levels by
// MIXUpdateSettings.
#include "AxInternal.h"
#include <cmath>

namespace ax {

namespace {
// Turns a linear gain into a 16-bit level: it is scaled by AX_VOLUME_ONE, clamped to 0..65535 and
// rounded to the nearest step by adding 0.5 before truncation.
u16 Level(f64 gain)
{
    const f64 v = gain * AX_VOLUME_ONE;
    return u16(v >= 65535.0 ? 65535.0 : v <= 0.0 ? 0.0 : v + 0.5);
}
}

void ApplyMixLocked(Voice& v)
{
    // A released channel keeps the vL and vR it last had.
    if (!v.mixOn) return;
    const int level = v.input + v.fader;
    // Levels are in tenths of a decibel: a level of -60 gives 10^(-0.3), about 0.501 (-6 dB). The
    // input alone or the sum at or below MIX_LEVEL_SILENT mutes.
    const f64 gain = (v.input <= MIX_LEVEL_SILENT || level <= MIX_LEVEL_SILENT) ? 0.0 : std::pow(10.0, level / 200.0);
    f64 left, right;
    if (Ax().mixSoundMode == MIX_SOUND_MODE_MONO) {
        // sqrt(0.5), about 0.707, on each side keeps the summed power equal to gain squared.
        left = right = gain * std::sqrt(0.5);
    } else {
        // Constant power: 0 hard left, 64 centre, 127 (and up) hard right.
        const int pan = v.pan < 0 ? 0 : v.pan > 128 ? 128 : v.pan;
        // Pan 64 gives an angle of pi/4, so each side gets gain * 0.707; pans 127 and 128 both map
        // to pi/2, right only.
        const f64 angle = (pan >= 127 ? 128 : pan) / 128.0 * (M_PI / 2.0);
        left = gain * std::cos(angle);
        right = gain * std::sin(angle);
    }
    v.mix.vL = Level(left);
    v.mix.vR = Level(right);
}

} // namespace ax

using namespace ax;

#define LOCKED std::lock_guard<std::mutex> guard(AxLock()); State& s = Ax(); (void)s
#define VOICE(ret) LOCKED; Voice* v = VoiceOf(voice); if (!v) return ret

extern "C" {

void MIXInit(void) {}
void MIXInitSpecifyMem(void*) {}
void MIXQuit(void) { LOCKED; for (Voice& v : s.voices) v.mixOn = false; }
void MIXSetSoundMode(u32 mode) { LOCKED; s.mixSoundMode = mode; }
u32 MIXGetSoundMode(void) { LOCKED; return s.mixSoundMode; }

void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int auxC, int pan, int span, int fader)
{
    VOICE();
    v->mixOn = true;
    v->mixMode = mode;
    v->input = input;
    v->auxA = auxA;
    v->auxB = auxB;
    v->auxC = auxC;
    v->pan = pan;
    v->span = span;
    v->fader = fader;
    ApplyMixLocked(*v);
}

void MIXReleaseChannel(AXVPB* voice) { VOICE(); v->mixOn = false; }
// The setters only record a value; the voice's levels change at the next MIXUpdateSettings.
void MIXSetInput(AXVPB* voice, int level) { VOICE(); v->input = level; }
int MIXGetInput(const AXVPB* voice) { VOICE(MIX_LEVEL_SILENT); return v->input; }
void MIXSetFader(AXVPB* voice, int level) { VOICE(); v->fader = level; }
int MIXGetFader(const AXVPB* voice) { VOICE(MIX_LEVEL_SILENT); return v->fader; }
void MIXSetPan(AXVPB* voice, int pan) { VOICE(); v->pan = pan; }
int MIXGetPan(const AXVPB* voice) { VOICE(64); return v->pan; }

void MIXUpdateSettings(void)
{
    LOCKED;
    for (Voice& v : s.voices)
        if (v.acquired) ApplyMixLocked(v);
}

} // extern "C"
