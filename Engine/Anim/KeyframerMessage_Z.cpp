/*
 * Loads and plays a track of timed messages. Load reads keys and their messages from scene data
 * and replaces file name texts with interned ids that m_FileNames keeps until they are released.
 * EndLoad must follow to turn object ids into handle values, and MarkHandles marks the objects and
 * file names a track refers to. Query and GetValue copy the messages of every key inside a time
 * window into a growable output array, and GetValue splits a window that runs past the end of the
 * track.
 */
#include "Anim/KeyframerMessage_Z.h"
#include "Anim/Keyframer_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>

namespace {
constexpr u32 KEY_MIN_SIZE = 6;         // s16 time, u32 message count
constexpr u32 MESSAGE_MIN_SIZE = 12;    // u32 id, u32 parameter, u32 name
const char* const WHO = "KeyframerMessage";
} // namespace

bool KeyframerMessage_Z::IsObjectMessage(u32 id)
{
    // Messages with these ids carry an object id in m_Param, which EndLoad turns into a handle and
    // MarkHandles follows.
    switch (id) {
    case 14: case 15: case 16: case 17: case 18: case 22: case 28: case 30: case 39: return true;
    default: return false;
    }
}

KeyframerMessage_Z::~KeyframerMessage_Z() { ReleaseFileNames(); }

void KeyframerMessage_Z::ReleaseFileNames()
{
    // Each id is released once and the list emptied, so a second call releases nothing.
    if (ClassManager_Z* cm = gData.m_pClassManager)
        for (s32 id : m_FileNames) cm->ReleaseExtFileNameId(id);
    m_FileNames.Flush();
}

// u32 length L, then L bytes; id -1 for an empty name when empty names are not interned.
bool KeyframerMessage_Z::ReadFileName(void** ppData, s32& id)
{
    u32 len = 0;
    Sys_Z::Read(ppData, len);
    if (SceneLoadFailed_Z()) return false;
    // The length must leave room for the terminating zero in name; SceneLoadCheckCount_Z then
    // checks that len bytes remain.
    if (len >= (u32)FILE_NAME_SIZE) {
        SceneLoadFailF_Z(ppData, WHO, "a file name of %u characters (127 at most)", len);
        return false;
    }
    if (!SceneLoadCheckCount_Z(ppData, len, 1, WHO, "file name character")) return false;
    char name[FILE_NAME_SIZE];
    Sys_Z::ReadBytes(ppData, name, len);
    name[len] = 0;
    ClassManager_Z* cm = gData.m_pClassManager;
    id = cm ? cm->AddExtFileNameId(name) : -1;
    if (id < 0) {
        SceneLoadFail_Z(ppData, WHO, "a file name the registry cannot keep");
        return false;
    }
    // Recorded so that ReleaseFileNames gives the id back.
    m_FileNames.Add(id);
    return true;
}

bool KeyframerMessage_Z::Load(void** ppData)
{
    // Reloading first releases the names and keys of an earlier load.
    ReleaseFileNames();
    m_Keys.Flush();
    u32 nbKeys = 0;
    Sys_Z::Read(ppData, m_Flags);
    Sys_Z::Read(ppData, nbKeys);
    // Each key needs at least KEY_MIN_SIZE bytes, so a count the remaining data cannot hold fails
    // before anything is allocated.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, nbKeys, KEY_MIN_SIZE, WHO, "key")) return false;
    m_Keys.SetSize((int)nbKeys);
    for (KeyMessage_Z& key : m_Keys) {
        u32 nbMessages = 0;
        Sys_Z::Read(ppData, key.m_Time);
        Sys_Z::Read(ppData, nbMessages);
        if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, nbMessages, MESSAGE_MIN_SIZE, WHO, "message"))
            return false;
        key.m_Messages.SetSize((int)nbMessages);
        for (Message_Z& m : key.m_Messages) {
            Sys_Z::Read(ppData, m.m_Id);
            Sys_Z::Read(ppData, m.m_Param);
            if (IsFileMessage(m.m_Id)) {
                s32 id;
                if (!ReadFileName(ppData, id)) return false;
                m.m_Param = (u32)id;
            } else if (m.m_Id == MSG_FILE_NAMES) {
                s32 ids[4];
                for (s32& id : ids) {
                    // The length is read on a copy of the cursor: an empty name consumes only its
                    // length word, and any other name is read again in full by ReadFileName.
                    void* peek = *ppData;
                    u32 len = 0;
                    Sys_Z::Read(&peek, len);
                    if (len == 0 && !SceneLoadFailed_Z()) {
                        *ppData = peek;
                        id = -1;
                    } else if (!ReadFileName(ppData, id)) {
                        return false;
                    }
                }
                // From the fourth name to the first: an empty name discards what was packed.
                u32 value = 0;
                bool tooBig = false;
                // ids[0] ends in the low byte: ids 5, 6, 7, 8 give 0x08070605, while 5, empty, 7,
                // 9 give 0xFFFFFF05. tooBig is cleared along with the discarded ids, so only the
                // ids kept in value must fit.
                for (int j = 3; j >= 0; --j) {
                    if (ids[j] < 0) {
                        value = 0xFFFFFFFFu;
                        tooBig = false;
                    } else {
                        tooBig |= ids[j] > 0xFF;
                        value = (value << 8) | (u32)ids[j];
                    }
                }
                // NOTE: an id above 255 would spill into the next name's byte: refused.
                if (tooBig) {
                    SceneLoadFail_Z(ppData, WHO, "message 43 names a file whose id does not fit in 8 bits");
                    return false;
                }
                m.m_Param = value;
            }
            Sys_Z::Read(ppData, m.m_Name);
        }
    }
    return !SceneLoadFailed_Z();
}

void KeyframerMessage_Z::EndLoad()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    for (KeyMessage_Z& key : m_Keys)
        for (Message_Z& m : key.m_Messages) {
            if (!IsObjectMessage(m.m_Id)) continue;
            BaseObject_ZHdl h;
            // Without a class manager h keeps its default value.
            if (cm) cm->UpdateLinkFromId(h, (s32)m.m_Param);
            m.m_Param = h.GetValue();   // the handle word; the reference goes with h
        }
}

void KeyframerMessage_Z::MarkHandles()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    for (KeyMessage_Z& key : m_Keys)
        for (Message_Z& m : key.m_Messages)
            if (IsObjectMessage(m.m_Id))
                if (BaseObject_Z* o = cm->GetPtr(m.m_Param)) o->MarkHandles();
    for (s32 id : m_FileNames) cm->MarkExtFileName(id);
}

s32 KeyframerMessage_Z::Query(f32 t0, f32 t1, RegMessageArray_Z& out, s32& count) const
{
    const s32 n = m_Keys.GetSize();
    s32 first = -1, last = -1;
    // first is the first key at or after t0 and last the last key at or before t1; both scans take
    // the keys to be in time order.
    for (s32 i = 0; i < n && first < 0; ++i)
        if (KeyTimeToSeconds(m_Keys[i].m_Time) >= t0) first = i;
    for (s32 i = n - 1; i >= 0 && last < 0; --i)
        if (KeyTimeToSeconds(m_Keys[i].m_Time) <= t1) last = i;
    // An empty window leaves out and count unchanged and returns -1 or last.
    if (first < 0 || last < 0 || first > last) return last;
    if (count < 0) count = 0;
    for (s32 i = first; i <= last; ++i) {
        const KeyMessage_Z& key = m_Keys[i];
        for (const Message_Z& m : key.m_Messages) {
            while (out.GetSize() <= count) out.Add();
            // out grows one entry at a time until index count exists, then count moves past the
            // new entry.
            RegMessage_Z& r = out[count++];
            r.m_Id = m.m_Id;
            r.m_Param = m.m_Param;
            r.m_Name = m.m_Name;
            r.m_Time = KeyTimeToSeconds(key.m_Time);
        }
    }
    return last;
}

s32 KeyframerMessage_Z::GetValue(f32 t0, f32 t1, f32 duration, RegMessageArray_Z& out, s32& count, s32) const
{
    // A wrapping window is split: with t0 3.5, t1 0.5 and duration 4, keys in 3.5..4 and then in
    // 0..0.5 are appended, and the second query's last index is returned.
    if (t1 < t0) {
        Query(t0, duration, out, count);
        return Query(0.0f, t1, out, count);
    }
    return Query(t0, t1, out, count);
}
