#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

AnimationManager_Z::AnimationManager_Z()
{
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, [] {
        if (gData.m_pAnimationManager) gData.m_pAnimationManager->MarkHandles();
    });
}
AnimationManager_Z::~AnimationManager_Z() {}
