// LanguageManager_Z: the registered languages and the current one (gData.m_pLanguageManager).
// Language ids: 0 the default voice folder, 1 English, 2 French, 3 German, 4 Spanish,
// 5 Italian, 6 Dutch, 7 Japanese. Voice paths live in a fixed table; allocates nothing.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class LanguageManager_Z : public HeapObject_Z {
public:
    static constexpr int NB_LANGUAGES   = 8;
    static constexpr int MAX_VOICE_PATHS = 32;
    static constexpr int VOICE_PATH_SIZE = 32;   // folder names of at most 31 characters
    static constexpr int NAME_SIZE       = 128;  // localized names

    struct VoicePath {
        s32     id;
        char    path[VOICE_PATH_SIZE];           // upper-cased
    };

                LanguageManager_Z();             // current = the console's language
                ~LanguageManager_Z();

    static s32  GetConsoleLanguage();            // engine id of the system language
    // Appends {id, path upper-cased}; ids are neither checked nor made unique (lookups
    // take the first entry of an id). False, with a message, for a path of 32
    // characters or more or a full table.
    bool        SetLanguageVoicePath(s32 id, const char* path);
    // Marks available every id 0..7 that has a voice path, then settles the current
    // language on the console's, else the next available one. Returns 1.
    bool        InitLanguage();
    bool        IsLanguageAvailable(s32 id) const;
    bool        SetCurLanguageId(s32 id);        // 0 and no change outside 0..7
    s32         GetCurLanguageId() const        { return m_nCurLanguage; }
    // out (NAME_SIZE bytes) = in upper-cased, its default voice folder (id 0) replaced
    // by the current language's. in unchanged, case kept, while no path is registered
    // or either folder has no entry.
    void        LocalizeFileName(const char* in, char* out) const;

    s32         m_nCurLanguage;
    u8          m_bAvailable[NB_LANGUAGES] = {};
    VoicePath   m_VoicePaths[MAX_VOICE_PATHS] = {};
    s32         m_nVoicePaths = 0;
    u8          m_bRegistered = 0;

private:
    const char* FindVoicePath(s32 id) const;
};

// Language commands "InitConsoleLanguage", "SetLanguageAndVoicePath", "SetCurrentLanguage",
// registered by RegisterGlobalCommands.
char CmdInitConsoleLanguage();
char CmdSetLanguageAndVoicePath();
char CmdSetCurrentLanguage();
