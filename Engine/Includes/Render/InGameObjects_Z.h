// InGameObjects_Z: a 3D layer: a drawing manipulator that owns a small private scene (a root
// node and its subtree, a camera node, a light node and up to three omni nodes) and draws it
// over a rectangle of one viewport after that viewport's world, with a projection of its own.
// This perspective layer places nodes by screen pixel and depth. Not created by name itself
// (its console class is); the node draw list grows by 32 handles in the main heap.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Render/Node_ZHdl.h"

HANDLE_CLASS_Z(InGameObjects_Z)

class DrawInfo_Z;

// Ascending depth of the two nodes' world translation (qsort order); -1 when either is null.
int compareInGameNodes(const void* a, const void* b);

class InGameObjects_Z : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(InGameObjects_Z, ManipulatorDraw_Z)
public:
    // Makes the camera node "InGameCameraNode" with its camera "InGameCamera".
                    InGameObjects_Z();
                    ~InGameObjects_Z() override;    // leaves its viewport; releases its handles
    int             MarkHandles() override;         // root, light, omnis, camera
    void            Update(f32) override            {}
    // The node walk, farthest node first (the console classes set up the projection first).
    void            Draw(const Viewport_Z* viewport) override;
    // The rectangle scaled from the old screen size to the new one, truncating.
    void            ResizeScreen(long width, long height) override;

    virtual void    SetTranslation(const Node_ZHdl& node, const Vec2f& p, f32 depth, char near);
    virtual Vec3f   GetTranslation(const Node_ZHdl& node);   // screen x, y and depth
    virtual void    SetScale(const Node_ZHdl& node, const Vec3f& s);
    virtual Vec3f   GetScale(const Node_ZHdl& node);
    virtual void    SetLights(Node_ZHdl& light, Node_ZHdl& omni0, Node_ZHdl& omni1, Node_ZHdl& omni2);
    virtual void    GetLights(Node_ZHdl& light, Node_ZHdl& omni0, Node_ZHdl& omni1, Node_ZHdl& omni2);

    // The renderer's screen size, then the rectangle clamped to it (right and bottom are the
    // far corner, not a size).
    void            SetPosAndSize(long left, long top, long right, long bottom);
    void            GetPosAndSize(long& left, long& top, long& right, long& bottom) const;
    void            ActivateDatas();                // registered on its viewport and activated
    void            ActivateDatas(long viewportIndex);   // nothing (index included) when active
    void            DeactivateDatas();
    void            GetAllNodes();                  // the root's tree, sorted by depth
    // x, y, w, h of the rectangle and the two projection scales, the second times the
    // screen ratio A, which is returned.
    f32             GetInGameVpDrawParams(const Viewport_Z* viewport, long& x, long& y, long& w, long& h,
                                          f32& sx, f32& sy);

    Node_ZHdl&      GetRoot()                       { return m_Root; }
    void            SetRoot(const Node_ZHdl& root)  { m_Root = root; }
    Node_ZHdl&      GetCameraNode()                 { return m_CameraNode; }
    void            SetClearZ(u8 on)                { m_bClearZ = on; }
    u8              GetClearZ() const               { return m_bClearZ; }
    long            GetViewportIndex() const        { return m_nViewportIndex; }
    void            SetProjectionScales(f32 sx, f32 sy) { m_fProjScaleX = sx; m_fProjScaleY = sy; }
    const DynArray_Z<Node_ZHdl, 32, 1, 0>& GetDrawList() const { return m_DrawList; }
    long            GetScreenWidth() const          { return m_nScreenWidth; }
    long            GetScreenHeight() const         { return m_nScreenHeight; }

protected:
    void            SetScreenSizeFromRenderer();
    // The draw context every node's starts from (step 3 of the walk); the viewport hide bit.
    u32             PrepareContext(DrawInfo_Z& info, const Viewport_Z* viewport);

    s32             m_nScreenWidth = 0;
    s32             m_nScreenHeight = 0;
    s32             m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    f32             m_fProjScaleX = 1.0f;
    f32             m_fProjScaleY = 1.0f;
    DynArray_Z<Node_ZHdl, 32, 1, 0> m_DrawList;
    Node_ZHdl       m_Root;
    u8              m_bClearZ = 0;
    s32             m_nViewportIndex = 0;
    Node_ZHdl       m_Light;
    Node_ZHdl       m_Omni[3];
    Node_ZHdl       m_CameraNode;
};
