// LipSync_Z: the speech intervals of one spoken line ("LipSync"): while a sound's play
// position lies inside an interval, the speaker's mouth is open. Created by the class
// registry; the interval array lives in the main heap. Main thread only.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(LipSync_Z)

struct Speech {
    f32             start;                          // seconds, included
    f32             end;                            // seconds, included
    u32             value;                          // loaded, read by nobody
};

typedef DynArray_Z<Speech, 8> SpeechArray_Z;

class LipSync_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(LipSync_Z, ResourceObject_Z)
public:
    static constexpr u32 SPEECH_SIZE = 12;          // bytes of one interval in the payload

                    LipSync_Z();
                    ~LipSync_Z() override;
    // Name, u32 count n, n x (f32 start, f32 end, u32 value). A count past the record's end
    // is refused (record failed, no interval kept).
    void            Load(void** ppData) override;

    // A copy of the intervals: the caller owns (and frees) it.
    SpeechArray_Z*  GetSpeechs() const;
    s32             GetNbSpeechs() const            { return m_Speechs.GetSize(); }
    const Speech&   GetSpeech(s32 i) const          { return m_Speechs[i]; }
    void            AddSpeech(f32 start, f32 end, u32 value = 0) { m_Speechs.Add(Speech{start, end, value}); }

private:
    SpeechArray_Z   m_Speechs;
};
