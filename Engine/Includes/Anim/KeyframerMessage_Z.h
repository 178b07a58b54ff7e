// KeyframerMessage_Z: the message track of an animation bone track (and of a cut-scene node
// track): keys whose values are lists of animation messages (sounds, hide and show,
// colours, markers, particles, game messages). The window query hands every message whose
// key time lies in a time window to the player. File names carried by messages 19 to 21
// and 43 are interned in the class registry's file-name table, one user per name read,
// released by the destructor. Keys and messages live in the main heap; owned by the track
// that holds it; read-only after EndLoad. Main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"

class RegMessage_Z;
typedef DynArray_Z<RegMessage_Z, 16, 1, 0> RegMessageArray_Z;

// One animation message. The parameter's meaning depends on the id (see IsObjectMessage and
// IsFileMessage); a fresh record has id -1, parameter 0, name 0.
class Message_Z {
public:
    u32             m_Id = 0xFFFFFFFFu;
    u32             m_Param = 0;
    Name_Z          m_Name;
};

struct KeyMessage_Z {
    s16             m_Time = 0;                 // sixtieths of a second
    DynArray_Z<Message_Z, 4> m_Messages;
};

class KeyframerMessage_Z {
public:
    static constexpr s32 FILE_NAME_SIZE = 128;  // names of at most 127 characters
    static constexpr u32 MSG_FILE_NAMES = 43;   // four file names packed one per byte

    // Ids whose parameter is a loaded object (its handle word after EndLoad, 0 when absent).
    static bool     IsObjectMessage(u32 id);
    // Ids whose parameter is the id of one file name in the registry's table.
    static bool     IsFileMessage(u32 id)       { return id >= 19 && id <= 21; }

                    KeyframerMessage_Z() = default;
    virtual         ~KeyframerMessage_Z();      // releases the file names it interned
                    KeyframerMessage_Z(const KeyframerMessage_Z&) = delete;
    KeyframerMessage_Z& operator=(const KeyframerMessage_Z&) = delete;

    // Reads the track. A count the record cannot hold, a file name of 128 characters or
    // more, or (message 43) a file-name id above 255 refuses the record: console message,
    // the load bounds failed, false.
    bool            Load(void** ppData);
    void            EndLoad();                  // object ids -> handle words (no reference kept)
    void            MarkHandles();              // the objects, and the keep marks of the file names

    // Appends at out[count..] one record per message whose key lies in [t0, t1] (both ends
    // included; t1 < t0 wraps: t0..duration, then 0..t1), growing out when needed, and
    // increases count. Returns the last key at or before the window's end, -1 when none.
    // The cursor is not used: every query scans all keys.
    s32             GetValue(f32 t0, f32 t1, f32 duration, RegMessageArray_Z& out, s32& count, s32 cursor) const;

    s32             GetNbKeys() const           { return m_Keys.GetSize(); }
    const KeyMessage_Z& GetKey(int i) const     { return m_Keys[i]; }
    u16             GetFlags() const            { return m_Flags; }

private:
    s32             Query(f32 t0, f32 t1, RegMessageArray_Z& out, s32& count) const;
    bool            ReadFileName(void** ppData, s32& id);
    void            ReleaseFileNames();

    u16             m_Flags = 0;
    DynArray_Z<KeyMessage_Z, 4> m_Keys;
    DynArray_Z<s32, 4> m_FileNames;             // every entry interned by Load, once each
};
