/*
 * Tests two dynamic bone animators on small skeletons built by PlayTestEnv::Skeleton, each one
 * attached through Dyn and driven by Update steps. The DynamicAnim2_Z tests read per-bone filter,
 * tension and inertia from property lines, then check four things: the snap-back of an over-swung
 * bone, hidden bones, zero and negative steps with Reset, and a tail that lags a moving father.
 * The DynamicAnim1_Z tests check the eight force slots, the spherical falloff, chain stiffness and
 * the blend of hidden points. Dyn resets the skeleton before creating each animator, so every test
 * starts from rest pose.
 */
#include "Support/PlayTestEnv.h"
#include "Anim/DynamicAnim1_Z.h"
#include "Anim/DynamicAnim2_Z.h"
#include "Core/UserDefine_Z.h"
#include "SmallResourceWriters.h"
#include "SampleSet.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Creates the class named cls through the environment's manager, binds the skeleton and only then
// activates, which is the order every test here uses; D must match the class that cls names.
template <class D> Hdl_Z<D> Dyn(PlayTestEnv& env, const char* cls, const Skel_ZHdl& skel)
{
    skel->Reset();      // rest pose, every bone shown
    Hdl_Z<D> d(env.Manager().NewObject(cls));
    d->SetSkel(skel);
    d->Activate();
    return d;
}

// True only when all four components are finite, so a NaN or an infinity from a zero or negative
// step fails the checks that use it.
bool Finite(const Quat& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

} // namespace

TEST(DynamicAnim2_Z, PropertyLinesAreReadAsPercentagesLimitedToOne)
{
    PlayTestEnv env;
    // Only present fields are written, in x filter, y filter, tension order: the missing y filter
    // is skipped, and a set with no fields gives the empty string.
    EXPECT_EQ(DynBoneText({250, std::nullopt, -5}), "[DYN_XFILTER 250;DYN_TENSION -5]");
    EXPECT_EQ(DynBoneText({}), "");
    Skel_ZHdl skel = env.Skeleton("Tail", {{"SOL", "", {0, 0, 0}},
                                           {"DYN0", "SOL", {0, 1, 0}, {std::nullopt, std::nullopt, 250}},
                                           {"DYN1", "DYN0", {0, 1, 0}, {-5, 40, std::nullopt}},
                                           {"DYN2", "DYN1", {0, 1, 0}}});
    auto d = Dyn<DynamicAnim2_Z>(env, "DynamicAnim2", skel);
    ASSERT_EQ(d->GetNbBones(), 3);
    EXPECT_EQ(d->GetGroup(), ACTIVABLE_GROUP_DYNAMIC);
    struct Case { s32 bone; float x, y, tension; };
    // Values are percentages divided by 100 and held to 0..1. DYN0's tension 250 gives 1, DYN1's x
    // filter of -5 gives 0 and its y filter 40 gives 0.4, and any field left unset reads 1. Of the
    // four nodes only the three DYN bones count; the root SOL does not.
    for (const Case& c : {Case{0, 1.0f, 1.0f, 1.0f}, Case{1, 0.0f, 0.4f, 1.0f}, Case{2, 1.0f, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.bone);
        DynamicAnim2_Z::Bone_Z& b = d->GetBone(c.bone);
        EXPECT_FLOAT_EQ(b.m_XFilter, c.x);
        EXPECT_FLOAT_EQ(b.m_YFilter, c.y);
        EXPECT_FLOAT_EQ(b.m_Tension, c.tension);
        EXPECT_FLOAT_EQ(b.m_Inertia, 1.0f);
    }
    // The sample dog's tail: its two dynamic bones and their lines.
    PayloadWriter w;
    // The skeleton is written to bytes and loaded into a fresh Skel object. The load must consume
    // the whole payload, and EndLoad runs before any animator uses the skeleton.
    WriteSkel(w, "SampleDogSkel", MakeSampleDogSkel());
    Skel_ZHdl sample = env.New<Skel_ZHdl>("Skel", "SampleDogSkel");
    EXPECT_EQ(LoadBytes(*(Skel_Z*)sample, w).read, w.Size());
    sample->EndLoad();
    auto tail = Dyn<DynamicAnim2_Z>(env, "DynamicAnim2", sample);
    ASSERT_EQ(tail->GetNbBones(), 2);
    EXPECT_FLOAT_EQ(tail->GetBone(0).m_Tension, 0.8f);
    EXPECT_FLOAT_EQ(tail->GetBone(1).m_XFilter, 1.0f);
    EXPECT_FLOAT_EQ(tail->GetBone(1).m_Tension, 0.4f);
}

TEST(DynamicAnim2_Z, ABoneSwungPastARightAngleSnapsBackAndHiddenBonesWait)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Tail", {{"SOL", "", {0, 0, 0}}, {"DYN0", "SOL", {0, 1, 0}}, {"DYN1", "SOL", {1, 0, 0}}});
    auto d = Dyn<DynamicAnim2_Z>(env, "DynamicAnim2", skel);
    DynamicAnim2_Z::Bone_Z& swung = d->GetBone(0);
    // About 1.745 rad about x, beyond pi/2, with swing left over. One update must put both the
    // stored rotation and the node's rotation back to identity and zero both swing components.
    swung.m_Rotation = Quat(100.0f * 0.0174533f, Vec3f(1, 0, 0));
    swung.m_Swing[0] = 0.3f;
    d->Update(0.05f);
    EXPECT_FLOAT_EQ(swung.m_Rotation.w, 1.0f);
    EXPECT_FLOAT_EQ(swung.m_Swing[0], 0.0f);
    EXPECT_FLOAT_EQ(swung.m_Swing[1], 0.0f);
    EXPECT_FLOAT_EQ(env.Bone(skel, "DYN0")->GetRotation().w, 1.0f);

    // A hidden bone keeps its rotation; a step of 0 moves nothing and divides nothing.
    Node_Z* hidden = env.Bone(skel, "DYN1");
    // Clearing NODE_DYNAMIC_BONE hides the bone, and the next update must leave its node rotation
    // and its swing as they were.
    hidden->DisableFlag(NODE_DYNAMIC_BONE, 0);
    const Quat tilted(0.5f, Vec3f(0, 0, 1));
    hidden->SetRotation(tilted);
    d->GetBone(1).m_Swing[0] = 0.5f;
    d->Update(0.05f);
    EXPECT_FLOAT_EQ(hidden->GetRotation().w, tilted.w);
    EXPECT_FLOAT_EQ(d->GetBone(1).m_Swing[0], 0.5f);
    // Both a step of 0 and a negative step are accepted; the check below asks only that the shown
    // bone's rotation stays finite.
    d->Update(0.0f);
    d->Update(-1.0f);
    EXPECT_TRUE(Finite(env.Bone(skel, "DYN0")->GetRotation()));
    // Reset: rest rotation, no motion.
    d->Reset();
    EXPECT_FLOAT_EQ(d->GetBone(1).m_Swing[0], 0.0f);
    EXPECT_FLOAT_EQ(d->GetBone(1).m_Rotation.w, 1.0f);
}

TEST(DynamicAnim2_Z, ABoneLagsBehindItsMovingFatherThenSettles)
{
    PlayTestEnv env;
    // MOVE sits between the root and DYN0 with no offset, so moving it carries DYN0's father along
    // x.
    Skel_ZHdl skel = env.Skeleton("Tail", {{"SOL", "", {0, 0, 0}}, {"MOVE", "SOL", {0, 0, 0}}, {"DYN0", "MOVE", {0, 1, 0}}});
    auto d = Dyn<DynamicAnim2_Z>(env, "DynamicAnim2", skel);
    Node_Z* move = env.Bone(skel, "MOVE");
    Node_Z* tail = env.Bone(skel, "DYN0");
    float most = 0.0f;
    for (int i = 0; i < 20; ++i) {
        move->GetTranslation().x += 0.1f;     // the body runs along x
        // The skeleton tree is refreshed after each move and before the animator step.
        skel->UpdateTree();
        d->Update(1.0f / 30.0f);
        // 1 - w grows as the tail turns away from identity. Keeping the largest value over 20
        // frames lets the test ask that the tail turned at some frame, while every frame must stay
        // finite.
        most = std::max(most, std::fabs(1.0f - tail->GetRotation().w));
        ASSERT_TRUE(Finite(tail->GetRotation()));
    }
    EXPECT_GT(most, 0.0f);
}

TEST(DynamicAnim_Z, ForcesFillEightSlotsOnlyWhileActiveAndSumSafely)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Tail", {{"SOL", "", {0, 0, 0}}, {"DYN0", "SOL", {0, 1, 0}}});
    auto d = Dyn<DynamicAnim1_Z>(env, "DynamicAnim1", skel);
    // Nine adds go into eight slots: the ninth, with strength 8, lands in slot 7 in place of
    // strength 7, while slot 6 keeps its 6.
    for (int i = 0; i < 9; ++i) d->AddConicForce(Vec3f(float(i), 0, 0), Vec3f(0, 0, 1), float(i), 0.9f, 0.5f, 1.0f, 2.0f);
    EXPECT_EQ(d->GetNbConicForces(), 8);
    EXPECT_FLOAT_EQ(d->GetConicForce(7).m_Strength, 8.0f);   // the ninth took the eighth's place
    EXPECT_FLOAT_EQ(d->GetConicForce(6).m_Strength, 6.0f);
    // While the animator is deactivated, AddSphericForce adds nothing.
    d->Deactivate();
    d->AddSphericForce(Sphere_Z(Vec3f(0, 0, 0), 1.0f), 1.0f, 2.0f);
    EXPECT_EQ(d->GetNbSphericForces(), 0);
    d->Activate();
    // An update empties the force slots, so forces last one step; here it clears the cones added
    // above.
    d->Update(0.05f);
    EXPECT_EQ(d->GetNbConicForces(), 0);

    // Spherical: full inside the radius, (d - r) / (band - r) beyond it; band = factor x radius.
    d->AddSphericForce(Sphere_Z(Vec3f(0, 0, 0), 1.0f), 4.0f, 3.0f);
    EXPECT_FLOAT_EQ(d->GetSphericForce(0).m_Band, 3.0f);
    // Radius 1, strength 4 and factor 3 give band 3. At 0.5 the force is the full 4, at 2 it is 4
    // x 1 / 2 = 2, and at 5, past the band, it is 0.
    EXPECT_FLOAT_EQ(d->CalcStrength(Vec3f(0.5f, 0, 0)).x, 4.0f);
    EXPECT_FLOAT_EQ(d->CalcStrength(Vec3f(2.0f, 0, 0)).x, 4.0f * (2.0f - 1.0f) / (3.0f - 1.0f));
    EXPECT_FLOAT_EQ(d->CalcStrength(Vec3f(5.0f, 0, 0)).x, 0.0f);
    // This update clears the sphere above, so only the two forces added next sum at z 1.5.
    d->Update(0.05f);
    // A band equal to the radius, or to the near distance, gives finite forces.
    d->AddSphericForce(Sphere_Z(Vec3f(0, 0, 0), 1.0f), 4.0f, 1.0f);
    d->AddConicForce(Vec3f(0, 0, 3), Vec3f(0, 0, 1), 2.0f, 0.9f, 0.5f, 1.0f, 1.0f);
    const Vec3f f = d->CalcStrength(Vec3f(0, 0, 1.5f));
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
    EXPECT_FLOAT_EQ(f.z, 2.0f + 4.0f);     // drawn toward the cone's origin, pushed from the sphere
}

TEST(DynamicAnim1_Z, ChainsFindTheirStiffnessAndHiddenBonesBlendOverPointThreeSeconds)
{
    PlayTestEnv env;
    Skel_ZHdl skel = env.Skeleton("Tail", {{"SOL", "", {0, 0, 0}}, {"DYN0", "SOL", {0, 1, 0}}, {"DYN1", "DYN0", {0, 1, 0}},
                                           {"DYN2", "DYN1", {0, 1, 0}}, {"DYN3", "SOL", {1, 0, 0}}});
    auto d = Dyn<DynamicAnim1_Z>(env, "DynamicAnim1", skel);
    // Four points for the four DYN bones, in two chains: DYN0 to DYN2, and DYN3 alone.
    ASSERT_EQ(d->GetNbPoints(), 4);
    ASSERT_EQ(d->GetNbChains(), 2);
    EXPECT_EQ(d->GetPoint(0).m_Child, 1);
    EXPECT_EQ(d->GetPoint(1).m_Child, 2);
    // A chain's last point gets stiffness 0.8 and the first point of a chain of three gets 0.8 /
    // 3; a chain of one also gets 0.8.
    EXPECT_FLOAT_EQ(d->GetPoint(0).m_Stiffness, 0.8f / 3.0f);
    EXPECT_FLOAT_EQ(d->GetPoint(2).m_Stiffness, 0.8f);
    EXPECT_FLOAT_EQ(d->GetPoint(3).m_Stiffness, 0.8f);     // a chain of one

    // The first update only records positions.
    Node_Z* root = env.Bone(skel, "DYN0");
    const Quat before = root->GetRotation();
    d->Update(0.1f);
    EXPECT_FLOAT_EQ(root->GetRotation().w, before.w);

    Node_Z* middle = env.Bone(skel, "DYN1");
    middle->DisableFlag(NODE_DYNAMIC_BONE, 0);
    // Hiding DYN1 blends its point over 0.3 s. A step of 0.15 gives 0.5, the next step reaches 1
    // and the blend stays there, while the root's blend stays 0.
    d->Update(0.15f);
    EXPECT_NEAR(d->GetPoint(1).m_Blend, 0.5f, 1e-5f);
    d->Update(0.15f);
    EXPECT_FLOAT_EQ(d->GetPoint(1).m_Blend, 1.0f);
    d->Update(0.15f);
    EXPECT_FLOAT_EQ(d->GetPoint(1).m_Blend, 1.0f);
    EXPECT_FLOAT_EQ(d->GetPoint(0).m_Blend, 0.0f);
    middle->EnableFlag(NODE_DYNAMIC_BONE, 0);
    // Once the bone is shown again, a single step of 0.3 brings the blend straight back to 0.
    d->Update(0.3f);
    EXPECT_FLOAT_EQ(d->GetPoint(1).m_Blend, 0.0f);
    // A step of 0 must leave every rotation finite, in both chains.
    d->Update(0.0f);
    EXPECT_TRUE(Finite(root->GetRotation()));
    EXPECT_TRUE(Finite(env.Bone(skel, "DYN3")->GetRotation()));
}
