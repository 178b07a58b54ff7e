#include "Hud/SentenceManager.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kBlankText[] = " ";

// The id of an id line ("%N", or a tab, one more character and N); false when the line is
// none or its number does not fit 32 bits.
bool ParseIdLine(const char* line, u32 length, s32& id)
{
    u32 i;
    if (length >= 1 && line[0] == '%') i = 1;
    else if (length >= 2 && line[0] == '\t') i = 2;
    else return false;
    bool negative = false;
    if (i < length && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    const u32 first = i;
    s64 value = 0;
    for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > s64(0x80000000ll)) return false;
    }
    if (i == first) return false;
    if (negative) value = -value;
    if (value > s64(0x7FFFFFFF)) return false;
    id = s32(value);
    return true;
}

} // namespace

SentenceManager::~SentenceManager()
{
    m_Sentences.Flush();
}

void SentenceManager::LoadLanguage(s32 language)
{
    m_nLanguage = language;
    ++m_nLoads;
    m_Sentences.Empty();

    const bool scrambled = (gData.m_nFlags & FLAG_SCRAMBLED_SENTENCES) != 0;
    const char* prefix = (gData.m_nFlags & FLAG_LOCKED_PATHS) ? "" : "DB:>";
    char dataPath[File_Z::PATH_SIZE], sysPath[File_Z::PATH_SIZE];
    snprintf(dataPath, sizeof(dataPath), "%sSENTENCE>%d%s%s", prefix, (int)language, "", scrambled ? ".cst" : ".txt");
    File_Z file;
    if (!PathKDBToSys(dataPath, sysPath) || !file.Open(sysPath, FILE_READ)) {
        ConsoleReport("SentenceManager : sentence file %s not found; no sentence loaded\n", dataPath);
        return;
    }
    char* bytes = (char*)file.GetBuffer();
    const u32 size = bytes ? file.GetSize() : 0;
    // Unscrambling the whole file first finds the same lines as splitting at the scrambled
    // line ends would, and a byte that scrambles to 0 stays part of its line.
    if (scrambled) {
        const u8 key = u8(gData.m_pszDataKey);
        for (u32 i = 0; i < size; ++i) bytes[i] = char(u8(bytes[i]) ^ key);
    }
    Sentence& blank = m_Sentences[m_Sentences.Add()];
    blank.m_nId = BLANK_ID;
    memcpy(blank.m_szText, kBlankText, sizeof(kBlankText));
    ReadLines(bytes, size, dataPath);
    file.Close();
    SortSentences();
}

void SentenceManager::ReadLines(const char* bytes, u32 size, const char* path)
{
    bool pending = false;
    s32 pendingId = 0;
    u32 lineNumber = 0;
    for (u32 i = 0; i < size;) {
        const u32 start = i;
        while (i < size && bytes[i] != '\n' && bytes[i] != '\r') ++i;
        const u32 length = i - start;
        const char* line = bytes + start;
        if (i < size) ++i;
        if (!length) continue;
        ++lineNumber;
        if (!pending) {
            if (ParseIdLine(line, length, pendingId)) pending = true;
            else if (line[0] == '%' || line[0] == '\t')
                ConsoleReport("SentenceManager : %s: line %u \"%.*s\" holds no sentence number; ignored\n", path,
                              lineNumber, int(length < 20 ? length : 20), line);
            continue;
        }
        Sentence& s = m_Sentences[m_Sentences.Add()];
        s.m_nId = pendingId;
        u32 n = length;
        // NOTE: the record holds 1,023 characters; a longer line is cut there.
        if (n > u32(TEXT_SIZE - 1)) {
            ConsoleReport("SentenceManager : %s: sentence %d is longer than %d characters; cut\n", path, (int)pendingId,
                          TEXT_SIZE - 1);
            n = TEXT_SIZE - 1;
        }
        memcpy(s.m_szText, line, n);
        s.m_szText[n] = 0;
        pending = false;
    }
}

int SentenceManager::_SortCompareFunc(const void* a, const void* b)
{
    const s32 x = static_cast<const Sentence*>(a)->m_nId;
    const s32 y = static_cast<const Sentence*>(b)->m_nId;
    return x < y ? -1 : (x > y ? 1 : 0);
}

void SentenceManager::SortSentences()
{
    if (m_Sentences.GetSize() > 1)
        qsort(m_Sentences.GetArrayPtr(), (size_t)m_Sentences.GetSize(), sizeof(Sentence), _SortCompareFunc);
}

s32 SentenceManager::Find(s32 id) const
{
    // NOTE: an empty table (a file that could not be opened) or one holding only the blank
    // record has no record 1 to test against: nothing is found.
    const int n = m_Sentences.GetSize();
    if (n < 2) return -1;
    if (id < m_Sentences[1].m_nId || id > m_Sentences[n - 1].m_nId) return -1;
    int low = 1, high = n - 1;
    for (;;) {
        const int half = (high - low) / 2;
        if (half == 0) break;
        const int middle = low + half;
        const s32 at = m_Sentences[middle].m_nId;
        if (at == id) return middle;
        if (at < id) low = middle;
        else high = middle;
    }
    if (m_Sentences[low].m_nId == id) return low;
    if (m_Sentences[high].m_nId == id) return high;
    return -1;
}

const char* SentenceManager::GetSentence(s32 id) const
{
    const s32 i = Find(id);
    return i >= 0 ? m_Sentences[i].m_szText : kBlankText;
}

void SentenceManager::ChangeSentence(s32 id, const String_Z<TEXT_SIZE>& text)
{
    const s32 i = Find(id);
    if (i >= 0) memcpy(m_Sentences[i].m_szText, (const char*)text, strlen(text) + 1);
}
