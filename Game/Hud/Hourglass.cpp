/*
 * This code draws an animated hourglass over a background while the class manager reports a read
 * mode. Update steps through the system materials HOURGLASS1, HOURGLASS2 and so on, one per
 * FRAME_TIME, wrapping to the first when the next name is missing. It advances only while the
 * owning stream agent's file is streaming with no problem or error status. Draw fills the viewport
 * with the BACKGROUND material and puts the current frame in a fixed rectangle.
 */
#include "Hud/Hourglass.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "System/SystemDatas_Z.h"
#include <cstdio>

// The countdown is static, so every hourglass shares it; -1 makes the first update switch frames
// at once.
f32 Hourglass::m_fTimeUntilChange = -1.0f;

namespace {

bool BackgroundRead()
{
    const ClassManager_Z* cm = gData.m_pClassManager;
    return cm && cm->GetReadMode();
}

MaterialAnim_ZHdl SystemMaterial(const char* name)
{
    const SystemDatas_Z* system = gData.m_pSystemDatas;
    return system ? system->GetMaterialByName(Name_Z(name)) : MaterialAnim_ZHdl();
}

void DrawPicture(Renderer_Z& r, MaterialAnim_Z& picture, const Vec2f& p0, const Vec2f& p1)
{
    r.SetActiveMaterial(picture.GetMaterial());
    const Vec3f grey(0.5f, 0.5f, 0.5f);
    // The texture coordinates are inset by 0.01 from each edge, and the quad is tinted mid grey.
    r.Draw2DQuad(p0, p1, Vec2f(0.01f, 0.01f), Vec2f(0.99f, 0.99f), grey, grey, 1.0f);
}

} // namespace

Hourglass::~Hourglass() = default;

int Hourglass::MarkHandles()
{
    if (!ManipulatorDraw_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_FrameMaterial) m->MarkHandles();
    return 1;
}

// A stream that waits (for the drive, or for its agent to resume it) does not read.
bool Hourglass::OwnerReads() const
{
    const StreamAgent_Z* agent = dynamic_cast<const StreamAgent_Z*>(m_Owner.GetPtr());
    const StreamFile_Z* file = agent ? (const StreamFile_Z*)agent->GetStreamFile() : nullptr;
    if (!file || !file->IsStreaming() || file->IsFailed()) return false;
    const s32 status = file->GetStream().GetStatus();
    return status != Stream_Z::STATUS_PROBLEM && status != Stream_Z::STATUS_ERROR;
}

void Hourglass::Update(f32 dt)
{
    if (!BackgroundRead()) return;
    m_fTimeUntilChange -= dt;
    if (m_fTimeUntilChange >= 0.0f) return;
    if (OwnerReads()) {
        char name[32];
        // The frame counter is pre-incremented, so from frame 1 the next name looked up is
        // HOURGLASS2.
        snprintf(name, sizeof(name), "HOURGLASS%d", int(++m_nFrame));
        MaterialAnim_ZHdl frame = SystemMaterial(name);
        if (!frame.IsValid()) {
            m_nFrame = 1;
            frame = SystemMaterial("HOURGLASS1");
        }
        if (frame.IsValid()) m_FrameMaterial = frame;
    }
    // The countdown resets even when the owner is not reading, so a paused stream freezes the
    // current frame.
    m_fTimeUntilChange = FRAME_TIME;
}

void Hourglass::Draw(const Viewport_Z* viewport)
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!BackgroundRead() || !r || !viewport) return;
    MaterialAnim_ZHdl background = SystemMaterial("BACKGROUND");
    if (MaterialAnim_Z* b = background)
        DrawPicture(*r, *b, Vec2f(f32(viewport->GetX()), f32(viewport->GetY())),
                    Vec2f(f32(viewport->GetX() + viewport->GetWidth()), f32(viewport->GetY() + viewport->GetHeight())));
    if (MaterialAnim_Z* frame = m_FrameMaterial)
        DrawPicture(*r, *frame, Vec2f(FRAME_X0, FRAME_Y0), Vec2f(FRAME_X1, FRAME_Y1));
}
