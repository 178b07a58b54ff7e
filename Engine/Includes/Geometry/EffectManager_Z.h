// EffectManager_Z: the effect manager (gData.m_pEffectManager); its constructor and Update do nothing.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class EffectManager_Z : public HeapObject_Z {
public:
                    EffectManager_Z();
    virtual         ~EffectManager_Z();
    void            Update(f32 dt);
};
