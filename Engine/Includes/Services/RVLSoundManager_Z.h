// RVLSoundManager_Z: the console sound service (gData.m_pSoundManager).
// Least form: silent.
#pragma once
#include "Types.h"
#include "Services/SoundManager_Z.h"

class RVLSoundManager_Z : public SoundManager_Z {
public:
                    RVLSoundManager_Z();
                    ~RVLSoundManager_Z() override;
    void            Init() override;
    void            Update(f32 dt) override;
    void            Shut() override;
    // Big-file parsing feeds the sound-streaming thread between records (no stream plays yet).
    bool            IsAnyStreamPlaying() override;
    void            StreamUpdate() override;
};
