/*
 * Reads an object record head into a Points object made through the scene manager. Its name,
 * sphere, geometry block, kind and flags are then checked to all come from the record, while a
 * fresh light is checked to keep its constructor's kind and flag. A second test calls the base
 * Object_Z queries through a light and expects each to answer zero and to leave every output
 * argument as it was passed in.
 */
#include "Render/Object_Z.h"
#include "Render/Light_Z.h"
#include "Geometry/Points_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"
#include "Collision/ColLineResult_Z.h"

TEST(Object_Z, RecordHeadIsReadAndReplacesTheConstructorsKindAndFlags)
{
    SceneTestEnv env;
    ObjectHeadRecord head;
    head.sphere = {{1.0f, 2.0f, 3.0f}, 4.0f};
    // Each byte holds i*3, so the later read at index 79 must equal 237, which still fits in a
    // byte.
    for (size_t i = 0; i < head.geometry.size(); ++i) head.geometry[i] = uint8_t(i * 3);
    head.kind = 6;
    head.flags = 0x24;
    PayloadWriter w;
    WriteObjectHead(w, "Shape", head);
    EXPECT_EQ(w.Size(), size_t(Object_Z::HEAD_SIZE));
    w.U32(0);   // a point array of no point follows the head
    BaseObject_ZHdl h = env.Manager().NewObject(Name_Z("Points"), Name_Z("Shape"));
    Object_Z* o = dynamic_cast<Object_Z*>(h.GetPtr());
    ASSERT_NE(o, nullptr);
    // Four bytes past the head are consumed as well: the count of the empty point array written
    // after it.
    EXPECT_EQ(SceneTestEnv::LoadInto(o, w), size_t(Object_Z::HEAD_SIZE) + 4);
    EXPECT_EQ(o->GetName(), Name_Z("Shape"));
    ExpectVec(o->GetBSphere().m_Center, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(o->GetBSphere().m_Radius, 4.0f);
    EXPECT_EQ(o->GetGeometryBlock()[79], uint8_t(79 * 3));
    EXPECT_EQ(o->GetGeometryType(), 6);
    EXPECT_EQ(o->GetFlags(), 0x24);
    o->EnableFlag(0x80);
    EXPECT_EQ(o->GetFlags(), 0xA4);

    Light_ZHdl light = env.New<Light_ZHdl>("Light", "L");   // kind 13 and flag 0x20 before any record
    EXPECT_EQ(light->GetGeometryType(), OBJECT_LIGHT);
    EXPECT_EQ(light->GetFlags(), OBJFLAG_NO_COLLISION_GRID);
}

TEST(Object_Z, BaseOperationsAnswerNothing)
{
    SceneTestEnv env;
    Light_ZHdl light = env.New<Light_ZHdl>("Light", "L");
    Object_Z* o = light;
    EXPECT_FLOAT_EQ(o->GetFadeValue(), -1.0f);
    EXPECT_EQ(o->IsTransparent(), 0);
    Vec3f min(1.0f, 2.0f, 3.0f), max(4.0f, 5.0f, 6.0f);
    // min and max go in holding values so the test can show the base version returns a zero size
    // without writing either of them.
    ExpectVec(o->GetGeometrySize(min, max), 0.0f, 0.0f, 0.0f);
    ExpectVec(min, 1.0f, 2.0f, 3.0f);
    ExpectVec(max, 4.0f, 5.0f, 6.0f);
    ColLineResult_Z hit;
    StaticArray_Z<ColSphereResult_Z, 128> contacts;
    const Sphere_Z s(VEC3F_NULL, 1.0f);
    const Capsule_Z cap(VEC3F_NULL, 1.0f, Vec3f(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(o->GetCollisionLines(nullptr, nullptr, Segment_Z(VEC3F_NULL, UNIT_X), hit, ~0ull, 0), 0);
    EXPECT_EQ(o->GetCollisionSphere(nullptr, nullptr, s, contacts, ~0ull, 0), 0);
    EXPECT_EQ(o->GetCollisionMovingSphere(nullptr, nullptr, cap, hit, ~0ull, 0), 0);
    EXPECT_EQ(o->GetCollisionCapsule(nullptr, nullptr, cap, contacts, ~0ull, 0), 0);
    EXPECT_EQ(o->GetCollisions(nullptr, s, UNIT_X, 1.0f, &hit, 1, ~0ull, 0), 0);
    EXPECT_EQ(contacts.GetSize(), 0);
    EXPECT_EQ(hit.m_HasHit, 0);
}
