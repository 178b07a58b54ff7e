// Camera zones: the records after the spline zone, the lookup of a position's records, the
// blend of several records (zones of more than 2) and the fixed-camera layout (2 zones).
#include "Agents/CameraZone_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/MathTools_Z.h"
#include <cstdio>
#include <initializer_list>

namespace {

// Subtracted from each record's yaw before its edge direction is turned in Interpol.
constexpr f32 QUARTER_TURN = 1.5707964f;

// (x, z) turned by a about the vertical.
Vec3f TurnY(const Vec3f& v, f32 a)
{
    // For example, (1,0,0) turned by a quarter turn gives (0,0,-1). The input y is ignored and the
    // result's y is 0.
    const f32 c = Cos(a), s = Sin(a);
    return Vec3f(v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c);
}

// Projects onto the XZ plane, so distances and directions ignore height.
Vec3f Flat(const Vec3f& v) { return Vec3f(v.x, 0.0f, v.z); }

Vec3f Unit(Vec3f v)
{
    v.Normalize();
    return v;
}

} // namespace

CameraZone_Z::CameraZone_Z() { m_Type = OBJECT_CAMERAZONE; }

CameraZone_Z::~CameraZone_Z() { ClearRecords(); }

void CameraZone_Z::ClearRecords()
{
    // Used by the destructor and by every load failure, so a refused load keeps no partial records
    // or lists.
    m_ZoneLists.Flush();
    m_Records.Flush();
}

void CameraZone_Z::Load(void** ppData)
{
    // A reload starts from empty arrays.
    ClearRecords();
    SplineZone_Z::Load(ppData);
    // If the base spline zone failed, nothing of this zone is read.
    if (SceneLoadFailed_Z()) return;
    char who[32];
    // For example, "CameraZone " plus eight hex digits plus the terminator takes 20 of the 32
    // bytes.
    snprintf(who, sizeof(who), "CameraZone %08X", m_Name.m_ID);
    auto fail = [&](const char* why) {
        SceneLoadFail_Z(ppData, who, why);
        ClearRecords();
    };

    u32 n;
    Sys_Z::Read(ppData, n);
    // The count is checked against the per-record disk size before the array is sized from it.
    if (!SceneLoadCheckCount_Z(ppData, n, CameraZoneRecord_Z::DISK_SIZE, who, "camera record")) return fail("record count");
    m_Records.SetSize(s32(n));
    const u32 nbSegments = u32(GetNbSplines()), nbPoints = u32(GetNbPoints());
    for (s32 i = 0; i < s32(n); ++i) {
        CameraZoneRecord_Z& r = m_Records[i];
        // On disk, twelve floats in exactly this order come first, followed by the flags, the edge
        // segment, the point, the reserved field, the edge length and the edge direction.
        for (f32* f : {&r.m_Yaw, &r.m_Fov, &r.m_Height, &r.m_Distance, &r.m_Fog, &r.m_FarClip, &r.m_NearClip, &r.m_Spare,
                       &r.m_FogColor.r, &r.m_FogColor.g, &r.m_FogColor.b, &r.m_FogColor.a})
            Sys_Z::Read(ppData, *f);
        Sys_Z::Read(ppData, r.m_Flags);
        Sys_Z::Read(ppData, r.m_EdgeSpline);
        Sys_Z::Read(ppData, r.m_Point);
        Sys_Z::Read(ppData, r.m_Reserved);
        Sys_Z::Read(ppData, r.m_EdgeLength);
        Sys_Z::Read(ppData, r.m_EdgeDir);
        // A record naming a segment or point beyond the spline's counts refuses the whole zone.
        if (r.m_EdgeSpline >= nbSegments)
            return fail(SceneLoadWhy_Z("record %d names segment %u of %u", int(i), unsigned(r.m_EdgeSpline), nbSegments));
        if (r.m_Point >= nbPoints)
            return fail(SceneLoadWhy_Z("record %d names point %u of %u", int(i), unsigned(r.m_Point), nbPoints));
    }

    u32 m;
    Sys_Z::Read(ppData, m);
    // There must be exactly one record list for each zone.
    if (m != u32(GetNbZones()))
        return fail(SceneLoadWhy_Z("%u record lists for %d zones", unsigned(m), int(GetNbZones())));
    m_ZoneLists.SetSize(s32(m));
    for (s32 z = 0; z < s32(m); ++z) {
        u32 k;
        Sys_Z::Read(ppData, k);
        // Each index takes 2 bytes on disk.
        if (!SceneLoadCheckCount_Z(ppData, k, 2, who, "record index")) return fail("list count");
        m_ZoneLists[z].SetSize(s32(k));
        for (u16& index : m_ZoneLists[z]) {
            Sys_Z::Read(ppData, index);
            // An index must name a loaded record; with n = 3, only 0 to 2 are accepted.
            if (index >= n)
                return fail(SceneLoadWhy_Z("zone %d names record %u of %u", int(z), unsigned(index), unsigned(n)));
        }
    }
    // Catches a failure flagged by a read that none of the explicit checks returned on.
    if (SceneLoadFailed_Z()) ClearRecords();
}

// ---- Lookup and triggers -----------------------------------------------------------------

bool CameraZone_Z::GetCameraZoneData(const Vec3f& position, CameraZoneData_Z& data)
{
    // The zone held in data goes into GetZone, and the zone it reports is written back into data.
    long zone = data.m_Zone;
    if (!GetZone(position, zone)) return false;
    data.m_Zone = s32(zone);
    // A zone whose list was never read (a refused record) has no records.
    if (zone < 0 || zone >= m_ZoneLists.GetSize()) return false;
    const DynArray_Z<u16, 4, 1, 0>& list = m_ZoneLists[s32(zone)];
    const s32 k = list.GetSize();
    // A list longer than MAX_RECORDS is refused rather than cut short; data keeps the new zone but
    // its old count.
    if (k > CameraZoneData_Z::MAX_RECORDS) return false;
    data.m_Count = k;
    for (s32 i = 0; i < k; ++i) {
        // The indices are kept alongside the record copies so callers can address trigger flags by
        // record.
        data.m_Indices[i] = list[i];
        data.m_Records[i] = m_Records[list[i]];
    }
    data.m_CameraZone = CameraZone_ZHdl(GetHandle());
    return true;
}

u16 CameraZone_Z::GetTriggerFlag(long record) const
{
    // An index out of range reads as 0.
    return record >= 0 && record < m_Records.GetSize() ? m_Records[s32(record)].m_Flags : 0;
}

void CameraZone_Z::EnableTriggerFlag(long record, unsigned short bits)
{
    if (record >= 0 && record < m_Records.GetSize()) m_Records[s32(record)].m_Flags |= bits;
}

void CameraZone_Z::Reset()
{
    // Keeps the low 14 bits and clears the top two bits of every record's flags.
    for (CameraZoneRecord_Z& r : m_Records) r.m_Flags &= 0x3fff;
}

// ---- Placement ---------------------------------------------------------------------------

// The reader checked the record against the spline; a spline rebuilt since may hold less.
bool CameraZone_Z::RecordFits(const CameraZoneRecord_Z& r)
{
    return r.m_EdgeSpline < GetNbSplines() && r.m_Point < GetNbPoints();
}

bool CameraZone_Z::GetCameraZoneInterpol(const Vec3f& position, const Vec3f& look, const CameraZoneData_Z& data,
                                         CameraZoneInterpolData_Z& out)
{
    // More than two zones are blended by Interpol. Otherwise NoInterpol is used, and it works only
    // with exactly two zones.
    return GetNbZones() > 2 ? Interpol(position, look, data, out) : NoInterpol(position, data, out);
}

// Places a fixed camera from the first record. It looks for the border slot k of the triangular
// zone that holds the record's edge, then takes the next slot j. The camera stands at that
// segment's end or start, depending on its direction. For example, with border [7,4,9] and edge 4,
// k is 1, j is 2 and segment 9 is used; an edge that is not found gives k = 3 and j = 1.
bool CameraZone_Z::NoInterpol(const Vec3f&, const CameraZoneData_Z& data, CameraZoneInterpolData_Z& out)
{
    // 0 marks an unblended result; Interpol sets 1.
    out.m_Flag = 0;
    if (GetNbZones() != 2 || data.m_Count < 1) return false;
    const SplineZone* triangle = nullptr;
    for (s32 z = 0; z < 2 && !triangle; ++z)
        if (GetZoneRecord(z).m_Border.GetSize() == 3) triangle = &GetZoneRecord(z);
    if (!triangle) return false;
    const CameraZoneRecord_Z& r = data.m_Records[0];
    if (!RecordFits(r)) return false;
    s32 k = 0;
    while (k < 3 && triangle->m_Border[k] != r.m_EdgeSpline) ++k;
    const s32 j = (k + 1) % 3;
    if (triangle->m_Border[j] >= GetNbSplines()) return false;
    const Spline* s = GetSpline(triangle->m_Border[j]);
    out.m_Position = *GetPoint(triangle->IsForward(j) ? s->m_End : s->m_Start);
    out.m_Target = *GetPoint(r.m_Point);
    out.m_Fov = r.m_Fov + FOV_ADD;
    out.m_FarClip = r.m_FarClip;
    out.m_NearClip = r.m_NearClip;
    out.m_FogColor = r.m_FogColor;
    // Height and distance are measured between the placed points instead of being taken from the
    // record.
    out.m_Height = out.m_Position.y - out.m_Target.y;
    out.m_Distance = (out.m_Position - out.m_Target).GetNorm();
    return true;
}

bool CameraZone_Z::Interpol(const Vec3f& p, const Vec3f& l, const CameraZoneData_Z& data, CameraZoneInterpolData_Z& out)
{
    // The target is always the given look point.
    out.m_Flag = 1;
    out.m_Target = l;
    const s32 n = data.m_Count;
    // NOTE: without records there is no direction to stand along: no placement.
    if (n <= 0 || n > CameraZoneData_Z::MAX_RECORDS) return false;

    // Distances of the followed position to each record's edge, in the XZ plane.
    const Vec3f P = Flat(p);
    f32 d[CameraZoneData_Z::MAX_RECORDS];
    f32 S = 0.0f, invSum = 0.0f;
    s32 nbZero = 0;
    for (s32 i = 0; i < n; ++i) {
        const CameraZoneRecord_Z& r = data.m_Records[i];
        if (!RecordFits(r)) return false;
        const Spline* s = GetSpline(r.m_EdgeSpline);
        const Vec3f A = Flat(*GetPoint(s->m_Start)), B = Flat(*GetPoint(s->m_End));
        // t projects the position onto the edge and is clamped to the segment. For example, with A
        // = (0,0,0), direction (1,0,0), length 4, B = (4,0,0) and P = (6,0,3), t = 6 gives Q = B
        // and d = √13 ≈ 3.61.
        const f32 t = (P - A) * r.m_EdgeDir;
        const Vec3f Q = t > r.m_EdgeLength ? B : (t > 0.0f ? A + r.m_EdgeDir * t : A);
        d[i] = (Q - P).GetNorm();
        S += d[i];
        if (d[i] == 0.0f) ++nbZero;
        else invSum += 1.0f / d[i];
    }

    // Weights: the record nearer its edge weighs more.
    // NOTE: a record whose edge the position lies on takes the whole weight (shared equally
    // among several), where the plain formulas divide by zero.
    f32 w[CameraZoneData_Z::MAX_RECORDS];
    // For two records, (S - d)/S equals inverse-distance weighting: d = (1,3) gives (0.75, 0.25).
    // For three, d = (1,2,4) gives about (0.571, 0.286, 0.143).
    for (s32 i = 0; i < n; ++i) {
        if (n == 1) w[i] = 1.0f;
        else if (nbZero > 0) w[i] = d[i] == 0.0f ? 1.0f / f32(nbZero) : 0.0f;
        else if (n == 2) w[i] = (S - d[i]) / S;
        else w[i] = (1.0f / d[i]) / invSum;
    }

    f32 H = 0.0f, R = 0.0f, fov = 0.0f, farClip = 0.0f, nearClip = 0.0f, spare = 0.0f, fog = 0.0f;
    Vec3f U(0.0f, 0.0f, 0.0f), Fsum(0.0f, 0.0f, 0.0f);
    Color fogColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Stays FIX only if every record has the FIX bit, whatever its trigger bit; the weighted
    // average point is then used directly.
    u16 fixAll = CAMZONE_FLAG_FIX;
    for (s32 i = 0; i < n; ++i) {
        const CameraZoneRecord_Z& r = data.m_Records[i];
        const Vec3f F = *GetPoint(r.m_Point);
        Vec3f u;
        f32 h = r.m_Height, dist = r.m_Distance;
        // FIX takes effect only with its trigger bit clear. The camera then lies along the flat
        // direction from the look point to the fixed point, with height and distance measured from
        // the position. FOCUS, under the same rule, aims away from the point; other records turn
        // their edge direction by the yaw.
        if ((r.m_Flags & (CAMZONE_FLAG_FIX_TRIGGER | CAMZONE_FLAG_FIX)) == CAMZONE_FLAG_FIX) {
            u = Unit(Flat(F - l));
            h = F.y - p.y;
            dist = Flat(p - F).GetNorm();
        } else if ((r.m_Flags & (CAMZONE_FLAG_FOCUS_TRIGGER | CAMZONE_FLAG_FOCUS)) == CAMZONE_FLAG_FOCUS) {
            u = Unit(Flat(p - F));
        } else {
            u = TurnY(r.m_EdgeDir, r.m_Yaw - QUARTER_TURN);
        }
        H += w[i] * h;
        R += w[i] * dist;
        U += u * w[i];
        fov += w[i] * r.m_Fov;
        farClip += w[i] * r.m_FarClip;
        nearClip += w[i] * r.m_NearClip;
        spare += w[i] * r.m_Spare;
        fog += w[i] * r.m_Fog;
        fogColor.r += w[i] * r.m_FogColor.r;
        fogColor.g += w[i] * r.m_FogColor.g;
        fogColor.b += w[i] * r.m_FogColor.b;
        fogColor.a += w[i] * r.m_FogColor.a;
        Fsum += F * w[i];
        fixAll &= r.m_Flags & CAMZONE_FLAG_FIX;
    }
    out.m_Fov = fov + FOV_ADD;
    out.m_FarClip = farClip;
    out.m_NearClip = nearClip;
    out.m_Spare = spare;
    out.m_Fog = fog;
    out.m_FogColor = fogColor;
    out.m_Height = H;
    out.m_Distance = R;
    if (fixAll == CAMZONE_FLAG_FIX) {
        out.m_Position = Fsum;
        return true;
    }
    // NOTE: directions that cancel (to rounding) give no direction to stand along: no placement.
    Vec3f dir = Flat(U);
    // A squared length under 1e-10 means a flat length under 1e-5.
    if (dir.GetNorm2() < 1e-10f) return false;
    dir.Normalize();
    out.m_Position = p + dir * R;
    // The height is taken above the look point, not the position: for example, l.y = 2 and H = 3
    // give y = 5.
    out.m_Position.y = l.y + H;
    return true;
}
