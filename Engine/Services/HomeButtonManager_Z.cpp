#include "Services/HomeButtonManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/InputPlatForm_Z.h"

HomeButtonManager_Z::HomeButtonManager_Z()
{
    DVDHandler::m_servicesCb = DiscWaitServices;
    CoreHooks_Z::HomeMenuOpen = HomeMenuOpen;
}
HomeButtonManager_Z::~HomeButtonManager_Z() {}
void HomeButtonManager_Z::Init() {}
void HomeButtonManager_Z::Update(f32, char) {}
void HomeButtonManager_Z::SpecialCall() {}
void HomeButtonManager_Z::Deactivate()
{
    m_nMenuState = 0;
    m_nIconState = 0;
}

bool HomeMenuOpen() { return gData.m_pHomeButtonManager && gData.m_pHomeButtonManager->m_nMenuState == 1; }
bool HomeIconShown() { return gData.m_pHomeButtonManager && gData.m_pHomeButtonManager->m_nIconState == 1; }

bool DiscWaitServices(DVDHandler::Services what)
{
    HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    switch (what) {
    case DVDHandler::SERVICES_BEFORE_READ:
        if (home && home->m_bSpecialCall) home->SpecialCall();
        return false;
    case DVDHandler::SERVICES_MENU_OPEN:
        return HomeMenuOpen();
    case DVDHandler::SERVICES_CLOSE_MENU:
        if (home) home->Deactivate();
        return false;
    case DVDHandler::SERVICES_POLL:
        if (home && !HomeMenuOpen()) {
            if (home->m_bSpecialCall) home->SpecialCall();
            else if (gData.m_pInput) gData.m_pInput->UpdateInput(gData.m_fDeltaTime);
        }
        return false;
    case DVDHandler::SERVICES_POLL_FATAL:
        if (gData.m_pInput) gData.m_pInput->Shut();
        return false;
    }
    return false;
}
