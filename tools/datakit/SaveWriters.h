// The game's save file "save": a status word, then the 8,244-byte progress record, all
// big-endian. The writer starts from a zeroed record holding the status and the version
// and sets the fields a fixture names, by record offset.
#pragma once
#include <cstdint>
#include <vector>

struct SaveFileRecord {
    static constexpr uint32_t RECORD_SIZE = 8244;
    static constexpr uint32_t VERSION = 0x08101501;
    int32_t     status = 1;
    uint32_t    version = VERSION;
    struct Field {
        uint32_t offset;                    // in the record (the file offset is 4 more)
        std::vector<uint8_t> bytes;
    };
    std::vector<Field> fields;

    SaveFileRecord& Byte(uint32_t offset, uint8_t v);
    SaveFileRecord& Word(uint32_t offset, int32_t v);
    SaveFileRecord& Float(uint32_t offset, float v);
};

// 8,248 bytes; a field reaching past the record is cut at its end.
std::vector<uint8_t> SaveFileBytes(const SaveFileRecord& rec);
