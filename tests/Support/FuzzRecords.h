// The record stream of the resource fuzz targets: each record is a class byte (an index into
// the target's classes, modulo their count), a 16-bit big-endian length and that many bytes
// (cut at the input's end). Each makes an object of its class named by its first four bytes,
// as the big-file reader names it, loaded inside bounds of the record's exact size (so ASan
// sees any overread); then every EndLoad and every AfterEndLoad run, as the reader runs them.
// Aborts when an object cannot be made or a reader leaves its record.
#pragma once
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

inline std::vector<BaseObject_ZHdl> LoadFuzzRecords(const uint8_t* data, size_t size, const char* const* classes,
                                                    size_t nbClasses, size_t maxRecords)
{
    ClassManager_Z& cm = *gData.m_pClassManager;
    std::vector<BaseObject_ZHdl> loaded;
    size_t pos = 0;
    while (pos + 3 <= size && loaded.size() < maxRecords) {
        const char* cls = classes[data[pos] % nbClasses];
        size_t len = (size_t(data[pos + 1]) << 8) | data[pos + 2];
        pos += 3;
        if (len > size - pos) len = size - pos;
        std::vector<uint8_t> record(data + pos, data + pos + len);
        pos += len;
        u32 id = 0;
        for (size_t i = 0; i < 4 && i < record.size(); ++i) id = (id << 8) | record[i];
        BaseObject_ZHdl h = cm.NewObject(Name_Z(cls), Name_Z::FromID(id));
        if (!h.IsValid()) abort();
        void* cursor = record.data();
        {
            LoadBounds_Z bounds(record.data(), record.size());
            h.GetPtr()->Load(&cursor);
        }
        if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
        loaded.push_back(h);
    }
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->EndLoad();
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->AfterEndLoad();
    return loaded;
}
