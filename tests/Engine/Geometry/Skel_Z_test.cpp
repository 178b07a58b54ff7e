/*
 * Tests of the Skel_Z skeleton resource. MakeSkel builds a bone record and LoadSkel writes it with
 * WriteSkel, loads the bytes into a new Skel_Z and calls EndLoad, which registers it. The tests
 * then check several things: the fixed node slots and material ids, the rest pose shared by
 * skeletons of one resource name, and the fathers-first tree update. They also cover refused loops
 * in the bone links, hiding pieces by name with locks, collision spheres and cloning.
 */
#include "Geometry/Skel_Z.h"
#include "AnimWriters.h"
#include "RenderWriters.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>

namespace {

// One bone for MakeSkel: its name, its father's name (empty for the root) and its local
// translation.
struct BoneSpec {
    const char* name;
    const char* father;
    SceneVec3 at;
};

// A skeleton record of these bones (sons in order), the first bone the root.
SkelRecord MakeSkel(std::initializer_list<BoneSpec> bones)
{
    SkelRecord s;
    for (const BoneSpec& b : bones) {
        BoneRecord r;
        r.name = b.name;
        r.father = b.father;
        r.translation = b.at;
        s.bones.push_back(r);
    }
    // LinkBones runs on the whole list after every bone is pushed, so the links it sets can name
    // bones that come later in the order.
    LinkBones(s.bones);
    // The root is the first bone's name; an empty list leaves the root name empty.
    s.root = s.bones.empty() ? "" : s.bones[0].name;
    return s;
}

NestedObjectRecord Piece(const char* name)
{
    NestedObjectRecord p;
    p.className = "MeshData";
    p.objectName = name;
    // The payload is only an object-data head with no fields, which is enough for a MeshData piece
    // that the hide tests find by name.
    WriteObjectDataHead(p.payload, name, {});
    return p;
}

NestedObjectRecord SkelMaterial(const char* name)
{
    NestedObjectRecord m;
    m.className = "Material";
    m.objectName = name;
    // A default MaterialRecord: only the name matters to GetMaterialIdByName.
    WriteMaterial(m.payload, name, MaterialRecord{});
    return m;
}

// A loaded, registered skeleton of the record under the resource name.
Skel_ZHdl LoadSkel(AnimTestEnv& env, const char* name, const SkelRecord& rec, LoadResult* result = nullptr)
{
    PayloadWriter w;
    WriteSkel(w, name, rec);
    Skel_ZHdl s = env.New<Skel_ZHdl>("Skel", name);
    // With no result pointer the load must consume the whole payload. With one, the caller
    // inspects the result instead, which the tests use for records that must fail.
    LoadResult r = LoadBytes(*(Skel_Z*)s, w);
    if (result) *result = r;
    else EXPECT_EQ(r.read, w.Size());
    // EndLoad runs even after a failed load, so failed skeletons are still finished before the
    // tests read IsLoadFailed and GetSkelId.
    s->EndLoad();
    return s;
}

} // namespace

TEST(Skel_Z, RecordRoundTripsBoneByBone)
{
    AnimTestEnv env;
    SkelRecord rec = MakeSkel({{"SOL", "", {0, 0, 0}}, {"MOVE", "SOL", {0, 1, 0}}, {"TETE", "MOVE", {0, 0.5f, 2}}});
    // The head carries flags that include bit 0x4, checked with IsFlag after the load, and a
    // bounding sphere whose radius 4 comes back from GetBSphere.
    rec.head = {0x5, {{1, 2, 3}, 4}};
    // This rotation is on TETE, which lands in slot 0, so GetNode(0) reads it back.
    rec.bones[2].rotation = {0.5f, 0.5f, 0.5f, 0.5f};
    rec.bones[1].scale = {2, 3, 4};
    rec.bones[1].beside = 0xDEADBEEF;
    rec.bones[1].rotInWorld = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // One sphere of list 1, named NOSE, on bone TETE; after the load its m_Bone resolves to the
    // TETE node in slot 0.
    rec.spheres[1] = {{{{0.5f, 0, 0}, 0.25f}, "TETE", "NOSE"}};
    Skel_ZHdl s = LoadSkel(env, "Dog", rec);
    EXPECT_FALSE(s->IsLoadFailed());
    EXPECT_TRUE(s->IsFlag(0x4));
    EXPECT_FLOAT_EQ(s->GetBSphere().m_Radius, 4.0f);
    // MOVE lives in node slot 11.
    Node_Z* move = s->GetNode(11);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetName(), Name_Z("MOVE"));
    EXPECT_FLOAT_EQ(s->GetNode(0)->GetRotation().w, 0.5f);
    EXPECT_FLOAT_EQ(s->GetNode(0)->GetRotation().z, 0.5f);
    ExpectVec(move->GetScale(), 2, 3, 4);
    // MOVE's father is the root SOL and its head son is TETE, as the record's father names give.
    EXPECT_EQ((Node_Z*)move->GetFather(), (Node_Z*)s->GetRoot());
    // TETE's world y is MOVE's 1 plus its own 0.5 scaled by MOVE's y scale 3, giving 2.5. Its z is
    // 2 scaled by 4, giving 8.
    EXPECT_EQ((Node_Z*)move->GetHeadSon(), (Node_Z*)s->GetNode(0));
    // InitNode at registration recomputes the world matrices from the local transforms.
    ExpectVec(s->GetNode(0)->GetWorldTranslation(), 0.0f, 1.0f + 0.5f * 3.0f, 2.0f * 4.0f, 1e-4f);
    const SphereCol_Z& nose = s->GetSphereList(1)[0];
    EXPECT_EQ(nose.m_Name, Name_Z("NOSE"));
    EXPECT_EQ((Node_Z*)nose.m_Bone, (Node_Z*)s->GetNode(0));
    EXPECT_FLOAT_EQ(nose.m_Sphere.m_Center.x, 0.5f);
}

TEST(Skel_Z, RegistrationPutsBonesAndMaterialsInGlobalSlots)
{
    AnimTestEnv env;
    SkelRecord rec = MakeSkel({{"SOL", "", {}}, {"TETE", "SOL", {}}});
    rec.materials = {SkelMaterial("FACE"), SkelMaterial("FUR"), NestedObjectRecord()};
    Skel_ZHdl s = LoadSkel(env, "Small", rec);
    // Only two bones, yet 60 slots: TETE goes to slot 0 and SOL to slot 7, and every other slot
    // stays empty.
    EXPECT_EQ(s->GetNbNodes(), 60);
    EXPECT_EQ(s->GetNode(0)->GetName(), Name_Z("TETE"));
    EXPECT_EQ(s->GetNode(7)->GetName(), Name_Z("SOL"));
    for (s32 i = 0; i < 60; ++i) {
        if (i == 0 || i == 7) continue;
        EXPECT_FALSE(s->GetNode(i).IsValid()) << i;
    }
    // FACE and FUR take ids 5 and 6, and the count of 7 reaches only up to FUR.
    EXPECT_EQ(s->GetNbMaterials(), 7);
    EXPECT_EQ(s->GetMaterialIdByName("FACE"), 5);
    EXPECT_EQ(s->GetMaterialIdByName("FUR"), 6);
    EXPECT_EQ(s->GetMaterialIdByName("SKIN"), -1);
    EXPECT_EQ(s->GetNodeIndex(s->FindNodeByName(Name_Z("SOL"))), 7);
    // The index lookup is by node, not by name, so a separate node also named SOL gives -1.
    EXPECT_EQ(s->GetNodeIndex(env.NewNode("SOL")), -1);
    EXPECT_FALSE(s->FindNodeByName(Name_Z("QUEUE")).IsValid());

    // A bone beyond the fixed names keeps the array to its slot.
    Skel_ZHdl tail = LoadSkel(env, "Tail", MakeSkel({{"SOL", "", {}}, {"QUEUE", "SOL", {}}}));
    // QUEUE has no fixed slot, so it goes to slot 60 and the array grows to 61.
    EXPECT_EQ(tail->GetNbNodes(), 61);
    EXPECT_EQ(tail->GetNode(60)->GetName(), Name_Z("QUEUE"));
}

TEST(Skel_Z, LocalMatrixAndRotationGoThroughTheFixedIdTable)
{
    AnimTestEnv env;
    // The math tables are set up before any matrix or quaternion work.
    MathInitTables();
    SkelRecord rec = MakeSkel({{"SOL", "", {}}, {"MOVE", "SOL", {1, 2, 3}}, {"CAMERA", "SOL", {7, 8, 9}}});
    // The sin(0.5) component reads back as q.y from GetLocalRot.
    rec.bones[1].rotation = {std::cos(0.5f), 0, std::sin(0.5f), 0};
    Skel_ZHdl s = LoadSkel(env, "Cam", rec);
    Mat4x4 m;
    ASSERT_TRUE(s->GetLocalMatrix(10, m));   // fixed id 10 is MOVE
    // The local translation sits in row 3 of the matrix: m[3][0] is x and m[3][2] is z.
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    ASSERT_TRUE(s->GetLocalMatrix(11, m));   // and 11 CAMERA
    EXPECT_FLOAT_EQ(m.m[3][0], 7.0f);
    Quat q;
    ASSERT_TRUE(s->GetLocalRot(10, q));
    EXPECT_NEAR(q.y, std::sin(0.5f), 1e-3f);
    // The 42 surviving shows that a failed lookup leaves the output matrix untouched.
    m.m[0][0] = 42.0f;
    EXPECT_FALSE(s->GetLocalMatrix(0, m));   // no TETE
    EXPECT_FLOAT_EQ(m.m[0][0], 42.0f);
    EXPECT_FALSE(s->GetLocalMatrix(500, m));
}

TEST(Skel_Z, InstancesOfOneResourceShareTheFirstRestPose)
{
    AnimTestEnv env;
    SkelRecord first = MakeSkel({{"SOL", "", {}}, {"TETE", "SOL", {0, 1, 0}}});
    SkelRecord second = MakeSkel({{"SOL", "", {}}, {"TETE", "SOL", {0, 5, 0}}});
    Skel_ZHdl a = LoadSkel(env, "Dog", first);
    Skel_ZHdl b = LoadSkel(env, "Dog", second);
    // A second load under the same name "Dog" gets the same skeleton id.
    EXPECT_EQ(a->GetSkelId(), b->GetSkelId());
    AnimationManager_Z::NodeArray* rest = env.Anim().GetOriginalNode(a->GetSkelId());
    ASSERT_NE(rest, nullptr);
    // m_Count counts the skeletons holding the slot: 2 here, 1 after a is released, and the slot
    // is gone after b.
    EXPECT_EQ(rest->m_Count, 2);
    // The rest pose is the first record's (y 1), not the second's (y 5).
    ExpectVec(rest->m_Nodes[0]->GetTranslation(), 0, 1, 0);
    EXPECT_NE((Node_Z*)rest->m_Nodes[0], (Node_Z*)a->GetNode(0));   // copies, not the bones

    Node_Z* head = b->GetNode(0);
    head->EnableFlag(NODE_COLLIDABLE, 0);
    head->DisableFlag(NODE_DYNAMIC_BONE, 0);
    // Reset restores b's TETE to the shared rest translation, clears NODE_COLLIDABLE and sets
    // NODE_DYNAMIC_BONE again.
    b->Reset();
    ExpectVec(head->GetTranslation(), 0, 1, 0);
    EXPECT_FALSE(head->GetFlags() & NODE_COLLIDABLE);
    EXPECT_TRUE(head->GetFlags() & NODE_DYNAMIC_BONE);

    const s32 slot = a->GetSkelId();
    a = Skel_ZHdl();
    EXPECT_EQ(env.Anim().GetOriginalNode(slot)->m_Count, 1);
    b = Skel_ZHdl();
    EXPECT_EQ(env.Anim().GetOriginalNode(slot), nullptr);
}

TEST(Skel_Z, UpdateTreeComputesFathersFirstEvenPastItsStack)
{
    AnimTestEnv env;
    // 40 brothers under the root, each with a son: more pending pairs than the stack holds.
    SkelRecord rec;
    // 81 bones in all. The root is moved and updated by UpdateRootTM, so UpdateTree recomputes the
    // other 80.
    BoneRecord root;
    root.name = "SOL";
    root.translation = {0, 10, 0};
    rec.bones.push_back(root);
    for (int i = 0; i < 40; ++i) {
        BoneRecord b, son;
        b.name = "B" + std::to_string(i);
        b.father = "SOL";
        b.translation = {float(i), 0, 0};
        son.name = "S" + std::to_string(i);
        son.father = b.name;
        son.translation = {0, 0, 1};
        rec.bones.push_back(b);
        rec.bones.push_back(son);
    }
    LinkBones(rec.bones);
    rec.root = "SOL";
    Skel_ZHdl s = LoadSkel(env, "Wide", rec);
    Node_Z* sol = s->GetRoot();
    sol->SetTranslation(Vec3f(0, 20, 0));
    sol->UpdateRootTM();
    const s32 before = NbNodes;
    s->UpdateTree();
    EXPECT_EQ(NbNodes - before, 80);
    // Samples sons 0, 13, 26 and 39. Each sits at its brother's (i, 0, 0), plus its own (0, 0, 1),
    // plus the root's new height of 20.
    for (int i = 0; i < 40; i += 13) {
        Node_Z* son = s->FindNodeByName(Name_Z(("S" + std::to_string(i)).c_str()));
        ASSERT_NE(son, nullptr);
        ExpectVec(son->GetWorldTranslation(), float(i), 20.0f, 1.0f);
        EXPECT_TRUE(son->GetFlags() & NODE_INV_MATRIX_DIRTY);
    }
}

TEST(Skel_Z, LoopsInTheBoneLinksAreRefused)
{
    AnimTestEnv env;
    SkelRecord fathers = MakeSkel({{"A", "", {}}, {"B", "A", {}}});
    // Both fathers now point at each other.
    fathers.bones[0].father = "B";          // A under B under A
    SkelRecord sons = MakeSkel({{"A", "", {}}, {"B", "A", {}}});
    sons.bones[1].headSon = "A";            // the walk from the root comes back to it
    SkelRecord brothers = MakeSkel({{"A", "", {}}, {"B", "A", {}}, {"C", "A", {}}});
    // C's next brother points back at B.
    brothers.bones[2].nextBrother = "B";
    for (const SkelRecord* rec : {&fathers, &sons, &brothers}) {
        // The console is cleared so that Said checks only this load's message.
        env.console.Clear();
        LoadResult r;
        Skel_ZHdl s = LoadSkel(env, "Loop", *rec, &r);
        EXPECT_TRUE(r.failed);
        EXPECT_TRUE(s->IsLoadFailed());
        EXPECT_EQ(s->GetSkelId(), -1);
        EXPECT_TRUE(env.Said("Skel : malformed record: its bone links make a loop"));
    }
    // A bone count the record cannot hold.
    PayloadWriter w;
    WriteObjectDataHead(w, "Big", {});
    // A bone count of 3 with no bone data behind it.
    w.U32(3);
    Skel_ZHdl big = env.New<Skel_ZHdl>("Skel", "Big");
    EXPECT_TRUE(LoadBytes(*(Skel_Z*)big, w).failed);
    EXPECT_TRUE(env.Said("bone count 3 exceeds the record"));
}

TEST(Skel_Z, PiecesHideAndShowByNameWithTheirLocks)
{
    AnimTestEnv env;
    SkelRecord rec = MakeSkel({{"SOL", "", {}}, {"TETE", "SOL", {}}, {"QUEUE", "SOL", {}}});
    rec.otherDatas = {Piece("HIDE_01"), Piece("HIDE_02"), Piece("HIDE_03"), Piece("COLLAR")};
    // Bone list i belongs to piece i: HIDE_01 to TETE, HIDE_02 to QUEUE, HIDE_03 to SOL, and
    // COLLAR to both.
    rec.boneLists = {{"TETE"}, {"QUEUE"}, {"SOL"}, {"TETE", "QUEUE"}};
    Skel_ZHdl s = LoadSkel(env, "Dog", rec);
    auto piece = [&](int i) { return (PointsDatas_Z*)s->GetOtherDatas()[i]; };
    Node_Z* tete = s->GetNode(0);
    Node_Z* queue = s->FindNodeByName(Name_Z("QUEUE"));
    // TETE's slot 0 maps to piece 0 and QUEUE's slot to piece 1; slot 8 holds no bone with a
    // piece, so it gives -1.
    EXPECT_EQ(s->GetOtherDatasLinkNode(0), 0);
    EXPECT_EQ(s->GetOtherDatasLinkNode(s->GetNodeIndex(Node_ZHdl(queue->GetHandle()))), 1);
    EXPECT_EQ(s->GetOtherDatasLinkNode(8), -1);

    // HIDE_02 locked by a forced hide: an unforced prefix hide changes only HIDE_01.
    EXPECT_EQ(s->HideObjectNamed(Name_Z("HIDE_02"), 1), 1);
    EXPECT_TRUE(piece(1)->IsFlag(DATAFLAG_HIDE_LOCK));
    EXPECT_EQ(s->UnhideObjects("HIDE_", 0), 2);   // 01 and 03 were shown already: unlocked, changed
    EXPECT_EQ(s->HideObjects("HIDE_", 0), 2);     // 01 and 03
    // An unforced unhide does not change the locked HIDE_02, so the count is 0.
    EXPECT_EQ(s->UnhideObjectNamed(Name_Z("HIDE_02"), 0), 0);
    // An unknown name changes nothing.
    EXPECT_EQ(s->HideObjectNamed(Name_Z("NOPE"), 1), 0);
    // TETE is bone-hidden through the prefix hide of HIDE_01.
    EXPECT_TRUE(tete->GetFlags() & NODE_BONE_HIDDEN);

    // ResetObjects: every lock goes, HIDE_xx hidden again; COLLAR keeps its hidden bit but
    // its bones lose the bone-hidden flag; HIDE_03 shown by a forced unhide is hidden again.
    EXPECT_EQ(s->UnhideObjectNamed(Name_Z("HIDE_03"), 1), 1);
    EXPECT_EQ(s->HideObjectNamed(Name_Z("COLLAR"), 0), 1);
    s->ResetObjects();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(piece(i)->IsFlag(DATAFLAG_HIDDEN)) << i;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(piece(i)->IsFlag(DATAFLAG_HIDE_LOCK)) << i;
    EXPECT_TRUE(piece(3)->IsFlag(DATAFLAG_HIDDEN));
    EXPECT_TRUE(queue->GetFlags() & NODE_BONE_HIDDEN);   // hidden again through HIDE_02
    EXPECT_TRUE(queue->GetFlags() & NODE_DYNAMIC_BONE);  // and the pose reset

    // A locked piece is skipped by an unforced prefix hide.
    SkelRecord two = rec;
    two.otherDatas = {Piece("HIDE_01"), Piece("HIDE_02")};
    two.boneLists = {{"TETE"}, {"QUEUE"}};
    Skel_ZHdl t = LoadSkel(env, "Two", two);
    ((PointsDatas_Z*)t->GetOtherDatas()[1])->HideObject(-1);
    EXPECT_EQ(t->HideObjects("HIDE_", 0), 1);
}

TEST(Skel_Z, SpheresOnNodesAndTheBoundingSphere)
{
    AnimTestEnv env;
    SkelRecord rec = MakeSkel({{"SOL", "", {}}, {"TETE", "SOL", {0, 0, 4}}});
    rec.spheres[0] = {{{{0, 0, 0}, 1.0f}, "SOL", "BODY"}};
    rec.spheres[1] = {{{{0, 1, 0}, 0.5f}, "TETE", "HEAD"}};
    rec.spheres[2] = {{{{1, 2, 3}, 0.5f}, "SOL", "SHADOW"}};
    Skel_ZHdl s = LoadSkel(env, "Dog", rec);
    Skel_ZHdl other = LoadSkel(env, "Cat", rec);
    SphereNode_Z out;
    // A node of another skeleton is not accepted even though it is named SOL, and m_BoneIndex is
    // set to -1.
    EXPECT_FALSE(s->GetSphereOnNode(Name_Z("SHADOW"), other->FindNodeByName(Name_Z("SOL")), out));
    EXPECT_EQ(out.m_BoneIndex, -1);
    ASSERT_TRUE(s->GetSphereOnNode(Name_Z("SHADOW"), s->FindNodeByName(Name_Z("SOL")), out));
    // SHADOW is on SOL, which sits in slot 7; the centre comes back unchanged.
    EXPECT_EQ(out.m_BoneIndex, 7);
    ExpectVec(out.m_Sphere.m_Center, 1, 2, 3);

    s->UpdateBSphere(1);   // the head sphere at (0, 1, 4) r 0.5 and the body at 0 r 1
    const Sphere_Z& b = s->GetBSphere();
    const Vec3f head(0, 1, 4);
    // The bounding sphere must enclose the head sphere: its distance from the centre plus its
    // radius of 0.5.
    EXPECT_GE(b.m_Radius + 1e-4f, (head - b.m_Center).GetNorm() + 0.5f);
    EXPECT_GE(b.m_Radius + 1e-4f, b.m_Center.GetNorm() + 1.0f);

    Skel_ZHdl empty = LoadSkel(env, "Bare", MakeSkel({{"SOL", "", {}}}));
    empty->UpdateBSphere(1);
    ExpectVec(empty->GetBSphere().m_Center, 0, 0, 0);
    // A skeleton with no spheres gets a zero centre and the smallest radius, 0.001.
    EXPECT_FLOAT_EQ(empty->GetBSphere().m_Radius, 0.001f);
}

TEST(Skel_Z, CloneCopiesTheTreeAndSharesTheRestPose)
{
    AnimTestEnv env;
    SkelRecord rec = MakeSkel({{"SOL", "", {}}, {"MOVE", "SOL", {0, 1, 0}}, {"TETE", "MOVE", {0, 1, 1}}});
    rec.spheres[2] = {{{{0, 0, 0}, 1.0f}, "TETE", "SHADOW"}};
    rec.otherDatas = {Piece("HIDE_01")};
    rec.boneLists = {{"TETE"}};
    Skel_ZHdl s = LoadSkel(env, "Dog", rec);
    ObjectDatas_ZHdl out;
    Object_ZHdl noSkin;
    // No skin object is given to the clone.
    s->Clone(out, noSkin);
    Skel_ZHdl c(out);
    ASSERT_TRUE(c.IsValid());
    EXPECT_EQ(c->GetNbNodes(), s->GetNbNodes());
    Node_Z* head = c->GetNode(0);
    ASSERT_NE(head, nullptr);
    // The clone has its own nodes with the same names and links: TETE's father is the clone's slot
    // 11, MOVE.
    EXPECT_NE(head, (Node_Z*)s->GetNode(0));
    EXPECT_EQ(head->GetName(), Name_Z("TETE"));
    EXPECT_EQ((Node_Z*)head->GetFather(), (Node_Z*)c->GetNode(11));
    EXPECT_EQ(c->GetSkelId(), s->GetSkelId());
    // The clone shares the resource's skeleton id, so the rest pose's count of holders rises to 2.
    EXPECT_EQ(env.Anim().GetOriginalNode(s->GetSkelId())->m_Count, 2);
    // The clone's spheres and bone lists point at its own bones, not the source's.
    EXPECT_EQ((Node_Z*)c->GetSphereList(2)[0].m_Bone, head);
    ASSERT_EQ(c->GetBoneLists().GetSize(), 1);
    EXPECT_EQ(c->GetBoneLists()[0][0], 0);
    EXPECT_EQ(c->GetOtherDatas().GetSize(), 1);
}
