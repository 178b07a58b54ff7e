#include "Core/ClassManager_Z.h"
#include "Core/String_Z.h"
#include "Core/BigFile_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/StreamFile_Z.h"
#include "Core/Sys_Z.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr s32 CLASS_GROWTH = 16;
constexpr s32 EXT_FILE_GROWTH = 32;

// "SetBFPath" reaches the class manager through these.
void SetBFPathFromCommand(const char* readPath, const char* writePath)
{
    if (gData.m_pClassManager) gData.m_pClassManager->SetBFPath(readPath, writePath);
}

bool BFReadModeFromCommand()
{
    return gData.m_pClassManager && gData.m_pClassManager->GetReadMode();
}

} // namespace

ClassManager_Z::ClassManager_Z()
{
    m_BFPathRead[0] = 0;
    m_LoadingPath[0] = 0;
    SetBFPathTarget(SetBFPathFromCommand, BFReadModeFromCommand);
    if (gData.m_pConsole) {
        gData.m_pConsole->AddCommand("OpenBF", CmdOpenBF, "No Comment");
        gData.m_pConsole->AddCommand("CloseBF", CmdCloseBF, "No Comment");
    }
}

ClassManager_Z::~ClassManager_Z()
{
    SetBFPathTarget(nullptr, nullptr);
    if (m_Loading) AbortedBigFile();    // no stream or agent to tell at shutdown
    CloseBigFile();
    if (m_pExtFileNames) Free_Z(m_pExtFileNames);
    if (m_pClasses) Free_Z(m_pClasses);
    m_pExtFileNames = nullptr;
    m_pClasses = nullptr;
    m_NbExtFileNames = m_ExtFileCapacity = 0;
    m_NbClass = m_ClassCapacity = 0;
}

// ---------------------------------------------------------------- registry

void ClassManager_Z::RegisterClass(const char* name, const char* baseName, NewObjectFunc_Z factory,
                                   const void* typeTag, u8 loadCalls)
{
    if (m_NbClass >= MAX_CLASSES) {
        ConsoleReport("RegisterClass : class table full, %s refused", name ? name : "");
        return;
    }
    if (m_NbClass == m_ClassCapacity) {
        s32 capacity = m_ClassCapacity + CLASS_GROWTH;
        ClassDesc_Z* rows = (ClassDesc_Z*)ReallocL_Z(m_pClasses, capacity * sizeof(ClassDesc_Z), "ClassManager_Z");
        if (!rows) {
            ConsoleReport("RegisterClass : no memory for class %s", name ? name : "");
            return;
        }
        m_pClasses = rows;
        m_ClassCapacity = capacity;
    }
    const Name_Z className(name);
    if (m_ClassRows.Insert(className.m_ID, m_NbClass) < 0) {
        ConsoleReport("RegisterClass : no memory for class %s", name ? name : "");
        return;
    }
    ClassDesc_Z& row = m_pClasses[m_NbClass++];
    row.m_ClassName = className;
    row.m_BaseName = Name_Z(baseName);
    row.m_pNewObject = factory;
    row.m_Counter = 0;
    row.m_LoadCalls = loadCalls;
    row.m_pTypeTag = typeTag;
}

s32 ClassManager_Z::GetClassIndex(const Name_Z& className) const
{
    s32 row;
    return m_ClassRows.Search(className.m_ID, row) ? row : -1;
}

BaseObject_ZHdl ClassManager_Z::NewObject(const Name_Z& className, const Name_Z& objectName)
{
    s32 row = GetClassIndex(className);
    if (row < 0) {
        ConsoleReport("NewObject : class %08X is not registered", className.m_ID);
        return BaseObject_ZHdl();
    }
    if (!m_pClasses[row].m_pNewObject) {
        // Abstract rows exist for IsObjectInherit only.
        ConsoleReport("NewObject : class %08X is abstract", className.m_ID);
        return BaseObject_ZHdl();
    }
    m_pClasses[row].m_Counter++;
    BaseObject_Z* obj = m_pClasses[row].m_pNewObject();
    if (!obj) {
        ConsoleReport("NewObject : no memory for an object of class %08X", className.m_ID);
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
        ConsoleReport("NewObject : class name too long: %.64s...", className);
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
        ConsoleReport("AddExtFileNameId : file name too long: %.64s...", fileName);
        return -1;
    }
    char upper[ExtFileName_Z::MAX_LEN];
    for (size_t i = 0; i <= len; ++i) upper[i] = (char)toupper((unsigned char)fileName[i]);

    s32 freeEntry = -1;
    for (s32 i = 0; i < m_NbExtFileNames; ++i) {
        ExtFileName_Z& e = m_pExtFileNames[i];
        if (!e.m_Used) {
            if (freeEntry < 0) freeEntry = i;
        } else if (strcmp(e.m_Name, upper) == 0) {
            ++e.m_Users;
            return i;
        }
    }
    if (freeEntry < 0) {
        if (m_NbExtFileNames == m_ExtFileCapacity) {
            s32 capacity = m_ExtFileCapacity + EXT_FILE_GROWTH;
            ExtFileName_Z* slots = (ExtFileName_Z*)ReallocL_Z(m_pExtFileNames, capacity * sizeof(ExtFileName_Z),
                                                              "ClassManager_Z");
            if (!slots) {
                ConsoleReport("AddExtFileNameId : no memory for %s", upper);
                return -1;
            }
            m_pExtFileNames = slots;
            m_ExtFileCapacity = capacity;
        }
        freeEntry = m_NbExtFileNames++;
    }
    ExtFileName_Z& slot = m_pExtFileNames[freeEntry];
    memcpy(slot.m_Name, upper, len + 1);
    slot.m_Mark = 0;
    slot.m_Used = 1;
    slot.m_Users = 1;
    return freeEntry;
}

void ClassManager_Z::ReleaseExtFileNameId(s32 index)
{
    if (index < 0 || index >= m_NbExtFileNames) return;
    ExtFileName_Z& e = m_pExtFileNames[index];
    if (!e.m_Used) return;
    if (e.m_Users > 0) --e.m_Users;
    if (e.m_Users) return;
    e.m_Used = 0;
    e.m_Mark = 0;
    e.m_Name[0] = 0;
}

void ClassManager_Z::MarkExtFileName(s32 index)
{
    if (index >= 0 && index < m_NbExtFileNames && m_pExtFileNames[index].m_Used) m_pExtFileNames[index].m_Mark = 1;
}

u8 ClassManager_Z::IsExtFileNameMarked(s32 index) const
{
    return (index >= 0 && index < m_NbExtFileNames) ? m_pExtFileNames[index].m_Mark : 0;
}

const char* ClassManager_Z::GetExtFileName(s32 index) const
{
    return (index >= 0 && index < m_NbExtFileNames && m_pExtFileNames[index].m_Used) ? m_pExtFileNames[index].m_Name
                                                                                     : nullptr;
}

void ClassManager_Z::ClearMark()
{
    for (s32 i = 0; i < m_NbExtFileNames; ++i) m_pExtFileNames[i].m_Mark = 0;
}

// ---------------------------------------------------------------- data files

bool ClassManager_Z::GetFile(const char* dataPath, File_Z& file)
{
    char path[File_Z::PATH_SIZE];
    if (!dataPath || !PathKDBToSys(dataPath, path)) {
        ConsoleReport("GetFile : %.64s is no data path", dataPath ? dataPath : "");
        return false;
    }
    if (!file.Open(path, FILE_READ)) {
        ConsoleReport("GetFile : %s (%s) cannot be read", dataPath, path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- big-file path

void ClassManager_Z::SetBFPath(const char* readPath, const char*)
{
    if (!readPath) {
        m_BFPathRead[0] = 0;
        return;
    }
    if (strlen(readPath) >= sizeof(m_BFPathRead)) {
        ConsoleReport("SetBFPath : path too long, refused: %.64s...", readPath);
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
    if (!id || m_NullLinks) return;
    if (m_pIdTable) {
        s32 index;
        if (m_pIdTable->Search(id, index))
            if (BaseObject_Z* obj = m_pRecords[index].m_pObject) link = obj->GetHandle();
        return;
    }
    // NOTE: without a big file's id table, the live records are searched in index order
    // for the first record of that name, as the table would have entered them.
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

void ClassManager_Z::UpdateLink(BaseObject_ZHdl& link, BaseObjectHdlArray_Z& list)
{
    const u32 id = link.m_Handle;
    link.m_Handle = 0;
    for (const BaseObject_ZHdl& h : list) {
        BaseObject_Z* obj = h.GetPtr();
        if (obj && obj->GetName().m_ID == id) {
            link = h;
            return;
        }
    }
}

// ---------------------------------------------------------------- big files

namespace {
// The object of a handle value, as GetPtr gives it, read from the table here: each
// record asks it of the handle just made.
inline BaseObject_Z* RecordObject(const HandleRec_Z* recs, s32 size, u32 value)
{
    const u32 index = value & 0x00FFFFFFu;
    return index < (u32)size && u8(recs[index].m_Generation) == u8(value >> 24) ? recs[index].m_pObject : nullptr;
}
}

BaseObject_Z* ClassManager_Z::CalledObject(u32 value, u8 call) const
{
    const u32 index = value & 0x00FFFFFFu;
    if (index >= (u32)m_TableSize) return nullptr;
    const HandleRec_Z& rec = m_pRecords[index];
    if (u8(rec.m_Generation) != u8(value >> 24) || !rec.m_pObject) return nullptr;
    // A row's objects are of the class it registered (its factory made them).
    const s32 row = rec.m_ClassIndex;
    return row >= 0 && row < m_NbClass && !(m_pClasses[row].m_LoadCalls & call) ? nullptr : rec.m_pObject;
}

void ClassManager_Z::EnterLiveObjects()
{
    // Every record off the free stack holds an object: no pass is needed to count them.
    const s32 live = m_TableSize - m_FreeCount;
    // Sized once for every object alive now (at the end of a load: the file's too), so the
    // pass below never regrows it.
    if (!m_pIdTable) m_pIdTable = new IdTable_Z(live);
    else m_pIdTable->Reserve(live);
    if (!m_pIdTable) return;
    s32 n = 0;
    // The slots are scattered over a table larger than the caches: each is asked for a few
    // records ahead of its insertion.
    constexpr s32 AHEAD = 16;
    for (s32 i = 0; i < AHEAD && i < m_TableSize; ++i)
        if (m_pRecords[i].m_pObject) m_pIdTable->Prefetch(m_pRecords[i].m_Name.m_ID);
    for (s32 i = 0; i < m_TableSize && n < live; ++i) {
        if (i + AHEAD < m_TableSize && m_pRecords[i + AHEAD].m_pObject)
            m_pIdTable->Prefetch(m_pRecords[i + AHEAD].m_Name.m_ID);
        const HandleRec_Z& rec = m_pRecords[i];
        if (!rec.m_pObject) continue;
        ++n;
        // Refused when present: the first entry of a name stays.
        if (m_pIdTable->Insert(rec.m_Name.m_ID, i) < 0) {
            ConsoleReport("OpenBF : no memory for the id table of %d objects", (int)live);
            return;
        }
    }
}

void ClassManager_Z::EmptyIdTable()
{
    if (m_pIdTable) m_pIdTable->Flush();
}

void ClassManager_Z::DeleteIdTable()
{
    delete m_pIdTable;
    m_pIdTable = nullptr;
}

bool ClassManager_Z::BeginLoadBigFile(const char* path)
{
    if (!path) path = "";
    if (m_Loading) {
        // NOTE: the end-of-load passes of the new file would run over the first one's objects.
        ConsoleReport("OpenBF : %s refused while %s is still loading", path, m_LoadingPath);
        return false;
    }
    snprintf(m_LoadingPath, sizeof(m_LoadingPath), "%s", path);
    DeleteIdTable();
    EnterLiveObjects();
    m_LoadStart = m_LoadedList.GetSize();
    m_Nesting = 0;
    m_LoadBlocks = 0;
    m_BlocksSeen = 0;
    m_RecordsSeen = 0;
    m_Loading = 1;
    return true;
}

bool ClassManager_Z::LoadBlock(void* block, u32 size)
{
    LoadBounds_Z bounds(block, size);
    void* cursor = block;
    if (size < 4) {
        ConsoleReport("LoadBlock : %s: a block of %u bytes has no record count", m_LoadingPath, size);
        return false;
    }
    u32 count;
    Sys_Z::Read(&cursor, count);
    // A record takes at least its head and a name: a larger count fails below, unreserved.
    if (count <= (size - 4) / (BigFile_Z::RECORD_HEAD_SIZE + 4)) ReserveForBlock(count);
    for (u32 i = 0; i < count; ++i) {
        if (CoreHooks_Z::FeedSoundStreams) CoreHooks_Z::FeedSoundStreams();
        if (!LoadResource(&cursor)) {
            ConsoleReport("LoadBlock : %s: record %u of %u runs past its block of %u bytes", m_LoadingPath, i + 1,
                          count, size);
            return false;
        }
    }
    return true;
}

void ClassManager_Z::ReserveForBlock(u32 count)
{
    ++m_BlocksSeen;
    m_RecordsSeen += count;
    if ((s64)count <= m_FreeCount) return;
    s64 want = count;
    if (m_LoadBlocks >= m_BlocksSeen) {
        // This block and those after it, at the mean so far: a large file sizes the table
        // once instead of copying it at every step of 512.
        const s64 mean = (m_RecordsSeen + m_BlocksSeen - 1) / m_BlocksSeen;
        const s64 rest = mean * (m_LoadBlocks - m_BlocksSeen + 1);
        if (rest > want) want = rest;
    }
    if (want > MAX_RECORDS) want = MAX_RECORDS;
    // Without memory for the estimate, this block's records; failing that, CreateNewHandle
    // grows by its usual step (and says so when it cannot).
    if (!ReserveRecords((s32)want) && want > count) ReserveRecords((s32)count);
}

bool ClassManager_Z::LoadResource(void** ppData)
{
    u8* start = (u8*)*ppData;
    const unsigned long room = Sys_Z::Remaining(start);
    if (room < BigFile_Z::RECORD_HEAD_SIZE) return false;
    // The head lies inside the bounds (room): its reads cannot fail.
    u32 size, classId, objectId;
    Sys_Z::Read(ppData, size);
    Sys_Z::Read(ppData, classId);
    Sys_Z::Read(ppData, objectId);
    if (size < BigFile_Z::RECORD_HEAD_SIZE || size > room) return false;
    u8* end = start + size;

    s32 index;
    if (m_pIdTable && m_pIdTable->Search(objectId, index) && m_pRecords[index].m_pObject) {
        *ppData = end;              // alive already: never loaded twice
        return true;
    }

    BaseObject_ZHdl h = NewObject(Name_Z::FromID(classId), Name_Z::FromID(objectId));
    BaseObject_Z* obj = RecordObject(m_pRecords, m_TableSize, h.GetValue());
    if (!obj) {
        ConsoleReport("LoadResource : record of class %08X object %08X skipped: no object of that class", classId,
                      objectId);
        *ppData = end;
        return true;
    }
    const s32 first = m_LoadedList.GetSize();
    bool over;
    {
        LoadBounds_Z bounds(*ppData, size - BigFile_Z::RECORD_HEAD_SIZE);
        obj->Load(ppData);
        over = bounds.IsFailed();
    }
    if (over || *ppData != end) {
        const u32 payload = size - BigFile_Z::RECORD_HEAD_SIZE;
        if (over)
            ConsoleReport("LoadResource : record of class %08X object %08X skipped: its reader went past its %u bytes",
                          classId, objectId, payload);
        else
            ConsoleReport("LoadResource : record of class %08X object %08X skipped: its reader took %u of its %u bytes",
                          classId, objectId, (u32)((u8*)*ppData - start) - BigFile_Z::RECORD_HEAD_SIZE, payload);
        DropObjectsFrom(first, &h);
        *ppData = end;
        return true;
    }
    AddLoaded(h);
    return true;
}

void ClassManager_Z::AddLoaded(BaseObject_ZHdl& h)
{
    // NOTE: the list grows by half its size rather than by 32 places: a level of many
    // thousand objects would otherwise copy the list thousands of times.
    const s32 reserved = m_LoadedList.GetReservedSize();
    if (m_LoadedList.GetSize() == reserved) m_LoadedList.SetReserve(reserved + (reserved / 2 > 32 ? reserved / 2 : 32));
    // The reference moves into the list: no count goes up and down again.
    m_LoadedList[m_LoadedList.Add()].m_Handle = h.m_Handle;
    h.m_Handle = 0;
}

// The objects of a skipped record: EndLoad with null links (their links hold ids, not
// handles), then released.
void ClassManager_Z::DropObjectsFrom(s32 first, BaseObject_ZHdl* extra)
{
    m_NullLinks = 1;
    for (s32 i = first; i < m_LoadedList.GetSize(); ++i)
        if (BaseObject_Z* obj = m_LoadedList[i].GetPtr()) obj->EndLoad();
    if (extra)
        if (BaseObject_Z* obj = extra->GetPtr()) obj->EndLoad();
    m_NullLinks = 0;
    m_LoadedList.SetSize(first, 1);
    if (extra) *extra = BaseObject_ZHdl();
}

void ClassManager_Z::LoadObject(BaseObject_ZHdl& object, void** ppData)
{
    u32 classId;
    Sys_Z::Read(ppData, classId);
    object = BaseObject_ZHdl();
    if (!classId) return;
    u32 objectId;
    Sys_Z::Read(ppData, objectId);
    LoadBounds_Z* bounds = LoadBounds_Z::GetCurrent();
    if (bounds && bounds->IsFailed()) return;
    if (m_Nesting >= MAX_NESTING) {
        // NOTE: a limit of our own: each level costs stack, and data decides the depth.
        ConsoleReport("LoadObject : object %08X of class %08X nested deeper than %d levels", objectId, classId,
                      MAX_NESTING);
        if (bounds) {
            bounds->SetFailed("nested objects too deep");
            *ppData = (void*)bounds->GetEnd();
        }
        return;
    }
    BaseObject_ZHdl h = NewObject(Name_Z::FromID(classId), Name_Z::FromID(objectId));
    if (!h.IsValid()) {
        // Without its class the payload cannot be read, nor anything after it.
        ConsoleReport("LoadObject : nested object of class %08X object %08X cannot be loaded", classId, objectId);
        if (bounds) {
            bounds->SetFailed("nested object of no class");
            *ppData = (void*)bounds->GetEnd();
        }
        return;
    }
    ++m_Nesting;
    h.GetPtr()->Load(ppData);
    --m_Nesting;
    object = h;
    AddLoaded(h);
}

void ClassManager_Z::EndLoadBigFile()
{
    EnterLiveObjects();
    if (m_LoadStart > m_LoadedList.GetSize()) m_LoadStart = 0;
    // Every EndLoad before any AfterEndLoad: links may point anywhere in the file. Only the
    // objects of classes with an EndLoad (AfterEndLoad) of their own are called; each is
    // fetched a few places ahead: a large file's objects do not stay in the caches.
    // EndLoad may create objects (the table moves) and load nothing more (the list stays):
    // the table is read afresh for each object.
    for (u8 call : {END_LOAD_CALL, AFTER_END_LOAD_CALL}) {
        constexpr s32 AHEAD = 8;
        for (s32 i = m_LoadStart; i < m_LoadedList.GetSize(); ++i) {
            if (i + AHEAD < m_LoadedList.GetSize())
                if (BaseObject_Z* ahead = CalledObject(m_LoadedList[i + AHEAD].GetValue(), call)) __builtin_prefetch(ahead);
            BaseObject_Z* obj = CalledObject(m_LoadedList[i].GetValue(), call);
            if (!obj) continue;
            if (call == END_LOAD_CALL) obj->EndLoad();
            else obj->AfterEndLoad();
        }
    }
    ConsoleReport("OpenBF : %s loaded, %d objects", m_LoadingPath, (int)(m_LoadedList.GetSize() - m_LoadStart));
    m_Loading = 0;
}

void ClassManager_Z::AbortedBigFile()
{
    EmptyIdTable();
    if (m_LoadStart > m_LoadedList.GetSize()) m_LoadStart = 0;
    for (s32 i = m_LoadStart; i < m_LoadedList.GetSize(); ++i)
        if (BaseObject_Z* obj = m_LoadedList[i].GetPtr()) obj->EndLoad();
    // NOTE: only the aborted file's objects go; an earlier file not yet closed keeps its own.
    if (m_LoadStart == 0) m_LoadedList.Flush();
    else m_LoadedList.SetSize(m_LoadStart, 1);
    DeleteIdTable();
    m_Loading = 0;
}

void ClassManager_Z::CloseBigFile()
{
    // NOTE: a file still streaming is aborted first: the links of its objects still hold
    // ids, which their release would take for handles of live records.
    if (m_Loading) AbortLoading();
    m_LoadedList.Flush();           // last entry first
    m_LoadStart = 0;
    DeleteIdTable();
}

void ClassManager_Z::AbortLoading()
{
    StreamFile_Z* file = CoreHooks_Z::CurrentStreamFile ? CoreHooks_Z::CurrentStreamFile() : nullptr;
    // The stream's own abort path: AbortedBigFile, then message 95 releases the script.
    if (file && file->IsStreaming()) file->Aborted();
    if (m_Loading) AbortedBigFile();
}

BaseObject_ZHdl ClassManager_Z::GetResourceObject(const char* name)
{
    if (!name) return BaseObject_ZHdl();
    char path[NAME_BUFFER];
    if (strlen(name) >= sizeof(path)) {
        ConsoleReport("GetResourceObject : name too long: %.64s...", name);
        return BaseObject_ZHdl();
    }
    if (!gData.m_szDBPath[0] || !strstr(name, gData.m_szDBPath)) {
        strcpy(path, name);
        for (char* c = path; *c; ++c)
            if (*c == '\\') *c = '>';
    } else if (!PathSysToDB(name, path)) {
        return BaseObject_ZHdl();
    }
    const Name_Z id(path);
    for (const BaseObject_ZHdl& h : m_LoadedList)
        if (h.IsValid() && GetHandleName(h) == id) return h;
    return BaseObject_ZHdl();
}

void ClassManager_Z::OpenBigFile(const char* name, Name_Z agentClass)
{
    if (!name) name = "";
    m_StreamStarted = 0;
    char path[NAME_BUFFER];
    int n = snprintf(path, sizeof(path), "%s%s.DBR", m_BFPathRead, name);
    if (n < 0 || n >= (int)sizeof(path)) {
        ConsoleReport("OpenBF : %s%s.DBR is longer than %d characters; refused", m_BFPathRead, name, NAME_BUFFER - 1);
        return;
    }
    if (!BeginLoadBigFile(path)) return;

    // The runtime's stream agent, of the class asked for; it is kept from one file to the next.
    StreamFile_Z* file = CoreHooks_Z::OpenStream ? CoreHooks_Z::OpenStream(*this, path, agentClass) : nullptr;
    if (!file) {
        ConsoleReport("OpenBF : no stream to read %s", path);
        AbortedBigFile();
        return;
    }
    m_StreamStarted = 1;
}

// ---------------------------------------------------------------- big-file commands

char CmdOpenBF()
{
    Console_Z* console = gData.m_pConsole;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!console || console->GetNbArg() < 2) return 0;
    if (!cm) return 1;
    cm->SetBigFileOpen(1);
    char name[Console_Z::LINE_SIZE];
    snprintf(name, sizeof(name), "%s", console->GetArgText(1));
    const Name_Z agentClass(console->GetNbArg() > 2 ? console->GetArgText(2) : "StreamAgent_Z");
    if (cm->IsLoadingBigFile()) {
        ConsoleReport("OpenBF : %s refused while %s is still loading", name, cm->GetLoadingPath());
        return 1;
    }
    cm->OpenBigFile(name, agentClass);
    // The script waits for the end of the stream, when one was started.
    if (cm->GetReadMode() && cm->IsStreamStarted()) console->EnableFlag(CONSOLE_FLAG_WAIT);
    return 1;
}

char CmdCloseBF()
{
    if (gData.m_pClassManager) {
        gData.m_pClassManager->SetBigFileOpen(0);
        gData.m_pClassManager->CloseBigFile();
    }
    return 1;
}

char CmdEnableBF()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 2 || !gData.m_pClassManager) return 0;
    const char* word = console->GetArgText(1);
    if (StrICmp(word, "Read") == 0) gData.m_pClassManager->SetBFModes(1, 0);
    else if (StrICmp(word, "Write") == 0) gData.m_pClassManager->SetBFModes(0, 1);
    else return 0;
    return 1;
}
