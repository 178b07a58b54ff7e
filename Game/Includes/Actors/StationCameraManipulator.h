// StationCameraManipulator: the common part of the camera manipulators that move their camera
// from a start placement to an end placement with an eased motion after a short wait (the
// menu camera between its stations, the focus camera turning its aim). At the arrival it
// tells the game's first camera agent and the logic agent (message 175) and stops. Not a
// class of the registry of its own: its derived classes are. Main heap; main thread.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

class Camera_Z;
class Node_Z;
class World_Z;

class StationCameraManipulator : public CameraEngineZone_Z {
public:
    static constexpr f32 END_PARAM = -1612.0f;      // message 175's parameter

    // Guards of the viewport and the camera node, then BeginUpdate, then one step of the move.
    void            Update(f32 dt) override;

    const Vec3f&    GetCurrentTarget() const        { return m_CurrentTarget; }
    const Vec3f&    GetCurrentPosition() const      { return m_CurrentPos; }
    f32             GetTimer() const                { return m_fTimer; }
    bool            IsWaiting() const               { return m_bWaiting != 0; }

protected:
    // waitTime before the move starts, moveTime for the move; a pending wait at start or not.
    // updateNode: each step also updates the camera node's world placement.
    StationCameraManipulator(f32 waitTime, f32 moveTime, u8 waiting, bool updateNode);

    static Camera_Z* CameraOf(Node_Z* node);
    // The camera zone's field of view and clips at the end placement, when a zone answers.
    void            TakeZoneLens(World_Z* world, Camera_Z* camera);
    // The first part of an update, on the camera node: false ends the update there.
    virtual bool    BeginUpdate(Node_Z& node) = 0;

    Vec3f           m_StartTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_EndTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_CurrentTarget = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_StartPos = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_EndPos = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f           m_CurrentPos = Vec3f(0.0f, 0.0f, 0.0f);
    u8              m_bFirstUpdate = 1;
    f32             m_fTimer = 0.0f;
    u8              m_bWaiting;

private:
    const f32       m_fWaitTime;
    const f32       m_fMoveTime;
    const bool      m_bUpdateNode;
};
