/*
 * Builds an omni record behind an object head, loads it into a new Omni_Z and checks colour,
 * attenuation and enabled state against a fresh light's defaults. UpdateObject is then checked to
 * take the bounding radius from the second range while keeping the head's centre. Because of this,
 * changing the first range leaves the radius unchanged.
 */
#include "Render/Omni_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"

TEST(Omni_Z, RecordRoundTripAndTheConsoleTargetRange)
{
    SceneTestEnv env;
    Omni_ZHdl fresh = env.New<Omni_ZHdl>("Omni", "Fresh");
    EXPECT_EQ(fresh->GetGeometryType(), OBJECT_OMNI);
    EXPECT_EQ(fresh->IsEnabled(), 1);
    ExpectVec(fresh->GetColor(), 1.0f, 1.0f, 1.0f);

    ObjectHeadRecord head;
    head.kind = 17;
    head.sphere = {{1.0f, 0.0f, 0.0f}, 9.0f};
    OmniRecord o;
    o.color = {0.2f, 0.4f, 0.6f};
    o.attenuation[0] = 1.0f;
    o.attenuation[1] = 2.0f;
    o.range[0] = 30.0f;
    o.range[1] = 6.0f;
    o.enabled = 0;
    PayloadWriter w;
    WriteOmni(w, "Bulb", head, o);
    EXPECT_EQ(w.Size(), size_t(Object_Z::HEAD_SIZE + Omni_Z::PAYLOAD_SIZE));
    Omni_ZHdl bulb = env.New<Omni_ZHdl>("Omni", "Bulb");
    EXPECT_EQ(SceneTestEnv::LoadInto(bulb, w), w.Size());
    ExpectVec(bulb->GetColor(), 0.2f, 0.4f, 0.6f);
    EXPECT_FLOAT_EQ(bulb->GetAttenuation(1), 2.0f);
    EXPECT_EQ(bulb->IsEnabled(), 0);

    bulb->UpdateObject(nullptr, nullptr);
    EXPECT_FLOAT_EQ(bulb->GetBSphere().m_Radius, 6.0f);   // the second range: the console's target
    ExpectVec(bulb->GetBSphere().m_Center, 1.0f, 0.0f, 0.0f);
    // Range 0 becomes 100, far above 6, yet the next update still gives radius 6.
    bulb->SetRange(0, 100.0f);
    bulb->UpdateObject(nullptr, nullptr);
    EXPECT_FLOAT_EQ(bulb->GetBSphere().m_Radius, 6.0f);
    bulb->SetColor(Vec3f(1.0f, 0.0f, 0.0f));
    ExpectVec(bulb->GetColor(), 1.0f, 0.0f, 0.0f);
}
