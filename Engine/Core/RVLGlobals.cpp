#include "Core/RVLGlobals.h"

RVLGlobals gData;

RVLGlobals::RVLGlobals()
{
    m_szDBPath[0] = m_szDFPath[0] = m_szMainDBPath[0] = m_szDBPathAlias[0] = m_szBFPath[0] = 0;
}

RVLGlobals::~RVLGlobals() = default;
