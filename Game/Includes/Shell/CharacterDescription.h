// CharacterDescription: which model and which agent class make a playable character, with
// the movement tuning its movers read by position ("CharacterDescription", a big-file
// resource found by path and kept in the script manager's character list).
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(CharacterDescription)

class CharacterDescription : public BaseObject_Z {
    REGISTRY_CLASS_Z(CharacterDescription, BaseObject_Z)
public:
    static constexpr int NAME_SIZE = 16;
    static constexpr int NB_VALUES = 54;
    static constexpr u32 RECORD_SIZE = 248;         // the payload with the base's name id

                    CharacterDescription();
    // Payload after the name id: 16 name characters, the model and agent class name ids,
    // an integer, 54 floats; big-endian.
    void            Load(void** ppData) override;

    // The name as a terminated text (a full 16-character name included).
    const char*     GetCharName() const             { return m_Name; }
    const Name_Z&   GetModelName() const            { return m_ModelName; }
    const Name_Z&   GetAgentClassName() const       { return m_AgentClassName; }
    s32             GetValue() const                { return m_nValue; }
    f32             GetParam(int i) const           { return (i >= 0 && i < NB_VALUES) ? m_Params[i] : 0.0f; }

private:
    char            m_Name[NAME_SIZE + 1];          // one more: terminated even when full
    Name_Z          m_ModelName;
    Name_Z          m_AgentClassName;
    s32             m_nValue = -1;                  // no reader
    f32             m_Params[NB_VALUES];
};
