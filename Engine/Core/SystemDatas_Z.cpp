#include "Core/SystemDatas_Z.h"

SystemDatas_Z::SystemDatas_Z() {}
SystemDatas_Z::~SystemDatas_Z() {}
