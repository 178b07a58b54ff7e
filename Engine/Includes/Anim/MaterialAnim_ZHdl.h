// MaterialAnim_ZHdl: the handle of MaterialAnim_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(MaterialAnim_Z)
