// SplineCamera_Z: the hub's follow camera, the engine's zone camera with one addition: while a
// teleport volume moves the dog (snap flag) it looks at its camera zone's look-at point, and
// once the teleport is over (release flag) it returns to its base's look-at as soon as the two
// are within RELEASE_DISTANCE. In a frame whose followed position lies in no camera zone it
// holds still. Created by the class registry (its agent's Init), main heap; updated in the
// camera group on the main thread; allocates nothing while it runs.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(SplineCamera_Z)

class SplineCamera_Z : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(SplineCamera_Z, CameraEngineZone_Z)
public:
    static constexpr f32 RELEASE_DISTANCE = 0.01f;

                    SplineCamera_Z() = default;
                    ~SplineCamera_Z() override = default;
    void            Reset() override;               // the zone camera's; the flags are kept
    void            Update(f32 dt) override;
    void            Freeze(char) override           {}

    // The teleport volume writes these (1 at a teleport's start and end).
    void            SetSnap(u8 on)                  { m_bSnap = on; }
    void            SetRelease(u8 on)               { m_bRelease = on; }
    u8              GetSnap() const                 { return m_bSnap; }
    u8              GetRelease() const              { return m_bRelease; }
    // 1 once a zone has placed the camera (or the start placement has been made).
    u8              IsPlaced() const                { return m_bPlaced; }

private:
    // Before any zone has placed the camera: a view of the followed character from the
    // nearest placement a zone gives, so that the first frames are never empty sky.
    void            PlaceOutsideZones();

    u8              m_bSnap = 0;
    u8              m_bRelease = 0;
    u8              m_bPlaced = 0;
};
