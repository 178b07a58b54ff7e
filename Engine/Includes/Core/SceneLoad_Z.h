// SceneLoad_Z: helpers shared by the readers of the scene resources (nodes, worlds, scene
// objects): refusing a malformed record, checking a count against what the record still
// holds, and loading a nested object of an expected class. Allocate nothing themselves.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/Name_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"

// Reports a malformed record (console message naming who and why), marks the load bounds
// failed and moves the cursor to their end, so nothing more is read from the record.
void SceneLoadFail_Z(void** ppData, const char* who, const char* why);
// The same, its reason formatted like printf.
void SceneLoadFailF_Z(void** ppData, const char* who, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// A reason formatted like printf (at most 159 characters), for readers that pass their
// reason on to their own refusal; empty when made without one.
class SceneLoadWhy_Z {
public:
                    SceneLoadWhy_Z() = default;
    explicit        SceneLoadWhy_Z(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
                    operator const char*() const    { return m_Text; }

private:
    char            m_Text[160] = "";
};
// True when count elements of elemSize bytes fit in what is left of the record; otherwise
// the record is refused (SceneLoadFail_Z) and false returned.
bool SceneLoadCheckCount_Z(void** ppData, u64 count, u64 elemSize, const char* who, const char* what);
// True once the record being read within load bounds has been found malformed (by a
// check or a read past its end); without bounds the callers go by the results above.
bool SceneLoadFailed_Z();
// A u32 count, the array sized to it and each element's Load; false (the record refused) when
// the record cannot hold that many elements of at least minSize bytes, or an element fails.
template <class A> bool SceneLoadArray_Z(void** ppData, A& elems, u32 minSize, const char* who, const char* what)
{
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, minSize, who, what)) return false;
    elems.SetSize((int)n);
    for (auto& e : elems)
        if (!e.Load(ppData)) return false;
    return true;
}
// A nested object: u32 class id (0: none, nothing more), u32 object id, then its payload.
// The class must be registered and derive from (or be) baseClass; otherwise the record is
// refused and false returned. Goes through ClassManager_Z::LoadObject once the big-file
// reader offers it, so the object also joins the loaded list.
bool LoadNestedObject_Z(BaseObject_ZHdl& object, void** ppData, const Name_Z& baseClass, const char* who);

// Resolves a link read by ClassManager_Z::LoadLink (EndLoad). NOTE: a name that resolves
// to an object of another class than T is kept null, with a message: every user of the
// field casts it to T.
template <class T> void ResolveLink_Z(BaseObject_ZHdl& link, const char* who, const Name_Z& owner, const char* what)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    const u32 id = link.GetValue();
    cm->UpdateLink(link);
    if (link.IsValid() && !dynamic_cast<T*>(link.GetPtr())) {
        ConsoleReport("%s %08X: its %s link %08X names an object of another class; ignored", who, owner.m_ID, what, id);
        link = BaseObject_ZHdl();
    }
}
