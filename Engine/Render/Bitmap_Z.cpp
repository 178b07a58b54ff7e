#include "Render/Bitmap_Z.h"

Bitmap_Z::Bitmap_Z() = default;

void Bitmap_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }

void Bitmap_Z::DrawLine(const Vec2f&, const Vec2f&, const Color&) {}
