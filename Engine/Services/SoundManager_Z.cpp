#include "Services/SoundManager_Z.h"

SoundManager_Z::SoundManager_Z() {}
SoundManager_Z::~SoundManager_Z() {}
void SoundManager_Z::Init() {}
void SoundManager_Z::Update(f32) {}
void SoundManager_Z::Shut() {}
void SoundManager_Z::PauseSfx() { m_bSfxPaused = 1; }
void SoundManager_Z::UnPauseSfx() { m_bSfxPaused = 0; }
