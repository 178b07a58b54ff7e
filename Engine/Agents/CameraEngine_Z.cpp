/*
 * Camera manipulator that joins the camera activable group and finds its world and camera node
 * through the renderer's player viewport numbered m_nViewport. During handle marking it also marks
 * its m_LodMove and m_Game handles.
 */
#include "Agents/CameraEngine_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/World_Z.h"
#include "Core/RVLGlobals.h"

CameraEngine_Z::CameraEngine_Z() = default;

CameraEngine_Z::~CameraEngine_Z()
{
    // Both handles are cleared here, before the base class destructor runs.
    m_Game = Game_ZHdl();
    m_LodMove = LodMove_ZHdl();
}

void CameraEngine_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void CameraEngine_Z::Init()
{
    Manipulator_Z::Init();
    SetGroup(ACTIVABLE_GROUP_CAMERA);
}

int CameraEngine_Z::MarkHandles()
{
    // When the base reports failure, the linked objects are not marked and 0 is returned.
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_LodMove) m->MarkHandles();
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    return 1;
}

// The player viewport it serves; null outside 0..3.
static Viewport_Z* PlayerViewport(s32 v)
{
    Renderer_Z* r = gData.m_pRenderer;
    return r && v >= 0 && v < Renderer_Z::NB_PLAYER_VIEWPORTS ? r->GetViewport(v) : nullptr;
}

World_ZHdl CameraEngine_Z::GetWorld() const
{
    // With no renderer, or an m_nViewport outside the player viewports, this returns an empty
    // world handle rather than failing.
    Viewport_Z* vp = PlayerViewport(m_nViewport);
    return vp ? vp->GetWorld() : World_ZHdl();
}

Node_ZHdl CameraEngine_Z::GetCameraNode() const
{
    Viewport_Z* vp = PlayerViewport(m_nViewport);
    return vp ? vp->GetCamera() : Node_ZHdl();
}
