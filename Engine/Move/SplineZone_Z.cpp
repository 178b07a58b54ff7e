// Spline zones: the zone and grid records after the spline, and the point-in-zone lookup
// (a ray towards -x over the chords of the border segments, in x and z).
#include "Move/SplineZone_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cmath>
#include <cstdio>

namespace {

// Passed to SceneLoadCheckCount_Z as the per-item byte size, the way a point uses 12 and a u16
// index uses 2, so that a zone count whose smallest possible records could not fit is refused
// before SetSize.
constexpr u64 MIN_ZONE_BYTES = 16;      // two empty lists, orientation, kept word, height

// The grid coordinate of a scaled distance from the origin.
// NOTE: a coordinate is outside when it is negative or not below the count; the low 16 bits
// of the original conversion would wrap points far outside back into the grid.
bool CellCoord(f32 scaled, s32 count, s32& out)
{
    // Flooring before the range check rounds negative scaled values down. For a count of 4: 3.7
    // gives cell 3, -0.2 floors to -1 and is outside, and 4.0 is not below 4 and is outside. With
    // a count of 0, every value is outside.
    const f32 f = std::floor(scaled);
    if (!(f >= 0.0f) || f >= f32(count)) return false;   // NaN too
    out = s32(f);
    return out < count;
}

} // namespace

SplineZone_Z::SplineZone_Z() { m_Type = OBJECT_SPLINEZONE; }

SplineZone_Z::~SplineZone_Z() { ClearZones(); }

// Zeroing the grid size makes CellCoord refuse every point, so GetZone answers 0 after a clear or
// a failed load.
void SplineZone_Z::ClearZones()
{
    m_Cells.Flush();
    m_Zones.Flush();
    m_nColumns = m_nRows = 0;
}

int SplineZone_Z::MarkHandles() { return Spline_Z::MarkHandles(); }

// The spline part is loaded first, so border indices can be checked against its segment count.
// Each failure clears both the zones and the spline through fail, so no partial zone set stays
// next to the spline.
void SplineZone_Z::Load(void** ppData)
{
    ClearZones();
    Spline_Z::Load(ppData);
    if (SceneLoadFailed_Z()) return;
    char who[32];
    snprintf(who, sizeof(who), "SplineZone %08X", m_Name.m_ID);
    auto fail = [&](const char* why) {
        SceneLoadFail_Z(ppData, who, why);
        ClearZones();
        ClearContent();
    };

    u32 nbZones;
    Sys_Z::Read(ppData, nbZones);
    if (!SceneLoadCheckCount_Z(ppData, nbZones, MIN_ZONE_BYTES, who, "zone")) return fail("zone count");
    m_Zones.SetSize(s32(nbZones));
    const u32 nbSegments = u32(GetNbSplines());
    for (s32 z = 0; z < s32(nbZones); ++z) {
        SplineZone& zone = m_Zones[z];
        u32 n;
        Sys_Z::Read(ppData, n);
        if (!SceneLoadCheckCount_Z(ppData, n, 2, who, "border segment")) return fail("border count");
        zone.m_Border.SetSize(s32(n));
        for (u16& s : zone.m_Border) {
            Sys_Z::Read(ppData, s);
            // A border index must name a loaded segment, because ZoneHolds follows these indices
            // into the segment array.
            if (s >= nbSegments) {
                return fail(SceneLoadWhy_Z("zone %d names segment %u of %u", int(z), unsigned(s), nbSegments));
            }
        }
        Sys_Z::Read(ppData, n);
        if (!SceneLoadCheckCount_Z(ppData, n, 2, who, "second index")) return fail("second list count");
        zone.m_Second.SetSize(s32(n));
        for (u16& s : zone.m_Second) Sys_Z::Read(ppData, s);
        Sys_Z::Read(ppData, zone.m_Orientation);
        Sys_Z::Read(ppData, zone.m_Kept);
        Sys_Z::Read(ppData, zone.m_Height);
    }

    // Origin, the m_Second pair and InvExtent are 2D values in x and z. Origin.y is the z origin
    // that GetZone subtracts from point.z.
    Sys_Z::Read(ppData, m_Origin.x);
    Sys_Z::Read(ppData, m_Origin.y);
    Sys_Z::Read(ppData, m_Second.x);
    Sys_Z::Read(ppData, m_Second.y);
    Sys_Z::Read(ppData, m_InvExtent.x);
    Sys_Z::Read(ppData, m_InvExtent.y);
    s32 columns, rows;
    Sys_Z::Read(ppData, columns);
    Sys_Z::Read(ppData, rows);
    // Negative sizes are refused before the product. The product is taken in u64, so 70000 x 70000
    // cells reaches the count check as 4.9e9 instead of a wrapped 32-bit value.
    if (columns < 0 || rows < 0) {
        return fail(SceneLoadWhy_Z("grid of %d x %d cells", int(columns), int(rows)));
    }
    const u64 nbCells = u64(columns) * u64(rows);
    if (!SceneLoadCheckCount_Z(ppData, nbCells, 4, who, "grid cell")) return fail("cell count");
    m_nColumns = columns;
    m_nRows = rows;
    m_Cells.SetSize(s32(nbCells));
    for (s32 c = 0; c < s32(nbCells); ++c) {
        u32 n;
        Sys_Z::Read(ppData, n);
        if (!SceneLoadCheckCount_Z(ppData, n, 2, who, "cell zone")) return fail("cell list count");
        m_Cells[c].SetSize(s32(n));
        for (u16& z : m_Cells[c]) {
            Sys_Z::Read(ppData, z);
            // A cell entry must name a loaded zone; GetZone still skips any index past the zone
            // array.
            if (z >= nbZones) {
                return fail(SceneLoadWhy_Z("cell %d names zone %u of %u", int(c), unsigned(z), nbZones));
            }
        }
    }
    // This catches read failures that no count check covered, such as data running out during the
    // trailing fields.
    if (SceneLoadFailed_Z()) {
        ClearZones();
        ClearContent();
    }
}

// Runs an even-odd test in x and z. Each border segment adds one straight edge, from the previous
// far end v to this segment's far end w, chosen by IsForward. The polygon closes only when the
// last far end meets the first segment's near end. For example, the point (0,0,0) and the edge
// (-1,?,-1) to (-1,?,1) give one crossing.
bool SplineZone_Z::ZoneHolds(const SplineZone& zone, const Vec3f& point)
{
    const s32 nbBorder = zone.m_Border.GetSize();
    const s32 nbSegments = GetNbSplines();
    if (nbBorder == 0) return false;
    auto segment = [&](s32 k) -> const Spline* {
        const s32 s = zone.m_Border[k];
        return s < nbSegments ? GetSpline(s) : nullptr;   // the segments may have been rebuilt
    };
    const Spline* s0 = segment(0);
    if (!s0) return false;
    Vec3f v = *GetPoint(zone.IsForward(0) ? s0->m_Start : s0->m_End);
    u32 crossings = 0;
    for (s32 k = 0; k < nbBorder; ++k) {
        const Spline* s = segment(k);
        if (!s) return false;
        const Vec3f w = *GetPoint(zone.IsForward(k) ? s->m_End : s->m_Start);
        const Vec3f& A = w.z < v.z ? w : v;
        const Vec3f& B = w.z < v.z ? v : w;
        // The half-open z range (A.z, B.z] counts a vertex lying exactly at point.z once for the
        // two edges that meet there.
        if (A.z < point.z && point.z <= B.z) {
            if (A.x < point.x && B.x < point.x) {
                ++crossings;
            } else if (((A.x <= point.x && point.x <= B.x) || (B.x <= point.x && point.x <= A.x)) && B.z != A.z) {
                if (A.x + (point.z - A.z) * (B.x - A.x) / (B.z - A.z) < point.x) ++crossings;
            }
        }
        v = w;
    }
    // An odd crossing count means the point is inside.
    return crossings & 1;
}

// The column is floor(columns * InvExtent.x * (x - Origin.x)). With 8 columns, InvExtent.x 0.01,
// Origin.x 100 and x 150, the column is 4. Cells are stored row by row. The first zone that holds
// the point is taken, and only a later one whose height is above the point and nearer replaces it.
// The result is the nearest zone above the point, or the first holding one if none is above. zone
// is left untouched when 0 is returned.
u32 SplineZone_Z::GetZone(const Vec3f& point, long& zone)
{
    s32 cx, cz;
    if (!CellCoord(f32(m_nColumns) * (m_InvExtent.x * (point.x - m_Origin.x)), m_nColumns, cx)) return 0;
    if (!CellCoord(f32(m_nRows) * (m_InvExtent.y * (point.z - m_Origin.y)), m_nRows, cz)) return 0;
    const SplineZoneCell_Z& cell = m_Cells[cx + cz * m_nColumns];
    f32 best = FAR_DISTANCE;
    bool found = false;
    for (u16 z : cell) {
        if (z >= m_Zones.GetSize()) continue;
        const SplineZone& candidate = m_Zones[z];
        if (!ZoneHolds(candidate, point)) continue;
        const f32 h = candidate.m_Height - point.y;
        const bool nearerAbove = 0.0f < h && h < best;
        if (!found || nearerAbove) {
            zone = z;
            found = true;
            if (nearerAbove) best = h;
        }
    }
    return found ? 1 : 0;
}
