// InputPlatForm_Z: the input service (gData.m_pInput holds its console class RVLInput_Z).
// Least form: no remote yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class InputPlatForm_Z : public HeapObject_Z {
public:
                    InputPlatForm_Z();
    virtual         ~InputPlatForm_Z();
    virtual void    Init();
    virtual void    UpdateInput(f32 dt);           // once a frame and in the inner frame loops
    virtual void    Shut();                        // before a reboot or power-off, and at shutdown
};
