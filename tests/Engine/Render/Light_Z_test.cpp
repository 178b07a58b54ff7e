/*
 * Checks a light's default values, its loading from a written object head and light record, and
 * how its direction follows its node. The first test writes a payload, loads it into a fresh light
 * and reads each field back. The second hangs the light under a rotated node and compares its
 * direction with the node's world rotation, then with the light's own rotation added.
 */
#include "Render/Light_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"

TEST(Light_Z, ConstructorValuesAndRecordRoundTrip)
{
    SceneTestEnv env;
    Light_ZHdl fresh = env.New<Light_ZHdl>("Light", "Fresh");
    ExpectVec(fresh->GetColor(), 1.0f, 1.0f, 1.0f);
    ExpectVec(fresh->GetDirection(), 0.0f, 0.0f, 1.0f);
    ExpectVec(fresh->GetAmbiant(), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(fresh->IsSubTreeLight(), 1);

    ObjectHeadRecord head;
    head.kind = 13;
    head.flags = 0x20;
    LightRecord l;
    l.rotation = {0.0f, 1.0f, 0.0f, 0.0f};
    l.color = {0.5f, 0.25f, 0.125f};
    l.direction = {1.0f, 0.0f, 0.0f};
    l.ambient = {0.1f, 0.2f, 0.3f};
    l.subTreeLight = 0;
    l.sphereOffset = {0.0f, 2.0f, 0.0f};
    PayloadWriter w;
    WriteLight(w, "Sun", head, l);
    // The payload is exactly the object head plus the light's fixed payload.
    EXPECT_EQ(w.Size(), size_t(Object_Z::HEAD_SIZE + Light_Z::PAYLOAD_SIZE));
    Light_ZHdl sun = env.New<Light_ZHdl>("Light", "Sun");
    // LoadInto returns the bytes consumed, so matching the size means the whole record was read.
    EXPECT_EQ(SceneTestEnv::LoadInto(sun, w), w.Size());
    // The second stored rotation component is the one GetRotation reports as x.
    EXPECT_FLOAT_EQ(sun->GetRotation().x, 1.0f);
    ExpectVec(sun->GetColor(), 0.5f, 0.25f, 0.125f);
    ExpectVec(sun->GetDirection(), 1.0f, 0.0f, 0.0f);
    ExpectVec(sun->GetAmbiant(), 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(sun->IsSubTreeLight(), 0);
    ExpectVec(sun->GetSphereOffset(), 0.0f, 2.0f, 0.0f);
    sun->SetColor(Vec3f(0.0f, 0.0f, 0.0f));
    sun->SetAmbiant(Vec3f(1.0f, 1.0f, 1.0f));
    ExpectVec(sun->GetColor(), 0.0f, 0.0f, 0.0f);
    ExpectVec(sun->GetAmbiant(), 1.0f, 1.0f, 1.0f);
}

TEST(Light_Z, DirectionIsTheTurnedZAxisOfItsNode)
{
    SceneTestEnv env;
    Light_ZHdl light = env.New<Light_ZHdl>("Light", "Sun");
    Node_ZHdl n = env.NewNode("SunNode");
    n->SetObject(Object_ZHdl(light));
    n->SetRotation(Quat(HALFPI_Z, Vec3f(1.0f, 0.0f, 0.0f)));
    n->SetTranslation(Vec3f(5.0f, 5.0f, 5.0f));   // a translation does not turn the light
    n->Changed();
    n->Update();
    const Mat3x3& g = n->GetRotInWorld();
    ExpectVec(light->GetDirection(), g.m[2][0], g.m[2][1], g.m[2][2], 1e-3f);
    // A quarter turn about X takes the Z axis (0,0,1) to (0,-1,0).
    ExpectVec(light->GetDirection(), 0.0f, -1.0f, 0.0f, 1e-3f);
    // The bounding sphere is centred on the unit direction with radius 1, not on the node's
    // position.
    ExpectVec(light->GetBSphere().m_Center, 0.0f, -1.0f, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(light->GetBSphere().m_Radius, 1.0f);

    light->SetRotation(Quat(HALFPI_Z, Vec3f(0.0f, 1.0f, 0.0f)));   // then its own rotation
    n->Changed();
    n->Update();
    // The light's own quarter turn about Y acts on the Z axis first, and the node's world rotation
    // g is applied after it.
    const Vec3f expected = Quat(g) * (Quat(HALFPI_Z, Vec3f(0.0f, 1.0f, 0.0f)) * Vec3f(0.0f, 0.0f, 1.0f));
    ExpectVec(light->GetDirection(), expected.x, expected.y, expected.z, 1e-3f);
}
