// RVLInput_Z: the console input service (gData.m_pInput).
// Least form: no remote yet.
#pragma once
#include "Types.h"
#include "Services/InputPlatForm_Z.h"

class RVLInput_Z : public InputPlatForm_Z {
public:
                    RVLInput_Z();
                    ~RVLInput_Z() override;
    void            Init() override;
    void            UpdateInput(f32 dt) override;
    void            Shut() override;
};
