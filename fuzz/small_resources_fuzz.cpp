// Random bytes as the payload of a small resource record: the first byte picks the class
// ("UserDefine", "Txt", "Xml", "EngineParameters"), the rest is the record, loaded inside
// its bounds and then used as the engine uses it. Must never crash, hang or read past it.
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/UserDefine_Z.h"
#include "Core/Xml_Z.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const kClasses[] = {"UserDefine", "Txt", "Xml", "EngineParameters"};

void Use(BaseObject_Z* o)
{
    if (UserDefine_Z* u = dynamic_cast<UserDefine_Z*>(o)) {
        u32 length;
        for (const char* c = u->GetFirstCommand(length); c; c = u->GetNextCommand(length))
            if (length && (c[0] == 0x7F || c[length - 1] == 0x7F)) break;   // touches both ends
    } else if (Xml_Z* x = dynamic_cast<Xml_Z*>(o)) {
        if (!x->Parse()) return;
        Xml_Z::Value v;
        s32 n;
        for (int steps = 0; steps < 64; ++steps) {
            x->GetStringAttribute("id", v);
            x->GetS32Value(n);
            if (x->FirstChild()) continue;
            while (!x->NextSibling())
                if (!x->Parent()) return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine(), true);
    (void)ready;
    if (size < 1) return 0;
    ClassManager_Z& cm = *gData.m_pClassManager;
    BaseObject_ZHdl h = cm.NewObject(kClasses[data[0] % 4]);
    BaseObject_Z* o = h;
    if (!o) abort();

    std::vector<uint8_t> record(data + 1, data + size);   // exact size: ASan sees any overread
    void* cursor = record.data();
    {
        LoadBounds_Z bounds(record.data(), record.size());
        o->Load(&cursor);
        if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
    }
    Use(o);
    return 0;
}
