// HandleManager_Z: the handle table. Each HandleRec_Z holds an object, its name and class,
// the count of the handles held outside the object, a generation that makes stale
// handles detectable and the collector's mark. An object is deleted when its count
// falls to 0 (while auto-delete is on) or by the mark-and-sweep collector CheckHandles.
// There is one: the ClassManager_Z in gData.m_pClassManager derives from it.
// Memory: the records live in the MEM1 heap (16,384 at start, +512 whenever full, never
// shrinking), the free-index stack in the main heap. A big file being loaded reserves the
// records it expects at once (ReserveRecords), so a large file does not copy the table
// 512 records at a time; the indices handed out are the same either way. Main thread only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"
#include "Core/BaseObject_ZHdl.h"

struct HandleRec_Z {
    BaseObject_Z*   m_pObject;      // null while the record is free
    Name_Z          m_Name;         // record name (0 while free)
    s16             m_ClassIndex;   // row of the class table; -1 once deleted
    s32             m_Count;        // handles held outside the object
    s8              m_Generation;   // never 0; +1 at each deletion
    u8              m_Mark;         // 1 while marked reachable by the collector
};

// Roots of the collector, marked in this order. The owner of each root installs a
// marker (SetRootMarker) that returns at once when its gData slot is null and otherwise
// calls the virtual MarkHandles() of what it holds.
enum HandleRoot_Z {
    HANDLE_ROOT_ANIMATION_MANAGER,  // m_pAnimationManager->MarkHandles()
    HANDLE_ROOT_SOUND_MANAGER,      // m_pSoundManager->MarkHandles()
    HANDLE_ROOT_WORLDS,             // each live world of m_pWorldManager, in slot order
    HANDLE_ROOT_SCRIPT_MANAGER,     // m_pScriptManager->MarkHandles()
    HANDLE_ROOT_GAME_MANAGER,       // m_pGameManager->MarkHandles()
    HANDLE_ROOT_SYSTEM_DATAS,       // m_pSystemDatas->MarkHandles()
    HANDLE_ROOT_OBJECT_BANKS,       // m_pObjectBankManager->MarkHandles()
    HANDLE_ROOT_MATERIAL_MANAGER,   // m_pMaterialManager->MarkHandles(): keeps only what the roots above marked
    HANDLE_ROOT_RENDERER,           // m_pRenderer->MarkHandles()
    HANDLE_ROOT_CONSOLE,            // m_pConsole->MarkHandles()
    HANDLE_ROOT_CURSOR_MANAGER,     // m_pCursorManager->MarkHandles()
    HANDLE_ROOT_COUNT
};
typedef void (*HandleRootMarker_Z)();

class HandleManager_Z : public HeapObject_Z {
public:
    static constexpr s32 START_RECORDS = 16384;
    static constexpr s32 GROW_RECORDS  = 512;
    static constexpr s32 MAX_RECORDS   = 1 << 24;     // the index field is 24 bits

                    HandleManager_Z();
    virtual         ~HandleManager_Z();               // frees the tables; live objects are not deleted
    virtual void    MarkHandles();                    // marks nothing here
    virtual void    RemoveResource(const BaseObject_ZHdl& h);   // hook before a deletion; empty here

    // Gives obj (non-null) a record; count 1, passed on to the returned handle.
    // Null handle when the table cannot grow.
    BaseObject_ZHdl CreateNewHandle(BaseObject_Z* obj, const Name_Z& name, short classIndex);
    // Deletes the object of h now. suspendAutoDelete 1: counts reaching 0 meanwhile delete nothing.
    void            DeleteHandle(const BaseObject_ZHdl& h, char suspendAutoDelete);
    void            AddCount(const BaseObject_ZHdl& h, int delta);   // deletes at exactly 0 while auto-delete is on
    // At least n free records, the table grown once by whole steps of 512 when needed. The
    // new records are handed out after the free ones, lowest index first, as growth would
    // have given them. False (table unchanged) without memory.
    bool            ReserveRecords(s32 n);
    u32             HandleToU32(const BaseObject_ZHdl& h);           // the raw value, with one reference taken
    BaseObject_ZHdl U32ToHandle(u32 value);                          // a handle of value, with one reference taken

    BaseObject_Z*   GetPtr(const BaseObject_ZHdl& h) const          { return GetPtr(h.m_Handle); }
    BaseObject_Z*   GetPtr(u32 value) const;
    Name_Z          GetHandleName(const BaseObject_ZHdl& h) const;  // record name, 0 when invalid
    void            SetHandleName(const BaseObject_ZHdl& h, const Name_Z& name);   // BaseObject_Z::SetName(n, 1)
    void            MarkHandle(const BaseObject_ZHdl& h, char mark);
    char            IsMarked(const BaseObject_ZHdl& h) const;
    long            CheckHandles();                   // mark and sweep; returns the last pass's count (0)

    // Inspection (tests, console status).
    bool            IsValidValue(u32 value) const;
    s32             GetCount(const BaseObject_ZHdl& h) const;       // 0 when invalid
    s32             GetTableSize() const                            { return m_TableSize; }
    s32             GetFreeCount() const                            { return m_FreeCount; }
    s32             GetNbLiveObjects() const;
    char            IsAutoDelete() const                            { return m_AutoDelete; }

    // Collector wiring (program-wide; null removes a marker).
    static void     SetRootMarker(HandleRoot_Z root, HandleRootMarker_Z marker);
    static void     SetCleanAllDatas(HandleRootMarker_Z cleaner);   // the renderer's CleanAllDatas

protected:
    s16             GetClassIndex(const BaseObject_ZHdl& h) const;  // -1 when invalid
    bool            Grow(s32 extra);          // extra: a whole number of steps

    HandleRec_Z*    m_pRecords = nullptr;     // MEM1 heap
    s32*            m_pFreeIndices = nullptr; // main heap; top is entry m_FreeCount - 1
    s32             m_TableSize = 0;
    s32             m_FreeCount = 0;
    u8              m_AutoDelete = 1;
};
