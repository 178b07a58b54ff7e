// ABC_ScriptManager: the symbol headers
// Symbol headers: message, animation and sound names numbered by their order in C enum
// headers, read word by word.
#include "Agents/ABC_ScriptManager.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include <cstring>

namespace {

constexpr int WORD_SIZE = 256;   // longer words are cut (File_Z says so)

bool IsCut(char c) { return c == ' ' || c == '\t' || c == ','; }

void InsertSymbol(HashTable_Z& table, const char* word)
{
    char name[WORD_SIZE];
    size_t n = strlen(word);
    while (n > 0 && IsCut(word[n - 1])) --n;
    memcpy(name, word, n);
    name[n] = 0;
    // NOTE: a word made only of commas becomes the empty name and takes a number; shipped
    // headers may count on it, so it is kept (our own headers have none).
    Name_ZHash_Z element(Name_Z(name).m_ID);
    element.m_nValue = table.GetNb();
    BaseHashElem_Z* found = nullptr;
    table.Insert(&element, found, 1);   // a name already there keeps its first number
}

} // namespace

void ABC_ScriptManager::ReadEnumFromFile(const char* path, const char*, HashTable_Z& table)
{
    // The prefix is not applied: names are stored as written.
    File_Z file;
    if (!file.Open(path, FILE_READ)) return;
    char word[WORD_SIZE];
    bool opened = false;
    while (!opened && file.ReadString(word)) opened = strchr(word, '{') != nullptr;
    if (!opened) return;

    while (file.ReadString(word)) {
        const char* w = word;
        if (strstr(word, "/*")) {
            // Up to the next word holding "*/" (the opening word itself never closes it).
            const char* end = nullptr;
            while (!end && file.ReadString(word)) end = strstr(word, "*/");
            if (!end) return;
            w = end + 2;
            if (!*w) continue;
        } else if (strstr(word, "//")) {
            while (!file.IsEOF() && file.ReadChar() != '\n') {}
            continue;
        }
        if (strchr(w, '}')) return;
        if (strchr(w, '=')) continue;
        InsertSymbol(table, w);
    }
}

void ABC_ScriptManager::ReadEnumFromFirstOf(const char* path, const char* otherPath, const char* prefix,
                                            HashTable_Z& table)
{
    // NOTE: a second path that climbs out of the disc root is refused by the disc: not tried.
    const bool reachable = otherPath && strncmp(otherPath, "..", 2) != 0;
    const char* found =
        File_Z::DoFileExists(path) ? path : (reachable && File_Z::DoFileExists(otherPath) ? otherPath : nullptr);
    // NOTE: a header in neither place left its symbols undefined without a word.
    if (!found) {
        ConsoleReport("ReadEnumFromFiles : header not found: %s", path);
        return;
    }
    ReadEnumFromFile(found, prefix, table);
}

void ABC_ScriptManager::ReadEnumFromFiles()
{
    // The second paths climb out of the disc root: a disc keeps its headers in its Enum folder.
    ReadEnumFromFirstOf(".\\Enum\\Engine\\ABC_Message_Engine.h", "..\\Engine\\Includes\\ABC_Message_Engine.h",
                        "msg_", m_MessageSymbols);
    ReadEnumFromFirstOf(".\\Enum\\Engine\\Anim_Symbol_Engine.h", "..\\Engine\\Includes\\Anim_Symbol_Engine.h",
                        "anim_", m_AnimSymbols);
    ReadEnumFromFirstOf(".\\Enum\\Engine\\Sound_Symbol_Engine.h", "..\\Engine\\Includes\\Sound_Symbol_Engine.h",
                        "snd_", m_SoundSymbols);
}

s32 ABC_ScriptManager::GetSymbol(const HashTable_Z& table, const char* name)
{
    const Name_ZHash_Z probe(Name_Z(name).m_ID);
    BaseHashElem_Z* found = nullptr;
    return table.Search(&probe, found) ? found->m_nValue : -1;
}
