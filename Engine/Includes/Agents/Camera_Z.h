// Camera_Z: the object a camera node carries (kind 7, "Camera"). It holds the viewing
// parameters and a target point, and turns its node toward the target each time the node
// is updated. Camera engines, the user camera and the cut-scene tracks steer a camera only
// by writing these fields and the node's translation. Created by the class registry.
#pragma once
#include "Render/Object_Z.h"
#include "Render/Node_ZHdl.h"

HANDLE_CLASS_Z(Camera_Z)

class Camera_Z : public Object_Z {
    REGISTRY_CLASS_Z(Camera_Z, Object_Z)
public:
    static constexpr f32 DEFAULT_FOV  = 0.8726646f;    // 50 degrees
    static constexpr f32 DEFAULT_NEAR = 1.0f;
    static constexpr f32 DEFAULT_FAR  = 60.0f;

                    Camera_Z();                     // kind 7, flag 0x20, unit sphere at the origin
                    ~Camera_Z() override;
    // Object part, then fov and roll (f32), then the target node link (name id).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the target link -> handle (or null)
    int             MarkHandles() override;
    void            UpdateObject(Node_Z* node, ObjectDatas_Z* data) override;   // looks at the target
    void            Draw(DrawInfo_Z&, ObjectDatas_Z*) override {}             // never drawn

    void            SetTarget(const Vec3f& t)       { m_Target = t; }
    Vec3f&          GetTarget()                     { return m_Target; }
    void            SetTargetNode(const Node_ZHdl& n) { m_TargetNode = n; }
    Node_ZHdl&      GetTargetNode()                 { return m_TargetNode; }
    void            SetFov(float f)                 { m_fFov = f; }
    f32             GetFov() const                  { return m_fFov; }
    void            SetRoll(float r)                { m_fRoll = r; }
    f32             GetRoll() const                 { return m_fRoll; }
    // NOTE: the clipping distances are the frustum's near and far; they live here until the
    // renderer's Frustrum_Z joins the camera.
    void            SetNearClip(float n)            { m_fNear = n; }
    f32             GetNearClip() const             { return m_fNear; }
    void            SetFarClip(float f)             { m_fFar = f; }
    f32             GetFarClip() const              { return m_fFar; }
    void            SetFog(float f)                 { m_fFog = f; }
    f32             GetFog() const                  { return m_fFog; }
    void            SetFogColor(const Vec3f& c)     { m_FogColor = c; }
    const Vec3f&    GetFogColor() const             { return m_FogColor; }

private:
    f32             m_fNear = DEFAULT_NEAR;
    f32             m_fFar = DEFAULT_FAR;
    f32             m_fFov = DEFAULT_FOV;
    f32             m_fRoll = 0.0f;
    Vec3f           m_Target{0.0f, 0.0f, -1.0f};
    Node_ZHdl       m_TargetNode;
    Vec3f           m_FogColor{0.0f, 0.0f, 0.0f};
    f32             m_fFog = 0.0f;
};
