// INT_Shell_Umbrella: a shell umbrella the dog can search; its gestures, time-out and approach distance
// come from the "Interactions" rows of its class name. Created by the runtime's NewAgent
// (class registry, main heap).
#pragma once
#include "Actors/InteractiveObjectAgent.h"

INTERACTIVE_OBJECT_CLASS_Z(INT_Shell_Umbrella)
