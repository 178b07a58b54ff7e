// EngineParameters: a named set of 15 engine tuning values ("EngineParameters"), read by
// position from the script manager's current set; -1612.0 means "not set" and the
// reader then uses its own default. Holds no heap memory of its own.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(EngineParameters)

class EngineParameters : public ResourceObject_Z {
    REGISTRY_CLASS_Z(EngineParameters, ResourceObject_Z)
public:
    static constexpr int NAME_SIZE = 16;
    static constexpr int NB_PARAMS = 15;
    static constexpr f32 NOT_SET = -1612.0f;

                    EngineParameters();
                    ~EngineParameters() override;
    // Payload after the name: 16 name characters (zero-padded), 15 big-endian floats.
    void            Load(void** ppData) override;

    bool            IsNamed(const char* name) const;    // compares the 16 name characters
    const char*     GetSetName() const      { return m_Name; }   // not terminated when 16 long
    f32             GetParam(int position) const;        // NOT_SET outside 0..14
    bool            IsSet(int position) const           { return GetParam(position) != NOT_SET; }

private:
    char            m_Name[NAME_SIZE];
    f32             m_Params[NB_PARAMS];
};
