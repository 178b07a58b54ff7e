// System data: the default objects, the libraries and their commands.
#include "System/SystemDatas_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Light_Z.h"
#include "Agents/GameObj_Z.h"
#include "Render/MaterialManager_Z.h"
#include <cstdio>

namespace {

// Root marker set by the constructor, so the handle manager reaches every handle held here.
void MarkSystemDatas()
{
    if (gData.m_pSystemDatas) gData.m_pSystemDatas->MarkHandles();
}

void Mark(const BaseObject_ZHdl& h)
{
    if (BaseObject_Z* o = h) o->MarkHandles();
}

// Removes entry i of a handle list, releasing it first (the rest moves down as raw values).
void RemoveAt(DynArray_Z<GameObj_ZHdl, 32, 1, 0>& list, s32 i)
{
    list[i] = GameObj_ZHdl();
    list.Remove(i);
}

} // namespace

SystemDatas_Z::SystemDatas_Z()
{
    // The hook reaches this object through the global pointer each time it is called.
    SystemObjects_Z::SetHook([]() -> SystemObjects_Z* { return gData.m_pSystemDatas; });
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SYSTEM_DATAS, MarkSystemDatas);
    ClassManager_Z* cm = gData.m_pClassManager;
    // Without a class manager none of the default objects are made.
    if (!cm) return;
    m_DefaultMaterialAnim = cm->NewObject("MaterialAnim");
    m_DefaultMaterial = cm->NewObject("Material");
    // The default material animation is set to use the default material.
    if (MaterialAnim_Z* anim = m_DefaultMaterialAnim) anim->SetMaterial(m_DefaultMaterial);
    m_WhiteTexture = cm->NewObject(Name_Z("Bitmap"), Name_Z("WhiteTexture"));
    if (Bitmap_Z* white = m_WhiteTexture) white->InitWhiteBmap();
    m_DefaultLight = cm->NewObject(Name_Z("Light"), Name_Z("DefaultLight"));
    // The default light is black: colour 0, 0, 0.
    if (Light_Z* light = m_DefaultLight) light->SetColor(Vec3f(0.0f, 0.0f, 0.0f));
}

SystemDatas_Z::~SystemDatas_Z()
{
    m_DefaultLight = Light_ZHdl();
    m_WhiteTexture = Bitmap_ZHdl();
    m_DefaultMaterialAnim = MaterialAnim_ZHdl();
    m_DefaultMaterial = Material_ZHdl();
    m_ShadowMaterial = Material_ZHdl();
    m_MaterialLib = MaterialObj_ZHdl();
    m_ExtGameObjs.Flush();
    m_ObjectLibs.Flush();
}

void SystemDatas_Z::MarkHandles()
{
    // Every handle held here is marked, including those set by LoadMaterialLib; Mark skips empty
    // handles.
    for (GameObj_ZHdl& h : m_ExtGameObjs) Mark(h);
    for (GameObj_ZHdl& h : m_ObjectLibs) Mark(h);
    Mark(m_MaterialLib);
    Mark(m_ShadowMaterial);
    Mark(m_DefaultMaterial);
    Mark(m_DefaultMaterialAnim);
    Mark(m_WhiteTexture);
    Mark(m_DefaultLight);
}

// Duplicates are not checked here, unlike AddObjectLib.
void SystemDatas_Z::AddExtGameObj(const GameObj_ZHdl& obj) { m_ExtGameObjs.Add(obj); }

void SystemDatas_Z::RemoveExtGameObj(const GameObj_ZHdl& obj)
{
    BaseObject_Z* target = obj;
    // Only the first entry for the same object is removed; an object not in the list changes
    // nothing.
    for (s32 i = 0; i < m_ExtGameObjs.GetSize(); ++i) {
        if ((BaseObject_Z*)m_ExtGameObjs[i] != target) continue;
        RemoveAt(m_ExtGameObjs, i);
        return;
    }
}

// Libraries first: a loaded library overrides what a world happens to hold under that name.
BaseObject_ZHdl SystemDatas_Z::GetObjectByName(const Name_Z& name) const
{
    // Within each list the earliest entry that knows the name wins; when none does, an empty
    // handle is returned.
    for (const GameObj_ZHdl& h : m_ObjectLibs)
        if (const GameObj_Z* g = h)
            if (BaseObject_ZHdl o = g->GetObjectByName(name)) return o;
    for (const GameObj_ZHdl& h : m_ExtGameObjs)
        if (const GameObj_Z* g = h)
            if (BaseObject_ZHdl o = g->GetObjectByName(name)) return o;
    return BaseObject_ZHdl();
}

MaterialAnim_ZHdl SystemDatas_Z::GetMaterialByName(const Name_Z& name) const
{
    // The material library is searched first, and the material manager is asked only when the
    // library found nothing.
    MaterialAnim_ZHdl found;
    if (MaterialObj_Z* lib = m_MaterialLib) found = lib->GetMaterialByName(name);
    if (!found.IsValid() && gData.m_pMaterialManager) gData.m_pMaterialManager->GetMaterialByName(name, found);
    return found;
}

long SystemDatas_Z::LoadObjects(const char* path)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !path) return 0;
    BaseObject_ZHdl h = cm->GetResourceObject(path);
    // A path that does not resolve to a GameObj_Z returns 0 and adds nothing.
    if (!dynamic_cast<GameObj_Z*>(h.GetPtr())) return 0;
    AddObjectLib(GameObj_ZHdl(h));
    return 1;
}

void SystemDatas_Z::AddObjectLib(const GameObj_ZHdl& lib)
{
    GameObj_Z* g = lib;
    if (!g) return;
    // A library already in the list is not added again, so loading the same path twice still
    // returns 1 from LoadObjects and keeps a single entry.
    for (GameObj_ZHdl& known : m_ObjectLibs)
        if ((GameObj_Z*)known == g) return;
    m_ObjectLibs.Add(lib);
}

long SystemDatas_Z::RemoveObjects(const char* path)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !path) return 0;
    char sys[File_Z::PATH_SIZE], data[File_Z::PATH_SIZE];
    // The path is turned into the system form and then into the database form, so it can be
    // compared with the name the class manager gives each library's handle; a failed conversion
    // returns 0.
    if (!PathKDBToSys(path, sys) || !PathSysToDB(sys, data)) return 0;
    const Name_Z id(data);
    // Only the first library with that name is removed; the result is 1 on removal and 0 when no
    // name matched.
    for (s32 i = 0; i < m_ObjectLibs.GetSize(); ++i) {
        if (cm->GetHandleName(m_ObjectLibs[i]) != id) continue;
        RemoveAt(m_ObjectLibs, i);
        return 1;
    }
    return 0;
}

long SystemDatas_Z::LoadMaterialLib(const char* path)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    BaseObject_ZHdl h = (cm && path) ? cm->GetResourceObject(path) : BaseObject_ZHdl();
    // A path that is missing or does not load a material library clears m_MaterialLib instead of
    // keeping the previous one.
    m_MaterialLib = dynamic_cast<MaterialObj_Z*>(h.GetPtr()) ? MaterialObj_ZHdl(h) : MaterialObj_ZHdl();
    // The shadow material comes from the material animation named SHADOW, found through the
    // library or the material manager; when none is found the previous shadow material stays.
    if (MaterialAnim_Z* shadow = GetMaterialByName(Name_Z("SHADOW"))) m_ShadowMaterial = shadow->GetMaterial();
    return m_MaterialLib.IsValid() ? 1 : 0;
}

// ---------------------------------------------------------------- commands

namespace {

// "DB:>" + argument 1 + extension; false without an argument or when it does not fit.
bool CommandPath(const char* extension, char (&path)[File_Z::PATH_SIZE])
{
    Console_Z* console = gData.m_pConsole;
    // The command needs at least two arguments: its own name and the name of the library.
    if (!console || console->GetNbArg() < 2 || !gData.m_pSystemDatas) return false;
    // Example: argument 1 "Base" with ".TGAMEOBJ" gives "DB:>Base.TGAMEOBJ".
    const int n = snprintf(path, sizeof(path), "DB:>%s%s", console->GetArgText(1), extension);
    // n is the full length snprintf needed, so a value equal to the buffer size or larger means
    // the path was cut short.
    if (n < 0 || n >= int(sizeof(path))) {
        console->Message("SystemDatas_Z : path %.40s... is too long", console->GetArgText(1));
        return false;
    }
    return true;
}

} // namespace

char CmdLoadMaterialLib()
{
    char path[File_Z::PATH_SIZE];
    // The material library is looked up as argument 1 with the .KOBALBITMAP extension.
    if (!CommandPath(".KOBALBITMAP", path)) return 0;
    // The manager's 1 or 0 becomes the command's result.
    return char(gData.m_pSystemDatas->LoadMaterialLib(path));
}

char CmdLoadObjectLib()
{
    char path[File_Z::PATH_SIZE];
    if (!CommandPath(".TGAMEOBJ", path)) return 0;
    return char(gData.m_pSystemDatas->LoadObjects(path));
}

char CmdRemoveObjectLib()
{
    char path[File_Z::PATH_SIZE];
    // Removal builds the path the same way as loading, so a library loaded by CmdLoadObjectLib is
    // removed by passing the same argument.
    if (!CommandPath(".TGAMEOBJ", path)) return 0;
    return char(gData.m_pSystemDatas->RemoveObjects(path));
}
