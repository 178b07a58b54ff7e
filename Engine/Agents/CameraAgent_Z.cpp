/*
 * Agent owning a zone camera engine, created on Init when the camera-zone flag is set, that
 * forwards viewport, message and mover calls to it. Two behaviors registered in InitClass answer
 * cut-scene start and end messages. When the message parameter matches the engine's viewport, a
 * start suspends engine and agent unless the sender is flagged to leave the camera, and an end
 * restores them.
 */
#include "Agents/CameraAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "ABC_Message_Engine.h"

CameraAgent_Z::CameraAgent_Z() { SetFlags(AGENT_FLAG_CAMERA_ZONE); }

CameraAgent_Z::~CameraAgent_Z() { m_Manipulator = CameraEngine_ZHdl(); }

void CameraAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<CameraAgent_Z>({&CameraAgent_Z::CameraAgentSuspend, &CameraAgent_Z::CameraAgentRestore});
}

void CameraAgent_Z::Init()
{
    Agent_Z::Init();
    ActivateCategory(0);
    if (HasFlags(AGENT_FLAG_CAMERA_ZONE) && gData.m_pClassManager)
        m_Manipulator = gData.m_pClassManager->NewObject("CameraEngineZone");
}

int CameraAgent_Z::MarkHandles()
{
    if (!Agent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_Manipulator) m->MarkHandles();
    return 1;
}

void CameraAgent_Z::Reset()
{
    // Agent_Z::Reset is not called, so messages and behaviors stay; only category 0 is reactivated
    // and the engine reset.
    ActivateCategory(0);
    if (CameraEngine_Z* m = m_Manipulator) m->Reset();
}

void CameraAgent_Z::Suspend()
{
    if (HasFlags(AGENT_FLAG_RUN_IN_PAUSE)) return;
    if (CameraEngine_Z* m = m_Manipulator) m->Deactivate();
    Deactivate();
}

void CameraAgent_Z::Restore()
{
    if (HasFlags(AGENT_FLAG_HELD)) return;
    if (CameraEngine_Z* m = m_Manipulator) m->Activate();
    Activate();
}

void CameraAgent_Z::RegisterWithGame(Game_ZHdl& game)
{
    if (CameraEngine_Z* m = m_Manipulator) m->SetGame(game);
}

void CameraAgent_Z::SetViewport(long id)
{
    if (CameraEngine_Z* m = m_Manipulator) m->SetViewport(id);
}

void CameraAgent_Z::InterpMessage(int id, float value)
{
    if (CameraEngine_Z* m = m_Manipulator) m->InterpMessage(id, value);
}

bool CameraAgent_Z::SetLodMove(const LodMove_ZHdl& mover)
{
    if (CameraEngine_Z* m = m_Manipulator) m->SetLodMove(mover);
    // The result is whether the mover handle is valid, even when no engine takes it.
    return mover.IsValid();
}

s32 CameraAgent_Z::ManipulatorViewport() const
{
    const CameraEngine_Z* m = m_Manipulator;
    // -1 stands for no engine, so such an agent reacts only to a cut-scene parameter of -1.
    return m ? m->GetViewport() : -1;
}

void CameraAgent_Z::OnRtcStart()
{
    if (!m_Manipulator.IsValid()) return;
    // A start with parameter 1, for example, suspends only the camera whose engine has viewport 1.
    if (s32(GetLastMessageParam()) != ManipulatorViewport()) return;
    // A cut-scene that leaves the camera alone does not stop it.
    if (ABC_Agent* sender = dynamic_cast<ABC_Agent*>(GetLastMessageSender().GetPtr()))
        if (sender->HasFlags(AGENT_FLAG_RTC_NO_CAMERA)) return;
    Suspend();
}

void CameraAgent_Z::OnRtcEnd()
{
    if (!m_Manipulator.IsValid()) return;
    if (s32(GetLastMessageParam()) == ManipulatorViewport()) Restore();
}

int CameraAgent_Z::CameraAgentSuspend(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&CameraAgent_Z::CameraAgentSuspend, call, b, {}, MSG_RTC_START, &CameraAgent_Z::OnRtcStart);
}

int CameraAgent_Z::CameraAgentRestore(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&CameraAgent_Z::CameraAgentRestore, call, b, {}, MSG_RTC_END, &CameraAgent_Z::OnRtcEnd);
}
