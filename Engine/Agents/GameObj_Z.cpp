/*
 * GameObj_Z holds a list of objects read from scene data and found by name. Load reads a count,
 * checks it, then loads each entry as a nested resource object, stopping at the first failure.
 * MarkHandles passes marking on to each non-null entry. GetObjectByName returns the first entry
 * with a matching name, or a null handle.
 */
#include "Agents/GameObj_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"

namespace {
const char* const WHO = "Object library";
}

GameObj_Z::GameObj_Z() = default;

GameObj_Z::~GameObj_Z() { m_Objects.Flush(); }

void GameObj_Z::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (n > MAX_OBJECTS) {
        SceneLoadFail_Z(ppData, WHO, "too many objects");
        return;
    }
    if (!SceneLoadCheckCount_Z(ppData, n, 4, WHO, "object")) return;
    m_Objects.SetSize(s32(n));
    for (BaseObject_ZHdl& object : m_Objects)
        if (!LoadNestedObject_Z(object, ppData, Name_Z("ResourceObject"), WHO)) return;
}

int GameObj_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (BaseObject_ZHdl& h : m_Objects)
        if (BaseObject_Z* o = h) o->MarkHandles();
    return 1;
}

BaseObject_ZHdl GameObj_Z::GetObjectByName(const Name_Z& name) const
{
    for (const BaseObject_ZHdl& h : m_Objects)
        if (const BaseObject_Z* o = h)
            if (o->GetName() == name) return h;
    return BaseObject_ZHdl();
}
