#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr s32 CLASS_GROWTH = 16;
constexpr s32 EXT_FILE_GROWTH = 32;

template <class... Args> void Say(const char* format, Args... args)
{
    if (gData.m_pConsole) gData.m_pConsole->Message(format, args...);
}

} // namespace

ClassManager_Z::ClassManager_Z()
{
    m_BFPathRead[0] = 0;
}

ClassManager_Z::~ClassManager_Z()
{
    if (m_pExtFileNames) Free_Z(m_pExtFileNames);
    if (m_pClasses) Free_Z(m_pClasses);
    m_pExtFileNames = nullptr;
    m_pClasses = nullptr;
    m_NbExtFileNames = m_ExtFileCapacity = 0;
    m_NbClass = m_ClassCapacity = 0;
}

// ---------------------------------------------------------------- registry

void ClassManager_Z::RegisterClass(const char* name, const char* baseName, NewObjectFunc_Z factory)
{
    if (m_NbClass >= MAX_CLASSES) {
        Say("RegisterClass: class table full, %s refused", name ? name : "");
        return;
    }
    if (m_NbClass == m_ClassCapacity) {
        s32 capacity = m_ClassCapacity + CLASS_GROWTH;
        ClassDesc_Z* rows = (ClassDesc_Z*)ReallocL_Z(m_pClasses, capacity * sizeof(ClassDesc_Z), "ClassManager_Z");
        if (!rows) {
            Say("RegisterClass: no memory for class %s", name ? name : "");
            return;
        }
        m_pClasses = rows;
        m_ClassCapacity = capacity;
    }
    ClassDesc_Z& row = m_pClasses[m_NbClass++];
    row.m_ClassName = Name_Z(name);
    row.m_BaseName = Name_Z(baseName);
    row.m_pNewObject = factory;
    row.m_Counter = 0;
}

s32 ClassManager_Z::GetClassIndex(const Name_Z& className) const
{
    for (s32 i = 0; i < m_NbClass; ++i)
        if (m_pClasses[i].m_ClassName == className) return i;
    return -1;
}

BaseObject_ZHdl ClassManager_Z::NewObject(const Name_Z& className, const Name_Z& objectName)
{
    s32 row = GetClassIndex(className);
    if (row < 0) {
        Say("NewObject: class %08X is not registered", className.m_ID);
        return BaseObject_ZHdl();
    }
    if (!m_pClasses[row].m_pNewObject) {
        // Abstract rows exist for IsObjectInherit only.
        Say("NewObject: class %08X is abstract", className.m_ID);
        return BaseObject_ZHdl();
    }
    m_pClasses[row].m_Counter++;
    BaseObject_Z* obj = m_pClasses[row].m_pNewObject();
    if (!obj) {
        Say("NewObject: no memory for an object of class %08X", className.m_ID);
        return BaseObject_ZHdl();
    }
    BaseObject_ZHdl h = CreateNewHandle(obj, objectName, short(row));
    if (!h.m_Handle) delete obj;    // the table could not grow: the object never got a record
    return h;
}

BaseObject_ZHdl ClassManager_Z::NewObject(const Name_Z& className)
{
    s32 row = GetClassIndex(className);
    char name[NAME_BUFFER];
    snprintf(name, sizeof(name), "NEW_OBJECT#%04d", row >= 0 ? int(m_pClasses[row].m_Counter) : 0);
    return NewObject(className, Name_Z(name));
}

BaseObject_ZHdl ClassManager_Z::NewObject(const char* className)
{
    if (!className) className = "";
    Name_Z id(className);
    s32 row = GetClassIndex(id);
    char name[NAME_BUFFER];
    int n = snprintf(name, sizeof(name), "%s#%04d", className, row >= 0 ? int(m_pClasses[row].m_Counter) : 0);
    if (n < 0 || n >= (int)sizeof(name)) {
        Say("NewObject: class name too long: %.64s...", className);
        return BaseObject_ZHdl();
    }
    return NewObject(id, Name_Z(name));
}

char ClassManager_Z::IsObjectInherit(const Name_Z& className, const Name_Z& ancestor) const
{
    s32 k = GetClassIndex(className);
    // The step bound only guards against a registration loop; the walk of the table
    // itself stops at row 0 or at a base without a row.
    for (s32 steps = 0; k > 0 && steps <= m_NbClass; ++steps) {
        if (m_pClasses[k].m_BaseName == ancestor) return 1;
        k = GetClassIndex(m_pClasses[k].m_BaseName);
    }
    return 0;
}

const Name_Z& ClassManager_Z::GetClassName(const BaseObject_ZHdl& h) const
{
    static const Name_Z none;
    s16 row = HandleManager_Z::GetClassIndex(h);
    return (row >= 0 && row < m_NbClass) ? m_pClasses[row].m_ClassName : none;
}

BaseObject_ZHdl ClassManager_Z::GetObjectByName(const Name_Z& objectName, Name_Z className)
{
    s32 row = -1;
    if (!className.IsNull()) {
        row = GetClassIndex(className);
        if (row < 0) return BaseObject_ZHdl();
    }
    for (s32 i = 0; i < m_TableSize; ++i) {
        const HandleRec_Z& rec = m_pRecords[i];
        if (!rec.m_pObject || !(rec.m_pObject->GetName() == objectName)) continue;
        if (row >= 0 && rec.m_ClassIndex != row) continue;
        return rec.m_pObject->GetHandle();  // a counted copy
    }
    return BaseObject_ZHdl();
}

// ---------------------------------------------------------------- external file names

s32 ClassManager_Z::AddExtFileNameId(const char* fileName)
{
    if (!fileName) return -1;
    size_t len = strlen(fileName);
    if (len >= (size_t)ExtFileName_Z::MAX_LEN) {
        Say("AddExtFileNameId: file name too long: %.64s...", fileName);
        return -1;
    }
    char upper[ExtFileName_Z::MAX_LEN];
    for (size_t i = 0; i <= len; ++i) upper[i] = (char)toupper((unsigned char)fileName[i]);

    for (s32 i = 0; i < m_NbExtFileNames; ++i)
        if (strcmp(m_pExtFileNames[i].m_Name, upper) == 0) return i;

    if (m_NbExtFileNames == m_ExtFileCapacity) {
        s32 capacity = m_ExtFileCapacity + EXT_FILE_GROWTH;
        ExtFileName_Z* slots = (ExtFileName_Z*)ReallocL_Z(m_pExtFileNames, capacity * sizeof(ExtFileName_Z),
                                                          "ClassManager_Z");
        if (!slots) {
            Say("AddExtFileNameId: no memory for %s", upper);
            return -1;
        }
        m_pExtFileNames = slots;
        m_ExtFileCapacity = capacity;
    }
    ExtFileName_Z& slot = m_pExtFileNames[m_NbExtFileNames];
    memcpy(slot.m_Name, upper, len + 1);
    slot.m_Mark = 0;
    return m_NbExtFileNames++;
}

const char* ClassManager_Z::GetExtFileName(s32 index) const
{
    return (index >= 0 && index < m_NbExtFileNames) ? m_pExtFileNames[index].m_Name : nullptr;
}

void ClassManager_Z::ClearMark()
{
    for (s32 i = 0; i < m_NbExtFileNames; ++i) m_pExtFileNames[i].m_Mark = 0;
}

// ---------------------------------------------------------------- big-file path

void ClassManager_Z::SetBFPath(const char* readPath, const char*)
{
    if (!readPath) {
        m_BFPathRead[0] = 0;
        return;
    }
    if (strlen(readPath) >= sizeof(m_BFPathRead)) {
        Say("SetBFPath: path too long, refused: %.64s...", readPath);
        return;
    }
    strcpy(m_BFPathRead, readPath);
}

const char* ClassManager_Z::GetBFPathRead() { return m_BFPathRead; }
const char* ClassManager_Z::GetBFPathWrite() { return nullptr; }

// ---------------------------------------------------------------- collector

long ClassManager_Z::CheckHandles(char) { return HandleManager_Z::CheckHandles(); }
void ClassManager_Z::CheckRemainingObjects() {}

char CheckHandles()
{
    if (gData.m_pClassManager) gData.m_pClassManager->CheckHandles(0);
    return 1;
}

void AddCheckHandlesCommand()
{
    if (gData.m_pConsole) gData.m_pConsole->AddCommand("CheckHandles", CheckHandles, "No Comment");
}

// ---------------------------------------------------------------- load helpers

void ClassManager_Z::LoadName(Name_Z& name, void** ppData) { Sys_Z::Read(ppData, name); }

void ClassManager_Z::LoadLink(BaseObject_ZHdl& link, void** ppData)
{
    u32 id;
    Sys_Z::Read(ppData, id);
    link = BaseObject_ZHdl();          // release what it held
    link.m_Handle = id;                // an id, not a handle, until UpdateLink
}

void ClassManager_Z::LoadLinkId(s32* id, void** ppData) { Sys_Z::Read(ppData, *id); }

void ClassManager_Z::UpdateLink(BaseObject_ZHdl& link)
{
    const u32 id = link.m_Handle;
    link.m_Handle = 0;
    if (!id) return;
    // NOTE: until the big-file id table exists, the live records are searched in index
    // order for the first record of that name, as the table would have entered them.
    for (s32 i = 0; i < m_TableSize; ++i) {
        const HandleRec_Z& rec = m_pRecords[i];
        if (rec.m_pObject && rec.m_Name.m_ID == id) {
            link = rec.m_pObject->GetHandle();
            return;
        }
    }
}

void ClassManager_Z::UpdateLinkFromId(BaseObject_ZHdl& link, s32 id)
{
    link = BaseObject_ZHdl();
    link.m_Handle = u32(id);
    UpdateLink(link);
}
