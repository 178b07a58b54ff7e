#include "Core/AramManager_Z.h"

AramManager_Z::AramManager_Z() {}
AramManager_Z::~AramManager_Z() {}
void AramManager_Z::Init() {}
