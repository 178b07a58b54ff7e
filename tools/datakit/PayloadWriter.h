// PayloadWriter: builds the big-endian payload of a resource record, field by field,
// as the engine's Load(void**) chains read it (Sys_Z): integers and floats big-endian,
// names and links as 4-byte name ids, nested objects as class id, object id, payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PayloadWriter {
public:
    void                U8(uint8_t v);
    void                S8(int8_t v)                { U8(uint8_t(v)); }
    void                U16(uint16_t v);
    void                S16(int16_t v)              { U16(uint16_t(v)); }
    void                U32(uint32_t v);
    void                S32(int32_t v)              { U32(uint32_t(v)); }
    void                F32(float v);
    void                Bytes(const void* data, size_t size);
    void                Text(const std::string& text)   { Bytes(text.data(), text.size()); }  // no terminator
    void                FixedText(const std::string& text, size_t size);   // zero-padded or cut to size

    void                Name(const std::string& text);     // the name id of text ("" gives 0)
    void                Link(const std::string& objectName) { Name(objectName); }   // "" gives a null link
    // A nested object: class id, object id, then its payload (which opens with its name id).
    void                Object(const std::string& className, const std::string& objectName,
                               const PayloadWriter& payload);
    void                NoObject()                  { U32(0); }   // class id 0: nothing follows
    void                Append(const PayloadWriter& other)  { Bytes(other.m_Data.data(), other.m_Data.size()); }

    const std::vector<uint8_t>& Data() const        { return m_Data; }
    size_t              Size() const                { return m_Data.size(); }

private:
    std::vector<uint8_t> m_Data;
};

uint32_t NameId(const std::string& text);   // the engine's name id of a text
