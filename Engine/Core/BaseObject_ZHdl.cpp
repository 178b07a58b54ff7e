#include "Core/BaseObject_ZHdl.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

static inline HandleManager_Z* Manager() { return gData.m_pClassManager; }

// Copying, destroying and resolving a handle are with the table (HandleManager_Z.cpp), where
// its lookups inline.

BaseObject_ZHdl& BaseObject_ZHdl::operator=(const BaseObject_ZHdl& h)
{
    HandleManager_Z* m = Manager();
    u32 value = h.m_Handle;     // h may die with the object released below
    if (m) {
        // Take the new reference first: releasing the old value may delete the object
        // that holds h. The counts come out as release-then-take.
        BaseObject_ZHdl keep(value, NoRef_Z{});
        m->AddCount(keep, 1);
        keep.m_Handle = 0;
        BaseObject_ZHdl old(m_Handle, NoRef_Z{});
        m_Handle = value;
        m->AddCount(old, -1);
        old.m_Handle = 0;
    } else {
        m_Handle = value;
    }
    return *this;
}

#ifdef POMMET_CHECK_HANDLES
#include "Os.h"
#include <cxxabi.h>
#include <cstdlib>

void CheckHandleType_Z(const BaseObject_ZHdl& h, const void* typeTag, bool isCxx, const char* typeName)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !h.IsValid()) return;
    const Name_Z& cls = cm->GetClassName(h);
    // The registry's answer: is the object's class, or one of its bases, a row of this type?
    // None for an object made outside the registry (no class row) or a type without a row.
    int registry = -1;
    for (s32 r = 0; !cls.IsNull() && r < cm->GetNbClass() && registry != 1; ++r) {
        const ClassDesc_Z& d = cm->GetClassDesc(r);
        if (d.m_pTypeTag != typeTag) continue;
        registry = (d.m_ClassName == cls || cm->IsObjectInherit(cls, d.m_ClassName)) ? 1 : 0;
    }
    // The engine's class table names some bases apart from the C++ parents (a mesh's data is
    // "ObjectDatas" to the registry, PointsDatas_Z to C++): only a C++ mismatch is unsafe.
    if (isCxx) return;
    int status = 0;
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    OSReport("Handle : object %08X of class %08X converted to %s: C++ says %s, registry says %s\n",
             unsigned(h.GetValue()), unsigned(cls.m_ID), status == 0 && readable ? readable : typeName,
             isCxx ? "yes" : "no", registry < 0 ? "nothing" : (registry ? "yes" : "no"));
    std::free(readable);
    std::abort();
}
#endif
