/*
 * Builds the bytes of the save file: Byte, Word and Float queue big-endian byte runs at record
 * offsets, and SaveFileBytes lays them in list order over a zeroed buffer that starts with the
 * status word, so a later field overwrites an earlier one where they overlap.
 */
#include "SaveWriters.h"
#include <cstring>

namespace {

// Most significant byte first, so 0x08101501 is stored as 08 10 15 01.
void PutWord(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

std::vector<uint8_t> WordBytes(uint32_t v)
{
    std::vector<uint8_t> b(4);
    PutWord(b.data(), v);
    return b;
}

} // namespace

SaveFileRecord& SaveFileRecord::Byte(uint32_t offset, uint8_t v)
{
    fields.push_back({offset, {v}});
    return *this;
}

SaveFileRecord& SaveFileRecord::Word(uint32_t offset, int32_t v)
{
    fields.push_back({offset, WordBytes(uint32_t(v))});
    return *this;
}

SaveFileRecord& SaveFileRecord::Float(uint32_t offset, float v)
{
    uint32_t w;
    // The float's bit pattern is copied into a word, then stored big-endian like any other word.
    memcpy(&w, &v, sizeof(w));
    fields.push_back({offset, WordBytes(w)});
    return *this;
}

std::vector<uint8_t> SaveFileBytes(const SaveFileRecord& rec)
{
    // 4 + 8244 = 8248 bytes; the version lands at file offset 8 (record offset 4), and file bytes
    // 4 to 7 stay zero unless a field sets them.
    std::vector<uint8_t> out(4 + SaveFileRecord::RECORD_SIZE, 0);
    PutWord(out.data(), uint32_t(rec.status));
    PutWord(out.data() + 8, rec.version);
    for (const SaveFileRecord::Field& f : rec.fields)
        for (size_t i = 0; i < f.bytes.size() && f.offset + i < SaveFileRecord::RECORD_SIZE; ++i)
            out[4 + f.offset + i] = f.bytes[i];
    return out;
}
