#include "Core/ClassManager_Z.h"

void RegisterGameClasses();

void RegisterClasses()
{
    RegisterGameClasses();
}
