// SplineZone_Z: a spline (kind 9, "SplineZone") whose segments are the borders of flat zones
// over the world's XZ plane, with a uniform grid listing per cell the zones that may cover
// it. Its one question is which zone holds a point (GetZone). The base of camera zones,
// occluders and cull masks, which add their data after this payload.
// Created by the class registry; zones, their index lists and the cells live in the main
// heap. GetZone allocates nothing. Main thread only.
#pragma once
#include "Move/Spline_Z.h"

HANDLE_CLASS_Z(SplineZone_Z)

// One zone: its outline as segment indices in order around it, and the height that chooses
// among stacked zones.
struct SplineZone {
    static constexpr int NB_ORIENTATION_BITS = 16;

    DynArray_Z<u16, 8, 1, 0> m_Border;              // segment indices
    DynArray_Z<u16, 1, 1, 0> m_Second;              // kept as loaded; read by no operation
    u16             m_Orientation = 0;              // bit k set: border segment k walked start to end
    u16             m_Kept = 0;                     // kept as loaded
    f32             m_Height;                       // the zone's level on y

    // Walk direction of border segment k; past the 16th, end to start.
    bool            IsForward(s32 k) const          { return k < NB_ORIENTATION_BITS && ((m_Orientation >> k) & 1); }
};

typedef DynArray_Z<u16, 8, 1, 0> SplineZoneCell_Z;

class SplineZone_Z : public Spline_Z {
    REGISTRY_CLASS_Z(SplineZone_Z, Spline_Z)
public:
                    SplineZone_Z();                 // kind 9, no zone, no grid
                    ~SplineZone_Z() override;
    // The spline, then the zones, the grid and its cells. A count beyond the record, a border
    // naming no segment or a cell naming no zone refuses the record (console message).
    void            Load(void** ppData) override;
    int             MarkHandles() override;

    // 1 with the index of the zone holding the point (x and z; y picks among stacked zones:
    // the one above it by the smallest positive height, else the first of the cell's list);
    // 0 with zone untouched when none holds it or the point is outside the grid.
    u32             GetZone(const Vec3f& point, long& zone);

    s32             GetNbZones() const              { return m_Zones.GetSize(); }
    const SplineZone& GetZoneRecord(s32 i) const    { return m_Zones[i]; }
    const Vec2f&    GetGridOrigin() const           { return m_Origin; }
    const Vec2f&    GetGridSecond() const           { return m_Second; }
    const Vec2f&    GetGridInvExtent() const        { return m_InvExtent; }
    s32             GetNbColumns() const            { return m_nColumns; }
    s32             GetNbRows() const               { return m_nRows; }
    const SplineZoneCell_Z& GetCell(s32 i) const    { return m_Cells[i]; }

protected:
    bool            ZoneHolds(const SplineZone& zone, const Vec3f& point);
    void            ClearZones();

    DynArray_Z<SplineZone, 32, 1, 0>        m_Zones;
    Vec2f           m_Origin = Vec2f(0.0f, 0.0f);   // x and z of the grid's lower corner
    Vec2f           m_Second = Vec2f(0.0f, 0.0f);   // stored with the grid; read by no operation
    Vec2f           m_InvExtent = Vec2f(0.0f, 0.0f);   // 1 / whole width along x and along z
    s32             m_nColumns = 0;                 // cells along x
    s32             m_nRows = 0;                    // cells along z
    DynArray_Z<SplineZoneCell_Z, 32, 1, 0>  m_Cells;   // cell (x, z) at x + z * columns
};
