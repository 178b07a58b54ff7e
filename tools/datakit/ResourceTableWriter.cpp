/*
 * Writes a u32 entry count, then each entry's s32 key and its link, in vector order.
 */
#include "ResourceTableWriter.h"

void WriteResourceTable(PayloadWriter& w, const std::vector<std::pair<int32_t, std::string>>& entries)
{
    w.U32(uint32_t(entries.size()));
    for (const auto& [key, objectName] : entries) {
        w.S32(key);
        w.Link(objectName);
    }
}
