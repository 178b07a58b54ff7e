#include "Agents/CameraEngine_Z.h"
#include "Agents/GameManager_Z.h"
#include "Render/World_Z.h"
#include "Core/RVLGlobals.h"

CameraEngine_Z::CameraEngine_Z() = default;

CameraEngine_Z::~CameraEngine_Z()
{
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
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_LodMove) m->MarkHandles();
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    return 1;
}

World_ZHdl CameraEngine_Z::GetWorld() const
{
    GameManager_Z* gm = gData.m_pGameManager;
    return gm ? gm->GetVpWorld(m_nViewport) : World_ZHdl();
}

Node_ZHdl CameraEngine_Z::GetCameraNode() const
{
    GameManager_Z* gm = gData.m_pGameManager;
    return gm ? gm->GetVpCamera(m_nViewport) : Node_ZHdl();
}
