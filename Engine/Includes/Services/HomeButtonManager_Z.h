// HomeButtonManager_Z: the HOME-button menu (gData.m_pHomeButtonManager). Constructed with the console
// managers, initialised as the very last start-up step.
// Least form: the menu never opens.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DVDHandler.h"

class HomeButtonManager_Z : public HeapObject_Z {
public:
                    HomeButtonManager_Z();
    virtual         ~HomeButtonManager_Z();
    void            Init();
    void            Update(f32 dt, char force);    // once a frame, through LowLevelUpdateProgram
    // Keeps the HOME button alive during blocking disc waits (nothing to show yet).
    void            SpecialCall();
    void            Deactivate();                  // closes the menu state
    void            SetMenuAvailable(char on)       { m_bMenuBarred = on ? 0 : 1; }
    bool            IsMenuBarred() const            { return m_bMenuBarred != 0; }
    bool            IsWaitingHomeRelease() const    { return m_bWaitHomeRelease != 0; }
    s32             m_nMenuState = 0;              // 1 while the menu is open
    s32             m_nIconState = 0;              // 1 while the forbidden icon is shown
    u8              m_bSpecialCall = 0;
    u8              m_bMenuBarred = 0;             // SetMenuAvailable(0): the HOME menu cannot open
    u8              m_bWaitHomeRelease = 0;        // waiting for the HOME button to be released            // disc waits call SpecialCall instead of reading the remotes
};

bool HomeMenuOpen();   // gData's HOME-button menu is there and open
bool HomeIconShown();  // gData's HOME-button menu is there and shows its forbidden icon
// The disc waits' services hook (DVDHandler::m_servicesCb), set when the HOME-button
// manager or the remotes are made: what gData's HOME-button menu and remotes do meanwhile.
bool DiscWaitServices(DVDHandler::Services what);
