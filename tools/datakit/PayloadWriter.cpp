/*
 * Appends each field to one growing byte buffer, high byte first, and turns names into engine name
 * ids through Name_Z. Object writes the class id and the object id, then copies in a payload that
 * was built separately.
 */
#include "PayloadWriter.h"
#include "Core/Name_Z.h"
#include <cstring>

uint32_t NameId(const std::string& text) { return Name_Z::GetID(text.c_str()); }

void PayloadWriter::U8(uint8_t v) { m_Data.push_back(v); }

void PayloadWriter::U16(uint16_t v)
{
    // High byte first, so 0x1234 goes out as 12 34.
    m_Data.push_back(uint8_t(v >> 8));
    m_Data.push_back(uint8_t(v));
}

void PayloadWriter::U32(uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) m_Data.push_back(uint8_t(v >> shift));
}

void PayloadWriter::F32(float v)
{
    uint32_t bits;
    // Copies the float's bit pattern, so 1.0f goes out as 3F 80 00 00.
    memcpy(&bits, &v, sizeof(bits));
    U32(bits);
}

void PayloadWriter::Bytes(const void* data, size_t size)
{
    const uint8_t* p = (const uint8_t*)data;
    m_Data.insert(m_Data.end(), p, p + size);
}

void PayloadWriter::FixedText(const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; ++i) U8(i < text.size() ? uint8_t(text[i]) : 0);
}

void PayloadWriter::Name(const std::string& text) { U32(NameId(text)); }

void PayloadWriter::Object(const std::string& className, const std::string& objectName, const PayloadWriter& payload)
{
    Name(className);
    Name(objectName);
    Append(payload);
}
