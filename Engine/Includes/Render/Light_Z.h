// Light_Z: a directional light scene object (kind 13): colour, ambient colour and the
// direction of the +z axis of the node carrying it, turned by the light's own rotation.
// Nodes link one as their light; a light whose subtree-light flag is set also lights the
// sons of its node. Never drawn. Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Object_Z.h"

#include "Render/Light_ZHdl.h"

class Light_Z : public Object_Z {
    REGISTRY_CLASS_Z(Light_Z, Object_Z)
public:
    static constexpr int PAYLOAD_SIZE = 68;         // after the object head

                    Light_Z();                      // kind 13, object flag 0x20
                    ~Light_Z() override;
    void            Load(void** ppData) override;   // object head, then 68 bytes
    void            LoadFields(void** ppData);      // the 68 bytes alone (a light kept inside another record)
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;   // nothing
    // Direction = (node's world rotation . own rotation) applied to +z; the bounding sphere
    // becomes centre sphere offset + direction, radius 1.
    void            UpdateObject(Node_Z* node, ObjectDatas_Z* data) override;
    void            SetColor(const Vec3f& color) override   { m_Color = color; }
    void            SetAmbiant(const Vec3f& color)          { m_Ambient = color; }
    void            SetDirection(const Vec3f& dir)          { m_Direction = dir; }

    const Quat&     GetRotation() const             { return m_Rotation; }
    void            SetRotation(const Quat& q)      { m_Rotation = q; }
    const Vec3f&    GetColor() const                { return m_Color; }
    const Vec3f&    GetDirection() const            { return m_Direction; }
    const Vec3f&    GetAmbiant() const              { return m_Ambient; }
    u8              IsSubTreeLight() const          { return m_SubTreeLight; }
    void            SetSubTreeLight(u8 on)          { m_SubTreeLight = on; }
    const Vec3f&    GetSphereOffset() const         { return m_SphereOffset; }
    void            SetSphereOffset(const Vec3f& o) { m_SphereOffset = o; }

private:
    Quat            m_Rotation;
    Vec3f           m_Color;
    Vec3f           m_Direction;                    // recomputed by UpdateObject
    Vec3f           m_Ambient;
    u8              m_SubTreeLight;                 // nonzero: the sons of the node take this light
    Vec3f           m_SphereOffset;
};
