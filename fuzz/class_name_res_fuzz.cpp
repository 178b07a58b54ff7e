// Random bytes as key-to-resource table payloads (a u32 count, then key and object id
// pairs) loaded by the class-name resource manager inside their bounds: the first byte
// picks one of four owner pairs, the second how many payloads follow. The tables are then
// resolved, searched, marked and emptied. Must never crash, hang or read past a record.
#include "Core/ClassManager_Z.h"
#include "Core/ClassNameResManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char* const kOwners[] = {"Dog", "Cat", "Dog", "Tree"};
const char* const kRecords[] = {"DogRecord", "CatRecord", "DogOther", "TreeRecord"};
const char* const kResources[] = {"Walk", "Run", "Bark", "Sit"};

void SetUp()
{
    StartQuietEngine();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    if (size < 2) return 0;
    ClassManager_Z& cm = *gData.m_pClassManager;
    std::vector<BaseObject_ZHdl> resources;   // what ids may name
    for (const char* name : kResources) resources.push_back(cm.NewObject(Name_Z("UserDefine"), Name_Z(name)));

    ClassNameResManager_Z mgr;
    const int pair = data[0] % 4;
    const Name_Z first(kOwners[pair]), second(kRecords[pair]);
    // The rest is split in (data[1] % 3) + 1 payloads loaded one after the other.
    const size_t parts = data[1] % 3 + 1, rest = size - 2;
    for (size_t k = 0; k < parts; ++k) {
        const size_t from = 2 + rest * k / parts, to = 2 + rest * (k + 1) / parts;
        std::vector<uint8_t> record(data + from, data + to);   // exact size: ASan sees any overread
        void* cursor = record.data();
        {
            LoadBounds_Z bounds(record.data(), record.size());
            mgr.Load(first, second, &cursor);
        }
        if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
    }
    mgr.UpdateLinks(first, second);
    long id = -1;
    if (mgr.GetClassID(first, second, id, 0)) {
        HashTable_Z* table = mgr.GetTable(id);
        if (!table) abort();
        for (long key : {0L, 1L, 5L, 0x10005L, -1L}) mgr.GetObjectInClass(id, key);
    }
    mgr.MarkHandlesFromClass(first, second);
    mgr.Shut();
    mgr.RemoveClassId(first, second);
    resources.clear();
    cm.CheckHandles(0);
    return 0;
}
