// SystemDatas_Z: the engine's shared default objects and libraries (gData.m_pSystemDatas): a
// default material and its material animation, the white texture "WhiteTexture", the default
// light "DefaultLight", the shadow material, the material library and the object libraries,
// and the game objects of the loaded worlds. Objects are found by name in the libraries first.
// Subsystems below reach it through SystemObjects_Z.
// Owner: ProgramInit creates it, CloseProgram deletes it; a root of the handle collector. The
// lists grow by 32 in the main heap. Main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"
#include "Core/SystemObjects_Z.h"
#include "Render/Light_ZHdl.h"
#include "Agents/GameObj_ZHdl.h"
#include "Agents/GameObj_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/Light_Z.h"
#include "Render/Material_Z.h"
#include "Render/MaterialObj_Z.h"

class SystemDatas_Z : public HeapObject_Z, public SystemObjects_Z {
public:
    // The default material animation, the default material (the animation drives it), the
    // white texture and the default light (colour (0, 0, 0)), in this order.
                    SystemDatas_Z();
                    ~SystemDatas_Z() override;                   // the handles and lists released

    // External game objects, object libraries, material library, shadow material, default
    // material, default material animation, white texture, default light.
    void            MarkHandles();
    void            AddExtGameObj(const GameObj_ZHdl& obj) override;      // appended, no duplicate test
    void            RemoveExtGameObj(const GameObj_ZHdl& obj) override;   // the first entry of that object
    s32             GetNbExtGameObj() const         { return m_ExtGameObjs.GetSize(); }
    // The object libraries in list order, then the external game objects; null when none has it.
    BaseObject_ZHdl GetObjectByName(const Name_Z& name) const override;
    // The material library's entry, else the material manager's; null when neither has it.
    MaterialAnim_ZHdl GetMaterialByName(const Name_Z& name) const;
    // The object library of that data path (with extension) from the current big file's
    // objects: kept once; 0 when not found. NOTE: an object of another class is not found.
    long            LoadObjects(const char* path);
    void            AddObjectLib(const GameObj_ZHdl& lib);       // appended unless held; null ignored
    // The library of that data path (normalised through the system path) released; 0 when none.
    long            RemoveObjects(const char* path);
    // The material library of that data path, then the shadow material from its "SHADOW" (or
    // the material manager's); 1 when a library is held afterwards.
    long            LoadMaterialLib(const char* path);

    s32             GetNbObjectLib() const          { return m_ObjectLibs.GetSize(); }
    GameObj_ZHdl&   GetObjectLib(s32 i)             { return m_ObjectLibs[i]; }
    MaterialObj_ZHdl& GetMaterialLib()              { return m_MaterialLib; }
    Material_ZHdl&  GetShadowMaterial()             { return m_ShadowMaterial; }
    BaseObject_Z*   GetSystemShadowMaterial() override { return m_ShadowMaterial.GetPtr(); }
    Material_ZHdl&  GetDefaultMaterial()            { return m_DefaultMaterial; }
    MaterialAnim_ZHdl& GetDefaultMaterialAnim()     { return m_DefaultMaterialAnim; }
    Bitmap_ZHdl&    GetWhiteTexture()               { return m_WhiteTexture; }
    Light_ZHdl&     GetDefaultLight() override      { return m_DefaultLight; }

private:
    DynArray_Z<GameObj_ZHdl, 32, 1, 0> m_ExtGameObjs;
    DynArray_Z<GameObj_ZHdl, 32, 1, 0> m_ObjectLibs;
    MaterialObj_ZHdl m_MaterialLib;
    Material_ZHdl   m_ShadowMaterial;
    Material_ZHdl   m_DefaultMaterial;
    MaterialAnim_ZHdl m_DefaultMaterialAnim;
    Bitmap_ZHdl     m_WhiteTexture;
    Light_ZHdl      m_DefaultLight;
};

// Console commands (argument 1: a data path without "DB:>" and extension; none: 0).
char    CmdLoadMaterialLib();   // "DB:>" + path + ".KOBALBITMAP"
char    CmdLoadObjectLib();     // "DB:>" + path + ".TGAMEOBJ"
char    CmdRemoveObjectLib();
