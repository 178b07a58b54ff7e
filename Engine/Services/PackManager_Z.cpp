/*
 * Keeps a list of sound packs looked up by a numeric pack id. Each pack holds an open streamed
 * file and its own copy of a table of entries that locate named sounds inside that file. AddPack
 * checks every entry against the file's length before storing the pack, so the entries the lookups
 * hand out lie inside the file. Shut and the destructor close each file and free each table, and
 * every lookup goes through the linear search in Find.
 */
#include "Services/PackManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include <cstring>
#include <new>

PackManager_Z::PackManager_Z() {}

PackManager_Z::~PackManager_Z()
{
    Shut();
    m_Packs.Flush();
}

// Pointers and counts are reset after release, so a second call on the same record finds nulls and
// does nothing.
void PackManager_Z::Destroy(Pack_Z& pack)
{
    if (pack.m_pEntries) Free_Z(pack.m_pEntries);
    pack.m_pEntries = nullptr;
    pack.m_nNbEntries = 0;
    if (pack.m_pFile) {
        pack.m_pFile->Close();
        delete pack.m_pFile;
    }
    pack.m_pFile = nullptr;
    pack.m_bLoaded = 0;
}

void PackManager_Z::Shut()
{
    for (Pack_Z& p : m_Packs) Destroy(p);
    m_Packs.Empty();
}

// Answers the first pack with that id; AddPack refuses duplicates, so there is at most one.
PackManager_Z::Pack_Z* PackManager_Z::Find(long packId)
{
    for (Pack_Z& p : m_Packs)
        if (p.m_nId == packId) return &p;
    return nullptr;
}

bool PackManager_Z::AddPack(long packId, const char* path, const SoundTOCEntry* entries, u32 count)
{
    // A pack with no entries may pass a null table; a non-zero count needs one.
    if (!path || (count && !entries)) return false;
    if (Find(packId)) {
        ConsoleReport("PackManager_Z : pack %ld is already there", packId);
        return false;
    }
    if (count > MAX_ENTRIES) {
        ConsoleReport("PackManager_Z : %u entries for %s, at most %u", count, path, MAX_ENTRIES);
        return false;
    }
    File_Z* file = new File_Z;
    if (!file || !file->Open(path, FILE_READ | FILE_STREAM) || file->m_nEntryNum < 0) {
        ConsoleReport("PackManager_Z : cannot open %s", path);
        delete file;
        return false;
    }
    const u32 length = file->m_FileInfo.length;
    for (u32 i = 0; i < count; ++i) {
        const SoundTOCEntry& e = entries[i];
        // Size is tested against what is left after the offset, which cannot wrap because the
        // offset is checked against the length first. With a 100-byte file, offset 96 and size 4
        // pass, size 5 fails, and offset 98 fails the 4-byte test.
        if (e.m_nOffset % 4 || e.m_nOffset > length || e.m_nSize > length - e.m_nOffset) {
            ConsoleReport("PackManager_Z : entry %u of %s lies outside its %u bytes or off a 4-byte boundary", i, path,
                          length);
            file->Close();
            delete file;
            return false;
        }
    }
    // The record is built only after every check passed, so the earlier failures need only close
    // the file.
    Pack_Z pack;
    pack.m_nId = s32(packId);
    pack.m_pFile = file;
    pack.m_bLoaded = 1;
    if (count) {
        pack.m_pEntries = (SoundTOCEntry*)AllocL_Z(sizeof(SoundTOCEntry) * count, "SoundTOC");
        if (!pack.m_pEntries) {
            // Destroy also closes and deletes the file opened above.
            Destroy(pack);
            return false;
        }
        memcpy(pack.m_pEntries, entries, sizeof(SoundTOCEntry) * count);
    }
    pack.m_nNbEntries = count;
    m_Packs.Add(pack);
    return true;
}

File_Z* PackManager_Z::GetPackFile(long packId)
{
    Pack_Z* p = Find(packId);
    return p ? p->m_pFile : nullptr;
}

// Answers the index of the first entry with the name that, for CARE_LEFT or CARE_RIGHT, also
// carries that channel's flag; any other filter accepts either channel. An unknown pack or no
// match gives -1.
long PackManager_Z::GetSoundTocIdFromPack(long packId, Name_Z name, CareAboutChannel filter)
{
    Pack_Z* p = Find(packId);
    if (!p) return -1;
    for (u32 i = 0; i < p->m_nNbEntries; ++i) {
        const SoundTOCEntry& e = p->m_pEntries[i];
        if (e.m_nNameId != name.m_ID) continue;
        if (filter == CARE_LEFT && !(e.m_nFlags & SoundTOCEntry::FLAG_LEFT)) continue;
        if (filter == CARE_RIGHT && !(e.m_nFlags & SoundTOCEntry::FLAG_RIGHT)) continue;
        return long(i);
    }
    return -1;
}

bool PackManager_Z::GetSoundTOC(long packId, long index, SoundTOCEntry& entry)
{
    Pack_Z* p = Find(packId);
    // The index is one returned by GetSoundTocIdFromPack; a negative or too large one copies
    // nothing and answers false.
    if (!p || index < 0 || u32(index) >= p->m_nNbEntries) return false;
    entry = p->m_pEntries[index];
    return true;
}
