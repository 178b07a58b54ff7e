// ClassNameResManager_Z: named sets of resources. A resource class is a pair of name ids
// (an owner's name and its record's name) holding a table from a 32-bit key to a
// resource handle; its slot index is its class id (-1: none). The animation manager and
// the sound manager derive from it; skinned and level-of-detail objects load their tables
// into it, agents fetch resources by key. A root of the collector: every table holds one
// reference to each of its resources. Slot arrays and tables in the main heap. Main
// thread only.
#pragma once
#include "Core/HashTable_Z.h"
#include "Core/HoleArray_Z.h"
#include "Core/Name_Z.h"
#include "Core/BaseObject_ZHdl.h"

class ClassNameResManager_Z : public HeapObject_Z {
public:
    // Key of an animation: its symbol in the low 16 bits, the agent's variant (1, 2, ...) - 1 above.
    static constexpr s32 AnimKey(s32 symbol, s32 variant) { return symbol | ((variant - 1) << 16); }

                    ClassNameResManager_Z();
    virtual         ~ClassNameResManager_Z();

    virtual void    Shut();                         // empties every table; the classes stay
    virtual int     MarkHandles();                  // marks every resource of every table; returns 1
    // Reads a table payload (u32 count n, then n times {s32 key, u32 object id}) into the
    // class of the pair, made when absent. The first entry of a key stays.
    virtual void    Load(const Name_Z& first, const Name_Z& second, void** ppData);
    // Object ids -> handle values (one reference each); once per loaded owner, from its EndLoad.
    virtual void    UpdateLinks(const Name_Z& first, const Name_Z& second);

    // 1 with id = the class of the pair; else 0 with id -1, or (create) 0 with id = a new class.
    int             GetClassID(const Name_Z& first, const Name_Z& second, long& id, char create);
    void            MarkHandlesFromClass(const Name_Z& first, const Name_Z& second);
    // Frees the pair's class slot; its table's references are left to the collector.
    void            RemoveClassId(const Name_Z& first, const Name_Z& second);
    // A counted handle of the key's resource; null for an unknown key or class.
    BaseObject_ZHdl GetObjectInClass(long classId, long key);

    s32             GetNbClasses() const            { return m_Tables.GetNbUsed(); }
    HashTable_Z*    GetTable(long classId);         // null for a class id that names no class

protected:
    HashTable_Z     m_HashTable;                    // flushed by Shut; nothing inserts into it
    HoleArray_Z<Name_Z, 32> m_FirstNames;
    HoleArray_Z<Name_Z, 32> m_SecondNames;
    HoleArray_Z<HashTable_Z, 32> m_Tables;

private:
    void            MarkTable(HashTable_Z& table);
};

// The sound manager's resource classes (gData.m_pSoundManager seen as its base); null without
// one. For owners that load their sound tables without knowing the sound manager.
ClassNameResManager_Z* GetSoundResManager();
