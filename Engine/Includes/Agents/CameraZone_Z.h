// CameraZone_Z: a camera zone ("CameraZone" under "SplineZone", kind 12): a spline zone
// whose zones each own up to four camera records; given a followed position it finds the
// records of the zone holding it and blends them into one camera placement. A world keeps
// at most eight (World_Z::GetCameraZone).
// Created by the class registry; the records and the per-zone lists live in the main heap.
// The lookup and the blend allocate nothing: the caller keeps CameraZoneData_Z and
// CameraZoneInterpolData_Z on its stack. Main thread only.
#pragma once
#include "Move/SplineZone_Z.h"

#include "Agents/CameraZone_ZHdl.h"

// Record flags.
enum : u16 {
    CAMZONE_FLAG_FOCUS         = 0x0002,
    CAMZONE_FLAG_FIX           = 0x0004,
    CAMZONE_FLAG_FIX_TRIGGER   = 0x4000,
    CAMZONE_FLAG_FOCUS_TRIGGER = 0x8000,
};

// One camera record, 72 bytes on disc, kept as read.
struct CameraZoneRecord_Z {
    static constexpr u32 DISK_SIZE = 72;

    f32             m_Yaw = 0.0f;                   // turns the edge direction in edge mode
    f32             m_Fov = 0.0f;                   // 5 degrees are added when used
    f32             m_Height = 0.0f;                // above the look point
    f32             m_Distance = 0.0f;              // horizontal, from the followed position
    f32             m_Fog = 0.0f;
    f32             m_FarClip = 0.0f;
    f32             m_NearClip = 0.0f;
    f32             m_Spare = 0.0f;                 // blended, read by no engine code
    Color           m_FogColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    u16             m_Flags = 0;
    u16             m_EdgeSpline = 0;               // the zone edge the record belongs to
    u16             m_Point = 0;                    // fix or focus point, target of the fixed layout
    u16             m_Reserved = 0;
    f32             m_EdgeLength = 0.0f;            // XZ length of the edge, stored by the tools
    Vec3f           m_EdgeDir = Vec3f(0.0f, 0.0f, 0.0f);   // XZ unit direction of the edge
};

// The result of a zone lookup.
struct CameraZoneData_Z {
    static constexpr s32 MAX_RECORDS = 4;

    s32             m_Zone = -1;                    // zone of the spline zone holding the position
    CameraZone_ZHdl m_CameraZone;
    s32             m_Count = 0;                    // 0 to 4
    s32             m_Indices[MAX_RECORDS] = {};    // into the zone object's master records
    CameraZoneRecord_Z m_Records[MAX_RECORDS];      // copies
};

// A blended placement.
struct CameraZoneInterpolData_Z {
    u8              m_Flag = 0;                     // 1 from the blend, 0 from the fixed layout
    Vec3f           m_Target;                       // where to look
    Vec3f           m_Position;                     // where to stand
    f32             m_Fov, m_FarClip, m_NearClip, m_Spare;
    Color           m_FogColor;
    f32             m_Height, m_Distance, m_Fog;
};

class CameraZone_Z : public SplineZone_Z {
    REGISTRY_CLASS_Z(CameraZone_Z, SplineZone_Z)
public:
    static constexpr f32 FOV_ADD = 0.0872665f;      // 5 degrees

                    CameraZone_Z();                 // kind 12, no record, no list
                    ~CameraZone_Z() override;
    // The spline zone, then u32 n and n records, then u32 m (one per zone) lists of u32 k and
    // k u16 record indices. A record naming no segment or point, a list count other than
    // the zone count or an index naming no record refuses the record (console message).
    void            Load(void** ppData) override;

    // The records of the zone holding the position; false when none holds it or its list
    // has more than four entries.
    bool            GetCameraZoneData(const Vec3f& position, CameraZoneData_Z& data);
    // The blend (more than 2 zones) or the fixed layout (otherwise); false when neither
    // gives a placement.
    bool            GetCameraZoneInterpol(const Vec3f& position, const Vec3f& look, const CameraZoneData_Z& data,
                                          CameraZoneInterpolData_Z& out);
    bool            Interpol(const Vec3f& position, const Vec3f& look, const CameraZoneData_Z& data,
                             CameraZoneInterpolData_Z& out);
    bool            NoInterpol(const Vec3f& position, const CameraZoneData_Z& data, CameraZoneInterpolData_Z& out);

    // Triggers in the master records; an index outside them: 0, nothing set.
    u16             GetTriggerFlag(long record) const;
    void            EnableTriggerFlag(long record, unsigned short bits);
    void            Reset();                        // every flag AND 0x3fff

    s32             GetNbRecords() const            { return m_Records.GetSize(); }
    const CameraZoneRecord_Z& GetRecord(s32 i) const { return m_Records[i]; }
    s32             GetNbZoneLists() const          { return m_ZoneLists.GetSize(); }
    const DynArray_Z<u16, 4, 1, 0>& GetZoneList(s32 zone) const { return m_ZoneLists[zone]; }

private:
    void            ClearRecords();
    bool            RecordFits(const CameraZoneRecord_Z& r);

    DynArray_Z<CameraZoneRecord_Z, 8, 1, 0>           m_Records;
    DynArray_Z<DynArray_Z<u16, 4, 1, 0>, 8, 1, 0>     m_ZoneLists;
};
