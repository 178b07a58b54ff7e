#include "Core/Txt_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cstring>

// Zero bytes after the text: the XML parser steps over a whole UTF-8 sequence (up to
// 4 bytes) from a lead byte, so a lead byte at the very end must land on a zero.
static constexpr u32 TEXT_PADDING = 8;

bool LoadSizedText_Z(void** ppData, char*& buffer, u32& size, const char* className)
{
    if (buffer) Free_Z(buffer);
    buffer = nullptr;
    size = 0;
    u32 stored;
    Sys_Z::Read(ppData, stored);
    unsigned long available = Sys_Z::Remaining(*ppData);
    if (stored > available) {
        if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent()) b->SetFailed("text longer than its record");
        Sys_Z::Skip(ppData, available);
        return false;
    }
    buffer = (char*)AllocL_Z((unsigned long)stored + TEXT_PADDING, className);
    if (!buffer) {
        ConsoleReport("%s : no memory for %u bytes", className, stored);
        Sys_Z::Skip(ppData, stored);
        return false;
    }
    Sys_Z::ReadBytes(ppData, buffer, stored);
    memset(buffer + stored, 0, TEXT_PADDING);
    size = stored;
    return true;
}

Txt_Z::Txt_Z() = default;

Txt_Z::~Txt_Z()
{
    if (m_pBuffer) Free_Z(m_pBuffer);
}

void Txt_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    LoadSizedText_Z(ppData, m_pBuffer, m_Size, "Txt_Z");
}
