// WorldDraw_Z: drawing one world into the active viewport: the sky first, the camera, the
// point lights in view (at most 64), the display grid's nodes under the frustum's ground
// footprint, then per node the frustum and cull-mask tests, the touching lights and the
// object and object-data draws. Called by Viewport_Z::Draw with the viewport's context.
// NOTE: these are the world's drawing operations (World_Z::Draw, DrawObjects, EndDraw,
// ProjectCameraTargetToScreen); they live beside the world class, which the scene graph owns.
// Static functions only: the visible omnis and the context live on the caller's stack, no
// allocation happens during the pass. Main thread only.
#pragma once
#include "Types.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/StaticArray_Z.h"

class World_Z;
class Node_Z;
class Omni_Z;
class DrawInfo_Z;
class Frustrum_Z;

// One visible point light of the frame.
struct OmniFrust {
    Sphere_Z        m_Sphere;                       // enlarged by the margin, camera space
    Node_Z*         m_pNode;
    Omni_Z*         m_pOmni;
};
static constexpr int MAX_VISIBLE_OMNIS = 64;
typedef StaticPtrArray_Z<OmniFrust, MAX_VISIBLE_OMNIS> OmniFrustArray_Z;

// The world's cull masks as the draw consults them: marking the masks of this draw, and the
// test that sets CLIP_CULL_MASK on a hidden camera-space sphere (1 when hidden).
typedef void (*CullMaskUpdate_Z)(World_Z& world, DrawInfo_Z& info);
typedef char (*CullMaskTest_Z)(World_Z& world, DrawInfo_Z& info, Sphere_Z& sphere, unsigned long& flags);

class WorldDraw_Z {
public:
    static constexpr f32 DEFAULT_OMNI_MARGIN = 2.8284271f;     // without engine parameter sets
    static constexpr int OMNI_MARGIN_PARAM = 3;
    static constexpr int TARGET_PROJECTION_PARAM = 4;

    static void     Draw(World_Z& world, DrawInfo_Z& info);    // one world, the context's viewport
    static void     DrawObjects(World_Z& world, DrawInfo_Z& info, Frustrum_Z& frustrum,
                                const OmniFrustArray_Z& omnis);
    // The camera target on screen; stays (0, 0) on this console.
    static void     ProjectCameraTargetToScreen(World_Z& world, DrawInfo_Z& info, Vec2f& out);
    static void     EndDraw(World_Z& world);                   // nothing outlives the frame

    // The cull masks plug in here; with none set, no mask hides anything.
    static void     SetCullMaskHooks(CullMaskUpdate_Z update, CullMaskTest_Z test);

    static f32      GetOmniMargin();                // engine parameter 3, or 2.8284271
    static bool     IsTargetProjectionOn();         // parameter sets exist and parameter 4 is not 1.0
};
