// DrawInfo_Z: the drawing context of one viewport draw, built on the stack by
// Renderer_Z::Draw and handed to every draw routine: the viewport, the camera, the node being
// drawn with its light, fog, matrices and clip flags, the point lights touching it and the
// ones programmed for it. Its fixed arrays keep the pass free of allocation (about 2.6 KB).
// OmniStruct: one point light as an object's draw code prepares it for SetOmni.
#pragma once
#include "Types.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/BaseObject_ZHdl.h"

class Viewport_Z;
class Camera_Z;
class Node_Z;
class Light_Z;
class HFog_Z;
class SurfaceCache_Z;

struct OmniStruct {
    Vec3f           m_Position;                     // in the space of the matrix given to SetOmni
    f32             m_Scale;                        // the attenuation scale c
    Vec3f           m_Color;                        // 0 to 1
    f32             m_SqRadius;                     // distance of brightness 1, squared
};

class DrawInfo_Z {
public:
    static constexpr int MAX_LIGHTS = 64;           // touching lights and prepared point lights

    // The fields a fresh context has at zero; the others are written before they are read.
                    DrawInfo_Z() = default;
                    DrawInfo_Z(const DrawInfo_Z&) = delete;
    DrawInfo_Z&     operator=(const DrawInfo_Z&) = delete;

    Viewport_Z*     m_pViewport = nullptr;
    long            m_nViewportIndex = 0;           // 0..3 player viewports, 4 the overlay
    Camera_Z*       m_pCamera = nullptr;
    Node_Z*         m_pCameraNode = nullptr;
    Node_Z*         m_pNode = nullptr;              // node being drawn
    Light_Z*        m_pLight = nullptr;
    HFog_Z*         m_pFog = nullptr;
    u32             m_nClipFlags = 0;               // CLIP_* of the current object
    Mat4x4          m_LocalToCamera;                // node world matrix followed by world to camera
    Mat4x4          m_WorldToCamera;                // the camera node's inverse world matrix
    Sphere_Z        m_CameraSphere;                 // current object's sphere in camera space
    Vec2f           m_ProjectedTarget = VEC2F_NULL; // camera target on screen
    Node_Z*         m_pTouchingLights[MAX_LIGHTS];  // omni nodes whose sphere meets the object's
    long            m_nNbTouchingLights = 0;
    OmniStruct      m_PointLights[MAX_LIGHTS];      // filled by the object's draw code
    long            m_nNbPointLights = 0;
    long            m_nNbProgrammedLights = 0;      // of them, programmed with SetOmni (at most 3)
    long            m_nLevelOfDetail = 0;
    Vec3f*          m_pNormals = nullptr;           // current object's transformed arrays
    Vec3f*          m_pPositions = nullptr;
    SurfaceCache_Z* m_pSurfaceCache = nullptr;
    BaseObject_ZHdl m_Surface;                      // the surface being drawn; released with the context
};
