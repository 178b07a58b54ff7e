// The mission logic's "Interactions" rows.
#include "Missions/MissionLogicManager.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdio>
#include <cstring>

bool MissionLogicManager::ParseInteraction(const char* line, InteractionInfo& out)
{
    if (!line[0] || strncmp(line, "//", 2) == 0) return false;
    char first[NAME_SIZE] = {}, second[NAME_SIZE] = {};
    InteractionInfo row;
    // Fields missing at the end keep their defaults.
    if (sscanf(line, "%31s\t%31s\t%f\t%d\t%f", first, second, &row.m_fTime, &row.m_nCount, &row.m_fDistance) < 1)
        return false;
    row.m_ClassName = Name_Z(first);
    if (second[0]) row.m_GestureName = Name_Z(second);
    out = row;
    return true;
}

void MissionLogicManager::LoadInteraction(const char* name)
{
    if (m_bInteractionLoaded) return;
    const bool scrambled = (gData.m_nFlags & FLAG_SCRAMBLED_GAMEDEF) != 0;
    const char* prefix = (gData.m_nFlags & FLAG_LOCKED_PATHS) ? "GAME>" : "DB:>GAME>";
    char dataPath[128], sysPath[File_Z::PATH_SIZE];
    snprintf(dataPath, sizeof(dataPath), "%s%s%s", prefix, name, scrambled ? ".cgf" : ".tgf");
    File_Z file;
    if (!PathKDBToSys(dataPath, sysPath) || !file.Open(sysPath, FILE_READ)) return;
    char* bytes = (char*)file.GetBuffer();
    const u32 size = bytes ? file.GetSize() : 0;
    if (scrambled) {
        const u8 key = u8(gData.m_pszDataKey);
        for (u32 i = 0; i < size; ++i) bytes[i] = char(u8(bytes[i]) ^ key);
    }
    for (u32 i = 0; i < size;) {
        const u32 start = i;
        while (i < size && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != 0) ++i;
        u32 length = i - start;
        while (i < size && (bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == 0)) ++i;
        if (!length) continue;
        // NOTE: a line is at most 311 characters; a longer one is cut there.
        if (length > u32(LINE_SIZE - 1)) {
            ConsoleReport("MissionLogicManager : %s: a line is longer than %d characters; cut", dataPath, LINE_SIZE - 1);
            length = LINE_SIZE - 1;
        }
        char line[LINE_SIZE];
        memcpy(line, bytes + start, length);
        line[length] = 0;
        InteractionInfo row;
        if (ParseInteraction(line, row)) m_Interactions.Add(row);
    }
    file.Close();
    m_bInteractionLoaded = 1;
}
