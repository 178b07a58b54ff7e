// The story characters: classes of their own under Other_Z, so that a node names its
// character by class. Only the dog adds anything.
#include "Actors/Pommet.h"

void Pommet::Init()
{
    Other_Z::Init();
    m_bAttachedCap = 1;
}
