/*
 * Holds the engine-wide handles: external game objects, object libraries and a default light. The
 * constructor registers a root marker so the handle manager marks all three lists. Name lookups go
 * through the game objects in these lists.
 */
#include "Core/SystemDatas_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Light_Z.h"
#include "Agents/GameObj_Z.h"

namespace {

void MarkSystemDatas()
{
    if (gData.m_pSystemDatas) gData.m_pSystemDatas->MarkHandles();
}

} // namespace

SystemDatas_Z::SystemDatas_Z()
{
    // The marker goes through gData.m_pSystemDatas, so it marks only the instance that global
    // points at.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SYSTEM_DATAS, MarkSystemDatas);
    if (ClassManager_Z* cm = gData.m_pClassManager) {
        m_DefaultLight = cm->NewObject(Name_Z("Light"), Name_Z("DefaultLight"));
        // The default light is made black, and only when a class manager exists.
        if (Light_Z* light = m_DefaultLight) light->SetColor(Vec3f(0.0f, 0.0f, 0.0f));
    }
}

SystemDatas_Z::~SystemDatas_Z()
{
    m_DefaultLight = Light_ZHdl();
    m_ExtGameObjs.Flush();
    m_ObjectLibs.Flush();
}

void SystemDatas_Z::MarkHandles()
{
    for (GameObj_ZHdl& h : m_ExtGameObjs)
        if (BaseObject_Z* o = h) o->MarkHandles();
    for (GameObj_ZHdl& h : m_ObjectLibs)
        if (BaseObject_Z* o = h) o->MarkHandles();
    if (BaseObject_Z* o = m_DefaultLight) o->MarkHandles();
}

void SystemDatas_Z::AddObjectLib(const GameObj_ZHdl& lib)
{
    // Invalid handles and libraries already in the list are ignored; AddExtGameObj makes neither
    // check.
    if (!lib.IsValid()) return;
    for (GameObj_ZHdl& h : m_ObjectLibs)
        if (h == lib) return;
    m_ObjectLibs.Add(lib);
}

void SystemDatas_Z::RemoveObjectLib(const GameObj_ZHdl& lib)
{
    for (s32 i = 0; i < m_ObjectLibs.GetSize(); ++i) {
        if (m_ObjectLibs[i] != lib) continue;
        // The slot is emptied through the handle before Remove moves the entries down.
        m_ObjectLibs[i] = GameObj_ZHdl();
        m_ObjectLibs.Remove(i);
        return;
    }
}

BaseObject_ZHdl SystemDatas_Z::GetObjectByName(const Name_Z& name) const
{
    // The first match wins, with external game objects searched before libraries.
    for (const GameObj_ZHdl& h : m_ExtGameObjs)
        if (const GameObj_Z* g = h)
            if (BaseObject_ZHdl o = g->GetObjectByName(name)) return o;
    for (const GameObj_ZHdl& h : m_ObjectLibs)
        if (const GameObj_Z* g = h)
            if (BaseObject_ZHdl o = g->GetObjectByName(name)) return o;
    return BaseObject_ZHdl();
}

void SystemDatas_Z::AddExtGameObj(const GameObj_ZHdl& obj) { m_ExtGameObjs.Add(obj); }

void SystemDatas_Z::RemoveExtGameObj(const GameObj_ZHdl& obj)
{
    BaseObject_Z* target = obj;
    for (s32 i = 0; i < m_ExtGameObjs.GetSize(); ++i) {
        if ((BaseObject_Z*)m_ExtGameObjs[i] != target) continue;
        m_ExtGameObjs[i] = GameObj_ZHdl();
        m_ExtGameObjs.Remove(i);   // moves the (now null) handles down as raw values
        return;
    }
}
