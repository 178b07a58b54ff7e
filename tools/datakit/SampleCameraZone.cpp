#include "SampleParts.h"
#include "PathWriters.h"

// The ramp's camera zone: three zones over x in [-3.5, 0.5] along the slope, the foot z in
// [-3.75, -2], the middle [-4.75, -3.75] and the top [-6, -4.75]; "Plot1" (z = -1.5) stays
// outside. At the foot the camera stands behind the dog (+z) and above it, in the middle
// behind and to the right, on the top at the fixed point (2, 2.5, -4) beside the ramp. The
// foot is deep enough for a capture with a step of 1 to paint points between its outlines.
void AddSampleCameraZone(std::vector<SceneRecord>& records)
{
    CameraZoneFileRecord zone;
    zone.zone = PolygonZones({{-3.5f, 0.0f, -2.0f}, {0.5f, 0.0f, -2.0f}, {-3.5f, 0.0f, -3.75f}, {0.5f, 0.0f, -3.75f},
                              {-3.5f, 0.0f, -4.75f}, {0.5f, 0.0f, -4.75f}, {-3.5f, 0.0f, -6.0f}, {0.5f, 0.0f, -6.0f},
                              {2.0f, 2.5f, -4.0f}},
                             {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}}, 10.0f);
    // Segments: 0 the foot's front edge (+x), 2 its back edge (-x), 4 the middle's right side
    // (-z), 6 its left side (+z); an edge record turns its edge by (yaw - 90 degrees).
    auto record = [](uint16_t edge, float yaw, float distance, float height, uint16_t flags = 0) {
        CameraZoneCamRecord r;
        r.edgeSpline = edge;
        r.yaw = yaw;
        r.distance = distance;
        r.height = height;
        r.flags = flags;
        r.point = 8;
        r.fov = 0.75f;
        r.farClip = 60.0f;
        r.nearClip = 0.5f;
        return r;
    };
    const float pi = 3.14159265f;
    zone.records = {record(0, 0.0f, 3.5f, 2.25f),      record(2, pi, 3.5f, 2.25f),
                    record(4, -pi / 4.0f, 3.5f, 2.2f), record(6, 3.0f * pi / 4.0f, 3.5f, 2.2f),
                    record(0, 0.0f, 0.0f, 0.0f, 0x0004)};
    zone.lists = {{0, 1}, {2, 3}, {4}};
    WriteCameraZone(AddSampleRecord(records, "CameraZone", "SampleCameraZone"), "SampleCameraZone",
                    PathHead(KIND_CAMERAZONE, {{-1.0f, 0.0f, -1.0f}, 6.0f}), zone);
}
