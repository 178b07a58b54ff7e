// SkelRVL_Z: the console skeleton, created for the class name "Skel" (base "PointsData");
// it adds nothing to Skel_Z. Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Skel_Z.h"

HANDLE_CLASS_Z(SkelRVL_Z)

class SkelRVL_Z : public Skel_Z {
    REGISTRY_CLASS_Z(SkelRVL_Z, Skel_Z)
public:
                    SkelRVL_Z();
                    ~SkelRVL_Z() override;
    void            Load(void** ppData) override;
    void            EndLoad() override;
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& skin) override;
};
