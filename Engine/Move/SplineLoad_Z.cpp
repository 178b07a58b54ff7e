// Spline_Z: the loading
// The "Spline" resource: the object head, then big-endian: point count and points, segment
// count and 248-byte segment records, four kept words, the best length. Copied as stored.
#include "Move/Spline_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>
#include <initializer_list>

namespace {

void ReadVec(void** ppData, Vec3f& v)
{
    Sys_Z::Read(ppData, v.x);
    Sys_Z::Read(ppData, v.y);
    Sys_Z::Read(ppData, v.z);
}

} // namespace

void Spline_Z::Load(void** ppData)
{
    ClearContent();
    Object_Z::Load(ppData);
    char who[32];
    snprintf(who, sizeof(who), "Spline %08X", m_Name.m_ID);

    u32 n;
    Sys_Z::Read(ppData, n);
    if (!SceneLoadCheckCount_Z(ppData, n, 12, who, "point")) return ClearContent();
    m_Points.SetSize(s32(n));
    for (Vec3f& p : m_Points) ReadVec(ppData, p);

    u32 m;
    Sys_Z::Read(ppData, m);
    if (!SceneLoadCheckCount_Z(ppData, m, Spline::DISK_SIZE, who, "segment")) return ClearContent();
    m_Splines.SetSize(s32(m));
    for (s32 i = 0; i < s32(m); ++i) {
        Spline& s = m_Splines[i];
        Sys_Z::Read(ppData, s.m_Start);
        Sys_Z::Read(ppData, s.m_End);
        Sys_Z::Read(ppData, s.m_OutHandle);
        Sys_Z::Read(ppData, s.m_InHandle);
        Sys_Z::Read(ppData, s.m_Unused);
        Sys_Z::Read(ppData, s.m_Length);
        for (SplineChord& c : s.m_Chords) {
            ReadVec(ppData, c.m_From);
            ReadVec(ppData, c.m_To);
            Sys_Z::Read(ppData, c.m_Length);
        }
        // Every evaluation follows these indices without a check.
        for (s32 index : {s.m_Start, s.m_End, s.m_OutHandle, s.m_InHandle}) {
            if (index < 0 || u32(index) >= n) {
                SceneLoadFailF_Z(ppData, who, "segment %d names point %d of %u", int(i), int(index), n);
                return ClearContent();
            }
        }
    }
    for (u32& w : m_Words) Sys_Z::Read(ppData, w);
    Sys_Z::Read(ppData, m_BestLength);
    if (SceneLoadFailed_Z()) ClearContent();
}
