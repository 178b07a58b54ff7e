/*
 * Holds a text resource taken from a load stream, rewrites it into a command list and hands the
 * commands out one at a time. Load reads a 32-bit length, or measures a zero-terminated text when
 * the length is TEXT_IS_TERMINATED, copies the bytes into an owned buffer and calls
 * MakeCommandList. SetText does the same from a C string. MakeCommandList drops brackets and turns
 * each ';' into the bytes 10 and 13. GetFirstCommand resets the read position that GetNextCommand
 * advances; each command is returned as a pointer into the buffer plus a length, not as a
 * terminated string.
 */
#include "Core/UserDefine_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cstring>

UserDefine_Z::UserDefine_Z() = default;
UserDefine_Z::~UserDefine_Z() { FreeText(); }

void UserDefine_Z::FreeText()
{
    if (m_pText) Free_Z(m_pText);
    m_pText = nullptr;
    m_Length = 0;
    m_ReadPos = 0;
}

void UserDefine_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    u32 length;
    Sys_Z::Read(ppData, length);
    FreeText();

    const char* text = (const char*)*ppData;
    unsigned long available = Sys_Z::Remaining(text);
    unsigned long stored = length;           // bytes the text takes in the payload
    // A measured text counts up to its zero byte within the remaining record, and stored then
    // includes that byte: "ab\0" gives length 2 and stored 3.
    if (length == TEXT_IS_TERMINATED) {
        size_t measured = strnlen(text, available);
        if (measured == available) {         // no terminator inside the record
            if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent()) b->SetFailed("UserDefine text without its zero byte");
            Sys_Z::Skip(ppData, available);
            return;
        }
        length = (u32)measured;
        stored = measured + 1;
    }
    // A refused text is skipped by no more than the bytes left, so the stream never moves past the
    // record.
    if (length > 0x7FFFFFFFu || stored > available) {
        if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent()) b->SetFailed("UserDefine text longer than its record");
        else ConsoleReport("UserDefine : text of %u bytes refused", length);
        Sys_Z::Skip(ppData, available < stored ? available : stored);
        return;
    }
    if (length) {
        m_pText = (char*)AllocL_Z(length, "UserDefine_Z");
        if (!m_pText) {
            ConsoleReport("UserDefine : no memory for %u bytes", length);
            Sys_Z::Skip(ppData, stored);
            return;
        }
        Sys_Z::ReadBytes(ppData, m_pText, length);
        m_Length = (s32)length;
        MakeCommandList();
    }
    // stored - length is 1 for a measured text and 0 otherwise, so only the zero byte is consumed
    // here.
    Sys_Z::Skip(ppData, stored - length);    // the terminator of a measured text
}

void UserDefine_Z::SetText(const char* text)
{
    FreeText();
    const size_t length = text ? strlen(text) : 0;
    if (!length) return;
    m_pText = (char*)AllocL_Z((unsigned long)length, "UserDefine_Z");
    if (!m_pText) {
        ConsoleReport("UserDefine : no memory for %u bytes", unsigned(length));
        return;
    }
    memcpy(m_pText, text, length);
    m_Length = (s32)length;
    MakeCommandList();
}

void UserDefine_Z::MakeCommandList()
{
    if (!m_pText) return;
    // The first pass sizes the output, with brackets dropped and ';' taking two bytes: "[a;b]"
    // gives size 4 and becomes 'a', 10, 13, 'b' followed by a zero.
    s32 size = 0;
    for (s32 i = 0; i < m_Length; ++i) {
        char c = m_pText[i];
        if (c == '[' || c == ']') continue;
        size += (c == ';') ? 2 : 1;
    }
    char* out = (char*)AllocL_Z((unsigned long)size + 1, "UserDefine_Z");
    if (!out) {
        ConsoleReport("UserDefine : no memory for the command list");
        // When this allocation fails, the raw text stays in the buffer unconverted.
        return;
    }
    s32 n = 0;
    for (s32 i = 0; i < m_Length; ++i) {
        char c = m_pText[i];
        if (c == '[' || c == ']') continue;
        if (c == ';') { out[n++] = 10; out[n++] = 13; }
        else out[n++] = c;
    }
    out[n] = 0;
    Free_Z(m_pText);
    m_pText = out;
    m_Length = n;
}

const char* UserDefine_Z::GetFirstCommand(u32& length)
{
    m_ReadPos = 0;
    return GetNextCommand(length);
}

const char* UserDefine_Z::GetNextCommand(u32& length)
{
    length = 0;
    if (!m_pText || m_ReadPos >= m_Length) return nullptr;
    s32 start = m_ReadPos, end = start;
    while (end < m_Length && m_pText[end] != 10) ++end;
    length = u32(end - start);
    m_ReadPos = end;
    // Separator bytes and spaces are skipped so the next call starts on the following command.
    // Leading spaces of the first command are kept.
    while (m_ReadPos < m_Length && (m_pText[m_ReadPos] == 13 || m_pText[m_ReadPos] == 10 || m_pText[m_ReadPos] == 32))
        ++m_ReadPos;
    return m_pText + start;
}
