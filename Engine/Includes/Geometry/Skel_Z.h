// Skel_Z: a skeleton, the instance data of a skin.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(Skel_Z)

class Skel_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(Skel_Z, ObjectDatas_Z)
public:
                    Skel_Z();
    void            Load(void** ppData) override;
};
