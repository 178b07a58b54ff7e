// InteractionCameraManipulator: the camera that takes over from the follow camera while the
// dog searches an interactive object. It glides in 2.0 s from the present view to the point
// of the object's camera path nearest the dog, looking at the object at that point's
// height, blending field of view and clip distances to the object's (or the zone's), then
// tells the game's first camera agent and the logic agent (message 175) and stops. Created
// by the class registry (the search logic's camera agent), main heap; main thread.
#pragma once
#include "Agents/CameraEngineZone_Z.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Move/Spline_Z.h"

HANDLE_CLASS_Z(InteractionCameraManipulator)

class InteractionCameraManipulator : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(InteractionCameraManipulator, CameraEngineZone_Z)
public:
    static constexpr f32 MOVE_TIME = 2.0f;
    static constexpr f32 END_PARAM = -1612.0f;      // message 175's parameter
    static constexpr f32 ZONE_VALUE = -1.0f;        // an object's camera value taken from the zone
    static constexpr unsigned long NEAREST_STEPS = 8;

                    InteractionCameraManipulator();
                    ~InteractionCameraManipulator() override;
    int             MarkHandles() override;
    void            Reset() override;               // the zone camera's
    void            Update(f32 dt) override;
    // The object searched, the node framed (the dog's) and whether to glide (1) or cut (0);
    // nothing without an object.
    void            SetDatas(InteractiveObjectAgentHdl object, Node_ZHdl node, char animated);
    void            InitCamera();

    const Vec3f&    GetEndPosition() const          { return m_EndPos; }
    const Vec3f&    GetEndTarget() const            { return m_EndTarget; }
    const Vec3f&    GetCurrentPosition() const      { return m_CurPos; }
    const Vec3f&    GetCurrentTarget() const        { return m_CurTarget; }
    f32             GetEndFov() const               { return m_fEndFov; }
    f32             GetEndFar() const               { return m_fEndFar; }
    f32             GetEndNear() const              { return m_fEndNear; }
    f32             GetTimer() const                { return m_fTimer; }
    bool            HasPath() const                 { return m_Path.IsValid(); }

private:
    Vec3f           m_StartTarget{0.0f, 0.0f, 0.0f}, m_EndTarget{0.0f, 0.0f, 0.0f}, m_CurTarget{0.0f, 0.0f, 0.0f};
    Vec3f           m_StartPos{0.0f, 0.0f, 0.0f}, m_EndPos{0.0f, 0.0f, 0.0f}, m_CurPos{0.0f, 0.0f, 0.0f};
    f32             m_fStartFov = 0.0f, m_fEndFov = 0.0f, m_fCurFov = 0.0f;
    f32             m_fStartFar = 0.0f, m_fEndFar = 0.0f, m_fCurFar = 0.0f;
    f32             m_fStartNear = 0.0f, m_fEndNear = 0.0f, m_fCurNear = 0.0f;
    u8              m_bInitRequest = 1;
    f32             m_fTimer = 0.0f;
    InteractiveObjectAgentHdl m_Object;
    Spline_ZHdl     m_Path;
    Node_ZHdl       m_FramedNode;
    u8              m_bAnimated = 1;
    u8              m_bEndSet = 0;                  // the end values were given once
};
