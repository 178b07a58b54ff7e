// LodData_Z: the instance data of a level-of-detail object.
// Least form for now: constructs and loads only its base, and draws no shadow; the class's
// own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(LodData_Z)

class DrawInfo_Z;

class LodData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(LodData_Z, ObjectDatas_Z)
public:
                    LodData_Z();
    void            Load(void** ppData) override;
    // The renderer's post-render pass: this instance's shadow, rendered in the frame buffer's
    // corner and drawn onto the receivers. Nothing yet.
    virtual void    DrawShadowRequest(DrawInfo_Z&)  {}
    // The instance data of level i (the first a skeleton when the level is a skin); none yet.
    ObjectDatas_Z*  GetLevelData(s32) const         { return nullptr; }
};
