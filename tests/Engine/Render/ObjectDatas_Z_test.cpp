/*
 * Loads an object-data record head from a PayloadWriter buffer into a registered test data object,
 * then checks the flags, bounding sphere and base-class answers it ends up with. Hiding and
 * unhiding are checked to change only the bits 0x1 and 0x2. The base Clone is checked to copy the
 * sphere only into a valid target, leaving that target's own name in place.
 */
#include "Render/ObjectDatas_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"

TEST(ObjectDatas_Z, RecordHeadIsReadWhole)
{
    SceneTestEnv env;
    PayloadWriter w;
    WriteObjectDataHead(w, "D", {0x10004u, {{1.0f, 2.0f, 3.0f}, 0.5f}});
    EXPECT_EQ(w.Size(), size_t(ObjectDatas_Z::HEAD_SIZE));
    TestData_ZHdl d = env.New<TestData_ZHdl>("TestData", "D");
    EXPECT_EQ(SceneTestEnv::LoadInto(d, w), w.Size());
    EXPECT_EQ(d->GetFlags(), 0x10004u);
    // IsFlag answers 1 when any asked bit is set: 0x10004 holds 0x4 but not 0x1, so the mask 0x5
    // passes while 0x1 alone fails.
    EXPECT_EQ(d->IsFlag(0x4 | 0x1), 1);
    EXPECT_EQ(d->IsFlag(0x1), 0);
    EXPECT_FLOAT_EQ(d->GetBSphere().m_Radius, 0.5f);
    EXPECT_FLOAT_EQ(d->ObjectDatas_Z::GetFadeValue(), -1.0f);
    EXPECT_EQ(d->IsBSphere(nullptr, nullptr, nullptr), 0);
}

TEST(ObjectDatas_Z, HideAndUnhideTouchOnlyTheirTwoBits)
{
    SceneTestEnv env;
    TestData_ZHdl d = env.New<TestData_ZHdl>("TestData", "D");
    d->EnableFlag(0x4 | 0x10 | 0x80);
    d->HideObject(3);
    EXPECT_EQ(d->GetFlags(), 0x4u | 0x10 | 0x80 | 0x1 | 0x2);
    // Even with -1 as argument, only 0x1 and 0x2 are cleared and the three bits set earlier stay.
    d->UnHideObject(-1);
    EXPECT_EQ(d->GetFlags(), 0x4u | 0x10 | 0x80);
}

TEST(ObjectDatas_Z, BaseCloneCopiesTheSphereIntoAValidCloneOnly)
{
    SceneTestEnv env;
    TestData_ZHdl d = env.New<TestData_ZHdl>("TestData", "D");
    d->SetSphere(Sphere_Z(Vec3f(1.0f, 1.0f, 1.0f), 2.0f));
    Object_ZHdl object;
    ObjectDatas_ZHdl none;
    d->ObjectDatas_Z::Clone(none, object);
    EXPECT_FALSE(none.IsValid());
    ObjectDatas_ZHdl target(env.New<TestData_ZHdl>("TestData", "T"));
    d->ObjectDatas_Z::Clone(target, object);
    EXPECT_FLOAT_EQ(target->GetBSphere().m_Radius, 2.0f);
    EXPECT_EQ(target->GetName(), Name_Z("T"));
}
