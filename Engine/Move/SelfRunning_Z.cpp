#include "Move/SelfRunning_Z.h"

SelfRunning_Z::SelfRunning_Z() = default;

SelfRunning_Z::~SelfRunning_Z() { m_Keys.Flush(); }

void SelfRunning_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void SelfRunning_Z::Reset() { m_Mode = MODE_IDLE; }

void SelfRunning_Z::Update(f32)
{
    switch (m_Mode) {
    case MODE_RECORDING: {
        SelfRunningKey key;
        key.m_fTime = GetRunningTime();
        m_Keys.Add(key);
        break;
    }
    case MODE_PLAYING:
        // NOTE: a cursor outside the keys (none yet, or set past them) starts over at 0.
        if (++m_nCursor >= m_Keys.GetSize() || m_nCursor < 0) {
            m_nCursor = 0;
            SetRunningTime(0.0f);
        }
        break;
    default: break;
    }
}
