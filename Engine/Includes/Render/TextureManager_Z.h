// TextureManager_Z: the textures (gData.m_pTextureManager).
// Least form: Init does nothing.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class TextureManager_Z : public HeapObject_Z {
public:
                    TextureManager_Z();
    virtual         ~TextureManager_Z();
    void            Init();
};
