// Bitmap_Z: an image: size, pixel format, pixels and palette.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/Math_Z.h"

HANDLE_CLASS_Z(Bitmap_Z)

class Bitmap_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Bitmap_Z, BaseObject_Z)
public:
                    Bitmap_Z();
    void            Load(void** ppData) override;
    // A line in pixel coordinates; nothing until the class holds pixels.
    void            DrawLine(const Vec2f& from, const Vec2f& to, const Color& colour);
};
