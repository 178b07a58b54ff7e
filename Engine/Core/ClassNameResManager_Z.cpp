/*
 * Maps pairs of names to a numbered slot held in three parallel arrays: the first names, the
 * second names and one hash table per pair. Load fills a pair's table with key-to-link-id entries
 * read from data. UpdateLinks then rewrites each value in place as the 32-bit form of an object
 * handle. GetObjectInClass and MarkTable read values in that handle form, so they expect
 * UpdateLinks to have run after Load. The pair's slot number is the class id the other methods
 * take.
 */
#include "Core/ClassNameResManager_Z.h"
#include "Core/BaseObject_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/CoreHooks_Z.h"

ClassNameResManager_Z::ClassNameResManager_Z() : m_HashTable(64) {}

ClassNameResManager_Z::~ClassNameResManager_Z() = default;

// Scans the used slots linearly and returns 1 only on a match. When create is set, an unknown pair
// gets a new slot and id becomes that slot, yet the result is still 0.
int ClassNameResManager_Z::GetClassID(const Name_Z& first, const Name_Z& second, long& id, char create)
{
    for (int k = m_FirstNames.GetFirst(); k >= 0; k = m_FirstNames.GetNext(k)) {
        if (m_FirstNames[k] == first && m_SecondNames.IsUsed(k) && m_SecondNames[k] == second) {
            id = k;
            return 1;
        }
    }
    id = -1;
    if (create) {
        // The three arrays are filled and freed together: they agree on the slot.
        m_FirstNames.Add(first);
        m_SecondNames.Add(second);
        id = m_Tables.Add();
    }
    return 0;
}

HashTable_Z* ClassNameResManager_Z::GetTable(long classId)
{
    // The range check comes before the casts to int; an unused slot gives null.
    return (classId >= 0 && classId <= 0x7FFFFFFF && m_Tables.IsUsed((int)classId)) ? &m_Tables[(int)classId] : nullptr;
}

void ClassNameResManager_Z::Load(const Name_Z& first, const Name_Z& second, void** ppData)
{
    long id;
    // Creates the pair when unknown, so id names a slot of m_Tables.
    GetClassID(first, second, id, 1);
    HashTable_Z& table = m_Tables[(int)id];
    u32 count;
    Sys_Z::Read(ppData, count);
    // NOTE: the count comes from the data: a table that would run past its record reads nothing.
    if (count > Sys_Z::Remaining(*ppData) / 8) {
        if (LoadBounds_Z* bounds = LoadBounds_Z::GetCurrent()) {
            bounds->SetFailed("resource table runs past its record");
            *ppData = (void*)bounds->GetEnd();
        }
        return;
    }
    for (u32 i = 0; i < count; ++i) {
        s32 key, objectId;
        Sys_Z::Read(ppData, key);
        // Until UpdateLinks runs, the stored value is this link id, not a handle.
        ClassManager_Z::LoadLinkId(&objectId, ppData);
        S32Hash_Z* e = new S32Hash_Z(key);
        if (!e) return;
        e->m_nValue = objectId;
        BaseHashElem_Z* found;
        if (!table.Insert(e, found, 0)) delete e;   // a repeated key keeps its first entry
    }
}

void ClassNameResManager_Z::UpdateLinks(const Name_Z& first, const Name_Z& second)
{
    long id;
    GetClassID(first, second, id, 1);
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    HashTable_Z& table = m_Tables[(int)id];
    table.InitScan();
    while (BaseHashElem_Z* e = table.NextScan()) {
        BaseObject_ZHdl h;
        // The value is turned into a handle and written back in its u32 form.
        cm->UpdateLinkFromId(h, e->m_nValue);
        e->m_nValue = (s32)cm->HandleToU32(h);
    }
}

void ClassNameResManager_Z::MarkTable(HashTable_Z& table)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    table.InitScan();
    while (BaseHashElem_Z* e = table.NextScan()) {
        BaseObject_Z* obj;
        {
            // The handle lives only inside the braces; only the raw pointer is kept for
            // MarkHandles.
            BaseObject_ZHdl h = cm->U32ToHandle((u32)e->m_nValue);
            obj = h.GetPtr();
        }
        if (obj) obj->MarkHandles();
    }
}

int ClassNameResManager_Z::MarkHandles()
{
    for (int k = m_Tables.GetFirst(); k >= 0; k = m_Tables.GetNext(k)) MarkTable(m_Tables[k]);
    return 1;
}

void ClassNameResManager_Z::MarkHandlesFromClass(const Name_Z& first, const Name_Z& second)
{
    long id;
    // Never creates: an unknown pair marks nothing.
    if (GetClassID(first, second, id, 0)) MarkTable(m_Tables[(int)id]);
}

void ClassNameResManager_Z::RemoveClassId(const Name_Z& first, const Name_Z& second)
{
    long id;
    if (!GetClassID(first, second, id, 0) || !m_Tables.IsUsed((int)id)) return;
    // The table is emptied before the slot is freed in all three arrays, which keeps them agreeing
    // on slots.
    m_Tables[(int)id].Flush(1);
    m_FirstNames.Remove((int)id);
    m_SecondNames.Remove((int)id);
    m_Tables.Remove((int)id);
}

BaseObject_ZHdl ClassNameResManager_Z::GetObjectInClass(long classId, long key)
{
    HashTable_Z* table = GetTable(classId);
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!table || !cm) return BaseObject_ZHdl();
    S32Hash_Z probe((s32)key);
    BaseHashElem_Z* found;
    if (!table->Search(&probe, found)) return BaseObject_ZHdl();
    // Read in handle form, so this expects UpdateLinks to have run on the table.
    return cm->U32ToHandle((u32)found->m_nValue);
}

void ClassNameResManager_Z::Shut()
{
    m_HashTable.Flush(1);
    // Empties the tables, but the name slots stay in use.
    for (int k = m_Tables.GetFirst(); k >= 0; k = m_Tables.GetNext(k)) m_Tables[k].Flush(1);
}

ClassNameResManager_Z* GetSoundResManager()
{
    // Null when no sound hook is set.
    return CoreHooks_Z::SoundResManager ? CoreHooks_Z::SoundResManager() : nullptr;
}
