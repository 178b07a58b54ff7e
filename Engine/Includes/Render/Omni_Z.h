// Omni_Z: a point light scene object (kind 17): a colour, and per render target type an
// attenuation radius and a range (its bounding-sphere radius). Nodes carrying one are filed
// in their world's omni grid; the world draw hands the enabled ones in view to the objects
// they reach. Never drawn. Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Omni_Z)

class Omni_Z : public Object_Z {
    REGISTRY_CLASS_Z(Omni_Z, Object_Z)
public:
    static constexpr int PAYLOAD_SIZE = 29;         // after the object head, no padding
    static constexpr int NB_TARGET_TYPES = 2;

                    Omni_Z();                       // kind 17
                    ~Omni_Z() override;
    void            Load(void** ppData) override;   // object head, then 29 bytes
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;   // nothing
    // The bounding-sphere radius becomes the range of the current target type.
    void            UpdateObject(Node_Z* node, ObjectDatas_Z* data) override;
    void            SetColor(const Vec3f& color) override   { m_Color = color; }

    // The renderer's target type, which indexes the radius pairs.
    // NOTE: the console renderer answers 1; until the renderer offers GetTargetType this is it.
    static s32      GetTargetType()                 { return 1; }

    const Vec3f&    GetColor() const                { return m_Color; }
    f32             GetAttenuation(s32 type) const  { return m_Attenuation[type]; }
    f32             GetRange(s32 type) const        { return m_Range[type]; }
    void            SetAttenuation(s32 type, f32 r) { m_Attenuation[type] = r; }
    void            SetRange(s32 type, f32 r)       { m_Range[type] = r; }
    u8              IsEnabled() const               { return m_Enabled; }
    void            SetEnabled(u8 on)               { m_Enabled = on; }

private:
    Vec3f           m_Color;
    f32             m_Attenuation[NB_TARGET_TYPES]; // distance of brightness 1, per target type
    f32             m_Range[NB_TARGET_TYPES];       // radius of influence, per target type
    u8              m_Enabled;                      // zero: ignored by the world draw
};
