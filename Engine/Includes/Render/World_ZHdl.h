// World_ZHdl: the handle of World_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(World_Z)
