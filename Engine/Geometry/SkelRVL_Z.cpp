/*
 * Passes loading, end of load and cloning straight to the base skeleton.
 */
#include "Geometry/SkelRVL_Z.h"

SkelRVL_Z::SkelRVL_Z() = default;
SkelRVL_Z::~SkelRVL_Z() = default;

void SkelRVL_Z::Load(void** ppData) { Skel_Z::Load(ppData); }
void SkelRVL_Z::EndLoad() { Skel_Z::EndLoad(); }
void SkelRVL_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& skin) { Skel_Z::Clone(clone, skin); }
