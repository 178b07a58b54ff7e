#include "Render/RVLRenderer_Z.h"

RVLRenderer_Z::RVLRenderer_Z() {}
RVLRenderer_Z::~RVLRenderer_Z() {}
void RVLRenderer_Z::Init(u32 width, u32 height) { Renderer_Z::Init(width, height); }
void RVLRenderer_Z::Shut() {}
void RVLRenderer_Z::BeginRender() {}
void RVLRenderer_Z::Draw() {}
void RVLRenderer_Z::EndRender() {}
