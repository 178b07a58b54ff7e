#include "Core/LanguageManager_Z.h"

LanguageManager_Z::LanguageManager_Z() {}
LanguageManager_Z::~LanguageManager_Z() {}
