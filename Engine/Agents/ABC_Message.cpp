/*
 * Reset clears a pooled message record to its empty defaults.
 */
#include "Agents/ABC_Message.h"

void ABC_Message::Reset()
{
    m_Handle = BaseObject_ZHdl();
    m_nId = 0;
    m_pNext = nullptr;
    m_fTime = -1.0f;
    m_fParam = MSG_NO_PARAM;
}
