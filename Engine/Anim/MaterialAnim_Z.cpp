/*
 * Drives one material's bitmap, UV offset, scale and rotation, two colours, opacity and three flag
 * words from keyframed tracks over a timed run. Load reads the play flags, duration, tracks and
 * material link in stored order. EndLoad resolves the links, and AfterEndLoad registers the
 * animation with the material manager. Update moves the time according to the play flags, clamping
 * or wrapping it, and SetAnimTime writes each track that has keys onto the material.
 */
#include "Anim/MaterialAnim_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"

MaterialAnim_Z::MaterialAnim_Z()
{
    m_Offset.SetFlags(2);
    m_Scale.SetFlags(2);
    m_Rotation.SetFlags(2);
    m_Color1.SetFlags(2);
    m_Color2.SetFlags(2);
    m_Opacity.SetFlags(2);
}

MaterialAnim_Z::~MaterialAnim_Z() { m_Material = Material_ZHdl(); }

void MaterialAnim_Z::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    Sys_Z::Read(ppData, m_PlayFlags);
    Sys_Z::Read(ppData, m_Duration);
    // A failed header read stops here, so no track data is read past the failure.
    if (SceneLoadFailed_Z()) return;
    // Each reader refuses a count its record cannot hold; the first refusal ends the load.
    if (!m_Bitmaps.Load(ppData) || !m_Offset.Load(ppData) || !m_Scale.Load(ppData) || !m_Rotation.Load(ppData) ||
        !m_Color1.Load(ppData) || !m_Color2.Load(ppData) || !m_Opacity.Load(ppData))
        return;
    for (KeyframerFlag_Z& f : m_FlagTracks)
        if (!f.Load(ppData)) return;
    // The material link is read after every track, so the stored order must keep it last.
    ClassManager_Z::LoadLink(m_Material, ppData);
}

void MaterialAnim_Z::EndLoad()
{
    m_Bitmaps.UpdateLinks();
    // Without a class manager the link stays unresolved, and the class check below runs on
    // whatever it holds.
    if (ClassManager_Z* cm = gData.m_pClassManager) cm->UpdateLink(m_Material);
    // A link to an object of another class is no material.
    if (BaseObject_Z* o = m_Material.GetPtr(); o && !dynamic_cast<Material_Z*>(o)) m_Material = Material_ZHdl();
}

void MaterialAnim_Z::AfterEndLoad()
{
    // The manager receives this object's own handle, which is available once loading has ended.
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->AddMaterialAnim(MaterialAnim_ZHdl(GetHandle()));
}

int MaterialAnim_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    m_Bitmaps.MarkHandles();
    // The material is marked through the animation, so it is kept for as long as the animation is.
    if (Material_Z* m = m_Material) m->MarkHandles();
    return 1;
}

void MaterialAnim_Z::SetAnimTime(float t)
{
    Material_Z* m = m_Material;
    if (!m) return;
    // A track with no keys is skipped, so the material keeps its own value for that property;
    // otherwise the current value is fetched, passed to GetValue and written back.
    if (m_Bitmaps.GetNbKeys()) {
        BaseObject_ZHdl h;
        m_Bitmaps.GetValue(t, h, 1);
        // A key that resolves to anything but a bitmap clears bitmap slot 0.
        m->SetBitmap(0, dynamic_cast<Bitmap_Z*>(h.GetPtr()) ? Bitmap_ZHdl(h) : Bitmap_ZHdl());
    }
    if (m_Offset.GetNbKeys()) {
        Vec2f v = m->GetUVTranslation();
        m_Offset.GetValue(t, v, 1);
        m->SetUVTranslation(v);
    }
    if (m_Scale.GetNbKeys()) {
        Vec2f v = m->GetUVScale();
        m_Scale.GetValue(t, v, 1);
        m->SetUVScale(v);
    }
    if (m_Rotation.GetNbKeys()) {
        f32 a = m->GetUVRotation();
        m_Rotation.GetValue(t, a, 1);
        m->SetUVRotation(a);
    }
    if (m_Color1.GetNbKeys()) {
        Vec3f c = m->GetMaterialColor();
        m_Color1.GetValue(t, c, 1);
        m->SetMaterialColor(c);
    }
    if (m_Color2.GetNbKeys()) {
        Vec3f c = m->GetTevColor();
        m_Color2.GetValue(t, c, 1);
        m->SetTevColor(c);
    }
    if (m_Opacity.GetNbKeys()) {
        f32 o = m->GetOpacity();
        m_Opacity.GetValue(t, o, 1);
        m->SetOpacity(o);
    }
    // The three flag words: collision, render, user, in the material's own order.
    u32 words[3] = {u32(m->GetCollisionFlag()), m->GetRenderFlags(), m->GetUserFlags()};
    // All three words are read from the material first, but only those whose track has keys are
    // written back.
    for (int i = 0; i < 3; ++i)
        if (m_FlagTracks[i].GetNbKeys()) m_FlagTracks[i].GetValue(t, words[i], 1);
    if (m_FlagTracks[0].GetNbKeys()) m->SetCollisionFlag(words[0]);
    if (m_FlagTracks[1].GetNbKeys()) m->SetRenderFlags(words[1]);
    if (m_FlagTracks[2].GetNbKeys()) m->SetUserFlags(words[2]);
    // Runs once after all UV changes, whichever tracks wrote.
    m->UpdateTMatrix();
}

void MaterialAnim_Z::Update(float dt)
{
    // Time only advances while PLAYING is set; Reset or DoStart sets it.
    if (!(m_PlayFlags & PLAYING)) return;
    m_Time += dt;
    // With duration 2, time 1.9 and dt 0.2, a once-run gives 2.1 > 2: time clamps to 2, ENDED
    // replaces PLAYING, and the final pose is still applied below. A loop gives 2.1 - 2 = 0.1. A
    // time exactly equal to the duration is neither clamped nor wrapped.
    if (m_Time > m_Duration && (m_PlayFlags & PLAY_ONCE)) {
        m_Time = m_Duration;
        m_PlayFlags = u8((m_PlayFlags | ENDED) & ~PLAYING);
    } else if (!(m_Duration > 0.0f)) {
        // NOTE: a looping run of no length would subtract nothing for ever; it holds time 0.
        m_Time = 0.0f;
    } else {
        while (m_Time > m_Duration) m_Time -= m_Duration;
    }
    SetAnimTime(m_Time);
}

void MaterialAnim_Z::Reset()
{
    // Poses the material at time 0 before the clock is zeroed.
    SetAnimTime(0.0f);
    m_Time = 0.0f;
    // Only the three configuration bits survive, so PLAYING and ENDED are both cleared.
    m_PlayFlags &= (PLAY_ONCE | NO_REPLAY | START_ON_RESET);
    // A zero-length run is never restarted by a reset.
    if ((m_PlayFlags & START_ON_RESET) && m_Duration != 0.0f) m_PlayFlags |= PLAYING;
}

void MaterialAnim_Z::DoStart()
{
    // A finished once-run restarts unless NO_REPLAY is set; otherwise a start is accepted only
    // when not already playing, so a start during play does not rewind.
    const bool finished = (m_PlayFlags & (ENDED | PLAY_ONCE)) == (ENDED | PLAY_ONCE);
    const bool startable = finished ? !(m_PlayFlags & NO_REPLAY) : !(m_PlayFlags & PLAYING);
    if (!startable) return;
    m_Time = 0.0f;
    m_PlayFlags = u8((m_PlayFlags | PLAYING) & ~ENDED);
}
