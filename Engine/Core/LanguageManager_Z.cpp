/*
 * Turns the console's system language into a language id, records one voice folder per id, and
 * rewrites file names by swapping the folder registered for id 0 for the current language's
 * folder. Console commands first register folders, and InitLanguage then marks which ids have a
 * folder and picks the current one. LocalizeFileName depends on both steps. The command functions
 * reach the manager through gData and return 0 when the argument count or number check fails.
 */
#include "Core/LanguageManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Sc.h"
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr s32 ENGLISH = 1;

}

LanguageManager_Z::LanguageManager_Z() : m_nCurLanguage(GetConsoleLanguage()) {}

LanguageManager_Z::~LanguageManager_Z() {}

s32 LanguageManager_Z::GetConsoleLanguage()
{
    // Only ids 1 to 7 come back; any unlisted console language falls back to English.
    switch (SCGetLanguage()) {
    case SC_LANG_ENGLISH:  return 1;
    case SC_LANG_FRENCH:   return 2;
    case SC_LANG_GERMAN:   return 3;
    case SC_LANG_SPANISH:  return 4;
    case SC_LANG_ITALIAN:  return 5;
    case SC_LANG_DUTCH:    return 6;
    case SC_LANG_JAPANESE: return 7;
    default:               return ENGLISH;
    }
}

bool LanguageManager_Z::SetLanguageVoicePath(s32 id, const char* path)
{
    // The length check leaves room for the terminator, so the copy loop below always reaches a 0
    // within VOICE_PATH_SIZE bytes.
    if (strlen(path) >= (size_t)VOICE_PATH_SIZE) {
        ConsoleReport("SetLanguageAndVoicePath : %s is longer than 31 characters; refused", path);
        return false;
    }
    if (m_nVoicePaths == MAX_VOICE_PATHS) {
        ConsoleReport("SetLanguageAndVoicePath : no room left for %s; refused", path);
        return false;
    }
    // Duplicate ids are appended as well; FindVoicePath returns the first one registered.
    VoicePath& entry = m_VoicePaths[m_nVoicePaths++];
    entry.id = id;
    for (int i = 0; i < VOICE_PATH_SIZE; ++i) {
        // Stored in upper case so that it matches the upper-cased names in LocalizeFileName.
        entry.path[i] = (char)toupper((unsigned char)path[i]);
        if (!path[i]) break;
    }
    m_bRegistered = 1;
    return true;
}

bool LanguageManager_Z::InitLanguage()
{
    bool any = false;
    for (int i = 0; i < m_nVoicePaths; ++i) {
        s32 id = m_VoicePaths[i].id;
        // An id out of range can still be found by FindVoicePath, but it marks no language
        // available.
        if (id >= 0 && id < NB_LANGUAGES) m_bAvailable[id] = 1;
    }
    for (int id = 0; id < NB_LANGUAGES; ++id) any = any || m_bAvailable[id];
    if (!any) {
        // Nothing to move to: settle on English rather than search for ever.
        ConsoleReport("InitConsoleLanguage : no language has a voice path; English is used");
        m_nCurLanguage = ENGLISH;
        return true;
    }
    s32 id = GetConsoleLanguage();
    // Example: the console gives 3 and only 2 and 5 have folders. 3 fails, so 1 is tried and
    // fails, and the loop stops at 2. The loop ends because at least one id is available.
    if (!IsLanguageAvailable(id)) id = ENGLISH;
    while (!IsLanguageAvailable(id)) id = (id + 1) % NB_LANGUAGES;
    m_nCurLanguage = id;
    return true;
}

bool LanguageManager_Z::IsLanguageAvailable(s32 id) const
{
    return id >= 0 && id < NB_LANGUAGES && m_bAvailable[id];
}

bool LanguageManager_Z::SetCurLanguageId(s32 id)
{
    // Only the range is checked here; CmdSetCurrentLanguage checks availability first.
    if (id < 0 || id >= NB_LANGUAGES) return false;
    m_nCurLanguage = id;
    return true;
}

const char* LanguageManager_Z::FindVoicePath(s32 id) const
{
    for (int i = 0; i < m_nVoicePaths; ++i)
        if (m_VoicePaths[i].id == id) return m_VoicePaths[i].path;
    return nullptr;
}

void LanguageManager_Z::LocalizeFileName(const char* in, char* out) const
{
    if (strlen(in) >= (size_t)NAME_SIZE) {
        ConsoleReport("LocalizeFileName : %.60s... is longer than 127 characters; refused", in);
        out[0] = 0;
        return;
    }
    const char* defaultFolder = FindVoicePath(0);
    const char* folder = FindVoicePath(m_nCurLanguage);
    // Without folders for both id 0 and the current language, the name is copied unchanged, not
    // even upper-cased.
    if (!m_bRegistered || !defaultFolder || !folder) {
        strcpy(out, in);
        return;
    }
    char upper[NAME_SIZE];
    size_t n = 0;
    for (; in[n]; ++n) upper[n] = (char)toupper((unsigned char)in[n]);
    upper[n] = 0;
    strcpy(out, upper);
    // Only the first occurrence of the default folder is replaced; with none, out keeps the
    // upper-cased name.
    const char* occ = defaultFolder[0] ? strstr(upper, defaultFolder) : nullptr;
    if (!occ) return;
    // Example: for DATA/EN/HI.WAV with default EN and folder FR, the 5-character prefix DATA/ is
    // followed by FR and then /HI.WAV.
    int len = snprintf(out, NAME_SIZE, "%.*s%s%s", (int)(occ - upper), upper, folder, occ + strlen(defaultFolder));
    // A result longer than NAME_SIZE - 1 characters keeps the default folder rather than being cut
    // short.
    if (len < 0 || len >= NAME_SIZE) {
        ConsoleReport("LocalizeFileName : %s would be longer than 127 characters; left in the default folder", upper);
        strcpy(out, upper);
    }
}

char CmdInitConsoleLanguage()
{
    // Returns 1 even when there is no language manager.
    if (gData.m_pLanguageManager) gData.m_pLanguageManager->InitLanguage();
    return 1;
}

char CmdSetLanguageAndVoicePath()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() != 3 || !console->IsArgNumber(1)) return 0;
    // A missing manager counts as success, and refusals inside SetLanguageVoicePath still return
    // 1.
    if (!gData.m_pLanguageManager) return 1;
    gData.m_pLanguageManager->SetLanguageVoicePath(console->GetArgInt(1), console->GetArgText(2));
    return 1;
}

char CmdSetCurrentLanguage()
{
    Console_Z* console = gData.m_pConsole;
    LanguageManager_Z* languages = gData.m_pLanguageManager;
    if (!console || !languages || console->GetNbArg() != 2 || !console->IsArgNumber(1)) return 0;
    s32 id = console->GetArgInt(1);
    // Only ids that InitLanguage marked available are accepted.
    if (!languages->IsLanguageAvailable(id)) return 0;
    return languages->SetCurLanguageId(id) ? 1 : 0;
}
