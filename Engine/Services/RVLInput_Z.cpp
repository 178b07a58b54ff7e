#include "Services/RVLInput_Z.h"

RVLInput_Z::RVLInput_Z() {}
RVLInput_Z::~RVLInput_Z() {}
void RVLInput_Z::Init() {}
void RVLInput_Z::UpdateInput(f32) {}
void RVLInput_Z::Shut() {}
void RVLInput_Z::PlaySound(long) {}
void RVLInput_Z::StopSound(long) {}
void RVLInput_Z::MuteSpeaker(long) {}
void RVLInput_Z::UnmuteSpeaker(long) {}
void RVLInput_Z::PauseAllSpeaker(char) {}
void RVLInput_Z::StopAllSpeaker() {}
char RVLInput_Z::IsSpeakerMuted(long) const { return 0; }
