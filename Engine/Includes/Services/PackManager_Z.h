// PackManager_Z: the sound packs (gData.m_pPackManager): one disc file holding many sounds,
// with a table of contents. Nothing on the disc describes a pack: AddPack makes a record
// from a disc file and an entry table. The records and their tables come from the main heap
// and live until Shut; main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"

class File_Z;

// One sound of a pack: a mono DSP-ADPCM stream.
struct SoundTOCEntry {
    enum : u32 { FLAG_LEFT = 8, FLAG_RIGHT = 16 };      // the channels of a stereo pair
    u32             m_nNameId = 0;
    u32             m_nSampleRate = 0;                  // Hz
    u32             m_nOffset = 0;                      // of the data in the pack file
    u32             m_nSize = 0;                        // bytes
    u16             m_Coefs[16] = {};                   // ADPCM coefficients
    u32             m_nFlags = 0;
};

// Which entries of a name GetSoundTocIdFromPack accepts.
enum CareAboutChannel { CARE_ANY = 0, CARE_LEFT = 1, CARE_RIGHT = 2 };

class PackManager_Z : public HeapObject_Z {
public:
    static constexpr u32 MAX_ENTRIES = 4096;            // a larger table is refused

                    PackManager_Z();
    virtual         ~PackManager_Z();
    void            Shut();                             // closes every pack and empties the array

    // A pack of the disc file at path with a copy of the entries. False, with a message, for
    // an id already taken, a file that does not open, too many entries, or an entry whose data
    // lies outside the file or does not start on a 4-byte boundary.
    bool            AddPack(long packId, const char* path, const SoundTOCEntry* entries, u32 count);
    File_Z*         GetPackFile(long packId);           // null for an unknown id
    // The first entry of the pack named name that passes the filter; -1 when none (or no pack).
    long            GetSoundTocIdFromPack(long packId, Name_Z name, CareAboutChannel filter);
    bool            GetSoundTOC(long packId, long index, SoundTOCEntry& entry);   // false out of range

private:
    struct Pack_Z {
        s32             m_nId = -1;
        File_Z*         m_pFile = nullptr;
        u8              m_bLoaded = 0;
        SoundTOCEntry*  m_pEntries = nullptr;
        u32             m_nNbEntries = 0;
    };
    Pack_Z*         Find(long packId);
    static void     Destroy(Pack_Z& pack);

    DynArray_Z<Pack_Z, 4> m_Packs;
};
