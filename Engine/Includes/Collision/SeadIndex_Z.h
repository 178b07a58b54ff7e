// SeadIndex_Z: the voxel index of a patch surface. An oriented box in the surface's local
// space cut into nx x ny x nz voxels, each listing the patches that reach into it. A query
// marks the voxels it meets (SetZone: a sphere's cube; RayCast: a 3D grid walk along a
// segment) and gathers their patches in a bit set, read back in increasing order by
// GetIndexList, a batch at a time. Owned by its surface (created and read by its reader);
// the arrays live in the main heap and are sized once by Load: no query allocates. The
// marks, bits and cursor are scratch state of one query. Main thread only.
#pragma once
#include "Core/BitArray_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Primitives_Z.h"

// One voxel: its slice of the patch indices and the visit mark of the current query.
struct SeadVoxel_Z {
    s16             m_First = 0;
    s16             m_Count = 0;
    s16             m_Mark = 0;
};

class SeadIndex_Z : public HeapObject_Z {
public:
    static constexpr u32 VOXEL_SIZE = 6;            // bytes of one voxel in the record
    static constexpr u32 HEADER_SIZE = 88;

    // Outcodes of ClipLine.
    enum : u32 { OUT_X0 = 1, OUT_X1 = 2, OUT_Y0 = 4, OUT_Y1 = 8, OUT_Z0 = 16, OUT_Z1 = 32 };

                    SeadIndex_Z();                  // empty; counts and origin 0
                    ~SeadIndex_Z();

    // The record (big-endian): voxels, patch indices, the bit set, the 88-byte header.
    // NOTE: a record whose lists leave the patch indices, whose patch indices leave the bit
    // set, whose voxel count is not nx * ny * nz or that is truncated is refused: a console
    // message "SeadIndex : ...", the load bounds failed, the index left empty (it then
    // marks nothing). Answers whether it was kept.
    bool            Load(void** ppData);

    void            SetZone(const Vec3f& center, f32 radius);
    u8              RayCast(const Segment_Z& seg);
    u8              IsIntersect(const Segment_Z& seg) const;
    s16             GetIndexList(short* buffer, s16 capacity);

    // a and b in box coordinates shifted to [0, size]; 0 when both lie out on one side.
    u8              ClipLine(Vec3f& a, Vec3f& b) const;
    void            ClipLineX(Vec3f& point, const Vec3f& other, unsigned long& outcode) const;
    void            VoxelTrace(const Vec3i& start, const Vec3f& position, const Vec3i& delta, const Vec3f& dir);

    // Box coordinates of a surface-local point (centred on the origin).
    Vec3f           ToBox(const Vec3f& p) const;
    Vec3f           ToBoxDir(const Vec3f& d) const;
    unsigned long   OutCode(const Vec3f& p) const;
    s32             GetVoxelIndex(s32 x, s32 y, s32 z) const { return x + m_Counts.x * (z + m_Counts.z * y); }
    s32             GetNbPatches() const            { return m_Marked.GetSize(); }

    // The index as built (tests and the data kit's round trip).
    DynArray_Z<SeadVoxel_Z, 32, 1, 0>& GetVoxels()  { return m_Voxels; }
    DynArray_Z<short, 1, 1, 0>& GetPatchIndices()   { return m_PatchIndices; }
    BitArray_Z&     GetMarked()                     { return m_Marked; }
    u32             m_Unused = 0;                   // header word the index does not use
    Vec3f           m_CellSize;
    Vec3f           m_Origin;
    Vec3f           m_Axes[3];                      // rows: box coordinate k = (p - origin) . row k
    Vec3i           m_Counts;
    Vec3f           m_Size;                         // full extent; box coordinates in [-size/2, size/2]

private:
    void            ClearMarks();
    void            MarkVoxel(s32 x, s32 y, s32 z);
    void            Clear();

    DynArray_Z<SeadVoxel_Z, 32, 1, 0> m_Voxels;
    DynArray_Z<short, 1, 1, 0> m_PatchIndices;
    s32             m_Cursor = -1;
    BitArray_Z      m_Marked;
};
