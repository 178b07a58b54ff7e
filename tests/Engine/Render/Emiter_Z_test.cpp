/*
 * Checks an emitter's default shape after construction, then writes a head plus four shape floats
 * and loads them back, expecting every written byte consumed and each value restored.
 */
#include "Render/Emiter_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"

TEST(Emiter_Z, ConstructorShapeAndRecordRoundTrip)
{
    SceneTestEnv env;
    Emiter_ZHdl fresh = env.New<Emiter_ZHdl>("Emiter", "Fresh");
    EXPECT_EQ(fresh->GetGeometryType(), OBJECT_EMITER);
    EXPECT_FLOAT_EQ(fresh->GetApexWidth(), 0.0f);
    EXPECT_FLOAT_EQ(fresh->GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->GetAngle(), 40.0f);

    ObjectHeadRecord head;
    head.kind = 16;
    PayloadWriter w;
    WriteEmiter(w, "Jet", head, {0.5f, 2.0f, 3.0f, 0.25f});
    // The record is exactly the object head plus the emitter payload, so the loader must consume
    // both and nothing more.
    EXPECT_EQ(w.Size(), size_t(Object_Z::HEAD_SIZE + Emiter_Z::PAYLOAD_SIZE));
    Emiter_ZHdl jet = env.New<Emiter_ZHdl>("Emiter", "Jet");
    EXPECT_EQ(SceneTestEnv::LoadInto(jet, w), w.Size());
    EXPECT_FLOAT_EQ(jet->GetApexWidth(), 0.5f);
    EXPECT_FLOAT_EQ(jet->GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(jet->GetRadius(), 3.0f);
    EXPECT_FLOAT_EQ(jet->GetAngle(), 0.25f);
}
