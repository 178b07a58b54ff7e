#include "Services/RVLSoundManager_Z.h"

RVLSoundManager_Z::RVLSoundManager_Z() {}
RVLSoundManager_Z::~RVLSoundManager_Z() {}
void RVLSoundManager_Z::Init() {}
void RVLSoundManager_Z::Update(f32) {}
void RVLSoundManager_Z::Shut() { SoundManager_Z::Shut(); }
bool RVLSoundManager_Z::IsAnyStreamPlaying() { return false; }
void RVLSoundManager_Z::StreamUpdate() {}
