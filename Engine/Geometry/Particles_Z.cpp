/*
 * Describes a particle emitter: scalar emission settings, 13 keyframed tracks (two colour tracks,
 * the rest float) and a link to a material or a material animation. Load reads everything and
 * fails on a non-positive cycle. EndLoad updates the link, and AfterEndLoad then turns it into a
 * material handle. Eval and EvalColor sample the tracks, and MarkHandles keeps the link, the
 * material and that material's animation alive.
 */
#include "Geometry/Particles_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SceneLoad_Z.h"
#include "Core/Sys_Z.h"
#include "Render/MaterialManager_Z.h"
#include <initializer_list>

namespace {
const char* const WHO = "Particles";
}

Particles_Z::Particles_Z()
{
    m_Type = OBJECT_PARTICLES;
    m_Flags = 0x20 | 0x40;
    for (KeyframerFloatLinear_Z& k : m_Float) k.SetFlags(2);
    m_BirthColor.SetFlags(2);
    m_LifeColor.SetFlags(2);
}

Particles_Z::~Particles_Z()
{
    for (KeyframerFloatLinear_Z& k : m_Float) k.GetKeys().Flush();
    m_BirthColor.GetKeys().Flush();
    m_LifeColor.GetKeys().Flush();
    m_Material = Material_ZHdl();
    m_MaterialLink = BaseObject_ZHdl();
}

// Maps a track number to its m_Float index by skipping the two colour slots. For example, 4 gives
// 4, 6 gives 5, and 11 gives 9.
int Particles_Z::FloatSlot(Track t)
{
    // 13 tracks, of which T_BIRTH_COLOR (5) and T_LIFE_COLOR (10) are colours.
    int i = int(t);
    if (i > T_LIFE_COLOR) --i;
    if (i > T_BIRTH_COLOR) --i;
    return i;
}

void Particles_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    Sys_Z::Read(ppData, m_nCapacity);
    Sys_Z::Read(ppData, m_nRate);
    // The fields are read in exactly this order, which is the record layout.
    for (f32* f : {&m_fSplineDensity, &m_fSpeed, &m_fSpin, &m_fPolar, &m_fPolarSpread, &m_fAzimuth, &m_fAzimuthSpread,
                   &m_fCycle, &m_fLifeTime, &m_fWidth, &m_fHeight, &m_fWobbleAmplitude, &m_fWobblePeriod,
                   &m_fWobbleVariation, &m_fGravity})
        Sys_Z::Read(ppData, *f);
    Sys_Z::Read(ppData, m_nParticleFlags);
    for (int t = 0; t < NB_TRACKS; ++t) {
        // Stops at the first track whose Load reports failure, so the material link is then never
        // read.
        bool ok = (t == T_BIRTH_COLOR || t == T_LIFE_COLOR) ? GetColorTrack(Track(t)).Load(ppData)
                                                             : GetFloatTrack(Track(t)).Load(ppData);
        if (!ok || SceneLoadFailed_Z()) return;
    }
    ClassManager_Z::LoadLink(m_MaterialLink, ppData);
    if (SceneLoadFailed_Z()) return;
    // NOTE: the cycle position is (time mod cycle) / cycle: a cycle of 0 would divide by zero.
    if (!(m_fCycle > 0.0f)) SceneLoadFailF_Z(ppData, WHO, "cycle %g is not positive", (double)m_fCycle);
}

void Particles_Z::EndLoad()
{
    if (ClassManager_Z* cm = gData.m_pClassManager) cm->UpdateLink(m_MaterialLink);
}

void Particles_Z::AfterEndLoad()
{
    // Must run after EndLoad has updated the link. An animation yields its material, and anything
    // else clears m_Material.
    BaseObject_Z* o = m_MaterialLink.GetPtr();
    // NOTE: a plain material named here serves as it is (it is never taken for an animation).
    if (MaterialAnim_Z* anim = dynamic_cast<MaterialAnim_Z*>(o)) m_Material = anim->GetMaterial();
    else if (dynamic_cast<Material_Z*>(o)) m_Material = Material_ZHdl(o->GetHandle());
    else m_Material = Material_ZHdl();
}

int Particles_Z::MarkHandles()
{
    if (!Object_Z::MarkHandles()) return 0;
    if (BaseObject_Z* l = m_MaterialLink.GetPtr()) l->MarkHandles();
    // The material's animation, found through the material manager, is marked along with the
    // material.
    if (BaseObject_Z* m = m_Material.GetPtr()) {
        m->MarkHandles();
        if (MaterialManager_Z* mm = gData.m_pMaterialManager)
            if (BaseObject_Z* a = mm->GetMaterialAnimFromMaterial(m_Material).GetPtr()) a->MarkHandles();
    }
    return 1;
}

f32 Particles_Z::Eval(Track t, f32 at) const
{
    const KeyframerFloatLinear_Z& k = m_Float[FloatSlot(t)];
    // NOTE: a track without keys reads as a neutral factor (the record should hold one key).
    if (k.GetNbKeys() == 0) return 1.0f;
    f32 v = 1.0f;
    k.GetValue(at, v, 1);
    return v;
}

Vec3f Particles_Z::EvalColor(Track t, f32 at) const
{
    const KeyframerVec3fLinear_Z& k = t == T_BIRTH_COLOR ? m_BirthColor : m_LifeColor;
    // A colour track with no keys reads as (255,255,255).
    if (k.GetNbKeys() == 0) return Vec3f(255.0f, 255.0f, 255.0f);
    Vec3f v(255.0f, 255.0f, 255.0f);
    k.GetValue(at, v, 1);
    return v;
}
