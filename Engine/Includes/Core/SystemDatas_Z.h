// SystemDatas_Z: the engine's shared default objects and libraries (gData.m_pSystemDatas),
// created by ProgramInit and a root of the handle collector.
// Least form so far: the default light "DefaultLight" that nodes without a light of their
// own and the world lighting get, and the external game objects of the loaded worlds.
// The list lives in the main heap.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"
#include "Render/Light_ZHdl.h"
#include "Agents/GameObj_ZHdl.h"

class SystemDatas_Z : public HeapObject_Z {
public:
                    SystemDatas_Z();                // creates "DefaultLight", colour (0, 0, 0)
    virtual         ~SystemDatas_Z();

    void            MarkHandles();                  // the external game objects, the default light
    void            AddExtGameObj(const GameObj_ZHdl& obj);      // appended, no duplicate test
    void            RemoveExtGameObj(const GameObj_ZHdl& obj);   // the first entry of that object
    s32             GetNbExtGameObj() const         { return m_ExtGameObjs.GetSize(); }
    // The loaded object libraries ("GameObj").
    void            AddObjectLib(const GameObj_ZHdl& lib);        // once
    void            RemoveObjectLib(const GameObj_ZHdl& lib);
    s32             GetNbObjectLib() const          { return m_ObjectLibs.GetSize(); }
    // First object of that name among the external game objects, then the object libraries.
    BaseObject_ZHdl GetObjectByName(const Name_Z& name) const;
    Light_ZHdl&     GetDefaultLight()               { return m_DefaultLight; }

private:
    DynArray_Z<GameObj_ZHdl, 32, 1, 0> m_ExtGameObjs;
    DynArray_Z<GameObj_ZHdl, 8, 1, 0>  m_ObjectLibs;
    Light_ZHdl      m_DefaultLight;
};
