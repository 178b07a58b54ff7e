// GameParameters: the tuning values of one game ("GameParameters", a big-file resource
// found by path and kept in the script manager's parameter list), read by position.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(GameParameters)

class GameParameters : public BaseObject_Z {
    REGISTRY_CLASS_Z(GameParameters, BaseObject_Z)
public:
    static constexpr int NAME_SIZE = 16;
    static constexpr int NB_WORDS = 67;             // 268 bytes
    static constexpr u32 RECORD_SIZE = 288;

                    GameParameters();
    // Payload after the name id: 16 name characters, then 67 big-endian words.
    void            Load(void** ppData) override;

    const char*     GetSetName() const              { return m_Name; }     // terminated
    // Word i as stored, read as a float or an integer; 0 outside the block.
    f32             GetFloat(int i) const;
    s32             GetInt(int i) const;
    u32             GetWord(int i) const            { return (i >= 0 && i < NB_WORDS) ? m_Words[i] : 0; }

private:
    char            m_Name[NAME_SIZE + 1];
    u32             m_Words[NB_WORDS];
};
