#include "Services/HomeButtonManager_Z.h"
#include "Core/RVLGlobals.h"

HomeButtonManager_Z::HomeButtonManager_Z() {}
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
