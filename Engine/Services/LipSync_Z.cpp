/*
 * Holds a lip-sync resource's intervals, each with a start time, an end time and a value. Load
 * reads the base resource data, then a u32 count, then that many records. GetSpeechs hands out a
 * new heap copy, which the caller must delete.
 */
#include "Services/LipSync_Z.h"
#include "Core/Sys_Z.h"

LipSync_Z::LipSync_Z() = default;

LipSync_Z::~LipSync_Z() { m_Speechs.Flush(); }

void LipSync_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    u32 count = 0;
    Sys_Z::Read(ppData, count);
    m_Speechs.Flush();
    // NOTE: the count comes from the data: one that runs past the record reads nothing.
    if (count > Sys_Z::Remaining(*ppData) / SPEECH_SIZE) {
        if (LoadBounds_Z* bounds = LoadBounds_Z::GetCurrent()) {
            bounds->SetFailed("lip-sync intervals run past their record");
            *ppData = (void*)bounds->GetEnd();
        }
        return;
    }
    m_Speechs.SetSize(s32(count));
    for (u32 i = 0; i < count; ++i) {
        Speech& s = m_Speechs[s32(i)];
        Sys_Z::Read(ppData, s.start);
        Sys_Z::Read(ppData, s.end);
        Sys_Z::Read(ppData, s.value);
    }
}

SpeechArray_Z* LipSync_Z::GetSpeechs() const
{
    SpeechArray_Z* copy = new SpeechArray_Z;
    if (!copy) return nullptr;
    copy->SetSize(m_Speechs.GetSize());
    for (s32 i = 0; i < m_Speechs.GetSize(); ++i) (*copy)[i] = m_Speechs[i];
    return copy;
}
