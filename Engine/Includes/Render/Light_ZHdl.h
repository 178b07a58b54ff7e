// Light_ZHdl: the handle of Light_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(Light_Z)
