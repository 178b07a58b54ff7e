// Emiter_Z: an emitter locator scene object (kind 16) with four shape parameters read by
// its own collision test. Never drawn. Created by the class registry, main heap.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Emiter_Z)

class Emiter_Z : public Object_Z {
    REGISTRY_CLASS_Z(Emiter_Z, Object_Z)
public:
    static constexpr int PAYLOAD_SIZE = 16;         // after the object head

                    Emiter_Z();                     // kind 16; shape 0, 1, 1, 40
                    ~Emiter_Z() override;
    void            Load(void** ppData) override;   // object head, then four f32
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;   // nothing
    // 1 when the sphere's centre lies in the emitter's zone (the radius, vector, length and
    // slot count are not read); the first slot's distance gets the radial distance over R.
    virtual s32     GetCollision(Node_Z* node, Sphere_Z& sphere, Vec3f& dir, float length,
                                 ColLineResult_Z* results, long nbFree);

    f32             GetApexWidth() const            { return m_Shape[0]; }
    f32             GetHeight() const               { return m_Shape[1]; }
    f32             GetRadius() const               { return m_Shape[2]; }
    f32             GetAngle() const                { return m_Shape[3]; }   // opening angle

private:
    f32             m_Shape[4];                     // apex width, height, radius, opening angle
};
