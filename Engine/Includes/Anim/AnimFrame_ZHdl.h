// AnimFrame_ZHdl: the handle of AnimFrame_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(AnimFrame_Z)
