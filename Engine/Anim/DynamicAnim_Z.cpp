/*
 * Keeps the conic and spheric forces added to a dynamic animation while it is active, and sums
 * them at a point for its subclasses. Forces collect in fixed arrays of NB_FORCES entries;
 * subclasses read them during their step through CalcExternalForce and clear them afterwards.
 * ReadBoneProperties fills a bone's DYN_XFILTER, DYN_YFILTER and DYN_TENSION values from a node's
 * command text.
 */
#include "Anim/DynamicAnim_Z.h"
#include "Core/UserDefine_Z.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr f32 EPSILON = 0.000001f;

// n / 100 of "NAME n" when line begins with name; the value limited to 0..1.
bool ReadProperty(const char* line, const char* name, f32& value)
{
    const size_t n = strlen(name);
    if (strncmp(line, name, n) != 0) return false;
    long v = strtol(line + n, nullptr, 10);
    if (v < 0) v = 0;
    if (v > 100) v = 100;
    value = f32(v) / 100.0f;
    return true;
}
} // namespace

DynamicAnim_Z::DynamicAnim_Z() = default;

void DynamicAnim_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void DynamicAnim_Z::Init()
{
    Manipulator_Z::Init();
    // Puts the manipulator in the dynamic activable group.
    SetGroup(ACTIVABLE_GROUP_DYNAMIC);
}

void DynamicAnim_Z::AddConicForce(const Vec3f& origin, const Vec3f& direction, float strength, float innerCos,
                                  float outerCos, float nearDistance, float band)
{
    if (!IsActive()) return;
    // Once the array is full, each new force overwrites its last slot; StoreSpheric does the same.
    ConicForce_Z& f = m_Conic[m_NbConic < NB_FORCES ? m_NbConic++ : NB_FORCES - 1];
    f.m_Origin = origin;
    f.m_Direction = direction;
    f.m_Strength = strength;
    f.m_InnerCos = innerCos;
    f.m_OuterCos = outerCos;
    f.m_Near = nearDistance;
    f.m_Band = band;
}

void DynamicAnim_Z::AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor)
{
    StoreSpheric({sphere.m_Center, sphere.m_Radius, strength, bandFactor * sphere.m_Radius});
}

void DynamicAnim_Z::StoreSpheric(const SphericForce_Z& force)
{
    if (!IsActive()) return;
    m_Spheric[m_NbSpheric < NB_FORCES ? m_NbSpheric++ : NB_FORCES - 1] = force;
}

Vec3f DynamicAnim_Z::CalcExternalForce(const Vec3f& p) const
{
    Vec3f sum(0.0f, 0.0f, 0.0f);
    for (s32 i = 0; i < m_NbConic; ++i) {
        const ConicForce_Z& f = m_Conic[i];
        // u points from p toward the origin; only points closer than near + band and strictly
        // inside the outer cone count.
        const Vec3f v = f.m_Origin - p;
        const f32 d = std::sqrt(v * v);
        if (d <= EPSILON || d >= f.m_Near + f.m_Band) continue;
        const Vec3f u = v * (1.0f / d);
        const f32 c = u * f.m_Direction;
        if (c <= f.m_OuterCos) continue;
        // Distance falloff beyond near: with near 2 and band 6, d = 4 gives k = 0.5. Angular
        // falloff between the cones: inner 0.9, outer 0.7 and c = 0.8 multiply k by another 0.5.
        f32 k = 1.0f;
        // NOTE: a band equal to the near distance (or equal cosines) would divide by zero:
        // the force then keeps its full weight.
        if (d > f.m_Near && f.m_Band != f.m_Near) k = (d - f.m_Near) / (f.m_Band - f.m_Near);
        if (c < f.m_InnerCos && f.m_InnerCos != f.m_OuterCos) k *= (c - f.m_OuterCos) / (f.m_InnerCos - f.m_OuterCos);
        sum += u * (k * f.m_Strength);
    }
    for (s32 i = 0; i < m_NbSpheric; ++i) {
        const SphericForce_Z& f = m_Spheric[i];
        // Spheric forces push away from the centre, at full strength inside the radius.
        const Vec3f v = p - f.m_Center;
        const f32 d = std::sqrt(v * v);
        if (d <= EPSILON || d >= f.m_Radius + f.m_Band) continue;
        const Vec3f u = v * (1.0f / d);
        f32 k = 1.0f;
        // NOTE: the same guard for a band equal to the radius.
        if (d >= f.m_Radius && f.m_Band != f.m_Radius) k = (d - f.m_Radius) / (f.m_Band - f.m_Radius);
        sum += u * (k * f.m_Strength);
    }
    return sum;
}

void DynamicAnim_Z::ReadBoneProperties(UserDefine_Z* text, f32& xFilter, f32& yFilter, f32& tension)
{
    if (!text) return;
    u32 length = 0;
    for (const char* cmd = text->GetFirstCommand(length); cmd; cmd = text->GetNextCommand(length)) {
        char line[128];
        // Commands are given by length, so each is copied into a zero-terminated buffer and cut at
        // 127 characters.
        const u32 n = length < sizeof(line) - 1 ? length : u32(sizeof(line) - 1);
        memcpy(line, cmd, n);
        line[n] = 0;
        const char* s = line;
        while (*s == ' ' || *s == '\t' || *s == 10 || *s == 13) ++s;
        // Only the first matching name is read from a line; an output with no matching line keeps
        // its value.
        if (!ReadProperty(s, "DYN_XFILTER", xFilter) && !ReadProperty(s, "DYN_YFILTER", yFilter))
            ReadProperty(s, "DYN_TENSION", tension);
    }
}
