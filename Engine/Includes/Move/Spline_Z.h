// Spline_Z: a spline object (kind 2, "Spline"): a chain of cubic Bezier segments over one
// shared point array. Used through its track: the segments ordered into one chain, each
// measured by eight chords, their sum kept as the best length; positions are asked for as a
// ratio 0..1 of that length, and every ratio goes through the chords, never through an exact
// arc length. Worlds carry splines on nodes (paths, laps, tracks, zone outlines); movers build
// their own from points (BuildSpline).
// Created by the class registry or by code; the two arrays live in the main heap. Building
// and measuring allocate; evaluation never does and never changes the spline. Main thread only.
#pragma once
#include "Render/Object_Z.h"
#include "Render/Node_Z.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(Spline_Z)

class Bitmap_Z;

// Object flag set by BuildTrack when the first and last segments of a track of three or
// more share a point.
enum : u16 { SPLINE_FLAG_CLOSED_TRACK = OBJFLAG_SPLINE_TRACK2 };

// One chord sample of a segment: the curve from t = k/8 to t = (k+1)/8 as a straight line.
struct SplineChord {
    Vec3f           m_From;
    Vec3f           m_To;
    f32             m_Length;
};

// One segment: 248 bytes, the same in memory and in the resource.
struct Spline {
    static constexpr int NB_CHORDS = 8;
    static constexpr int DISK_SIZE = 248;

    s32             m_Start;                        // point index, on the curve (P0)
    s32             m_End;                          // point index, on the curve (P3)
    s32             m_OutHandle;                    // P1
    s32             m_InHandle;                     // P2
    u32             m_Unused;                       // kept as loaded
    f32             m_Length;                       // sum of the chord lengths
    SplineChord     m_Chords[NB_CHORDS];
};
static_assert(sizeof(Spline) == Spline::DISK_SIZE, "a segment record is 248 bytes");

// The point lists BuildSpline takes.
typedef DynArray_Z<Vec3f, 8, 1, 0> SplinePointArray_Z;

class Spline_Z : public Object_Z {
    REGISTRY_CLASS_Z(Spline_Z, Object_Z)
public:
    static constexpr f32 FAR_DISTANCE = 99999997952.0f;   // 1e11 as f32: "no point yet"

                    Spline_Z();                     // kind 2, flag 0x20, empty, best length 0
                    ~Spline_Z() override;
    // The object head, then points, segments, four kept words and the best length. A count
    // beyond the record or an index naming no point refuses the record (console message).
    void            Load(void** ppData) override;

    // Building. Fewer than two points (or too few offsets) leave an empty spline.
    void            BuildSpline(const SplinePointArray_Z& points);
    void            BuildSpline(const SplinePointArray_Z& points, const SplinePointArray_Z& offsets);
    void            CalcLength(long segment);       // chords and length of one segment
    void            CalcLengthOfBestSpline();       // best length = sum of the segment lengths
    void            BuildTrack(char throughBranches);                // only while the best length is 0
    void            SortSplinesIntoBestSpline(char throughBranches); // the ordering step of BuildTrack

    f32             GetBestLength() const           { return m_BestLength; }
    s32             GetNbSplines() const            { return m_Splines.GetSize(); }
    s32             GetNbPoints() const             { return m_Points.GetSize(); }
    Vec3f*          GetPoint(long i)                { return &m_Points[int(i)]; }    // no range check
    Spline*         GetSpline(long i)               { return &m_Splines[int(i)]; }   // no range check
    const u32*      GetKeptWords() const            { return m_Words; }

    // Evaluation by ratio of the best length. An empty spline leaves the output as it was
    // and answers 0 (GetDirectionOnTrack: -1); a negative ratio gives the first point.
    s32             GetSplineId(float ratio);       // -1 below 0, the last index above 1
    f32             GetValueOnTrack(float ratio, Vec3f& pos);        // distance into the segment
    f32             GetValueOnTrack(const Node_ZHdl& node, float ratio, Vec3f& pos);
    f32             GetDirectionOnTrack(float ratio, Vec3f& dir);    // the chord secant, not unit
    f32             GetValueOutTrack(float ratio, Vec3f& pos);       // straight beyond the ends
    // Forward-only cursor by distance; segment < 0 resets it. A distance at or past the end
    // gives the end point.
    void            GetPos(long& segment, float& segmentStart, float distance, Vec3f& pos);
    void            GetParam(long segment, Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d);
    static f32      CalcSplineLen(Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d, float t);
    f32             GetTrackRatioFromNearestPoint(Vec3f point, float& distance, unsigned long& segment,
                                                  Vec3f& direction, long first, long last, unsigned long steps);

    // Bakes the node's world matrix into the points, chords, lengths and bounding sphere.
    // NOTE: only once: a second call would carry the spline a second time, so it does nothing
    // until the spline is loaded or built again.
    void            LocalToWorld(const Node_ZHdl& node);
    bool            IsInWorld() const               { return m_bInWorld; }

    // The chord of every whole segment as a black line, x and z mapped into the bitmap.
    virtual void    DrawBitmap(Bitmap_Z* bitmap, const Sphere_Z& bounds, const Vec2f& scale);

protected:
    // The segment and the distance into it for a ratio (the first segment for a negative one).
    s32             FindSegment(float ratio, f32& into) const;
    // The curve parameter of a distance into a segment, linear within each chord.
    static f32      ParamOfDistance(const Spline& s, f32 into);
    void            Coefficients(s32 segment, Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d) const;
    Vec3f           Eval(s32 segment, f32 t) const;
    void            ClearContent();                 // both arrays empty, best length 0

    DynArray_Z<Vec3f, 32, 1, 0>     m_Points;
    DynArray_Z<Spline, 32, 1, 0>    m_Splines;
    u32             m_Words[4];                     // kept as loaded; read by no operation
    f32             m_BestLength = 0.0f;
    bool            m_bInWorld = false;
};
