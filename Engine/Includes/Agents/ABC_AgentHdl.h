// ABC_AgentHdl: the handle of ABC_Agent alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(ABC_Agent)
