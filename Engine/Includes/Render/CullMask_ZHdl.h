// CullMask_ZHdl: the handle of CullMask_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(CullMask_Z)
