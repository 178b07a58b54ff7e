// UserDefine_Z: a user-defined property text ("UserDefine") turned into command lines:
// "[A;B]" becomes "A" LF CR "B". The text lives in the main heap, owned by the object.
#pragma once
#include "Core/ResourceObject_Z.h"

#include "Core/UserDefine_ZHdl.h"

class UserDefine_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(UserDefine_Z, ResourceObject_Z)
public:
    static constexpr u32 TEXT_IS_TERMINATED = 0xFFFFFFFFu;   // stored length: measure the zero-terminated text

                    UserDefine_Z();
                    ~UserDefine_Z() override;
    // Payload after the name: u32 length L, then L bytes (or, with L = 0xFFFFFFFF, a
    // zero-terminated text; the cursor then stops after its zero byte).
    void            Load(void** ppData) override;

    // The text made by code (an added node's mark); the command list is rebuilt from it.
    void            SetText(const char* text);
    void            MakeCommandList();      // drops '[' ']', turns ';' into LF CR; zero-terminated
    // The command at the read position, not zero-terminated (use length); null at the end.
    const char*     GetFirstCommand(u32& length);
    const char*     GetNextCommand(u32& length);

    const char*     GetText() const         { return m_pText; }
    s32             GetLength() const       { return m_Length; }

private:
    void            FreeText();

    char*           m_pText = nullptr;      // null when empty
    s32             m_Length = 0;           // characters, no terminator counted
    s32             m_ReadPos = 0;          // next command for GetNextCommand
};
