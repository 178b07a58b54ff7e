#include "Services/RVLInput_Z.h"

RVLInput_Z::RVLInput_Z() {}
RVLInput_Z::~RVLInput_Z() {}
void RVLInput_Z::Init() {}
void RVLInput_Z::UpdateInput(f32) {}
void RVLInput_Z::Shut() {}
