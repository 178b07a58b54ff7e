// A resource record built by the data kit, loaded as the big-file reader would: made by class
// and name, read inside bounds of its size, then EndLoad and AfterEndLoad.
#pragma once
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "PayloadWriter.h"
#include <vector>

template <class H> H LoadBenchRecord(const char* cls, const char* name, const PayloadWriter& w)
{
    H h = gData.m_pClassManager->NewObject(Name_Z(cls), Name_Z(name));
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    {
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        h->Load(&cursor);
    }
    h->EndLoad();
    h->AfterEndLoad();
    return h;
}
