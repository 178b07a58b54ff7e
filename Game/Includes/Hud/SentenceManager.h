// SentenceManager: the numbered texts of the current language (created by the script
// manager's Init through the class registry), read from the language's sentence file
// "DB:>SENTENCE>%d.txt" ("SENTENCE>%d.txt" with locked paths; ".cst", every byte XORed
// with the data key, with the scrambled-sentences option). Texts are Windows-1252 bytes.
// File grammar: lines split at LF or CR, empty ones skipped; "%N" (or a tab, one more
// character and N) names the id of the next non-empty line, taken whole as its text.
// Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/String_Z.h"

HANDLE_CLASS_Z(SentenceManager)

class SentenceManager : public BaseObject_Z {
    REGISTRY_CLASS_Z(SentenceManager, BaseObject_Z)
public:
    static constexpr s32 TEXT_SIZE = 1024;          // at most 1,023 characters, zero-terminated
    static constexpr s32 BLANK_ID = -1;

    struct Sentence {
        s32         m_nId;
        char        m_szText[TEXT_SIZE];
    };

                    SentenceManager() = default;
                    ~SentenceManager() override;

    // Replaces the table by the language's file: the blank record (-1, " ") then one record
    // per sentence, sorted by id. A file that cannot be opened leaves the table empty.
    virtual void    LoadLanguage(s32 language);
    // The text of id, valid until the next load; " " for an id the table does not hold.
    const char*     GetSentence(s32 id) const;
    // Copies text over an existing id's text; an unknown id is ignored.
    void            ChangeSentence(s32 id, const String_Z<TEXT_SIZE>& text);
    void            SortSentences();
    static int      _SortCompareFunc(const void* a, const void* b);

    s32             GetNbSentences() const          { return m_Sentences.GetSize(); }
    const Sentence& GetSentenceRecord(s32 i) const  { return m_Sentences[i]; }
    s32             GetLanguage() const             { return m_nLanguage; }
    s32             GetNbLoads() const              { return m_nLoads; }

private:
    // The index of id's record found by the range test and binary search; -1 when none.
    s32             Find(s32 id) const;
    // The file's bytes (already unscrambled) read into the table.
    void            ReadLines(const char* bytes, u32 size, const char* path);

    DynArray_Z<Sentence, 10> m_Sentences;
    s32             m_nLanguage = -1;               // none loaded yet
    s32             m_nLoads = 0;
};
