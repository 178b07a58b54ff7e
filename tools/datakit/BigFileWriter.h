// BigFileWriter: writes a big file (".DBR"): a 2,048-byte header (the text
// "Bigfile Data v1.76 " and the block size, big-endian, at byte 256), then blocks of the
// block size, each a u32 record count and its records {u32 size (its 12-byte head
// included), u32 class id, u32 object id, payload}, padded with zeros. Records go into
// blocks in the order given; a record that does not fit the current block starts the
// next one. A payload is the object's whole Load chain, opening with its name id
// (PayloadWriter, SmallResourceWriters).
#pragma once
#include "PayloadWriter.h"
#include <cstdint>
#include <string>
#include <vector>

class BigFileWriter {
public:
    static constexpr uint32_t SECTOR = 2048;
    static constexpr uint32_t BLOCK_SIZE_OFFSET = 256;
    static constexpr uint32_t RECORD_HEAD = 12;
    static constexpr const char* HEADER_TEXT = "Bigfile Data v1.76 ";

    // blockSize: a multiple of 2,048; 0 writes a file without blocks (and takes no record).
    explicit            BigFileWriter(uint32_t blockSize = 0x10000);

    // False, with Error() set, when the block size takes no record or the record is
    // larger than a block can hold (block size - 4 bytes).
    bool                Add(const std::string& className, const std::string& objectName, const PayloadWriter& payload);
    bool                AddIds(uint32_t classId, uint32_t objectId, const std::vector<uint8_t>& payload);
    void                EndBlock();                     // the next record starts a new block
    // The header's text, for files that must not load (cut or padded with zeros to 19 bytes).
    void                SetHeaderText(const std::string& text)  { m_HeaderText = text; }

    std::vector<uint8_t> Bytes() const;                 // the whole file
    bool                Save(const std::string& path);  // false, with Error() set, when it cannot be written

    uint32_t            GetBlockSize() const            { return m_BlockSize; }
    size_t              GetNbBlocks() const             { return m_Blocks.size(); }
    size_t              GetNbRecords() const            { return m_NbRecords; }
    const std::string&  Error() const                   { return m_Error; }
    static bool         IsValidBlockSize(uint32_t blockSize) { return blockSize % SECTOR == 0; }

private:
    struct Block {
        std::vector<uint8_t> bytes;     // count, then the records
        uint32_t        count = 0;
    };
    uint32_t            m_BlockSize;
    std::string         m_HeaderText = HEADER_TEXT;
    std::vector<Block>  m_Blocks;
    bool                m_BlockOpen = false;
    size_t              m_NbRecords = 0;
    std::string         m_Error;
};
