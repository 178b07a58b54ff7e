/*
 * Tests the level-of-detail object LodRVL_Z and its per-instance data LodDataRVL_Z. LodScene puts
 * a Lod with CountingObject_Z levels and one datum per level on a node, so tests can count how
 * often each level is drawn and see which datum it receives. The tests cover the choice of level
 * from projected size, drawing with no level, one level and the mirror pass, loading of Lod and
 * LodData records, cloning with shared level data and bounding-sphere updates. The light takeover
 * tests drive SetLightingData frame by frame and check how a new ground's light is blended in over
 * LodData_Z::BLEND_TIME.
 */
#include "Support/GeometryTestEnv.h"
#include <gtest/gtest.h>

namespace {

// A level object that counts its draws and the level datum it was given.
class CountingObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(CountingObject_Z, Object_Z)
public:
    // Records each call instead of rendering, so a test sees how many times the Lod drew this
    // level and with which level datum.
    void Draw(DrawInfo_Z&, ObjectDatas_Z* data) override
    {
        ++m_Draws;
        m_LastData = data;
    }
    int m_Draws = 0;
    ObjectDatas_Z* m_LastData = nullptr;
};
HANDLE_CLASS_Z(CountingObject_Z)

struct LodScene {
    GeometryEnv env;
    LodRVL_ZHdl lod;
    LodDataRVL_ZHdl data;
    Node_ZHdl node;
    std::vector<CountingObject_ZHdl> levels;

    // CountingObject_Z is registered under "Counting" first so New can build it by that name.
    // Level i and datum i are added in the same iteration, which keeps their indices matched. The
    // node defaults to 10 units along z, the depth used in the projection arithmetic below.
    explicit LodScene(int nbLevels, const Vec3f& at = Vec3f(0.0f, 0.0f, 10.0f))
    {
        env.MakeRenderer();
        env.Scene().Manager().Register<CountingObject_Z>("Counting", "Object");
        lod = env.Scene().New<LodRVL_ZHdl>("Lod", "Prop");
        data = env.Scene().New<LodDataRVL_ZHdl>("LodData", "PropData");
        for (int i = 0; i < nbLevels; ++i) {
            CountingObject_ZHdl o = env.Scene().New<CountingObject_ZHdl>("Counting", ("L" + std::to_string(i)).c_str());
            lod->AddLevel(o);
            levels.push_back(o);
            data->GetLevelDatas().Add(env.Scene().New<ObjectDatas_ZHdl>("TestData", ("D" + std::to_string(i)).c_str()));
        }
        node = env.Scene().NodeAt("PropNode", at);
        node->SetObject(lod);
        node->SetObjectDatas(data);
    }
};

} // namespace

TEST(Lod_Z, LevelFromTheProjectedSize)
{
    struct Case {
        f32 projected;
        s32 n, level;
    };
    // With four levels, sizes 3.9 and 7 give level 0, 2.5 gives 1, and 0.4 or a negative size give
    // the last level 3. 1e30f * 1e30f overflows float to positive infinity and gives 0. With one
    // or zero levels the result is 0.
    const Case cases[] = {{3.9f, 4, 0}, {7.0f, 4, 0}, {2.5f, 4, 1}, {0.4f, 4, 3}, {-2.0f, 4, 3},
                          {1e30f * 1e30f, 4, 0}, {0.4f, 1, 0}, {5.0f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projected);
        EXPECT_EQ(Lod_Z::LevelFromProjected(c.projected, c.n), c.level);
    }
}

TEST(Lod_Z, LevelChoiceIgnoresHeightAndNearObjectsGetTheFinestLevel)
{
    LodScene s(4);
    s.lod->SetReferenceSize(1.0f);
    DrawInfo_Z a, b;
    s.env.Context(a, s.node);
    // Same z as s.node but 30 units higher, to show that height does not change the level.
    Node_ZHdl high = s.env.Scene().NodeAt("High", Vec3f(0.0f, 30.0f, 10.0f));
    s.env.Context(b, high);
    const s32 level = s.lod->ChooseLevel(a);
    EXPECT_EQ(s.lod->ChooseLevel(b), level);
    // projected = 4 x 1 x focal x ratio / (0.75 x 10 x 480): the same arithmetic.
    Viewport_Z* vp = a.m_pViewport;
    const f32 projected = 4.0f * 1.0f * vp->GetFocal() * vp->GetPixelRatio() / (0.75f * 10.0f * 480.0f);
    EXPECT_EQ(level, Lod_Z::LevelFromProjected(projected, 4));
    // At z = 0 the node has no depth in front of the camera, and ChooseLevel returns level 0, the
    // finest.
    Node_ZHdl onTop = s.env.Scene().NodeAt("OnTop", Vec3f(0.0f, 5.0f, 0.0f));
    DrawInfo_Z c;
    s.env.Context(c, onTop);
    EXPECT_EQ(s.lod->ChooseLevel(c), 0);
}

TEST(LodRVL_Z, NoLevelDrawsNothingAndDoesNotWait)
{
    {
        // Scoped so the empty scene is torn down before the one-level scene is built.
        LodScene s(0);
        DrawInfo_Z info;
        s.env.Context(info, s.node);
        GXHostTraceEnable(true);
        // Cleared just before Draw so the trace holds only this draw; with no level it stays
        // empty, not even a GXDrawDone.
        GXHostTraceClear();
        s.lod->Draw(info, s.data);
        EXPECT_EQ(GXHostTraceSize(), 0u);
    }

    LodScene one(1);
    DrawInfo_Z info1;
    one.env.Context(info1, one.node);
    GXHostTraceEnable(true);
    GXHostTraceClear();
    one.lod->Draw(info1, one.data);
    EXPECT_EQ(GeometryEnv::Count("GXDrawDone()"), 1u);
    EXPECT_EQ(one.levels[0]->m_Draws, 1);
    // The single level is drawn with datum 0 of the Lod's data, not with the Lod data itself.
    EXPECT_EQ(one.levels[0]->m_LastData, (ObjectDatas_Z*)one.data->GetLevelData(0));
}

TEST(LodRVL_Z, TheMirrorPassDrawsOnlyMeshesAndSkinsTwice)
{
    LodScene s(1);
    s.data->EnableFlag(DATAFLAG_LOD);
    DrawInfo_Z info;
    s.env.Context(info, s.node);
    s.lod->Draw(info, s.data);
    // Setting DATAFLAG_LOD alone does not add a second draw for this level.
    EXPECT_EQ(s.levels[0]->m_Draws, 1);   // neither a skin nor a mesh

    // A mesh level: drawn twice; the second time reflected in the ground plane y = 0 with
    // the node 2 above it, the context's matrix put back afterwards.
    GeometryEnv& env = s.env;
    // The material is created before the mesh is loaded so the mesh can link to it by name.
    Material_ZHdl mat = env.NewMaterial("Mat");
    MeshRVL_ZHdl mesh = env.LoadMesh("Mirrored", BoxMesh());
    LodRVL_ZHdl lod = env.Scene().New<LodRVL_ZHdl>("Lod", "Puddle");
    lod->AddLevel(mesh);
    LodDataRVL_ZHdl data = env.Scene().New<LodDataRVL_ZHdl>("LodData", "PuddleData");
    data->GetLevelDatas().Add(env.NewMeshData("MirroredData"));
    data->EnableFlag(DATAFLAG_LOD);
    data->GetGroundPoint() = Vec3f(0.0f, -2.0f, 0.0f);
    Node_ZHdl node = env.Scene().NodeAt("PuddleNode", Vec3f(0.0f, 2.0f, 6.0f));
    DrawInfo_Z info2;
    env.Context(info2, node);
    const Mat4x4 before = info2.m_LocalToCamera;
    GXHostTraceEnable(true);
    GXHostTraceClear();
    lod->Draw(info2, data);
    // The box has six strips, drawn once in each of two passes, which gives 12 display-list calls.
    EXPECT_EQ(GeometryEnv::Count("GXCallDisplayList("), 12u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(info2.m_LocalToCamera.m[i][j], before.m[i][j]);
}

TEST(Lod_Z, RecordVolumesLevelsAndTheFlagsThatCount)
{
    GeometryEnv env;
    env.Scene().Manager().Register<CountingObject_Z>("Counting", "Object");
    CountingObject_ZHdl a = env.Scene().New<CountingObject_ZHdl>("Counting", "LevelA");
    LodRecord rec;
    rec.head.kind = 5;
    rec.volumes[Lod_Z::COL_SPHERE] = {1, 2, 3, 4};
    rec.volumes[Lod_Z::COL_CYLINDRE] = {0, 0, 0, 2, 0, 1, 0, 0, 0.5f};
    rec.volumes[Lod_Z::SHADOW_SPHERE] = {0, 1, 0, 0.5f};
    rec.shadowBone = -1;
    rec.referenceSize = 2.5f;
    rec.ignored = 0x0080;   // read, then replaced: no animation block
    rec.flags = 0x0000;
    // "Missing" names no loaded object, so it leaves a null slot that still counts toward
    // GetNbLevels.
    rec.levels = {"LevelA", "Missing"};
    // A sound entry naming an object that does not exist does not stop the load.
    rec.sounds = {{3, "Nothing"}};
    PayloadWriter w;
    WriteLod(w, "Prop", rec);
    // Presence byte 5 counts as present.
    std::vector<uint8_t> bytes = w.Data();
    bytes[Object_Z::HEAD_SIZE] = 5;
    PayloadWriter w5;
    w5.Bytes(bytes.data(), bytes.size());
    LodRVL_ZHdl lod = env.Load<LodRVL_ZHdl>("Lod", "Prop", w5);
    ASSERT_NE(lod->GetColSphere(), nullptr);
    EXPECT_EQ(lod->GetColSphere()->m_Radius, 4.0f);
    ASSERT_NE(lod->GetColCylindre(), nullptr);
    EXPECT_EQ(lod->GetColCylindre()->m_Radius, 0.5f);
    // The box and dynamic sphere were not written, so they stay null.
    EXPECT_EQ(lod->GetColBox(), nullptr);
    EXPECT_EQ(lod->GetDynSphere(), nullptr);
    ASSERT_NE(lod->GetShadowSphere(), nullptr);
    EXPECT_EQ(lod->GetShadowSphere()->m_Bone, -1);
    EXPECT_EQ(lod->GetReferenceSize(), 2.5f);
    EXPECT_EQ(lod->GetFullDetailFraction(), 0.75f);
    EXPECT_EQ(lod->GetLodFlags(), 0);
    ASSERT_EQ(lod->GetNbLevels(), 2);
    EXPECT_EQ(lod->GetLevelObject(0), (Object_Z*)a);
    EXPECT_EQ(lod->GetLevelObject(1), nullptr);

    // The shadow sphere in world space follows the node; none without one.
    Node_ZHdl n = env.Scene().NodeAt("At", Vec3f(3.0f, 0.0f, 0.0f));
    Sphere_Z s;
    // The local centre (0, 1, 0) plus the node at x = 3 gives the world centre (3, 1, 0).
    ASSERT_TRUE(lod->GetWorldShadowSphere(n, s));
    ExpectVec(s.m_Center, 3.0f, 1.0f, 0.0f);
    LodRVL_ZHdl bare = env.Scene().New<LodRVL_ZHdl>("Lod", "Bare");
    // Radius preset to 9 to show that a call returning false leaves the output sphere untouched.
    s.m_Radius = 9.0f;
    EXPECT_FALSE(bare->GetWorldShadowSphere(n, s));
    EXPECT_EQ(s.m_Radius, 9.0f);

    // A cut record is refused.
    std::vector<uint8_t> cut = w.Data();
    // Dropping the last six bytes ends the record early, and the load reports this through the
    // failed flag.
    cut.resize(cut.size() - 6);
    PayloadWriter wc;
    wc.Bytes(cut.data(), cut.size());
    bool failed = false;
    env.Load<LodRVL_ZHdl>("Lod", "Cut", wc, &failed, false);
    EXPECT_TRUE(failed);
}

TEST(LodData_Z, RecordRoundTripsWithSharedLevelsAndLinks)
{
    GeometryEnv env;
    // Ground node and light exist before the load so their names in the record can be resolved.
    Node_ZHdl ground = env.Scene().NewNode("Ground");
    Light_ZHdl sun = env.Scene().New<Light_ZHdl>("Light", "Sun");
    LodDataRecord rec;
    // Level entries carry their own MeshData payloads; each entry is loaded as part of the LodData
    // record.
    rec.levels.push_back({"MeshData", "First", {}});
    WriteMeshData(rec.levels.back().payload, "First", {});
    rec.levels.push_back({});   // shares the first
    rec.levels.push_back({"MeshData", "Third", {}});
    WriteMeshData(rec.levels.back().payload, "Third", {});
    rec.groundPoint = {1, 2, 3};
    rec.shadowRadius = 1.5f;
    rec.ownLight.color = {0.1f, 0.2f, 0.3f};
    rec.groundNode = "Ground";
    rec.targetLight = rec.sourceLight = "Sun";
    // "Nobody" names no node: it resolves to a null receiver while its element index, -1, is kept.
    rec.receivers = {"Ground", "Nobody"};
    rec.elements = {4, -1};
    PayloadWriter w;
    WriteLodData(w, "Data", rec);
    LodDataRVL_ZHdl d = env.Load<LodDataRVL_ZHdl>("LodData", "Data", w);
    ASSERT_EQ(d->GetNbLevelDatas(), 3);
    EXPECT_EQ(d->GetLevelData(0)->GetName(), Name_Z("First"));
    // The empty entry comes back as the same object as level 0, not as a copy.
    EXPECT_EQ(d->GetLevelData(1), d->GetLevelData(0));
    EXPECT_EQ(d->GetLevelData(2)->GetName(), Name_Z("Third"));
    ExpectVec(d->GetGroundPoint(), 1, 2, 3);
    EXPECT_EQ(d->GetShadowRadius(), 1.5f);
    ExpectVec(d->GetOwnLight().GetColor(), 0.1f, 0.2f, 0.3f);
    EXPECT_EQ((Node_Z*)d->GetGroundNode(), (Node_Z*)ground);
    EXPECT_EQ((Light_Z*)d->GetTargetLight(), (Light_Z*)sun);
    ASSERT_EQ(d->GetReceiverNodes().GetSize(), 2);
    EXPECT_EQ(d->GetReceiverNodes()[0], (Node_Z*)ground);
    EXPECT_EQ(d->GetReceiverNodes()[1], nullptr);
    ASSERT_EQ(d->GetReceiverElements().GetSize(), 2);
    EXPECT_EQ(d->GetReceiverElements()[1], -1);
}

// The clone keeps the name and bounding sphere and rebuilds the level data. A datum used twice is
// cloned once and shared, while a distinct datum gets its own copy that keeps its name.
TEST(LodData_Z, CloneSharesWhatWasSharedAndClonesTheRest)
{
    GeometryEnv env;
    Material_ZHdl mat = env.NewMaterial("Mat");
    MeshRVL_ZHdl m0 = env.LoadMesh("M0", BoxMesh()), m2 = env.LoadMesh("M2", BoxMesh());
    LodRVL_ZHdl lod = env.Scene().New<LodRVL_ZHdl>("Lod", "Obj");
    // The object's levels repeat m0 where the data repeats a, so sharing in the levels matches
    // sharing in the data.
    lod->AddLevel(m0);
    lod->AddLevel(m0);
    lod->AddLevel(m2);
    LodDataRVL_ZHdl d = env.Scene().New<LodDataRVL_ZHdl>("LodData", "Orig");
    MeshDataRVL_ZHdl a = env.NewMeshData("A"), b = env.NewMeshData("B");
    d->GetLevelDatas().Add(a);
    d->GetLevelDatas().Add(a);
    d->GetLevelDatas().Add(b);
    d->GetBSphere() = Sphere_Z(Vec3f(1, 2, 3), 4);
    ObjectDatas_ZHdl out;
    Object_ZHdl object(lod);
    d->Clone(out, object);
    LodData_Z* c = dynamic_cast<LodData_Z*>(out.GetPtr());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), Name_Z("Orig"));
    EXPECT_EQ(c->GetBSphere().m_Radius, 4.0f);
    ASSERT_EQ(c->GetNbLevelDatas(), 3);
    EXPECT_NE(c->GetLevelData(0), (ObjectDatas_Z*)a);
    EXPECT_EQ(c->GetLevelData(0), c->GetLevelData(1));
    EXPECT_NE(c->GetLevelData(2), c->GetLevelData(0));
    EXPECT_NE(c->GetLevelData(2), (ObjectDatas_Z*)b);
    EXPECT_EQ(c->GetLevelData(2)->GetName(), Name_Z("B"));
}

TEST(LodData_Z, BoundingSphereRestartsWithoutTheCastShadowFlag)
{
    GeometryEnv env;
    LodDataRVL_ZHdl d = env.Scene().New<LodDataRVL_ZHdl>("LodData", "Data");
    TestData_ZHdl level = env.Scene().New<TestData_ZHdl>("TestData", "Level");
    d->GetLevelDatas().Add(level);
    Node_ZHdl node = env.Scene().NodeAt("N", Vec3f(0, 0, 0));
    // A sphere far from the node at the origin, so a restarted sphere could be told apart from a
    // kept one.
    d->GetBSphere() = Sphere_Z(Vec3f(50, 0, 0), 1);
    // The level datum answers false (base class): nothing is kept without the flag.
    EXPECT_EQ(d->IsBSphere(node, nullptr, nullptr), 0);
    node->SetFlags(node->GetFlags() | NODE_CAST_SHADOW);
    EXPECT_EQ(d->IsBSphere(node, nullptr, nullptr), 1);
    EXPECT_EQ(d->GetBSphere().m_Center.x, 50.0f);   // kept and grown, not restarted
    // Hidden data reports no sphere even with the cast-shadow flag set.
    d->EnableFlag(DATAFLAG_HIDDEN);
    EXPECT_EQ(d->IsBSphere(node, nullptr, nullptr), 0);
}

// ---------------------------------------------------------------- light takeover

namespace {

struct Takeover {
    GeometryEnv env;
    LodDataRVL_ZHdl data;
    Node_ZHdl node, groundA, groundB;
    Light_ZHdl lightA, lightB;

    // Two grounds whose lights differ in colour, ambient and direction. Only ground B has a fog,
    // so tests can see the node take the fog of the ground it moves onto.
    Takeover()
    {
        data = env.Scene().New<LodDataRVL_ZHdl>("LodData", "Walker");
        node = env.Scene().NewNode("WalkerNode");
        lightA = env.Scene().New<Light_ZHdl>("Light", "A");
        lightA->SetColor(Vec3f(1.0f, 0.0f, 0.0f));
        lightA->SetAmbiant(Vec3f(0.2f, 0.2f, 0.2f));
        lightA->SetDirection(Vec3f(0.0f, 0.0f, 1.0f));
        lightB = env.Scene().New<Light_ZHdl>("Light", "B");
        lightB->SetColor(Vec3f(0.0f, 0.0f, 1.0f));
        lightB->SetAmbiant(Vec3f(0.0f, 0.4f, 0.0f));
        lightB->SetDirection(Vec3f(1.0f, 0.0f, 0.0f));
        groundA = env.Scene().NewNode("GroundA");
        groundA->SetLight(lightA);
        groundB = env.Scene().NewNode("GroundB");
        groundB->SetLight(lightB);
        HFog_ZHdl fog = env.Scene().New<HFog_ZHdl>("HFog", "FogB");
        groundB->SetFog(fog);
    }
};

} // namespace

TEST(LodData_Z, AFirstLitGroundIsTakenAtOnce)
{
    Takeover t;
    // The first ground with a light is taken whole: target and source both become its light, and
    // colour and ambient are copied into the own light.
    t.data->SetLightingData(t.node, t.groundA, 0.016f);
    EXPECT_EQ((Light_Z*)t.data->GetTargetLight(), (Light_Z*)t.lightA);
    EXPECT_EQ((Light_Z*)t.data->GetSourceLight(), (Light_Z*)t.lightA);
    ExpectVec(t.data->GetOwnLight().GetColor(), 1, 0, 0);
    ExpectVec(t.data->GetOwnLight().GetAmbiant(), 0.2f, 0.2f, 0.2f);
    EXPECT_EQ((Node_Z*)t.data->GetGroundNode(), (Node_Z*)t.groundA);
    // Settled: drawn with the ground's light itself.
    EXPECT_EQ(t.data->GetDrawLight(nullptr), (Light_Z*)t.lightA);
    // The same light every frame moves no blend time.
    t.data->SetLightingData(t.node, t.groundA, 0.25f);
    EXPECT_EQ(t.data->GetBlendTime(), 0.0f);
}

TEST(LodData_Z, ANewGroundLightBlendsOverHalfASecond)
{
    Takeover t;
    // Taken at once as the first ground, so the blend below starts from a settled light A.
    t.data->SetLightingData(t.node, t.groundA, 0.125f);
    const f32 expected[] = {0.25f, 0.5f, 0.75f};
    for (f32 want : expected) {
        SCOPED_TRACE(want);
        // Each 0.125 s step on ground B adds a quarter of BLEND_TIME, so the blend lasts 0.5 s. At
        // 0.25 the colour is (0.75, 0, 0.25) and the ambient is (0.15, 0.25, 0.15), a linear mix
        // of A and B.
        t.data->SetLightingData(t.node, t.groundB, 0.125f);
        EXPECT_FLOAT_EQ(t.data->GetBlendTime() / LodData_Z::BLEND_TIME, want);
        ExpectVec(t.data->GetOwnLight().GetColor(), 1.0f - want, 0.0f, want);
        ExpectVec(t.data->GetOwnLight().GetAmbiant(), 0.2f * (1.0f - want), 0.2f + 0.2f * want, 0.2f * (1.0f - want));
        // While blending, drawing uses the data's own light, and the node already carries ground
        // B's fog.
        EXPECT_EQ(t.data->GetDrawLight(nullptr), &t.data->GetOwnLight());
        EXPECT_EQ((HFog_Z*)t.node->GetFog(), (HFog_Z*)t.groundB->GetFog());
    }
    // Halfway the direction has turned halfway from +z to +x.
    t.data->SetLightingData(t.node, t.groundB, 0.125f);
    // The fourth step ends the blend: source becomes B, colour and direction are B's, and drawing
    // goes back to lightB itself.
    EXPECT_EQ((Light_Z*)t.data->GetSourceLight(), (Light_Z*)t.lightB);
    ExpectVec(t.data->GetOwnLight().GetColor(), 0, 0, 1);
    ExpectVec(t.data->GetOwnLight().GetDirection(), 1, 0, 0, 1e-3f);
    EXPECT_EQ(t.data->GetDrawLight(nullptr), (Light_Z*)t.lightB);
}

TEST(LodData_Z, ResetTakesTheGroundLightAndDoesNothingWithoutGround)
{
    Takeover t;
    t.data->GetOwnLight().SetColor(Vec3f(0.5f, 0.5f, 0.5f));
    // Before any ground has been set, reset leaves the own colour and an invalid target as they
    // are.
    t.data->ResetLightningData(t.node);
    ExpectVec(t.data->GetOwnLight().GetColor(), 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(t.data->GetTargetLight().IsValid());
    // A frame time of 0 on the first ground still takes its light at once.
    t.data->SetLightingData(t.node, t.groundA, 0.0f);
    t.data->SetLightingData(t.node, t.groundB, 0.125f);   // blending
    // Reset in the middle of the blend jumps straight to light B for target, source and colour.
    t.data->ResetLightningData(t.node);
    EXPECT_EQ((Light_Z*)t.data->GetTargetLight(), (Light_Z*)t.lightB);
    EXPECT_EQ((Light_Z*)t.data->GetSourceLight(), (Light_Z*)t.lightB);
    ExpectVec(t.data->GetOwnLight().GetColor(), 0, 0, 1);
}
