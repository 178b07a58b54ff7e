/*
 * Tests Animation_Z and its track types. They cover a full record round trip, refusal of a cut
 * record, node tracks posing a bone through a key cursor or a full key search, and message keys
 * found by global node id. They also cover mesh visibility tracks hiding a skeleton piece,
 * material tracks filling only their own channels, and BuildSmooth making a two-key transition
 * from a bone's current pose to a track's first key. LoadAnimation writes the record, loads it,
 * then runs EndLoad and AfterEndLoad before a test reads any track.
 */
#include "Anim/Animation_Z.h"
#include "Anim/RegMessage_Z.h"
#include "AnimWriters.h"
#include "Support/AnimTestEnv.h"
#include "Geometry/Skel_Z.h"
#include <gtest/gtest.h>

namespace {

// A zero vector, used for keys that have no tangents.
const SceneVec3 kZero;

// A loaded (and linked) animation of the record.
Animation_ZHdl LoadAnimation(AnimTestEnv& env, const char* name, const AnimationRecord& rec, LoadResult* result = nullptr)
{
    PayloadWriter w;
    WriteAnimation(w, name, rec);
    Animation_ZHdl a = env.New<Animation_ZHdl>("Animation", name);
    LoadResult r = LoadBytes(*(Animation_Z*)a, w);
    if (result) *result = r;
    else EXPECT_EQ(r.read, w.Size());
    a->EndLoad();
    // AfterEndLoad turns the track names into global ids, so it must follow EndLoad before ids are
    // read.
    a->AfterEndLoad();
    return a;
}

NodeTrackRecord NodeTrack(const char* bone)
{
    NodeTrackRecord t;
    t.name = bone;
    return t;
}

} // namespace

TEST(Animation_Z, RoundTripKeepsEveryTrackAndKey)
{
    AnimTestEnv env;
    AnimationRecord rec;
    rec.duration = 2.5f;
    rec.flags = 0x3;
    MeshTrackRecord mesh;
    mesh.name = "HIDE_01";
    mesh.id = 77;
    mesh.visibility.keys = {{0, 1.0f, 0.5f, -0.5f}, {30, 0.0f, 0.25f, 0.125f}};
    rec.meshes = {mesh};
    NodeTrackRecord head = NodeTrack("TETE");
    head.id = 1234;
    head.position.keys = {PackCompVec3(0, {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {4, 5, 6}), PackCompVec3(45, {-1, -2, -3}, kZero, kZero)};
    head.rotation.keys = {PackRot(0, {1, 0, 0, 0}), PackRot(45, {0, 0, 1, 0})};
    // Each rotation key's omega is filled in before writing, so the round trip can compare the
    // stored value.
    ComputeRotOmegas(head.rotation.keys);
    head.scale.keys = {PackCompVec3(9, {2, 2, 2}, kZero, kZero)};
    head.messages.keys = {{15, {ObjectMessage(7, "", "Tag")}}};
    // A name outside the fixed table; loading appends it as global id 60.
    NodeTrackRecord fresh = NodeTrack("QUEUE_NEW");
    rec.nodes = {head, fresh};
    MaterialTrackRecord mat;
    mat.name = "SKIN";
    // Channel 4 is the ROTATION channel read back below.
    mat.floats[4].keys = {{3, 0.75f, 0.0f, 0.0f}};
    mat.color.keys = {PackCompVec3(1, {0.5f, 0.25f, 1.0f}, kZero, kZero)};
    mat.opacity.keys = {{2, 0.5f, 0.0f, 0.0f}};
    MaterialTrackRecord fur;
    fur.name = "FUR";
    rec.materials = {mat, fur};

    Animation_ZHdl a = LoadAnimation(env, "Walk", rec);
    EXPECT_FALSE(a->IsLoadFailed());
    EXPECT_FLOAT_EQ(a->GetDuration(), 2.5f);
    EXPECT_EQ(a->GetFlags(), 0x3);
    EXPECT_FLOAT_EQ(a->GetSpeed(), 1.0f);
    ASSERT_EQ(a->GetMeshTracks().GetSize(), 1);
    ASSERT_EQ(a->GetNodeTracks().GetSize(), 2);
    ASSERT_EQ(a->GetMaterialTracks().GetSize(), 2);

    const AnimationMesh_Z& m = a->GetMeshTracks()[0];
    EXPECT_EQ(m.m_Name, Name_Z("HIDE_01"));
    EXPECT_EQ(m.m_Id, 77);   // a mesh track keeps its stored id
    ASSERT_EQ(m.m_Visibility.GetNbKeys(), 2);
    EXPECT_EQ(m.m_Visibility.GetKey(1).m_Time, 30);
    EXPECT_EQ(m.m_Visibility.GetKey(1).m_TgtOut, 0.125f);

    // Node and material ids become global ids, new names appended.
    const AnimationNode_Z& n = a->GetNodeTracks()[0];
    // TETE becomes global id 0 and QUEUE_NEW 60; SKIN becomes 0 and FUR, after the six fixed
    // materials, 6.
    EXPECT_EQ(n.m_Id, 0);
    EXPECT_EQ(a->GetNodeTracks()[1].m_Id, 60);
    EXPECT_EQ(a->GetMaterialTracks()[0].m_Id, 0);
    EXPECT_EQ(a->GetMaterialTracks()[1].m_Id, 6);
    ASSERT_EQ(n.m_Pos.GetNbKeys(), 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(n.m_Pos.GetKey(0).m_Value[c], head.position.keys[0].value[c]);
        EXPECT_EQ(n.m_Pos.GetKey(0).m_TgtIn[c], head.position.keys[0].tgtIn[c]);
        EXPECT_EQ(n.m_Pos.GetKey(0).m_TgtOut[c], head.position.keys[0].tgtOut[c]);
    }
    EXPECT_EQ(n.m_Pos.GetKey(1).m_Time, 45);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(n.m_Rot.GetKey(1).m_Quat[c], head.rotation.keys[1].xyzw[c]);
    EXPECT_EQ(n.m_Rot.GetKey(0).m_Omega, head.rotation.keys[0].omega);
    EXPECT_EQ(n.m_Scale.GetKey(0).m_Time, 9);
    ASSERT_EQ(n.m_Messages.GetNbKeys(), 1);
    EXPECT_EQ(n.m_Messages.GetKey(0).m_Messages[0].m_Name, Name_Z("Tag"));
    const AnimationMaterial_Z& mt = a->GetMaterialTracks()[0];
    EXPECT_EQ(mt.m_Floats[AnimationMaterial_Z::ROTATION].GetKey(0).m_Value, 0.75f);
    // Colours are stored packed at a thousand per unit, so 0.25 reads back as 250.
    EXPECT_EQ(mt.m_Color.GetKey(0).m_Value[1], 250);
    EXPECT_EQ(mt.m_Opacity.GetKey(0).m_Time, 2);
}

TEST(Animation_Z, MalformedTrackCountsAreRefused)
{
    AnimTestEnv env;
    AnimationRecord rec;
    rec.duration = 1.0f;
    rec.nodes = {NodeTrack("TETE")};
    PayloadWriter w;
    WriteAnimation(w, "Cut", rec);
    std::vector<uint8_t> bytes = w.Data();
    // The error names the node track count, and no track is kept.
    bytes.resize(bytes.size() - 7);   // the node track is cut inside its key-framers
    Animation_ZHdl a = env.New<Animation_ZHdl>("Animation", "Cut");
    LoadResult r = LoadBytes(*(Animation_Z*)a, bytes);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(a->IsLoadFailed());
    EXPECT_TRUE(env.Said("Animation : malformed record: node track count 1 exceeds the record"));
    EXPECT_EQ(a->GetNodeTracks().GetSize(), 0);
    a->AfterEndLoad();   // nothing is registered for a refused record
    // Still 60 names: TETE is fixed, and a refused record adds nothing.
    EXPECT_EQ(env.Anim().GetNbNodes(), 60);
}

TEST(Animation_Z, CursorFormSkipsSingleKeyTracksFullSearchPosesThem)
{
    AnimTestEnv env;
    AnimationRecord rec;
    rec.duration = 1.0f;
    NodeTrackRecord t = NodeTrack("TETE");
    t.position.keys = {PackCompVec3(0, {1.0f, 2.0f, 3.0f}, kZero, kZero)};
    t.rotation.keys = {PackRot(0, {1, 0, 0, 0}), PackRot(60, {1, 0, 0, 0})};
    t.scale.keys = {PackCompVec3(0, {1, 1, 1}, kZero, kZero), PackCompVec3(60, {3, 3, 3}, kZero, kZero)};
    rec.nodes = {t};
    Animation_ZHdl a = LoadAnimation(env, "Pose", rec);
    const AnimationNode_Z& track = a->GetNodeTracks()[0];
    Node_ZHdl bone = env.NewNode("TETE");
    bone->SetTranslation(Vec3f(9.0f, 9.0f, 9.0f));
    RegMessageArray_Z messages;
    s32 count = 0;
    AnimationNodeKeyId_Z ids;
    // The cursor form over 0.0 to 0.5 s skips the single-key position track, leaving the bone at
    // 9, 9, 9. Scale lands half way between 1 and 3, which is 2, with its cursor moved to key 1.
    // The bone is not marked changed.
    track.UpdateFrame(0.0f, 0.5f, 1.0f, ids, bone, messages, count);
    ExpectVec(bone->GetTranslation(), 9.0f, 9.0f, 9.0f);   // one key: left alone
    ExpectVec(bone->GetScale(), 2.0f, 2.0f, 2.0f);
    EXPECT_EQ(ids.m_Scale, 1);
    EXPECT_FALSE(bone->GetFlags() & NODE_CHANGED);
    track.UpdateFrame(0.5f, 2.0f, 1.0f, ids, bone, messages, count);
    EXPECT_EQ(ids.m_Scale, 2);

    // The full-search form poses the single-key position too and marks the bone changed; with no
    // message keys, count stays 0.
    track.UpdateFrame(0.0f, 0.5f, 1.0f, bone, messages, count);
    ExpectVec(bone->GetTranslation(), 1.0f, 2.0f, 3.0f);
    ExpectVec(bone->GetScale(), 2.0f, 2.0f, 2.0f);
    EXPECT_TRUE(bone->GetFlags() & NODE_CHANGED);
    EXPECT_EQ(count, 0);
}

TEST(Animation_Z, MessagesOfANodeTrackByGlobalId)
{
    AnimTestEnv env;
    AnimationRecord rec;
    rec.duration = 1.0f;
    // Both tracks use TETE, so both have global id 0.
    NodeTrackRecord first = NodeTrack("TETE"), second = NodeTrack("TETE");
    first.messages.keys = {{30, {ObjectMessage(5, "", "A")}}};
    second.messages.keys = {{30, {ObjectMessage(6, "", "B")}}};
    rec.nodes = {first, second};
    Animation_ZHdl a = LoadAnimation(env, "Msgs", rec);
    RegMessageArray_Z messages;
    s32 count = 0;
    // The range 0.0 to 0.6 s covers the key at 0.5 s. Only the first track of id 0 answers, so one
    // message with id 5.
    EXPECT_TRUE(a->GetMessageFromNode(0, 0.0f, 0.6f, 1.0f, messages, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(messages[0].m_Id, 5u);   // the first track of the id
    // count is reset inline; 0.7 to 0.9 s holds no key.
    EXPECT_FALSE(a->GetMessageFromNode(0, 0.7f, 0.9f, 1.0f, messages, count = 0));
    // Id 7 has no track in this animation.
    EXPECT_FALSE(a->GetMessageFromNode(7, 0.0f, 1.0f, 1.0f, messages, count));

    // The cursor form hands them over too and keeps the last key in its cursor.
    AnimationNodeKeyId_Z ids;
    count = 0;
    a->GetNodeTracks()[1].UpdateFrame(0.4f, 0.6f, 1.0f, ids, env.NewNode("TETE"), messages, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(messages[0].m_Id, 6u);
    // The message cursor holds the index of the last key handed over, here 0.
    EXPECT_EQ(ids.m_Msg, 0);
}

TEST(Animation_Z, MeshTrackShowsThePieceExceptAtExactlyZero)
{
    AnimTestEnv env;
    SkelRecord s;
    // A one-bone skeleton "Dog" with one extra mesh piece, "EAR", to be hidden by the track.
    s.bones = {BoneRecord{}};
    s.bones[0].name = "SOL";
    s.root = "SOL";
    NestedObjectRecord piece;
    piece.className = "MeshData";
    piece.objectName = "EAR";
    WriteObjectDataHead(piece.payload, "EAR", {});
    s.otherDatas = {piece};
    s.boneLists = {{"SOL"}};
    PayloadWriter sw;
    WriteSkel(sw, "Dog", s);
    Skel_ZHdl skel = env.New<Skel_ZHdl>("Skel", "Dog");
    ASSERT_EQ(LoadBytes(*(Skel_Z*)skel, sw).read, sw.Size());
    skel->EndLoad();
    PointsDatas_Z* ear = skel->GetOtherDatas()[0];
    ASSERT_NE(ear, nullptr);

    AnimationRecord rec;
    rec.duration = 1.0f;
    MeshTrackRecord m;
    m.name = "EAR";
    m.visibility.keys = {{0, 1.0f}, {60, -1.0f}};   // Hermite 0.0 at exactly 0.5 s
    rec.meshes = {m};
    Animation_ZHdl a = LoadAnimation(env, "Ears", rec);
    const AnimationMesh_Z& track = a->GetMeshTracks()[0];
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(t);
        AnimationMeshKeyId_Z id;
        track.UpdateFrame(t, id, skel);
        // Only at exactly 0.5 s is the piece hidden and skeleton node 7 marked NODE_BONE_HIDDEN;
        // at the other sampled times both stay visible.
        EXPECT_EQ(ear->IsFlag(DATAFLAG_HIDDEN), t == 0.5f ? 1 : 0);
        EXPECT_EQ(bool(skel->GetNode(7)->GetFlags() & NODE_BONE_HIDDEN), t == 0.5f);
    }
    // EndAnim shows the piece again.
    track.EndAnim(1.0f, skel);
    EXPECT_EQ(ear->IsFlag(DATAFLAG_HIDDEN), 0);
}

TEST(Animation_Z, MaterialTrackGivesOnlyTheChannelsItHas)
{
    AnimTestEnv env;
    AnimationRecord rec;
    rec.duration = 1.0f;
    MaterialTrackRecord m;
    m.name = "SKIN";
    m.opacity.keys = {{0, 1.0f}, {60, 0.0f}};
    rec.materials = {m};
    Animation_ZHdl a = LoadAnimation(env, "Fade", rec);
    AnimationMaterialKeyId_Z ids;
    AnimMaterialValues_Z v;
    // Opacity half way between 1 and 0 is 0.5. Only the opacity bit is set, and the cursors at
    // indices 0 and 7 both move to key 1.
    a->GetMaterialTracks()[0].UpdateFrame(0.5f, ids, v);
    EXPECT_EQ(v.m_Set, u32(AnimMaterialValues_Z::SET_OPACITY));
    EXPECT_FLOAT_EQ(v.m_Opacity, 0.5f);
    EXPECT_EQ(ids.m_Keys[7], 1);
    EXPECT_EQ(ids.m_Keys[0], 1);
}

TEST(Animation_Z, BuildSmoothMakesATwoKeyTransition)
{
    AnimTestEnv env;
    MathInitTables();
    AnimationRecord rec;
    rec.duration = 1.0f;
    NodeTrackRecord t = NodeTrack("TETE");
    t.position.keys = {PackCompVec3(0, {0.0f, 1.0f, 0.0f}, {0.5f, 0.0f, 2.0f}, kZero)};
    t.rotation.keys = {PackRot(0, {std::cos(0.5f), std::sin(0.5f), 0.0f, 0.0f})};
    rec.nodes = {t};
    Animation_ZHdl a = LoadAnimation(env, "Target", rec);
    Node_ZHdl bone = env.NewNode("TETE");
    bone->SetTranslation(Vec3f(0.0f, 3.0f, -1.0f));
    AnimationNode_Z smooth;
    // Over 0.1 s the two keys sit at 0 and 6 sixtieths. The first holds the bone's current y of 3
    // (3000 packed), and the last holds the target's y of 1 (1000).
    smooth.BuildSmooth(bone, a->GetNodeTracks()[0], 0.1f);
    ASSERT_EQ(smooth.m_Pos.GetNbKeys(), 2);
    EXPECT_EQ(smooth.m_Pos.GetKey(0).m_Time, 0);
    EXPECT_EQ(smooth.m_Pos.GetKey(1).m_Time, 6);
    const KeyVec3fComp_Z& k0 = smooth.m_Pos.GetKey(0);
    EXPECT_EQ(k0.m_Value[1], 3000);
    EXPECT_EQ(k0.m_TgtOut[1], 0);       // the target lies below: clamped to 0
    EXPECT_EQ(k0.m_TgtOut[2], 1000);    // +1 toward it
    EXPECT_EQ(smooth.m_Pos.GetKey(1).m_Value[1], 1000);
    EXPECT_EQ(smooth.m_Pos.GetKey(1).m_TgtIn[0], 0);   // the negated tangent clamps to 0
    EXPECT_EQ(smooth.m_Scale.GetNbKeys(), 0);           // the target has no scale key
    ASSERT_EQ(smooth.m_Rot.GetNbKeys(), 2);
    // The rotation goes from the bone's pose to the target quaternion, and its omega comes out
    // near 0.5. At 0.1 s both the rotation and the position equal the target key.
    EXPECT_NEAR(smooth.m_Rot.GetKey(0).m_Omega, 0.5f, 2e-3f);
    Quat q;
    smooth.m_Rot.GetValue(0.1f, q, 1);
    EXPECT_NEAR(q.x, std::sin(0.5f), 1e-3f);
    Vec3f p;
    smooth.m_Pos.GetValue(0.1f, p, 1);
    ExpectVec(p, 0.0f, 1.0f, 0.0f);
}
