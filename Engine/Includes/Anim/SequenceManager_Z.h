// SequenceManager_Z: the abstract base of the animation sequences (a per-agent object, not a manager singleton).
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/BaseObject_Z.h"

#include "Anim/SequenceManager_ZHdl.h"

class SequenceManager_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(SequenceManager_Z, BaseObject_Z)
public:
                    SequenceManager_Z();
    void            Load(void** ppData) override;
};
