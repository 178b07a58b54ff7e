// ClassManager_Z: the class registry, built on the handle table (it is the one
// HandleManager_Z). Creates objects by class name, tests class inheritance, finds live
// objects by name, keeps the interned external file names and the big-file read path,
// and loads big files: their records become objects of their classes, links travel as
// name ids until the whole file is in. Lives in gData.m_pClassManager from ProgramInit
// to CloseProgram. The class table, the file names, the loaded list and the id table are
// in the main heap. Main thread only.
//
// Registering: each class opens its body with REGISTRY_CLASS_Z(Class, Parent) and gets one
// line in its layer's registration function, parents first:
//     cm.Register<MeshRVL_Z>("Mesh", "Points");            // with factory MeshRVL_Z::NewObject
//     cm.RegisterAbstract<Object_Z>("Object", "ResourceObject");   // no factory
//
// Loading a big file (the stream does this block by block; tests and tools may too):
//     cm.BeginLoadBigFile("name");             // id table of the live objects
//     cm.LoadBlock(block, blockSize);          // per block: records -> NewObject + Load
//     cm.EndLoadBigFile();                     // EndLoad on all, then AfterEndLoad on all
// A class's Load(void** ppData) reads its payload through Sys_Z inside the bounds of its
// record, names with LoadName, links with LoadLink (an id until EndLoad calls
// UpdateLink) and nested objects with LoadObject; it must consume its record exactly.
#pragma once
#include <type_traits>
#include "Core/HandleManager_Z.h"
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/IdTable_Z.h"

class File_Z;
typedef DynArray_Z<BaseObject_ZHdl, 32, 1, 0> BaseObjectHdlArray_Z;

typedef BaseObject_Z* (*NewObjectFunc_Z)();

struct ClassDesc_Z {
    Name_Z          m_ClassName;
    Name_Z          m_BaseName;     // need not be registered
    NewObjectFunc_Z m_pNewObject;   // null: abstract
    u16             m_Counter;      // objects created for this row (wraps at 65,536)
    u8              m_LoadCalls;    // END_LOAD_CALL | AFTER_END_LOAD_CALL: the end of a load calls them
    const void*     m_pTypeTag;     // HandleTypeTag_Z of the C++ class (Register), else null
};

struct ExtFileName_Z {
    static constexpr int MAX_LEN = 128;
    char            m_Name[MAX_LEN];  // upper case, zero-terminated
    u8              m_Mark;           // cleared by every collection, set by the holders' MarkHandles
    u8              m_Used;           // 0: a free entry, reused by the next new name
    u32             m_Users;          // AddExtFileNameId calls not yet released
};

class ClassManager_Z : public HandleManager_Z {
public:
    static constexpr int NAME_BUFFER = 128;     // printed object names and BF paths
    static constexpr s32 MAX_CLASSES = 32767;   // the class index is 16-bit
    static constexpr s32 MAX_NESTING = 256;     // nested objects inside one record

                    ClassManager_Z();
    virtual         ~ClassManager_Z();
    virtual void    ClearMark();                                        // marks of the external file names
    virtual void    SetBFPath(const char* readPath, const char* writePath);   // the write path is not kept
    virtual const char* GetBFPathRead();
    virtual const char* GetBFPathWrite();                               // always null
    // Big-file modes ("EnableBF") and the open flag ("OpenBF" / "CloseBF", the game's cut-scene loader).
    u8              GetReadMode() const                                 { return m_ReadMode; }
    u8              GetWriteMode() const                                { return m_WriteMode; }
    void            SetBFModes(u8 read, u8 write)                       { m_ReadMode = read; m_WriteMode = write; }
    u8              IsBigFileOpen() const                               { return m_BigFileOpen; }
    void            SetBigFileOpen(u8 open)                             { m_BigFileOpen = open; }

    // Big files. OpenBigFile: BF read path + name + ".DBR", the id table, then the stream
    // agent of class agentClass reads it. Refused (message) while another file loads.
    virtual void    OpenBigFile(const char* name, Name_Z agentClass);
    // Releases the loaded list and the id table; a file still loading is aborted first
    // (its stream stops and sends 95, its objects' EndLoad runs with null links).
    virtual void    CloseBigFile();
    virtual BaseObject_ZHdl GetResourceObject(const char* name);        // by path name, in the loaded list

    // Loading steps (the stream calls them; see the top of this file).
    bool            BeginLoadBigFile(const char* path);                 // false (message) while another load runs
    // The number of blocks of the file loading, once its header is read (the stream): with
    // it, the first block that finds too few free handle records reserves them for the
    // rest of the file at once, at the file's mean records per block so far.
    void            SetLoadBlockCount(s32 blocks)                       { m_LoadBlocks = blocks > 0 ? blocks : 0; }
    bool            LoadBlock(void* block, u32 size);                   // false: a malformed block, the load fails
    // One record at *ppData inside the current bounds (the block); the cursor ends on the
    // next record. A record that cannot be loaded is skipped by its size with a message;
    // false only when its size runs past the block.
    bool            LoadResource(void** ppData);
    void            EndLoadBigFile();                                   // EndLoad on every object, then AfterEndLoad
    void            AbortedBigFile();                                   // EndLoad with null links; the objects go
    void            LoadObject(BaseObject_ZHdl& object, void** ppData); // a nested object (class id 0: none)
    u8              IsLoadingBigFile() const                            { return m_Loading; }
    u8              IsStreamStarted() const                             { return m_StreamStarted; }   // by the last OpenBigFile
    const char*     GetLoadingPath() const                              { return m_LoadingPath; }
    const BaseObjectHdlArray_Z& GetLoadedList() const                   { return m_LoadedList; }
    const IdTable_Z* GetIdTable() const                                 { return m_pIdTable; }

    // Registry.
    // loadCalls: which of EndLoad and AfterEndLoad the row's objects need at the end of a
    // load (a factory may make any class: all by default).
    void            RegisterClass(const char* name, const char* baseName, NewObjectFunc_Z factory,
                                  const void* typeTag = nullptr, u8 loadCalls = ALL_LOAD_CALLS);
    // The end-of-load calls a row's objects need (ClassDesc_Z::m_LoadCalls).
    static constexpr u8 END_LOAD_CALL = 1, AFTER_END_LOAD_CALL = 2, ALL_LOAD_CALLS = 3;
    template <class T> void Register(const char* name, const char* baseName)
    {
        CheckRegistryLine<T>();
        RegisterClass(name, baseName, &T::template NewObject<T>, &HandleTypeTag_Z<T>, LoadCallsOf<T>());
    }
    template <class T> void RegisterAbstract(const char* name, const char* baseName)
    {
        CheckRegistryLine<T>();
        RegisterClass(name, baseName, nullptr, &HandleTypeTag_Z<T>, LoadCallsOf<T>());
    }
    // The row of a class whose registry names are its C++ names (the agent classes): both
    // the class's and its parent's come from its REGISTRY_CLASS_Z line, so no table can
    // name them otherwise.
    template <class T> void RegisterDeclared()
    {
        Register<T>(T::GetClassText_Z(), T::RegistryParent_Z::GetClassText_Z());
    }

    // Creation: first row of that class name; null handle (and a console message) for an
    // unknown or abstract class. Order: counter, factory, record, name, Init().
    BaseObject_ZHdl NewObject(const Name_Z& className, const Name_Z& objectName);
    BaseObject_ZHdl NewObject(const Name_Z& className);         // named "NEW_OBJECT#%04d"
    BaseObject_ZHdl NewObject(const char* className);           // named "%s#%04d"

    char            IsObjectInherit(const Name_Z& className, const Name_Z& ancestor) const;
    const Name_Z&   GetClassName(const BaseObject_ZHdl& h) const;      // h must be valid
    BaseObject_ZHdl GetObjectByName(const Name_Z& objectName, Name_Z className = Name_Z());
    s32             GetClassIndex(const Name_Z& className) const;      // first row, -1 when none
    s32             GetNbClass() const                                  { return m_NbClass; }
    const ClassDesc_Z& GetClassDesc(s32 row) const                      { return m_pClasses[row]; }

    // The usual way to read a data file: the data path ("DB:>HUD>MENU") made a system path,
    // then the whole file read into file. False, with a message, when it cannot be read.
    bool            GetFile(const char* dataPath, File_Z& file);

    // Interned file names: slot index of the name (upper-cased), -1 when refused. Each call
    // counts one more user of the entry.
    s32             AddExtFileNameId(const char* fileName);
    const char*     GetExtFileName(s32 index) const;                    // null when out of range or free
    // One user fewer; the entry is freed when none is left.
    // NOTE: the original freed an unmarked entry at once, under every other holder of the
    // same name; the entry now lives while any holder does.
    void            ReleaseExtFileNameId(s32 index);
    void            MarkExtFileName(s32 index);                         // the keep mark
    u8              IsExtFileNameMarked(s32 index) const;

    long            CheckHandles(char unused = 0);                      // the collector
    void            CheckRemainingObjects();                            // nothing (called at shutdown)

    // Load helpers: 4 bytes from the cursor into the target (see Sys_Z for the bounds).
    static void     LoadName(Name_Z& name, void** ppData);
    static void     LoadLink(BaseObject_ZHdl& link, void** ppData);     // holds an id until UpdateLink
    static void     LoadLinkId(s32* id, void** ppData);
    static void     GetNameFromId(u32 id, Name_Z& name)                 { name = Name_Z::FromID(id); }
    void            UpdateLink(BaseObject_ZHdl& link);                  // id -> handle of that name, or null
    void            UpdateLinkFromId(BaseObject_ZHdl& link, s32 id);
    // Against a list: the first element whose object bears the name; null when none.
    void            UpdateLink(BaseObject_ZHdl& link, BaseObjectHdlArray_Z& list);

private:
    // BaseObject_Z's own EndLoad and AfterEndLoad do nothing: objects of a class that
    // inherits either from it unchanged need no call of it. Every class has both members;
    // the type of &T::EndLoad names the class whose declaration T uses.
    template <class T> static constexpr u8 LoadCallsOf()
    {
        return (std::is_same_v<decltype(&T::EndLoad), void (BaseObject_Z::*)()> ? 0 : END_LOAD_CALL) |
               (std::is_same_v<decltype(&T::AfterEndLoad), void (BaseObject_Z::*)()> ? 0 : AFTER_END_LOAD_CALL);
    }
    template <class T> static constexpr void CheckRegistryLine()
    {
        static_assert(std::is_same_v<typename T::RegistryClass_Z, T>,
                      "class lacks its own REGISTRY_CLASS_Z line");
        static_assert(std::is_base_of_v<typename T::RegistryParent_Z, T> &&
                      !std::is_same_v<typename T::RegistryParent_Z, T>,
                      "REGISTRY_CLASS_Z names a parent the class does not derive from");
        static_assert(std::is_base_of_v<BaseObject_Z, T>, "registered classes derive from BaseObject_Z");
    }

    ClassDesc_Z*    m_pClasses = nullptr;
    s32             m_NbClass = 0;
    s32             m_ClassCapacity = 0;
    char            m_BFPathRead[NAME_BUFFER];
    u8              m_WriteMode = 0;
    u8              m_ReadMode = 0;
    u8              m_BigFileOpen = 0;
    ExtFileName_Z*  m_pExtFileNames = nullptr;
    s32             m_NbExtFileNames = 0;
    s32             m_ExtFileCapacity = 0;
    BaseObjectHdlArray_Z m_LoadedList;          // every object of the big files since "CloseBF"
    // NOTE: its own well-mixed table rather than a HashTable_Z: that table's start slots fold
    // three fields of the id and cover only a few thousand slots, so with a level's objects
    // in it a lookup probed a hundred slots. Same answers: the first entry of a name stays.
    IdTable_Z*      m_pIdTable = nullptr;       // name id -> handle index; null when no big file is open
    IdTable_Z       m_ClassRows;                // class name id -> its first row
    s32             m_LoadStart = 0;            // the current file's first entry in the loaded list
    s32             m_Nesting = 0;              // LoadObject depth
    s32             m_LoadBlocks = 0;           // blocks of the file loading (0: not told)
    s32             m_BlocksSeen = 0;           // blocks of it parsed so far, and their records
    s64             m_RecordsSeen = 0;
    u8              m_Loading = 0;              // between BeginLoadBigFile and its end or abort
    u8              m_NullLinks = 0;            // UpdateLink gives null (objects of a skipped record)
    u8              m_StreamStarted = 0;        // the last OpenBigFile handed its file to a stream
    char            m_LoadingPath[NAME_BUFFER];

    void            EnterLiveObjects();
    // The object of a loaded handle value when the end of the load calls it (call: one of
    // the load calls), else null.
    BaseObject_Z*   CalledObject(u32 value, u8 call) const;
    void            EmptyIdTable();
    void            AddLoaded(BaseObject_ZHdl& h);           // h's reference passes to the list; h becomes null
    void            ReserveForBlock(u32 count);
    void            DeleteIdTable();
    void            DropObjectsFrom(s32 first, BaseObject_ZHdl* extra);
    void            AbortLoading();             // the stream of the loading file, else AbortedBigFile
};

void RegisterClasses();          // the engine class table; ends with the game's rows (GameHooks_Z)
void RegisterLowLevelClasses();  // the console-specific rows, called by RegisterClasses

// Console commands of big files: "OpenBF" name [agentClass] and "CloseBF" (registered by
// the class manager's constructor), "EnableBF" Read|Write (RegisterGlobalCommands).
char CmdOpenBF();
char CmdCloseBF();
char CmdEnableBF();

// Console command "CheckHandles": runs the collector; any argument is ignored; returns 1.
char CheckHandles();
// Registers "CheckHandles" (help "No Comment"); RegisterGlobalCommands calls it in its place.
void AddCheckHandlesCommand();
