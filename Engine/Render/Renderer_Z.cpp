#include "Render/Renderer_Z.h"

Renderer_Z::Renderer_Z() {}
Renderer_Z::~Renderer_Z() {}
void Renderer_Z::Init(u32, u32) {}
void Renderer_Z::Shut() {}
void Renderer_Z::BeginRender() {}
void Renderer_Z::Draw() {}
void Renderer_Z::EndRender() {}
void Renderer_Z::InitViewport(long) {}
