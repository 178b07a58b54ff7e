/*
 * This code shows a loading hourglass while a stream agent runs, and tells the level and logic
 * agents when the big file has loaded. Start turns the display on and shows the hourglass. Aborted
 * hides it; End also hides it, then turns the display off and sends MSG_BIGFILE_LOADED. The
 * hourglass is created on first use through the class manager, owned by this agent, and registered
 * on the HOURGLASS_VIEWPORT overlay. The cut-scene variant remembers whether its Start showed the
 * hourglass, so its End undoes only that, and it sends MSG_RTC_DYN_LOAD to the level agent.
 */
#include "Actors/StreamGameAgent_Z.h"
#include "Actors/RTCStreamGameAgent_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/RVLGlobals.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "ABC_Message_Game.h"

namespace {

Viewport_Z* Overlay()
{
    Renderer_Z* r = gData.m_pRenderer;
    return r ? r->GetViewport(StreamGameAgent_Z::HOURGLASS_VIEWPORT) : nullptr;
}

} // namespace

StreamGameAgent_Z::~StreamGameAgent_Z() = default;

int StreamGameAgent_Z::MarkHandles()
{
    if (!StreamAgent_Z::MarkHandles()) return 0;
    // The hourglass handle is marked along with the agent's own handles.
    if (BaseObject_Z* h = m_Hourglass) h->MarkHandles();
    return 1;
}

void StreamGameAgent_Z::ShowHourglass()
{
    // The hourglass is created only once; later starts reuse the same object.
    if (!m_Hourglass.IsValid())
        if (ClassManager_Z* cm = gData.m_pClassManager)
            m_Hourglass = cm->NewObject(Name_Z("Hourglass"), Name_Z("Hourglass"));
    Hourglass* h = m_Hourglass;
    if (!h) return;
    h->Activate();
    h->SetOwner(ABC_AgentHdl(GetHandle()));
    h->SetDrawOrder(HOURGLASS_DRAW_ORDER);
    if (Viewport_Z* overlay = Overlay()) {
        // Once on the viewport, whatever the number of starts.
        overlay->UnregisterManip(ManipulatorDraw_ZHdl(m_Hourglass));
        overlay->RegisterManip(ManipulatorDraw_ZHdl(m_Hourglass));
    }
}

void StreamGameAgent_Z::HideHourglass()
{
    Hourglass* h = m_Hourglass;
    if (!h) return;
    h->Deactivate();
    if (Viewport_Z* overlay = Overlay()) overlay->UnregisterManip(ManipulatorDraw_ZHdl(m_Hourglass));
}

void StreamGameAgent_Z::Start()
{
    CmdDisplayOn();
    ShowHourglass();
}

void StreamGameAgent_Z::End()
{
    StreamAgent_Z::End();
    HideHourglass();
    CmdDisplayOff();
    if (LevelAgent_Z* level = GetGameLevelAgent()) Send(MSG_BIGFILE_LOADED, level, MSG_NO_PARAM);
    if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) Send(MSG_BIGFILE_LOADED, logic, MSG_NO_PARAM);
}

void StreamGameAgent_Z::Aborted()
{
    StreamAgent_Z::Aborted();
    HideHourglass();
}

// ---- cut-scene big files ----------------------------------------------------------------

RTCStreamGameAgent_Z::~RTCStreamGameAgent_Z() = default;

void RTCStreamGameAgent_Z::Start()
{
    // No hourglass over a cut-scene sequence or a game.
    const BaseLogicAgent_Z* logic = GetGameLogicAgent();
    const LevelAgent_Z* level = GetGameLevelAgent();
    // The hourglass is skipped while a cut-scene sequence runs or the logic agent is running or
    // ended. The cleared flag then makes End skip hiding it and turning the display off.
    if ((level && level->IsRtcSequenceRunning()) || (logic && (logic->IsRunning() || logic->IsEnded()))) {
        m_bHourglassShown = 0;
        return;
    }
    StreamGameAgent_Z::Start();
    m_bHourglassShown = 1;
}

void RTCStreamGameAgent_Z::End()
{
    if (m_bHourglassShown) StreamGameAgent_Z::End();
    else StreamAgent_Z::End();
    m_bHourglassShown = 0;
    if (LevelAgent_Z* level = GetGameLevelAgent()) Send(MSG_RTC_DYN_LOAD, level, MSG_NO_PARAM);
}

void RTCStreamGameAgent_Z::Error()
{
    // An error also sends MSG_RTC_DYN_LOAD, without hiding the hourglass or changing the display.
    if (LevelAgent_Z* level = GetGameLevelAgent()) Send(MSG_RTC_DYN_LOAD, level, MSG_NO_PARAM);
}
