// SelfRunning_Z: a timeline of timed keys, appended to while recording (a key a frame, with
// the running time) and stepped through, looping, while playing. Whoever drives it sets the
// mode and, before playing, the play cursor. Created by the class registry ("SelfRunning"),
// main heap. Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(SelfRunning_Z)

// One key: its time and a payload its user fills.
struct SelfRunningKey {
    f32             m_fTime = 0.0f;
    u8              m_Payload[28] = {};
};

class SelfRunning_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(SelfRunning_Z, Manipulator_Z)
public:
    enum : u8 { MODE_IDLE = 0, MODE_PLAYING = 1, MODE_RECORDING = 2 };

                    SelfRunning_Z();
                    ~SelfRunning_Z() override;
    void            Load(void** ppData) override;
    void            Reset() override;               // idle; the cursor stays
    void            Update(f32 dt) override;        // record a key, or step the cursor (looping)

    void            SetMode(u8 mode)                { m_Mode = mode; }
    u8              GetMode() const                 { return m_Mode; }
    void            SetCursor(s32 k)                { m_nCursor = k; }
    s32             GetCursor() const               { return m_nCursor; }
    DynArray_Z<SelfRunningKey, 64, 1, 0>& GetKeys() { return m_Keys; }

protected:
    u8              m_Mode = MODE_IDLE;
    DynArray_Z<SelfRunningKey, 64, 1, 0> m_Keys;
    s32             m_nCursor = 0;
};
