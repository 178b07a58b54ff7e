// SystemObjects_Z: what the subsystems ask of the engine's shared default objects and
// libraries (SystemDatas_Z, which owns objects of every subsystem and so lives above them):
// the objects found by name, the default light and the game objects of the loaded worlds.
// Get gives gData's system data through this interface: the system data sets the hook when
// it is made. Holds nothing itself.
#pragma once
#include "Core/BaseObject_ZHdl.h"
#include "Core/Name_Z.h"
#include "Agents/GameObj_ZHdl.h"
#include "Render/Light_ZHdl.h"

class SystemObjects_Z {
public:
    // gData's system data; null while there is none.
    static SystemObjects_Z* Get()                   { return s_Get ? s_Get() : nullptr; }
    static void     SetHook(SystemObjects_Z* (*get)()) { s_Get = get; }

    virtual         ~SystemObjects_Z() = default;
    virtual BaseObject_ZHdl GetObjectByName(const Name_Z& name) const = 0;
    virtual Light_ZHdl& GetDefaultLight() = 0;
    virtual void    AddExtGameObj(const GameObj_ZHdl& obj) = 0;
    virtual void    RemoveExtGameObj(const GameObj_ZHdl& obj) = 0;
    // The material of the ground shadows ("SHADOW" of the material library); null: none.
    virtual BaseObject_Z* GetSystemShadowMaterial() { return nullptr; }

private:
    static inline SystemObjects_Z* (*s_Get)() = nullptr;
};
