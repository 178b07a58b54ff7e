#include "Services/SoundManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

SoundManager_Z::SoundManager_Z()
{
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SOUND_MANAGER, [] {
        if (gData.m_pSoundManager) gData.m_pSoundManager->MarkHandles();
    });
}
SoundManager_Z::~SoundManager_Z() {}
void SoundManager_Z::Init() {}
void SoundManager_Z::Update(f32) {}
void SoundManager_Z::Shut() { ClassNameResManager_Z::Shut(); }
void SoundManager_Z::PauseSfx() { m_bSfxPaused = 1; }
void SoundManager_Z::UnPauseSfx() { m_bSfxPaused = 0; }
bool SoundManager_Z::IsAnyStreamPlaying() { return false; }
void SoundManager_Z::StreamUpdate() {}
s32 SoundManager_Z::PlaySound(Sound_ZHdl&, unsigned long, const Node_ZHdl&, Node_ZHdl) { return -1; }
bool SoundManager_Z::IsSoundPlaying(Sound_ZHdl&, const Node_ZHdl&, Node_ZHdl) { return false; }
s32 SoundManager_Z::StopSound(Sound_ZHdl&, const Node_ZHdl&, float) { return -1; }

void FeedSoundStreams()
{
    SoundManager_Z* sound = gData.m_pSoundManager;
    if (sound && sound->IsAnyStreamPlaying()) sound->StreamUpdate();
}
