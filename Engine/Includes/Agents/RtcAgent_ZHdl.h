// RtcAgent_ZHdl: the handle of RtcAgent_Z alone, for headers that only hold one.
#pragma once
#include "Core/BaseObject_ZHdl.h"

HANDLE_CLASS_Z(RtcAgent_Z)
