// PointsDatas_Z: the base of geometry instance data.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(PointsDatas_Z)

class PointsDatas_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(PointsDatas_Z, ObjectDatas_Z)
public:
                    PointsDatas_Z();
    void            Load(void** ppData) override;
};
