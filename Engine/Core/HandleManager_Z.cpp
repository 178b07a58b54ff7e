#include "Core/HandleManager_Z.h"
#include "Core/BaseObject_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <cstring>

namespace {

HandleRootMarker_Z gRootMarkers[HANDLE_ROOT_COUNT] = {};
HandleRootMarker_Z gCleanAllDatas = nullptr;

constexpr u32 INDEX_MASK = 0x00FFFFFF;

inline u32 IndexOf(u32 value) { return value & INDEX_MASK; }
inline u8 GenerationOf(u32 value) { return u8(value >> 24); }

void InitRecords(HandleRec_Z* recs, s32 from, s32 to)
{
    for (s32 i = from; i < to; ++i) {
        recs[i].m_pObject = nullptr;
        recs[i].m_Name = Name_Z();
        recs[i].m_ClassIndex = -1;
        recs[i].m_Count = 0;
        recs[i].m_Generation = 1;
        recs[i].m_Mark = 0;
    }
}


} // namespace

HandleManager_Z::HandleManager_Z()
{
    m_pRecords = (HandleRec_Z*)GetMem1Manager().Alloc(START_RECORDS * sizeof(HandleRec_Z), "HandleManager_Z",
                                                      __FILE__, __LINE__, 4);
    m_pFreeIndices = (s32*)AllocL_Z(START_RECORDS * sizeof(s32), "HandleManager_Z");
    if (!m_pRecords || !m_pFreeIndices) {
        ConsoleReport("HandleManager_Z : no memory for the handle table");
        if (m_pRecords) GetMem1Manager().Free(m_pRecords);
        if (m_pFreeIndices) Free_Z(m_pFreeIndices);
        m_pRecords = nullptr;
        m_pFreeIndices = nullptr;
        return;
    }
    InitRecords(m_pRecords, 0, START_RECORDS);
    // Entry k holds START_RECORDS - 1 - k: the top (last entry) hands out index 0 first.
    for (s32 k = 0; k < START_RECORDS; ++k) m_pFreeIndices[k] = START_RECORDS - 1 - k;
    m_TableSize = START_RECORDS;
    m_FreeCount = START_RECORDS;
}

HandleManager_Z::~HandleManager_Z()
{
    if (m_pRecords) GetMem1Manager().Free(m_pRecords);
    if (m_pFreeIndices) Free_Z(m_pFreeIndices);
    m_pRecords = nullptr;
    m_pFreeIndices = nullptr;
    m_TableSize = m_FreeCount = 0;
}

void HandleManager_Z::MarkHandles() {}
void HandleManager_Z::RemoveResource(const BaseObject_ZHdl&) {}

void HandleManager_Z::SetRootMarker(HandleRoot_Z root, HandleRootMarker_Z marker)
{
    if (root >= 0 && root < HANDLE_ROOT_COUNT) gRootMarkers[root] = marker;
}

void HandleManager_Z::SetCleanAllDatas(HandleRootMarker_Z cleaner) { gCleanAllDatas = cleaner; }

bool HandleManager_Z::IsValidValue(u32 value) const
{
    u32 index = IndexOf(value);
    return index < (u32)m_TableSize && u8(m_pRecords[index].m_Generation) == GenerationOf(value);
}

bool HandleManager_Z::Grow(s32 extra)
{
    const s32 oldSize = m_TableSize;
    if (extra <= 0 || extra > MAX_RECORDS - oldSize) return false;
    const s32 newSize = oldSize + extra;
    HandleRec_Z* recs = (HandleRec_Z*)GetMem1Manager().Realloc(m_pRecords, newSize * sizeof(HandleRec_Z),
                                                               "HandleManager_Z", __FILE__, __LINE__);
    if (!recs) return false;
    m_pRecords = recs;
    s32* stack = (s32*)ReallocL_Z(m_pFreeIndices, newSize * sizeof(s32), "HandleManager_Z");
    if (!stack) return false;       // the records grew; the size stays until the stack can follow
    m_pFreeIndices = stack;
    InitRecords(m_pRecords, oldSize, newSize);
    // The new indices go under the free ones still stacked, the lowest nearest the top:
    // they come out after them, in the order steps of 512 would have given.
    memmove(m_pFreeIndices + extra, m_pFreeIndices, (size_t)m_FreeCount * sizeof(s32));
    for (s32 k = 0; k < extra; ++k) m_pFreeIndices[k] = newSize - 1 - k;
    m_FreeCount += extra;
    m_TableSize = newSize;
    return true;
}

bool HandleManager_Z::ReserveRecords(s32 n)
{
    if (n <= m_FreeCount) return true;
    if (!m_pRecords) return false;
    const s64 steps = ((s64)n - m_FreeCount + GROW_RECORDS - 1) / GROW_RECORDS;
    if (steps * GROW_RECORDS > (s64)(MAX_RECORDS - m_TableSize)) return false;
    return Grow((s32)(steps * GROW_RECORDS));
}

BaseObject_ZHdl HandleManager_Z::CreateNewHandle(BaseObject_Z* obj, const Name_Z& name, short classIndex)
{
    if (!obj) return BaseObject_ZHdl();
    if (m_FreeCount == 0 && !Grow(GROW_RECORDS)) {
        ConsoleReport("HandleManager_Z : the handle table is full");
        return BaseObject_ZHdl();
    }
    s32 index = m_pFreeIndices[--m_FreeCount];
    HandleRec_Z& rec = m_pRecords[index];
    rec.m_pObject = obj;
    rec.m_Name = name;
    rec.m_ClassIndex = classIndex;
    rec.m_Mark = 0;
    u32 value = (u32(u8(rec.m_Generation)) << 24) | u32(index);

    // Handle assignment to the object's own field: release what it held, then count 1.
    u32 old = obj->m_Handle.m_Handle;
    obj->m_Handle.m_Handle = value;
    if (old) {
        BaseObject_ZHdl released(old, BaseObject_ZHdl::NoRef_Z{});
        AddCount(released, -1);
        released.m_Handle = 0;
    }
    m_pRecords[index].m_Count = 1;

    obj->SetName(name, 0);
    obj->Init();
    return BaseObject_ZHdl(value, BaseObject_ZHdl::NoRef_Z{});   // the first reference passes to the caller
}

void HandleManager_Z::DeleteHandle(const BaseObject_ZHdl& h, char suspendAutoDelete)
{
    const u32 value = h.m_Handle;   // h may be the dying object's own field
    if (!IsValidValue(value)) return;
    const s32 index = (s32)IndexOf(value);
    BaseObject_Z* obj = m_pRecords[index].m_pObject;
    // NOTE: a free record (a made-up value of a never-used record) or one whose object is
    // being deleted right now is left alone: deleting it again would push its index
    // twice on the free stack or run the destructor twice.
    if (!obj || m_pRecords[index].m_ClassIndex < 0) return;

    u8 previousAutoDelete = m_AutoDelete;
    if (suspendAutoDelete) m_AutoDelete = 0;

    RemoveResource(obj->GetHandle());
    m_pRecords[index].m_Mark = 0;
    m_pRecords[index].m_ClassIndex = -1;

    delete obj;     // releases its own handle (count to -1) and every handle it holds

    HandleRec_Z& rec = m_pRecords[index];   // the table may have moved meanwhile
    rec.m_Name = Name_Z();
    rec.m_Count = 0;
    u8 generation = u8(u8(rec.m_Generation) + 1);
    rec.m_Generation = s8(generation ? generation : 1);
    rec.m_pObject = nullptr;
    m_pFreeIndices[m_FreeCount++] = index;

    // NOTE: the previous state comes back (not always 1), so a deletion inside a
    // collection does not switch deletion at count 0 back on in the middle of the sweep.
    if (suspendAutoDelete) m_AutoDelete = previousAutoDelete;
}

void HandleManager_Z::AddCount(const BaseObject_ZHdl& h, int delta)
{
    const u32 value = h.m_Handle;
    if (!IsValidValue(value)) return;
    HandleRec_Z& rec = m_pRecords[IndexOf(value)];
    rec.m_Count += delta;
    if (rec.m_Count == 0 && m_AutoDelete) {
        BaseObject_ZHdl target(value, BaseObject_ZHdl::NoRef_Z{});
        DeleteHandle(target, 0);
        target.m_Handle = 0;
    }
}

u32 HandleManager_Z::HandleToU32(const BaseObject_ZHdl& h)
{
    u32 value = h.m_Handle;
    if (IsValidValue(value)) AddCount(h, 1);
    return value;
}

BaseObject_ZHdl HandleManager_Z::U32ToHandle(u32 value)
{
    BaseObject_ZHdl h(value, BaseObject_ZHdl::NoRef_Z{});
    if (IsValidValue(value)) AddCount(h, 1);
    return h;
}

BaseObject_Z* HandleManager_Z::GetPtr(u32 value) const
{
    return IsValidValue(value) ? m_pRecords[IndexOf(value)].m_pObject : nullptr;
}

// The handle's own members that reach the table, here where its lookups inline: handles are
// resolved, copied and dropped all over every frame.
BaseObject_Z* BaseObject_ZHdl::GetPtr() const
{
    const HandleManager_Z* m = gData.m_pClassManager;
    return m ? m->GetPtr(m_Handle) : nullptr;
}

BaseObject_ZHdl::BaseObject_ZHdl(const BaseObject_ZHdl& h) : m_Handle(h.m_Handle)
{
    if (HandleManager_Z* m = gData.m_pClassManager) m->AddCount(*this, 1);
}

BaseObject_ZHdl::~BaseObject_ZHdl()
{
    if (HandleManager_Z* m = gData.m_pClassManager) m->AddCount(*this, -1);
}

Name_Z HandleManager_Z::GetHandleName(const BaseObject_ZHdl& h) const
{
    return IsValidValue(h.m_Handle) ? m_pRecords[IndexOf(h.m_Handle)].m_Name : Name_Z();
}

void HandleManager_Z::SetHandleName(const BaseObject_ZHdl& h, const Name_Z& name)
{
    if (IsValidValue(h.m_Handle)) m_pRecords[IndexOf(h.m_Handle)].m_Name = name;
}

s16 HandleManager_Z::GetClassIndex(const BaseObject_ZHdl& h) const
{
    return IsValidValue(h.m_Handle) ? m_pRecords[IndexOf(h.m_Handle)].m_ClassIndex : s16(-1);
}

void HandleManager_Z::MarkHandle(const BaseObject_ZHdl& h, char mark)
{
    if (IsValidValue(h.m_Handle)) m_pRecords[IndexOf(h.m_Handle)].m_Mark = u8(mark);
}

char HandleManager_Z::IsMarked(const BaseObject_ZHdl& h) const
{
    return IsValidValue(h.m_Handle) ? char(m_pRecords[IndexOf(h.m_Handle)].m_Mark) : 0;
}

s32 HandleManager_Z::GetCount(const BaseObject_ZHdl& h) const
{
    return IsValidValue(h.m_Handle) ? m_pRecords[IndexOf(h.m_Handle)].m_Count : 0;
}

s32 HandleManager_Z::GetNbLiveObjects() const
{
    s32 n = 0;
    for (s32 i = 0; i < m_TableSize; ++i)
        if (m_pRecords[i].m_pObject) ++n;
    return n;
}

long HandleManager_Z::CheckHandles()
{
    m_AutoDelete = 0;
    bool cleaned = false;
    long deleted;
    do {
        deleted = 0;
        for (s32 i = 0; i < m_TableSize; ++i)
            if (BaseObject_Z* obj = m_pRecords[i].m_pObject) MarkHandle(obj->GetHandle(), 0);

        if (gData.m_pClassManager) gData.m_pClassManager->ClearMark();
        for (int r = 0; r < HANDLE_ROOT_COUNT; ++r)
            if (gRootMarkers[r]) gRootMarkers[r]();
        MarkHandles();

        // Destructors may create objects and grow the table: walk by index, re-reading the size.
        for (s32 i = 0; i < m_TableSize; ++i) {
            BaseObject_Z* obj = m_pRecords[i].m_pObject;
            if (!obj || m_pRecords[i].m_Mark) continue;
            if (!cleaned) {
                cleaned = true;
                if (gCleanAllDatas) gCleanAllDatas();
            }
            DeleteHandle(obj->GetHandle(), 0);
            ++deleted;
        }
    } while (deleted);
    m_AutoDelete = 1;
    return deleted;
}
