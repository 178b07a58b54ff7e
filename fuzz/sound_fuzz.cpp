// Random bytes as a "Sound" or "LipSync" record (the first byte picks the class), loaded
// inside its bounds and then used as the engine uses it: the sound's voice block and data
// are played by the mixer for a few audio frames, the lip-sync's intervals are followed.
// Must never crash, hang or read past the record.
#include "Ax.h"
#include "Core/AramManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Host.h"
#include "Services/LipSyncManager_Z.h"
#include "Services/SoundRVL_Z.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Play(SoundRVL_Z* s)
{
    if (s->GetAuxAddress() == Sound_Z::NO_AUX || !s->GetVoiceBlock()) return;
    static AXVPB* voice = AXAcquireVoice(30, nullptr, 0);
    const SoundVoiceBlock_Z& b = *s->GetVoiceBlock();
    AXSetVoiceAddr(voice, &b.addr);
    AXSetVoiceAdpcm(voice, &b.adpcm);
    AXSetVoiceAdpcmLoop(voice, &b.loop);
    AXSetVoiceSrc(voice, &b.src);
    AXSetVoiceSrcRatio(voice, f32(s->GetSampleRate()) / f32(AX_SAMPLE_RATE));
    AXSetVoiceState(voice, AX_PB_STATE_RUN);
    std::vector<s16> out;
    HostAudioRender(4, out);
    AXSetVoiceState(voice, AX_PB_STATE_STOP);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine(), gData.m_pAramManager = new AramManager_Z, gData.m_pAramManager->Init(), true);
    (void)ready;
    if (size < 1) return 0;
    ClassManager_Z& cm = *gData.m_pClassManager;
    BaseObject_ZHdl h = cm.NewObject((data[0] & 1) ? "LipSync" : "Sound", "Fuzzed");
    BaseObject_Z* o = h;
    if (!o) abort();

    std::vector<uint8_t> record(data + 1, data + size);   // exact size: ASan sees any overread
    void* cursor = record.data();
    {
        LoadBounds_Z bounds(record.data(), record.size());
        o->Load(&cursor);
        if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
    }
    if (SoundRVL_Z* s = dynamic_cast<SoundRVL_Z*>(o)) Play(s);
    if (LipSync_Z* l = dynamic_cast<LipSync_Z*>(o)) {
        SpeechArray_Z* copy = l->GetSpeechs();
        bool open = false;
        for (f32 t = -1.0f; t < 4.0f; t += 0.25f)
            if (LipSyncManager_Z::MustSwitch(*copy, t, open)) open = !open;
        delete copy;
    }
    return 0;
}
