// InGameOrthoObjects_Z: the orthographic 3D layer: nodes placed in normalised screen units
// ((0, 0) bottom left, (1, 1) top right of the rectangle in 4:3), turned by quaternions. The
// HUD makes one per group, the cursor manager one per player cursor. Not created by name
// itself (its console class is).
#pragma once
#include "Render/InGameObjects_Z.h"

HANDLE_CLASS_Z(InGameOrthoObjects_Z)

class InGameOrthoObjects_Z : public InGameObjects_Z {
    REGISTRY_CLASS_Z(InGameOrthoObjects_Z, InGameObjects_Z)
public:
                    InGameOrthoObjects_Z();
                    ~InGameOrthoObjects_Z() override;
    // Relative to a father's world scale when the node has one; near is not used.
    void            SetTranslation(const Node_ZHdl& node, const Vec2f& p, f32 depth, char near) override;
    Vec3f           GetTranslation(const Node_ZHdl& node) override;
    // s x (4/3) / R on the three axes, R the renderer's screen ratio.
    void            SetScale(const Node_ZHdl& node, const Vec3f& s) override;
    Vec3f           GetScale(const Node_ZHdl& node) override;
    virtual void    SetRotation(const Node_ZHdl& node, const Quat& q);
    virtual Quat    GetRotation(const Node_ZHdl& node);
};
