// RVLInput_Z: the console input service (gData.m_pInput).
// Least form: no remote yet.
#pragma once
#include "Types.h"
#include "Services/InputPlatForm_Z.h"

class RVLInput_Z : public InputPlatForm_Z {
public:
                    RVLInput_Z();
                    ~RVLInput_Z() override;
    void            Init() override;
    void            UpdateInput(f32 dt) override;
    void            Shut() override;

    // The remote speakers the sound output drives (channel 0..3).
    void            PlaySound(long ch);
    void            StopSound(long ch);
    void            MuteSpeaker(long ch);
    void            UnmuteSpeaker(long ch);
    void            PauseAllSpeaker(char pause);
    void            StopAllSpeaker();
    char            IsSpeakerMuted(long ch) const;
};
