// Viewport_Z: one rectangle of the screen with the world it shows, the camera node it shows
// it from, its own height-fog object and the draw manipulators (3D layers, HUD, cursors)
// sorted by ascending draw order. Draw fixes the order of a viewport's passes; the static
// SphereVsFrustrum tests are the culling test of every draw.
// Owner: the renderer holds five as members for its whole life. The manipulator list grows
// by 8 entries in the main heap; the height fog is an "HFog" object of the class registry.
// Main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Core/Name_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/ManipulatorDraw_ZHdl.h"
#include "Render/Frustrum_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"

class Renderer_Z;
class DrawInfo_Z;
class Camera_Z;

class Viewport_Z {
public:
    static constexpr int MANIP_GROWTH = 8;
    static constexpr f32 FIT_MARGIN = 2.5f;         // FitOnObject: distance beyond the radius

                    Viewport_Z();                   // handles null, no manipulator, then Init
    virtual         ~Viewport_Z();
    virtual int     MarkHandles();                  // the height fog; 1
    // World (when world and camera resolve), transparent pass, post-render effects (player
    // viewports only), the manipulators in list order, transparent pass again.
    virtual void    Draw(DrawInfo_Z& info);

    void            Init();                         // renderer null; creates and sets up the height fog

    void            SetPosAndSize(long x, long y, long w, long h);
    void            GetPosAndSize(long& x, long& y, long& w, long& h) const;
    long            GetX() const                    { return m_nX; }
    long            GetY() const                    { return m_nY; }
    long            GetWidth() const                { return m_nWidth; }
    long            GetHeight() const               { return m_nHeight; }
    void            SetWorld(const World_ZHdl& world) { m_World = world; }
    World_ZHdl&     GetWorld()                      { return m_World; }
    void            SetCamera(const Node_ZHdl& camera) { m_Camera = camera; }   // the game layer
    Node_ZHdl&      GetCamera()                     { return m_Camera; }
    Mat4x4*         GetMatrix();                    // the camera node's world matrix; null without one
    Renderer_Z*     GetRenderer() const             { return m_pRenderer; }
    void            SetRenderer(Renderer_Z* r)      { m_pRenderer = r; }
    HFog_ZHdl&      GetHFog()                       { return m_HFog; }
    f32             GetFocal() const                { return m_fFocal; }
    f32             GetPixelRatio() const           { return m_fPixelRatio; }

    // Focal length, pixel ratio and the camera's frustum; nothing without a camera node.
    void            UpdateFrustrum();
    // The frustum of the camera object; null without a camera node.
    Frustrum_Z*     GetFrustrum();
    // The context's fog: the height fog set from the camera's fog, or none.
    void            ComputeHFogFromCamera(DrawInfo_Z& info);
    // Moves the camera to frame the named node of the world; nothing when a part is missing.
    void            FitOnObject(Name_Z name);

    // Draw manipulators.
    void            RegisterManip(const ManipulatorDraw_ZHdl& manip);     // appended, then sorted
    void            UnregisterManip(const ManipulatorDraw_ZHdl& manip);   // first entry of that object
    void            SortDrawManip();
    // Ascending signed draw order; 0 when either handle is null or the orders are equal.
    static int      compareManip(const void* a, const void* b);
    s32             GetNbManip() const              { return m_Manips.GetSize(); }
    const ManipulatorDraw_ZHdl& GetManip(s32 i) const { return m_Manips[i]; }

    // Sphere (camera space) against the frustum: 1 when at least partly inside; flags get
    // CLIP_NEAR, CLIP_FAR and CLIP_SIDE for the planes it crosses (0 when outside).
    static char     SphereVsFrustrum(Frustrum_Z& frustrum, const Sphere_Z& sphere, unsigned long& flags);
    // The same after moving the sphere into camera space by m (centre as a point, radius
    // scaled by the length of m's z axis); the moved sphere is also returned in out.
    static char     SphereVsFrustrum(Frustrum_Z& frustrum, const Mat4x4& m, const Sphere_Z& sphere,
                                     unsigned long& flags);
    static char     SphereVsFrustrum(Frustrum_Z& frustrum, const Mat4x4& m, const Sphere_Z& sphere,
                                     unsigned long& flags, Sphere_Z& out);
    static char     IsSphereInViewZone(const Sphere_Z& sphere, Frustrum_Z& frustrum, const Mat4x4& m,
                                       unsigned long& flags)
    {
        return SphereVsFrustrum(frustrum, m, sphere, flags);
    }

    // ---- The camera object, as far as the viewport reads it ----------------------------------
    static Camera_Z* GetCameraObject(Node_Z* cameraNode);      // null when it carries no camera
    static f32      GetCameraFov(Camera_Z* camera);            // radians
    static f32      GetCameraNear(Camera_Z* camera);
    static f32      GetCameraFar(Camera_Z* camera);
    static Vec3f    GetCameraTarget(Camera_Z* camera, Node_Z* cameraNode);
    static f32      GetCameraFog(Camera_Z* camera);            // used when 0 < value <= 10
    static Vec3f    GetCameraFogColor(Camera_Z* camera);

private:
    void            SetUpHeightFog();

    HFog_ZHdl       m_HFog;
    s32             m_nX = 0;
    s32             m_nY = 0;
    s32             m_nWidth = 0;
    s32             m_nHeight = 0;
    World_ZHdl      m_World;
    Node_ZHdl       m_Camera;
    f32             m_fFocal = 0.0f;                // pixels
    f32             m_fPixelRatio = 1.0f;
    DynArray_Z<ManipulatorDraw_ZHdl, MANIP_GROWTH> m_Manips;
    Renderer_Z*     m_pRenderer = nullptr;
    // NOTE: the camera object keeps its frustum; until the camera class has one, the
    // viewport keeps it for the camera it shows.
    Frustrum_Z      m_Frustrum;
};
