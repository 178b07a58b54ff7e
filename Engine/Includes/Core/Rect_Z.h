// Rect_Z: a rectangle of grid cells: first column, first row, end column, end row (the
// ends are not included). Plain value; allocates nothing.
#pragma once
#include "Types.h"

struct Rect_Z {
    s32         m_MinX = 0;     // first column
    s32         m_MinZ = 0;     // first row
    s32         m_MaxX = 0;     // end column (excluded)
    s32         m_MaxZ = 0;     // end row (excluded)

    bool        IsEmpty() const                     { return m_MaxX <= m_MinX || m_MaxZ <= m_MinZ; }
    bool        operator==(const Rect_Z& r) const
    {
        return m_MinX == r.m_MinX && m_MinZ == r.m_MinZ && m_MaxX == r.m_MaxX && m_MaxZ == r.m_MaxZ;
    }
    bool        operator!=(const Rect_Z& r) const   { return !(*this == r); }
};
