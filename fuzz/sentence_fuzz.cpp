// A sentence file of random bytes read by the sentence manager, plain (".txt") or scrambled
// (".cst"), with or without locked paths; then ids around every loaded one looked up and
// changed. Input: a mode byte (bit 0: scrambled, bit 1: locked paths), the key byte, then the
// file's bytes. No read may pass the table or a record, no loop may hang.
#include "Hud/SentenceManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "HostDisc.h"
#include "Shell/MainGame_Z.h"
#include "Support/TestEngine.h"
#include "FuzzScratch.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine({.game = GetMainGameHooks()}), true);
    (void)ready;
    if (size < 2) return 0;
    const std::filesystem::path& dir = FuzzScratchFresh("sentence");
    std::filesystem::create_directories(dir / "SENTENCE");
    HostDiscSetRoot(dir.c_str());
    const bool scrambled = data[0] & 1;
    std::ofstream(dir / "SENTENCE" / (scrambled ? "3.cst" : "3.txt"), std::ios::binary)
        .write((const char*)data + 2, (std::streamsize)(size - 2));

    gData.m_nFlags = (scrambled ? u32(FLAG_SCRAMBLED_SENTENCES) : 0u) | ((data[0] & 2) ? u32(FLAG_LOCKED_PATHS) : 0u);
    gData.m_pszDataKey = data[1];
    SentenceManagerHdl h(gData.m_pClassManager->NewObject(Name_Z("SentenceManager"), Name_Z("FuzzSentences")));
    SentenceManager* sentences = h;
    if (!sentences) abort();
    sentences->LoadLanguage(3);
    const String_Z<SentenceManager::TEXT_SIZE> changed("changed");
    for (s32 i = 0; i < sentences->GetNbSentences() && i < 256; ++i) {
        const s32 id = sentences->GetSentenceRecord(i).m_nId;
        for (s64 probe : {s64(id) - 1, s64(id), s64(id) + 1}) {
            if (probe < INT32_MIN || probe > INT32_MAX) continue;
            const char* text = sentences->GetSentence(s32(probe));
            if (!text || strlen(text) >= size_t(SentenceManager::TEXT_SIZE)) abort();
        }
        sentences->ChangeSentence(id, changed);
    }
    sentences->SortSentences();
    sentences->LoadLanguage(4);   // no file: an empty table
    if (sentences->GetNbSentences() != 0 || strcmp(sentences->GetSentence(0), " ") != 0) abort();
    h = SentenceManagerHdl();
    CollectEverything();
    gData.m_pszDataKey = 0;
    gData.m_nFlags = 0;
    return 0;
}
