// Txt_Z: a text file held in memory ("Txt"). The contents live in the main heap, owned
// by the object, followed by a zero byte that the size does not count.
// NOTE: the original keeps the text in a File_Z; until the file class is in the engine
// the buffer is held here with its size and read position.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(Txt_Z)

class Txt_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Txt_Z, ResourceObject_Z)
public:
                    Txt_Z();
                    ~Txt_Z() override;
    void            Load(void** ppData) override;     // payload after the name: u32 size S, S bytes

    const char*     GetBuffer() const   { return m_pBuffer; }   // null when empty
    u32             GetSize() const     { return m_Size; }

private:
    char*           m_pBuffer = nullptr;
    u32             m_Size = 0;
};

// Shared by Txt_Z and Xml_Z: reads u32 size and the bytes into a new zero-terminated
// buffer. False (and a console message) when the record is too short or memory is out.
bool LoadSizedText_Z(void** ppData, char*& buffer, u32& size, const char* className);
