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
    // True when any connected remote holds the button of that code (1 B, 2 A, 6 up, 7 right,
    // 8 left, 9 down, 10 Minus, 11 Plus, 13 button 1, 15 button 2); none without remotes.
    virtual char    IsButtonPressed(unsigned char code);

    static constexpr s32 MAX_DEVICES = 4;
    s32             GetNbDevice() const             { return m_nNbDevice; }
    // Start-button code (2 or 4) of device i; i outside the devices: 0, and nothing is set.
    u8              GetStartButton(long i) const;
    void            SetStartButton(long i, u8 code);

    s32             m_nNbDevice = 0;               // devices the service reads
    u8              m_StartButton[MAX_DEVICES] = {2, 2, 2, 2};
};
