// SentenceManager: the numbered texts of the current language (created by the script
// manager's Init through the class registry).
// Least form for now: it records the language asked for; the sentence files come later.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(SentenceManager)

class SentenceManager : public BaseObject_Z {
    REGISTRY_CLASS_Z(SentenceManager, BaseObject_Z)
public:
    virtual void    LoadLanguage(s32 language)      { m_nLanguage = language; ++m_nLoads; }
    s32             GetLanguage() const             { return m_nLanguage; }
    s32             GetNbLoads() const              { return m_nLoads; }

private:
    s32             m_nLanguage = -1;               // none loaded yet
    s32             m_nLoads = 0;
};
