/*
 * Builds a big file in memory. AddIds packs each record into the current block or opens a new one,
 * and EndBlock forces the next record into a fresh block. Bytes lays the header sector and the
 * zero-padded blocks end to end, and Save writes that result.
 */
#include "BigFileWriter.h"
#include <cstdio>

namespace {

// Big-endian, e.g. 3 at offset 0 gives 00 00 00 03; out must already hold at + 4 bytes.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (24 - 8 * i));
}

} // namespace

BigFileWriter::BigFileWriter(uint32_t blockSize) : m_BlockSize(blockSize)
{
    // An invalid size is kept, but every Add then fails.
    if (!IsValidBlockSize(blockSize)) m_Error = "the block size is not a multiple of 2,048 bytes";
}

bool BigFileWriter::Add(const std::string& className, const std::string& objectName, const PayloadWriter& payload)
{
    return AddIds(NameId(className), NameId(objectName), payload.Data());
}

bool BigFileWriter::AddIds(uint32_t classId, uint32_t objectId, const std::vector<uint8_t>& payload)
{
    if (!IsValidBlockSize(m_BlockSize) || m_BlockSize == 0) {
        m_Error = "a big file with block size " + std::to_string(m_BlockSize) + " takes no record";
        return false;
    }
    const size_t size = RECORD_HEAD + payload.size();
    // Each block begins with its 4-byte count, so a 2,048-byte block takes records up to 2,044
    // bytes, which means payloads up to 2,032.
    if (size > m_BlockSize - 4) {
        m_Error = "a record of " + std::to_string(size) + " bytes does not fit a block of " +
                  std::to_string(m_BlockSize) + " bytes";
        return false;
    }
    if (!m_BlockOpen || m_Blocks.back().bytes.size() + size > m_BlockSize) {
        m_Blocks.emplace_back();
        // Four zero bytes reserve the count, which is rewritten after every record.
        m_Blocks.back().bytes.assign(4, 0);
        m_BlockOpen = true;
    }
    Block& b = m_Blocks.back();
    PayloadWriter head;
    head.U32(uint32_t(size));
    head.U32(classId);
    head.U32(objectId);
    b.bytes.insert(b.bytes.end(), head.Data().begin(), head.Data().end());
    b.bytes.insert(b.bytes.end(), payload.begin(), payload.end());
    PutU32(b.bytes, 0, ++b.count);
    ++m_NbRecords;
    return true;
}

void BigFileWriter::EndBlock() { m_BlockOpen = false; }

std::vector<uint8_t> BigFileWriter::Bytes() const
{
    std::vector<uint8_t> out(SECTOR, 0);
    for (size_t i = 0; i < 19 && i < m_HeaderText.size(); ++i) out[i] = uint8_t(m_HeaderText[i]);
    PutU32(out, BLOCK_SIZE_OFFSET, m_BlockSize);
    for (const Block& b : m_Blocks) {
        out.insert(out.end(), b.bytes.begin(), b.bytes.end());
        // Pads each block to the block size, so three 65,536-byte blocks give 2,048 + 196,608
        // bytes.
        out.resize(out.size() + (m_BlockSize - b.bytes.size()), 0);
    }
    return out;
}

bool BigFileWriter::Save(const std::string& path)
{
    const std::vector<uint8_t> bytes = Bytes();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        m_Error = "cannot create " + path;
        return false;
    }
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0 || !ok) {
        m_Error = "cannot write " + path;
        return false;
    }
    return true;
}
