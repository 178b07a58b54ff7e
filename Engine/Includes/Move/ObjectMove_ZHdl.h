// ObjectMove_ZHdl: the handle of ObjectMove_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(ObjectMove_Z)
