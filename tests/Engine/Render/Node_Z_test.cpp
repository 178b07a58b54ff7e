/*
 * Tests the scene node tree: how sons are linked and ordered, world and inverse matrices, the
 * change flags that drive Update, and placement when a node moves between fathers. It also covers
 * cloning, light and fade propagation, filing in a world's display, omni and collision grids, and
 * loading from a node record. Sons reads a node's son list in list order, and UpdateTree marks a
 * node changed and then updates it. WhereFiled searches each of a world's grids over the square
 * from -8 to 8 for a node. FullRecord fills every field of a node record, so one load can be
 * checked field by field.
 */
#include "Render/Node_Z.h"
#include "Render/Omni_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"
#include <string>

namespace {

std::vector<Node_Z*> Sons(Node_Z* n)
{
    NodeArray_Z sons;
    // GetAllSons gives the sons in list order, the order the tests compare against.
    n->GetAllSons(sons);
    std::vector<Node_Z*> out;
    for (Node_ZHdl& h : sons) out.push_back(h);
    return out;
}

void UpdateTree(Node_Z* root)
{
    // Changed comes first because Update leaves a node without change flags as it is.
    root->Changed();
    root->Update();
}

void ExpectSameMatrix(const Mat4x4& a, const Mat4x4& b, float eps = 1e-4f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << i << "," << j;
}

} // namespace

// ---------------------------------------------------------------- tree

TEST(Node_Z, SonsAddedAThenBThenCAreListedCThenBThenA)
{
    SceneTestEnv env;
    Node_ZHdl p = env.NewNode("P"), a = env.NewNode("A"), b = env.NewNode("B"), c = env.NewNode("C");
    p->AddSon(a, 0);
    p->AddSon(b, 0);
    p->AddSon(c, 0);
    // AddSon puts each new son at the head of the list, so adding a, b, c lists c, b, a, and the
    // head son has no previous brother.
    EXPECT_EQ(Sons(p), (std::vector<Node_Z*>{c, b, a}));
    EXPECT_EQ((Node_Z*)c->GetPrevBrother(), nullptr);
    EXPECT_EQ((Node_Z*)b->GetPrevBrother(), (Node_Z*)c);
    EXPECT_EQ((Node_Z*)a->GetPrevBrother(), (Node_Z*)b);
    EXPECT_EQ((Node_Z*)a->GetFather(), (Node_Z*)p);
    // GetRoot climbs the fathers up to p, which has none.
    EXPECT_EQ((Node_Z*)a->GetRoot(), (Node_Z*)p);
}

TEST(Node_Z, WorldMatrixOfARootAndOfItsSon)
{
    SceneTestEnv env;
    Node_ZHdl root = env.NewNode("Root"), son = env.NewNode("Son");
    root->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    root->SetScale(Vec3f(2.0f, 2.0f, 2.0f));
    son->SetTranslation(Vec3f(1.0f, 0.0f, 0.0f));
    root->AddSon(son, 0);
    UpdateTree(root);

    // Scale 2 fills the diagonal and the translation sits in the last row, {1, 2, 3, 1}.
    const float expected[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(root->GetWorldMatrix()->m[i][j], expected[i][j]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(root->GetRotInWorld().m[i][j], i == j ? 1.0f : 0.0f);
    // The son's local (1,0,0) is scaled by 2 and then moved by (1,2,3), which gives world (3,2,3).
    ExpectVec(son->GetWorldTranslation(), 3.0f, 2.0f, 3.0f);
    // Update clears both change flags on the root but leaves the son's inverse marked dirty;
    // inverses are built only when asked for.
    EXPECT_EQ(root->GetFlags() & (NODE_CHANGED | NODE_SON_CHANGED), 0u);
    EXPECT_TRUE(son->GetFlags() & NODE_INV_MATRIX_DIRTY);
    // The world matrix is stored in the global matrix buffer at the node's slot, so the pointer
    // equals that buffer entry.
    EXPECT_EQ(root->GetWorldMatrix(), gData.m_pMatrixBuffer->GetMatrix(root->GetWorldMatrixSlot()));
}

TEST(Node_Z, AddSonKeepingTheWorldPlacementOrTheLocalTransform)
{
    SceneTestEnv env;
    Node_ZHdl father = env.NewNode("F");
    father->SetTranslation(Vec3f(5.0f, 0.0f, 0.0f));
    father->SetRotation(Quat(HALFPI_Z, Vec3f(0.0f, 1.0f, 0.0f)));
    father->SetScale(Vec3f(2.0f, 2.0f, 2.0f));
    // InitNode computes the father's world matrix before any son is attached.
    father->InitNode();
    for (char keep : {char(1), char(0)}) {
        SCOPED_TRACE(int(keep));
        Node_ZHdl son = env.NodeAt("S", Vec3f(1.0f, 2.0f, 3.0f));
        // NodeAt without a father gives a root at (1,2,3) whose world matrix can be read at once
        // as the placement to keep.
        const Mat4x4 before = *son->GetWorldMatrix();
        // With keep 1 the son's local transform is rewritten so its world matrix stays the same;
        // with keep 0 the local (1,2,3) stays and the father's transform applies on top of it.
        father->AddSon(son, keep);
        // Either way the son is flagged changed, so the father's Update reaches and recomputes it.
        EXPECT_TRUE(son->GetFlags() & NODE_CHANGED);
        father->Update();
        if (keep) {
            ExpectSameMatrix(*son->GetWorldMatrix(), before);
        } else {
            ExpectVec(son->GetTranslation(), 1.0f, 2.0f, 3.0f);
            const Vec3f expected = *father->GetWorldMatrix() * Vec3f(1.0f, 2.0f, 3.0f);
            ExpectVec(son->GetWorldTranslation(), expected.x, expected.y, expected.z, 1e-4f);
        }
        // Removing the son leaves the father free for the next pass's new S.
        son->Remove(1);
    }
}

TEST(Node_Z, AddSonRefusesALoopAndMovesASonFromItsOldFather)
{
    SceneTestEnv env;
    Node_ZHdl a = env.NewNode("A"), b = env.NewNode("B"), c = env.NewNode("C"), d = env.NewNode("D");
    a->AddSon(b, 0);
    b->AddSon(c, 0);
    // Adding a under c would make a its own ancestor, so the call is refused with a message
    // containing loop, and a stays a root.
    c->AddSon(a, 0);
    EXPECT_TRUE(env.Said("loop"));
    EXPECT_FALSE(a->GetFather().IsValid());
    // A node cannot become its own son either.
    c->AddSon(c, 0);
    EXPECT_TRUE(Sons(c).empty());

    a->AddSon(d, 0);   // a: d, b
    // Giving b a new father first takes it out of a's list, which leaves only d.
    d->AddSon(b, 0);   // b leaves a
    EXPECT_EQ(Sons(a), (std::vector<Node_Z*>{d}));
    EXPECT_EQ(Sons(d), (std::vector<Node_Z*>{b}));
    EXPECT_EQ((Node_Z*)b->GetFather(), (Node_Z*)d);
}

TEST(Node_Z, RemoveWithoutSonsKeepsTheirWorldPlacementAndPlace)
{
    struct Case { const char* name; int sons; };
    const Case cases[] = {{"two sons", 2}, {"twenty sons, past the original's 16", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        Node_ZHdl f = env.NodeAt("F", Vec3f(10.0f, 0.0f, 0.0f));
        Node_ZHdl t = env.NodeAt("T", Vec3f(0.0f, 0.0f, 1.0f), f);
        Node_ZHdl x = env.NodeAt("X", Vec3f(0.0f, 5.0f, 0.0f), f);
        x->SetScale(Vec3f(2.0f, 2.0f, 2.0f));
        std::vector<Node_ZHdl> sons(c.sons);
        // Sons are made from the last index down; since each is added at the head, x's list reads
        // sons[0], sons[1], ... in order.
        for (int i = c.sons - 1; i >= 0; --i) sons[i] = env.NodeAt("S", Vec3f(float(i), 0.0f, 1.0f), x);
        f->InitNode();
        std::vector<Vec3f> placed;
        for (Node_ZHdl& s : sons) placed.push_back(s->GetWorldTranslation());

        // F's world id becomes 0, which the sons moved to F will report while the removed X drops
        // to -1.
        f->SetWorldId(0, 1);
        // Remove(0) detaches X alone. Its sons move to F in their order, ahead of F's existing son
        // T, and their local transforms are rewritten to keep their world placement.
        x->Remove(0);
        std::vector<Node_Z*> expected;
        for (Node_ZHdl& s : sons) expected.push_back(s);
        expected.push_back(t);
        EXPECT_EQ(Sons(f), expected);
        EXPECT_TRUE(Sons(x).empty());
        EXPECT_FALSE(x->GetFather().IsValid());
        EXPECT_EQ(x->GetWorldId(), -1);
        EXPECT_EQ(sons[0]->GetWorldId(), 0);
        // The removed X takes its old world transform as its local one: F's (10,0,0) plus its own
        // (0,5,0), with scale 2 kept.
        ExpectVec(x->GetTranslation(), 10.0f, 5.0f, 0.0f);
        ExpectVec(x->GetScale(), 2.0f, 2.0f, 2.0f);
        // F is flagged as having a changed son, so its next Update recomputes the moved sons.
        EXPECT_TRUE(f->GetFlags() & NODE_SON_CHANGED);

        f->Update();
        for (size_t i = 0; i < sons.size(); ++i)
            ExpectVec(sons[i]->GetWorldTranslation(), placed[i].x, placed[i].y, placed[i].z, 1e-4f);
    }
}

TEST(Node_Z, RemoveOnARootChangesNothing)
{
    SceneTestEnv env;
    Node_ZHdl root = env.NodeAt("R", Vec3f(1.0f, 0.0f, 0.0f));
    Node_ZHdl son = env.NodeAt("S", Vec3f(0.0f, 1.0f, 0.0f), root);
    root->SetWorldId(3, 0);
    const u32 flags = root->GetFlags();
    // A node with no father has nothing to hand its sons to, so Remove leaves its world id, flags
    // and sons as they were.
    root->Remove(0);
    EXPECT_EQ(root->GetWorldId(), 3);
    EXPECT_EQ(root->GetFlags(), flags);
    EXPECT_EQ(Sons(root), (std::vector<Node_Z*>{son}));
}

TEST(Node_Z, CloneOfASubtreeReversesTheSonsAndSharesTheObject)
{
    SceneTestEnv env;
    Node_ZHdl n = env.NodeAt("N", Vec3f(1.0f, 2.0f, 3.0f));
    Node_ZHdl a = env.NewNode("A"), b = env.NewNode("B"), g = env.NewNode("G");
    n->AddSon(b, 0);
    n->AddSon(a, 0);   // list a, b
    b->AddSon(g, 0);
    TestObject_ZHdl object = env.NewObjectOfKind("Mesh1", 6);
    TestData_ZHdl data = env.New<TestData_ZHdl>("TestData", "Data1");
    data->SetSphere(Sphere_Z(Vec3f(1.0f, 0.0f, 0.0f), 3.0f));
    n->SetObject(object);
    n->SetObjectDatas(data);
    n->SetLight(env.New<Light_ZHdl>("Light", "L"));
    n->InitNode();

    Node_ZHdl c;
    // Clone with 1 copies the whole subtree; with 0, below, it copies only the node.
    n->Clone(c, 1);
    ASSERT_TRUE(c.IsValid());
    EXPECT_NE((Node_Z*)c, (Node_Z*)n);
    EXPECT_EQ(c->GetName(), n->GetName());
    // The object and the light are shared, while the object data gets its own copy with the same
    // sphere radius.
    EXPECT_EQ((Object_Z*)c->GetObject(), (Object_Z*)object);
    ObjectDatas_Z* copy = c->GetObjectDatas();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, (ObjectDatas_Z*)data);
    EXPECT_FLOAT_EQ(copy->GetBSphere().m_Radius, 3.0f);
    EXPECT_EQ((Light_Z*)c->GetLight(), (Light_Z*)n->GetLight());
    // The clone starts flagged changed with a dirty inverse. It has its own matrix slot holding
    // equal values and no display entry (-1).
    EXPECT_EQ(c->GetFlags() & (NODE_CHANGED | NODE_INV_MATRIX_DIRTY), u32(NODE_CHANGED | NODE_INV_MATRIX_DIRTY));
    ExpectSameMatrix(*c->GetWorldMatrix(), *n->GetWorldMatrix());
    EXPECT_NE(c->GetWorldMatrix(), n->GetWorldMatrix());
    EXPECT_EQ(c->GetDisplayEntry(), -1);

    const std::vector<Node_Z*> sons = Sons(c);
    ASSERT_EQ(sons.size(), 2u);
    // The copied sons come out in the reverse of n's order: b first, then a.
    EXPECT_EQ(sons[0]->GetName(), b->GetName());
    EXPECT_EQ(sons[1]->GetName(), a->GetName());
    EXPECT_NE(sons[0], (Node_Z*)b);
    EXPECT_EQ(Sons(sons[0]).size(), 1u);   // b's son came along
    // a had no object data, so its copy has none either.
    EXPECT_FALSE(sons[1]->GetObjectDatas().IsValid());

    Node_ZHdl alone;
    n->Clone(alone, 0);
    EXPECT_TRUE(Sons(alone).empty());
}

TEST(Node_Z, GetAllNodesListsTheFollowingBrothersToo)
{
    SceneTestEnv env;
    Node_ZHdl r = env.NewNode("R"), a = env.NewNode("A"), b = env.NewNode("B"), a1 = env.NewNode("A1"),
              b1 = env.NewNode("B1");
    r->AddSon(b, 0);
    r->AddSon(a, 0);
    a->AddSon(a1, 0);
    b->AddSon(b1, 0);
    NodeArray_Z all;
    r->GetAllNodes(all);
    std::vector<Node_Z*> got;
    for (Node_ZHdl& h : all) got.push_back(h);
    // GetAllNodes walks depth first: a node, then its sons' subtrees, then its following brothers.
    EXPECT_EQ(got, (std::vector<Node_Z*>{r, a, a1, b, b1}));
    NodeArray_Z fromA;
    fromA.Add(r);   // not emptied first
    a->GetAllNodes(fromA);
    // r plus four appended nodes: a, a1, and a's following brother b with b1.
    EXPECT_EQ(fromA.GetSize(), 5);
}

// ---------------------------------------------------------------- transforms and update

TEST(Node_Z, ChangedMarksAncestorsUpToTheFirstAlreadyMarked)
{
    SceneTestEnv env;
    Node_ZHdl a = env.NewNode("A"), b = env.NewNode("B"), c = env.NewNode("C"), d = env.NewNode("D"),
              e = env.NewNode("E");
    a->AddSon(b, 0);
    b->AddSon(c, 0);
    c->AddSon(d, 0);
    c->AddSon(e, 0);
    a->InitNode();
    // Changed sets NODE_CHANGED on d and NODE_SON_CHANGED on each ancestor up to the root.
    d->Changed();
    for (Node_Z* n : {(Node_Z*)a, (Node_Z*)b, (Node_Z*)c}) EXPECT_TRUE(n->GetFlags() & NODE_SON_CHANGED);
    EXPECT_TRUE(d->GetFlags() & NODE_CHANGED);
    // Clearing a's mark by hand shows where the next walk stops.
    a->SetFlags(a->GetFlags() & ~NODE_SON_CHANGED);
    e->Changed(NODE_OBJECT_CHANGED);
    EXPECT_TRUE(e->GetFlags() & NODE_OBJECT_CHANGED);
    // e's walk reached c, already marked by d's change, and went no further.
    EXPECT_FALSE(a->GetFlags() & NODE_SON_CHANGED);   // the walk stopped at c
}

TEST(Node_Z, FrozenUpdateClearsOnlyItsTransformFlag)
{
    SceneTestEnv env;
    Node_ZHdl r = env.NodeAt("R", VEC3F_NULL);
    Node_ZHdl s = env.NodeAt("S", Vec3f(1.0f, 0.0f, 0.0f), r);
    Node_ZHdl t = env.NodeAt("T", Vec3f(0.0f, 1.0f, 0.0f), s);
    const Mat4x4 sBefore = *s->GetWorldMatrix(), tBefore = *t->GetWorldMatrix();
    s->SetTranslation(Vec3f(7.0f, 0.0f, 0.0f));
    t->SetTranslation(Vec3f(0.0f, 7.0f, 0.0f));
    t->Changed();
    // s is flagged changed together with NODE_FROZEN.
    s->Changed(NODE_CHANGED | NODE_OBJECT_CHANGED | NODE_FROZEN);
    r->Update();
    // On a frozen node Update clears only NODE_CHANGED and recomputes neither s nor its son, so t
    // keeps NODE_CHANGED and both matrices stay as before.
    EXPECT_EQ(s->GetFlags() & (NODE_CHANGED | NODE_SON_CHANGED | NODE_OBJECT_CHANGED | NODE_FROZEN),
              u32(NODE_SON_CHANGED | NODE_OBJECT_CHANGED | NODE_FROZEN));
    EXPECT_TRUE(t->GetFlags() & NODE_CHANGED);
    ExpectSameMatrix(*s->GetWorldMatrix(), sBefore);
    ExpectSameMatrix(*t->GetWorldMatrix(), tBefore);
}

TEST(Node_Z, UpdateRefreshesObjectAndDataOnlyWhenAsked)
{
    SceneTestEnv env;
    Node_ZHdl r = env.NodeAt("R", VEC3F_NULL);
    TestObject_ZHdl o = env.NewObjectOfKind("O", 6);
    TestData_ZHdl d = env.New<TestData_ZHdl>("TestData", "D");
    r->SetObject(o);
    r->SetObjectDatas(d);
    r->Update();   // clean: nothing
    EXPECT_EQ(o->m_Updates, 0);
    r->Changed(NODE_OBJECT_CHANGED);
    r->Update();
    // NODE_OBJECT_CHANGED makes Update refresh the object and its data once each.
    EXPECT_EQ(o->m_Updates, 1);
    EXPECT_EQ(d->m_Updates, 1);
    r->SetObjectDatas(ObjectDatas_ZHdl());   // no data: the object alone
    UpdateTree(r);
    EXPECT_EQ(o->m_Updates, 2);
}

TEST(Node_Z, SetFromWorldOperations)
{
    SceneTestEnv env;
    Node_ZHdl f = env.NewNode("F");
    f->SetTranslation(Vec3f(1.0f, 1.0f, 1.0f));
    f->SetScale(Vec3f(4.0f, 4.0f, 4.0f));
    f->InitNode();
    Node_ZHdl n = env.NodeAt("N", Vec3f(0.5f, 0.0f, 0.0f), f);   // world (3, 1, 1)

    n->SetFromWorldTrans(Vec3f(3.0f, 1.0f, 1.0f));   // where it already is
    ExpectVec(n->GetTranslation(), 0.5f, 0.0f, 0.0f);
    // Even a placement that moves nothing flags the node changed.
    EXPECT_TRUE(n->GetFlags() & NODE_CHANGED);

    n->SetFromWorldTrans(Vec3f(5.0f, 1.0f, 1.0f));
    // World (5,1,1) minus the father's (1,1,1) is (4,0,0), and dividing by the father's scale 4
    // gives local (1,0,0).
    ExpectVec(n->GetTranslation(), 1.0f, 0.0f, 0.0f);

    n->SetFromWorldScale(2.0f);
    // World scale 2 under a father scaled 4 gives local 0.5; world scale 8 below gives local 2.
    ExpectVec(n->GetScale(), 0.5f, 0.5f, 0.5f, 1e-3f);
    n->SetFromWorldTransRotScale(Vec3f(5.0f, 1.0f, 1.0f), QUAT_NULL, 8.0f);
    ExpectVec(n->GetScale(), 2.0f, 2.0f, 2.0f, 1e-3f);

    const Quat q(HALFPI_Z, Vec3f(0.0f, 1.0f, 0.0f));
    n->SetFromWorldRot(q);
    f->Update();
    const Quat got(n->GetRotInWorld());
    // A quaternion and its negative are the same rotation, so the check uses the absolute value of
    // the dot product.
    EXPECT_NEAR(std::fabs(got.w * q.w + got.x * q.x + got.y * q.y + got.z * q.z), 1.0f, 1e-3f);

    Node_ZHdl root = env.NewNode("Alone");
    root->SetFromWorldTrans(Vec3f(1.0f, 0.0f, 0.0f));   // no father: left as it is
    ExpectVec(root->GetTranslation(), 0.0f, 0.0f, 0.0f);
}

TEST(Node_Z, InverseWorldMatrixIsComputedOncePerChange)
{
    SceneTestEnv env;
    Node_ZHdl n = env.NodeAt("N", Vec3f(1.0f, 2.0f, 3.0f));
    Mat4x4* inv = n->GetInverseWorldMatrix();
    // The inverse of a translation by (1,2,3) takes (1,2,3) back to the origin.
    ExpectVec(*inv * Vec3f(1.0f, 2.0f, 3.0f), 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(n->GetFlags() & NODE_INV_MATRIX_DIRTY);
    inv->m[3][0] = 99.0f;   // a second call must not recompute
    EXPECT_FLOAT_EQ(n->GetInverseWorldMatrix()->m[3][0], 99.0f);
    UpdateTree(n);
    // A new update rebuilds the inverse, so its translation row holds -1 again instead of 99.
    EXPECT_FLOAT_EQ(n->GetInverseWorldMatrix()->m[3][0], -1.0f);
}

// ---------------------------------------------------------------- lighting, fade, flags

TEST(Node_Z, SetLightningHandsASubtreeLightOnlyToTheSonsOfItsNode)
{
    // The test runs once with the lamp as a subtree light and once without.
    for (u8 subTree : {u8(1), u8(0)}) {
        SCOPED_TRACE(int(subTree));
        SceneTestEnv env;
        Node_ZHdl root = env.NewNode("R"), l = env.NewNode("L"), m = env.NewNode("M"), k = env.NewNode("K");
        root->AddSon(k, 0);
        root->AddSon(l, 0);
        l->AddSon(m, 0);
        Light_ZHdl own = env.New<Light_ZHdl>("Light", "Lamp");
        own->SetSubTreeLight(subTree);
        l->SetObject(Object_ZHdl(own));
        Light_ZHdl given = gData.m_pSystemDatas->GetDefaultLight();
        // SetLightning hands the given light down the tree. A node whose object is a subtree light
        // passes that light to its sons instead, while the node itself and its brothers keep the
        // given one.
        root->SetLightning(given, HFog_ZHdl());
        for (Node_Z* n : {(Node_Z*)root, (Node_Z*)l, (Node_Z*)k}) EXPECT_EQ((Light_Z*)n->GetLight(), (Light_Z*)given);
        // m is the son of l, the lamp's node, so only m can see the lamp.
        EXPECT_EQ((Light_Z*)m->GetLight(), subTree ? (Light_Z*)own : (Light_Z*)given);
    }
}

TEST(Node_Z, FadeValueFallsThroughObjectDataAndSons)
{
    SceneTestEnv env;
    Node_ZHdl n = env.NewNode("N"), s1 = env.NewNode("S1"), s2 = env.NewNode("S2");
    n->AddSon(s2, 0);
    n->AddSon(s1, 0);
    TestObject_ZHdl o = env.NewObjectOfKind("O", 6);
    TestData_ZHdl d = env.New<TestData_ZHdl>("TestData", "D");
    n->SetObject(o);
    n->SetObjectDatas(d);
    // With no fades set, the node reports 1 both for itself alone and with its sons.
    EXPECT_FLOAT_EQ(n->GetFadeValue(0), 1.0f);
    EXPECT_FLOAT_EQ(n->GetFadeValue(1), 1.0f);   // s1 gives 1.0: s2 is not asked
    s2->SetObject(o);
    EXPECT_FLOAT_EQ(s1->GetFadeValue(1), 1.0f);
    d->m_Fade = 0.25f;
    // The data's fade 0.25 is reported; once the object's fade is set to 0.5, the object's value
    // takes precedence.
    EXPECT_FLOAT_EQ(n->GetFadeValue(0), 0.25f);
    o->m_Fade = 0.5f;
    EXPECT_FLOAT_EQ(n->GetFadeValue(0), 0.5f);
    // SetFadeValue writes the same value into both the object and its data.
    n->SetFadeValue(0.75f, 1);
    EXPECT_FLOAT_EQ(o->m_Fade, 0.75f);
    EXPECT_FLOAT_EQ(d->m_Fade, 0.75f);
}

TEST(Node_Z, FlagWalksAndOptim)
{
    SceneTestEnv env;
    Node_ZHdl n = env.NodeAt("N", VEC3F_NULL);
    Node_ZHdl s = env.NodeAt("S", Vec3f(1.0f, 0.0f, 0.0f), n);
    Node_ZHdl t = env.NodeAt("T", Vec3f(1.0f, 0.0f, 0.0f), s);
    // EnableFlag with 1 sets the flag on the whole subtree, while DisableFlag with 0 touches only
    // the node itself.
    n->EnableFlag(NODE_NOT_DRAWN, 1);
    for (Node_Z* x : {(Node_Z*)n, (Node_Z*)s, (Node_Z*)t}) EXPECT_TRUE(x->GetFlags() & NODE_NOT_DRAWN);
    n->DisableFlag(NODE_NOT_DRAWN, 0);
    EXPECT_FALSE(n->GetFlags() & NODE_NOT_DRAWN);
    EXPECT_TRUE(s->GetFlags() & NODE_NOT_DRAWN);
    // Changing flags does not flag the node changed.
    EXPECT_FALSE(n->GetFlags() & NODE_CHANGED);

    Omni_ZHdl omni = env.New<Omni_ZHdl>("Omni", "Bulb");
    t->SetObject(Object_ZHdl(omni));
    // Optim(0) on s disables the omni light below it and sets bits 0x210000 on s and t; afterwards
    // a moved father no longer changes t's world matrix.
    s->Optim(0);
    EXPECT_EQ(omni->IsEnabled(), 0);
    for (Node_Z* x : {(Node_Z*)s, (Node_Z*)t}) EXPECT_EQ(x->GetFlags() & 0x210000u, 0x210000u);
    const Mat4x4 before = *t->GetWorldMatrix();
    n->SetTranslation(Vec3f(0.0f, 9.0f, 0.0f));
    UpdateTree(n);
    ExpectSameMatrix(*t->GetWorldMatrix(), before);
}

// ---------------------------------------------------------------- grids

namespace {

struct Filed { bool display, omni, collision; };

Filed WhereFiled(World_Z* w, Node_Z* n)
{
    auto in = [n](SeadHandle_Z& g) {
        // SetZone returns how many nodes the grid holds in the area, and GetZoneNode reads them by
        // index.
        const s32 count = g.SetZone(Vec2f(-8.0f, -8.0f), Vec2f(8.0f, 8.0f));
        for (s32 i = 0; i < count; ++i)
            if (g.GetZoneNode(i) == n) return true;
        return false;
    };
    return {in(w->GetDisplayGrid()), in(w->GetOmniGrid()), in(w->GetCollisionGrid())};
}

} // namespace

TEST(Node_Z, GridFilingFollowsTheObjectKindAndFlags)
{
    // kind and objFlags build the object, nodeFlags go on the node, and filed lists the grids the
    // node is expected in.
    struct Case { const char* name; u16 kind; u16 objFlags; u32 nodeFlags; Filed filed; };
    const Case cases[] = {
        {"mesh", 6, 0, 0, {true, false, true}},
        {"surface", 1, 0, 0, {true, false, true}},
        {"mesh, node out of the collision grid", 6, 0, NODE_NO_COLLISION_GRID, {true, false, false}},
        {"mesh, object out of the collision grid", 6, 0x20, 0, {true, false, false}},
        {"mesh, object flag 0x10", 6, 0x10, 0, {false, false, true}},
        {"omni light", 17, 0, 0, {false, true, false}},
        {"spline", 2, 0, 0, {true, false, false}},
        {"camera with flag 0x10", 7, 0x10, 0, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        World_ZHdl w = env.NewWorld();
        Node_ZHdl n = env.NewNode("N");
        n->SetTranslation(Vec3f(1.0f, 0.0f, 1.0f));
        n->EnableFlag(c.nodeFlags, 0);
        n->SetObject(env.NewObjectOfKind("O", c.kind, c.objFlags));
        w->GetRoot()->AddSon(n, 0);
        // The world update files the node by its object's kind and flags.
        w->Update(1.0f / 60.0f);
        const Filed f = WhereFiled(w, n);
        EXPECT_EQ(f.display, c.filed.display);
        EXPECT_EQ(f.omni, c.filed.omni);
        EXPECT_EQ(f.collision, c.filed.collision);
        // Joining the world gives the node the world's id.
        EXPECT_EQ(n->GetWorldId(), w->GetWorldId());
        EXPECT_FALSE(WhereFiled(w, w->GetRoot()).display);   // no object: not filed

        // Remove(1) takes the node out of every grid and resets its display and collision entries
        // to -1.
        n->Remove(1);
        const Filed gone = WhereFiled(w, n);
        EXPECT_FALSE(gone.display || gone.omni || gone.collision);
        EXPECT_EQ(n->GetDisplayEntry(), -1);
        EXPECT_EQ(n->GetCollisionEntry(), -1);
    }
}

TEST(Node_Z, MoveInsideItsCellsKeepsTheEntriesAndLeavingThemRefiles)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl n = env.NewNode("N");
    n->SetTranslation(Vec3f(1.0f, 0.0f, 1.0f));   // cell (2, 2) of the 4-unit cells
    n->SetObject(env.NewObjectOfKind("O", 6));
    w->GetRoot()->AddSon(n, 0);
    w->Update(0.0f);
    const s32 display = n->GetDisplayEntry(), collision = n->GetCollisionEntry();
    ASSERT_NE(display, -1);
    // Taking the grid to start at -8, (1 + 8) / 4 = 2.25 puts x and z in cell 2; the rect holds x
    // and z starting cells, then cells 3 and 3.
    EXPECT_EQ(n->GetDisplayCells(), (Rect_Z{2, 2, 3, 3}));

    n->SetTranslation(Vec3f(2.0f, 0.0f, 2.5f));
    n->Changed();
    w->Update(0.0f);
    // (2, 0, 2.5) still falls in cell 2 on both axes, so the node keeps its entries instead of
    // being refiled.
    EXPECT_EQ(n->GetDisplayEntry(), display);
    EXPECT_EQ(n->GetCollisionEntry(), collision);

    n->SetTranslation(Vec3f(-6.0f, 0.0f, 2.5f));
    n->Changed();
    w->Update(0.0f);
    // x = -6 gives (-6 + 8) / 4 = 0.5, cell 0, so the node is refiled from x cell 2 to x cell 0.
    EXPECT_EQ(n->GetDisplayCells(), (Rect_Z{0, 2, 1, 3}));
    EXPECT_EQ(w->GetDisplayGrid().SetZone(Vec2f(0.5f, 0.5f), Vec2f(3.5f, 3.5f)), 0);   // the old cell is empty
    EXPECT_EQ(w->GetDisplayGrid().SetZone(Vec2f(-7.5f, 0.5f), Vec2f(-4.5f, 3.5f)), 1);
}

TEST(Node_Z, ANodeWhoseObjectWentOrChangedKeepsNoStaleEntry)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl n = env.NewNode("N");
    n->SetObject(env.NewObjectOfKind("Lamp", 17));
    w->GetRoot()->AddSon(n, 0);
    w->Update(0.0f);
    ASSERT_TRUE(WhereFiled(w, n).omni);

    n->SetObject(env.NewObjectOfKind("Mesh", 6));   // an omni light no more
    // NODE_OBJECT_CHANGED makes the update refile the node for its new object: out of the omni
    // grid, into display and collision.
    n->Changed(NODE_OBJECT_CHANGED);
    w->Update(0.0f);
    Filed f = WhereFiled(w, n);
    EXPECT_TRUE(f.display && f.collision && !f.omni);

    n->SetObject(Object_ZHdl());   // released: the node shows nothing
    n->Changed(NODE_OBJECT_CHANGED);
    w->Update(0.0f);
    f = WhereFiled(w, n);
    EXPECT_FALSE(f.display || f.omni || f.collision);

    // A filed node that goes away leaves its grids: no pointer to it stays behind.
    n->SetObject(env.NewObjectOfKind("Mesh2", 6));
    n->Changed();
    w->Update(0.0f);
    ASSERT_TRUE(WhereFiled(w, n).display);
    n->Remove(1);
    Node_ZHdl m = env.NewNode("M");
    m->SetObject(env.NewObjectOfKind("Mesh3", 6));
    w->GetRoot()->AddSon(m, 0);
    Node_ZHdl k = env.NewNode("K");
    m->AddSon(k, 0);
    k->SetObject(env.NewObjectOfKind("Mesh4", 6));
    w->Update(0.0f);
    m->Remove(1);   // k stays filed while it lives
    EXPECT_TRUE(WhereFiled(w, k).display);
    Node_Z* dying = k;
    gData.m_pClassManager->CheckHandles();   // m and k hold each other; no root reaches them
    EXPECT_FALSE(k.IsValid());
    // k was taken out of the display grid when it was freed; dying is only compared against grid
    // entries, never dereferenced.
    EXPECT_FALSE(WhereFiled(w, dying).display);
    // With m and k both gone, the display grid holds nothing.
    EXPECT_EQ(w->GetDisplayGrid().SetZone(Vec2f(-8.0f, -8.0f), Vec2f(8.0f, 8.0f)), 0);
}

// ---------------------------------------------------------------- resource

namespace {

NodeRecord FullRecord()
{
    NodeRecord r;
    r.father = "Dad";
    r.headSon = "Kid";
    r.nextBrother = "Sis";
    r.object = "Shape";
    r.data.className = "TestData";
    r.data.objectName = "ShapeData";
    // The nested object data carries flags 0x5 and a sphere with radius 4, which are checked after
    // the load.
    WriteObjectDataHead(r.data.payload, "ShapeData", {0x5, {{1.0f, 2.0f, 3.0f}, 4.0f}});
    r.light = "Sun";
    r.userDefine = "Props";
    r.translation = {1.0f, 2.0f, 3.0f};
    r.rotation = {0.0f, 0.0f, 1.0f, 0.0f};
    r.scale = {2.0f, 3.0f, 4.0f};
    r.displayEntry = 7;
    r.collisionEntry = 9;
    r.soundRangeIn = 4.0f;
    r.soundRangeOut = 16.0f;
    r.displayCells = {1, 2, 3, 4};
    r.collisionCells = {5, 6, 7, 8};
    r.flags = 0x40000 | 0x8000;
    // Element 12 of each stored matrix is row 3, column 0, read back as 11 in the world matrix and
    // -11 in the inverse.
    r.world[12] = 11.0f;
    r.invWorld[12] = -11.0f;
    return r;
}

} // namespace

TEST(Node_Z, LoadReadsEveryFieldAndEndLoadResolvesLinksOfTheirClass)
{
    SceneTestEnv env;
    PayloadWriter w;
    WriteNode(w, "Loaded", FullRecord());
    Node_ZHdl n = env.NewNode("Loaded");
    // failed starts true so the test can see the load clear it.
    bool failed = true;
    EXPECT_EQ(SceneTestEnv::LoadInto(n, w, &failed), w.Size());
    EXPECT_FALSE(failed);
    EXPECT_EQ(w.Size(), size_t(28 + 4 + 24 + Node_Z::RECORD_TAIL_SIZE));
    ExpectVec(n->GetTranslation(), 1.0f, 2.0f, 3.0f);
    ExpectVec(n->GetScale(), 2.0f, 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(n->GetRotation().y, 1.0f);
    EXPECT_EQ(n->GetDisplayEntry(), 7);
    EXPECT_EQ(n->GetCollisionEntry(), 9);
    EXPECT_EQ(n->GetDisplayCells(), (Rect_Z{1, 2, 3, 4}));
    EXPECT_EQ(n->GetCollisionCells(), (Rect_Z{5, 6, 7, 8}));
    EXPECT_FLOAT_EQ(n->GetSoundRangeOut(), 16.0f);
    EXPECT_EQ(n->GetFlags(), 0x48000u);
    EXPECT_FLOAT_EQ(n->GetWorldMatrix()->m[3][0], 11.0f);
    EXPECT_EQ(n->GetWorldMatrix(), gData.m_pMatrixBuffer->GetMatrix(n->GetWorldMatrixSlot()));
    EXPECT_FLOAT_EQ(gData.m_pMatrixBuffer->GetMatrix(n->GetInverseMatrixSlot())->m[3][0], -11.0f);
    ObjectDatas_Z* data = n->GetObjectDatas();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFlags(), 0x5u);
    EXPECT_FLOAT_EQ(data->GetBSphere().m_Radius, 4.0f);
    // A freshly loaded node belongs to no world, so its world id is -1.
    EXPECT_EQ(n->GetWorldId(), -1);

    Node_ZHdl dad = env.NewNode("Dad"), kid = env.NewNode("Kid");
    Light_ZHdl sis = env.New<Light_ZHdl>("Light", "Sis");   // a light where a node is expected
    TestObject_ZHdl shape = env.NewObjectOfKind("Shape", 6);
    Light_ZHdl sun = env.New<Light_ZHdl>("Light", "Sun");
    // The linked objects exist only after the load; EndLoad looks each name up and keeps the
    // result only when it is of the class the link expects.
    n->EndLoad();
    EXPECT_EQ((Node_Z*)n->GetFather(), (Node_Z*)dad);
    EXPECT_EQ((Node_Z*)n->GetHeadSon(), (Node_Z*)kid);
    // Sis names a light, not a node, so the next brother link stays empty and a message about that
    // link is written.
    EXPECT_FALSE(n->GetNextBrother().IsValid());
    EXPECT_TRUE(env.Said("next brother link"));
    EXPECT_FALSE(n->GetPrevBrother().IsValid());
    EXPECT_EQ((Object_Z*)n->GetObject(), (Object_Z*)shape);
    EXPECT_EQ((Light_Z*)n->GetLight(), (Light_Z*)sun);
    EXPECT_FALSE(n->GetUserDefine().IsValid());   // names nothing alive
    n->AfterEndLoad();
    // AfterEndLoad keeps a light that is already set instead of replacing it with the default.
    EXPECT_EQ((Light_Z*)n->GetLight(), (Light_Z*)sun);
}

TEST(Node_Z, AfterEndLoadGivesTheDefaultLightToANodeWithoutOne)
{
    SceneTestEnv env;
    PayloadWriter w;
    WriteNode(w, "Bare", NodeRecord());
    Node_ZHdl n = env.NewNode("Bare");
    EXPECT_EQ(SceneTestEnv::LoadInto(n, w), size_t(4 + 20 + 4 + Node_Z::RECORD_TAIL_SIZE));
    EXPECT_FALSE(n->GetObjectDatas().IsValid());
    n->EndLoad();
    n->AfterEndLoad();
    ASSERT_TRUE(n->GetLight().IsValid());
    // A node left without a light gets the one named DefaultLight.
    EXPECT_EQ(n->GetLight()->GetName(), Name_Z("DefaultLight"));
}

TEST(Node_Z, NestedObjectDataOfAnotherClassRefusesTheRecord)
{
    struct Case { const char* name; const char* cls; };
    // Light is a class but not object data, NoSuchClass is unknown, and ObjectData is abstract.
    const Case cases[] = {{"not instance data", "Light"}, {"unknown class", "NoSuchClass"}, {"abstract", "ObjectData"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        NodeRecord r;
        r.data.className = c.cls;
        r.data.objectName = "X";
        WriteObjectHead(r.data.payload, "X", ObjectHeadRecord());
        PayloadWriter w;
        WriteNode(w, "N", r);
        Node_ZHdl n = env.NewNode("N");
        bool failed = false;
        EXPECT_EQ(SceneTestEnv::LoadInto(n, w, &failed), w.Size());   // the cursor goes to the end
        // The load reports failure, logs a message containing cannot stand here, and leaves the
        // node without object data.
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Said("cannot stand here"));
        EXPECT_FALSE(n->GetObjectDatas().IsValid());
    }
}
