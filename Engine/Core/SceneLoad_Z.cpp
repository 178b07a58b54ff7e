/*
 * Reports malformed records and stops reading the current one: a failure marks the current
 * LoadBounds_Z failed and parks the cursor at its end, so later reads fail too and
 * SceneLoadFailed_Z can tell. SceneLoadCheckCount_Z tests a count against the bytes left before
 * anything is allocated, and LoadNestedObject_Z refuses a class the class manager cannot create
 * under the expected base.
 */
#include "Core/SceneLoad_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cstdarg>
#include <cstdio>

void SceneLoadFail_Z(void** ppData, const char* who, const char* why)
{
    ConsoleReport("%s : malformed record: %s", who, why);
    // With no current bounds, only the report is made and the cursor stays where it is.
    if (LoadBounds_Z* b = LoadBounds_Z::GetCurrent()) {
        b->SetFailed(why);
        *ppData = (void*)b->GetEnd();
    }
}

void SceneLoadFailF_Z(void** ppData, const char* who, const char* fmt, ...)
{
    // A longer reason is cut to 159 characters plus the terminator.
    char why[160];
    va_list args;
    va_start(args, fmt);
    vsnprintf(why, sizeof(why), fmt, args);
    va_end(args);
    SceneLoadFail_Z(ppData, who, why);
}

SceneLoadWhy_Z::SceneLoadWhy_Z(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vsnprintf(m_Text, sizeof(m_Text), fmt, args);
    va_end(args);
}

bool SceneLoadFailed_Z()
{
    LoadBounds_Z* b = LoadBounds_Z::GetCurrent();
    return b && b->IsFailed();
}

bool SceneLoadCheckCount_Z(void** ppData, u64 count, u64 elemSize, const char* who, const char* what)
{
    // Example: a count of 10 four-byte elements needs 40 bytes left; with no current bounds
    // Remaining gives ULONG_MAX, so only the count cap applies.
    if (count <= 0x7FFFFFFFu && count * elemSize <= Sys_Z::Remaining(*ppData)) return true;
    SceneLoadFailF_Z(ppData, who, "%s count %llu exceeds the record", what, (unsigned long long)count);
    return false;
}

bool LoadNestedObject_Z(BaseObject_ZHdl& object, void** ppData, const Name_Z& baseClass, const char* who)
{
    object = BaseObject_ZHdl();
    ClassManager_Z* cm = gData.m_pClassManager;
    // The class id is read through a copy of the cursor, so LoadObject reads it again from the
    // same place.
    void* peek = *ppData;
    u32 classId;
    Sys_Z::Read(&peek, classId);
    if (SceneLoadFailed_Z()) return false;
    if (classId) {
        const Name_Z cls = Name_Z::FromID(classId);
        const s32 row = cm ? cm->GetClassIndex(cls) : -1;
        // NOTE: a nested object of an unknown class, of an abstract one or of a class that
        // cannot stand there has a payload nobody can read: the record is refused.
        if (row < 0 || !cm->GetClassDesc(row).m_pNewObject ||
            (cls != baseClass && !cm->IsObjectInherit(cls, baseClass))) {
            SceneLoadFailF_Z(ppData, who, "nested object of class %08X cannot stand here", classId);
            return false;
        }
    }
    if (cm) {
        cm->LoadObject(object, ppData);
    } else {
        u32 none;
        Sys_Z::Read(ppData, none);   // class id 0 (any other was refused above): nothing nested
    }
    if (classId && !object.IsValid()) {
        SceneLoadFail_Z(ppData, who, "nested object could not be created");
        return false;
    }
    return !SceneLoadFailed_Z();
}

