#include "Render/Bitmap_Z.h"

Bitmap_Z::Bitmap_Z() = default;

void Bitmap_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
