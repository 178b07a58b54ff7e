/*
 * Tests the skin geometry object: loading a skin record with its parts and first-touch table,
 * refusing weights and objects that do not fit the 4096-vertex skinning buffers, blending
 * positions by bone weights, drawing pieces in an order chosen by the clip flags, and measuring an
 * empty skin. LineMesh and TwoBones build the inputs. SkinScene loads the meshes, a skin named
 * Body and a skeleton named BodySkel into one GeometryEnv. It points a DrawInfo_Z at the skinned
 * position and normal buffers that SkinRVL_Z exposes statically, so the tests read CalcSkin
 * results straight from GetTrsVtx and GetTrsNrm.
 */
#include "Support/GeometryTestEnv.h"
#include <gtest/gtest.h>

namespace {

// A mesh of n points along x (one strip through them, material "Fur" by name), normals +y.
MeshRecord LineMesh(int n)
{
    MeshRecord m;
    m.head.kind = 6;
    m.head.flags = 0x4;
    // A second normal is stored although every point's attribute is 0, and the oversize messages
    // below still count it: each LineMesh is reported with 2 normals.
    m.normals = {{0, 1, 0}, {0, 0, 1}};
    m.uvs = {{0, 0}};
    MeshStripRecord s;
    std::vector<uint32_t> attribs;
    // Points run (0,1,0), (1,1,0), … (n-1,1,0); the strip indices are uint16_t, so 4097 points
    // still fit.
    for (int i = 0; i < n; ++i) {
        m.points.push_back({float(i), 1.0f, 0.0f});
        s.indices.push_back(uint16_t(i));
        attribs.push_back(0);
    }
    s.materialName = "Fur";
    m.strips.push_back(s);
    m.attribs.push_back(attribs);
    FitMeshSphere(m);
    return m;
}

// Bones ROOT at the origin and ARM at (1, 0, 0) under it; a fur material and one mesh data
// per named piece.
SkelRecord TwoBones(std::initializer_list<const char*> pieces)
{
    SkelRecord s;
    BoneRecord root, arm;
    root.name = "ROOT";
    arm.name = "ARM";
    arm.father = "ROOT";
    arm.translation = {1.0f, 0.0f, 0.0f};
    s.bones = {root, arm};
    // LinkBones runs only after both bones are in the list, because ARM names ROOT as its father.
    LinkBones(s.bones);
    s.root = "ROOT";
    NestedObjectRecord fur{"Material", "Fur", {}};
    WriteMaterial(fur.payload, "Fur", MaterialRecord{});
    s.materials.push_back(fur);
    // Each piece adds one MeshData entry and one empty bone list, so otherDatas and boneLists grow
    // together; the draw test later hides a piece by its position in GetOtherDatas.
    for (const char* p : pieces) {
        s.otherDatas.push_back({"MeshData", p, {}});
        WriteMeshData(s.otherDatas.back().payload, p, {});
        s.boneLists.push_back({});
    }
    return s;
}

struct SkinScene {
    GeometryEnv env;
    SkinRVL_ZHdl skin;
    Skel_ZHdl skel;
    DrawInfo_Z info;

    // Meshes are loaded before the skin that names them in rec.objects, then the skeleton.
    SkinScene(const SkinRecord& rec, const SkelRecord& skelRec, std::vector<std::pair<const char*, MeshRecord>> meshes)
    {
        env.MakeRenderer();
        for (auto& [name, m] : meshes) env.LoadMesh(name, m);
        PayloadWriter w, ws;
        WriteSkin(w, "Body", rec);
        skin = env.Load<SkinRVL_ZHdl>("Skin", "Body", w);
        WriteSkel(ws, "BodySkel", skelRec);
        skel = env.Load<Skel_ZHdl>("Skel", "BodySkel", ws);
        // These are the shared transformed-vertex and normal buffers, so whatever CalcSkin writes
        // is what the tests read back through v below.
        info.m_pPositions = SkinRVL_Z::GetTrsVtx();
        info.m_pNormals = SkinRVL_Z::GetTrsNrm();
    }
    // Same node index the skeleton's GetNode takes, found by name in the global animation manager.
    s32 Bone(const char* name) { return gData.m_pAnimationManager->GetNodeByName(Name_Z(name)); }
};

// Weights for one object of rec.objects; each BlendRecord is {vertex index, weight}, as the
// refusal test's message for {4096, 1.0f} shows.
SkinEntryRecord Entry(uint16_t object, std::vector<BlendRecord> v, std::vector<BlendRecord> n = {})
{
    SkinEntryRecord e;
    e.object = object;
    e.vertices = std::move(v);
    e.normals = std::move(n);
    return e;
}

} // namespace

TEST(SkinRVL_Z, RecordRoundTripsWithItsFirstTouchTable)
{
    GeometryEnv env;
    SkinRecord rec;
    rec.head.kind = 3;
    rec.objects = {"P0", "P1"};
    rec.drawOrder = {1, 0};
    rec.attachments = {{1, 0}};
    // ROOT touches vertices 0 and 1 of object 0; ARM touches 1 and 2 of object 0 and vertex 0 of
    // object 1.
    rec.parts = {{"ROOT", {Entry(0, {{0, 1.0f}, {1, 0.5f}})}}, {"ARM", {Entry(0, {{1, 0.5f}, {2, 1.0f}}), Entry(1, {{0, 1.0f}})}}};
    PayloadWriter w;
    WriteSkin(w, "Body", rec);
    SkinRVL_ZHdl s = env.Load<SkinRVL_ZHdl>("Skin", "Body", w);
    EXPECT_EQ(s->GetGeometryType(), OBJECT_SKIN);
    ASSERT_EQ(s->GetNbObjects(), 2);
    ASSERT_EQ(s->GetDrawOrder().GetSize(), 2);
    EXPECT_EQ(s->GetDrawOrder()[0], 1);
    ASSERT_EQ(s->GetAttachments().GetSize(), 1);
    ASSERT_EQ(s->GetParts().GetSize(), 2);
    EXPECT_EQ(s->GetParts()[1].m_Bone, gData.m_pAnimationManager->GetNodeByName(Name_Z("ARM")));
    ASSERT_EQ(s->GetParts()[1].m_Entries.GetSize(), 2);
    // The writer put ARM's new vertex 2 before the shared vertex 1: one first touch.
    const SkinEntry_Z& e = s->GetParts()[1].m_Entries[0];
    EXPECT_EQ(e.m_Vertices[0].m_Index, 2u);
    // ROOT first touches 2 vertices (0 and 1) of object 0. ARM first touches only vertex 2 there,
    // since 1 is ROOT's, plus vertex 0 of object 1, hence counts 1 and 1.
    ASSERT_EQ(s->GetFirstTouch().GetSize(), 2);
    EXPECT_EQ(s->GetFirstTouch()[0].m_Counts[0], 2);
    EXPECT_EQ(s->GetFirstTouch()[1].m_Counts[0], 1);
    EXPECT_EQ(s->GetFirstTouch()[1].m_Counts[1], 1);
}

TEST(SkinRVL_Z, WeightsAndObjectsBeyondTheBuffersAreRefused)
{
    {
        GeometryEnv env;
        SkinRecord rec;
        rec.objects = {"P0"};
        // Index 4096 is one past the last slot of 4096, so the whole record fails and no part is
        // kept.
        rec.parts = {{"ROOT", {Entry(0, {{4096, 1.0f}})}}};
        PayloadWriter w;
        WriteSkin(w, "Wide", rec);
        bool failed = false;
        SkinRVL_ZHdl s = env.Load<SkinRVL_ZHdl>("Skin", "Wide", w, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Scene().Said("Skin : malformed record: vertex weight index 4096 is beyond the 4096 skinned vertices"));
        EXPECT_EQ(s->GetParts().GetSize(), 0);
    }
    {
        GeometryEnv env;
        // Big is one point over the buffers; Small fits, but object 2 below puts a weight on
        // vertex 5 of its 3.
        env.LoadMesh("Big", LineMesh(4097));
        env.LoadMesh("Small", LineMesh(3));
        SkinRecord rec;
        rec.objects = {"Big", "Small", "Small"};
        rec.parts = {{"ROOT", {Entry(0, {{0, 1.0f}}), Entry(2, {{5, 1.0f}})}}};
        PayloadWriter w;
        WriteSkin(w, "Huge", rec);
        SkinRVL_ZHdl s = env.Load<SkinRVL_ZHdl>("Skin", "Huge", w);
        EXPECT_TRUE(env.Scene().Said("object 0 (4097 points, 2 normals) does not fit the skinning buffers of 4096"));
        EXPECT_TRUE(env.Scene().Said("object 2 (3 points, 2 normals)"));   // a weight on vertex 5 of 3
        // Refusal is per object index: object 1 is the same Small mesh as object 2 but carries no
        // bad weight, so it stays valid.
        EXPECT_FALSE(s->GetObject(0).IsValid());
        EXPECT_TRUE(s->GetObject(1).IsValid());
        EXPECT_FALSE(s->GetObject(2).IsValid());
    }
}

TEST(SkinRVL_Z, WeightsAverageBonesAndAnUnweightedVertexStaysAtTheOrigin)
{
    SkinRecord rec;
    rec.objects = {"Line"};
    // Vertex 0 half on each bone, vertex 1 on ROOT only, vertex 2 named by nobody.
    rec.parts = {{"ROOT", {Entry(0, {{0, 0.5f}, {1, 1.0f}}, {{0, 1.0f}})}}, {"ARM", {Entry(0, {{0, 0.5f}})}}};
    SkinScene s(rec, TwoBones({"LineData"}), {{"Line", LineMesh(3)}});
    // At rest every bone matrix is the identity: skinned = rest.
    s.skin->CalcSkin(s.info, s.skel, 0);
    const Vec3f* v = SkinRVL_Z::GetTrsVtx();
    // Vertex 0 is 0.5·(0,1,0) + 0.5·(0,1,0) = (0,1,0); vertex 2 has no weight, so its sum stays
    // zero.
    ExpectVec(v[0], 0, 1, 0);
    ExpectVec(v[1], 1, 1, 0);
    ExpectVec(v[2], 0, 0, 0);

    // ARM raised by 2: vertex 0 halfway (average of the two transformed positions).
    Node_Z* arm = s.skel->GetNode(s.Bone("ARM"));
    ASSERT_NE(arm, nullptr);
    // ARM moves from (1,0,0) to (1,2,0), 2 up in y; UpdateTree runs before CalcSkin so the bone
    // matrices carry the move.
    arm->SetTranslation(Vec3f(1.0f, 2.0f, 0.0f));
    s.skel->UpdateTree();
    s.skin->CalcSkin(s.info, s.skel, 0);
    // Vertex 0 is 0.5·(0,1,0) + 0.5·(0,3,0) = (0,2,0); vertex 1 hangs on ROOT alone and does not
    // move.
    ExpectVec(v[0], 0.0f, 2.0f, 0.0f);
    ExpectVec(v[1], 1, 1, 0);
    ExpectVec(v[2], 0, 0, 0);
    // Normal 0 is weighted 1.0 on ROOT only, so it keeps +y.
    ExpectVec(SkinRVL_Z::GetTrsNrm()[0], 0, 1, 0);

    // The shadow skinning, without clearing, gives the same positions.
    for (int i = 0; i < 3; ++i) SkinRVL_Z::GetTrsVtx()[i] = Vec3f(7, 7, 7);
    s.skin->CalcSkinForShadow(s.info, s.skel, 0);
    ExpectVec(v[0], 0.0f, 2.0f, 0.0f);
    ExpectVec(v[1], 1, 1, 0);

    // The bounding spheres include the unweighted vertex at the origin.
    s.skin->UpdateBSphere(s.skel, 1);
    Mesh_Z* line = (Mesh_Z*)(Object_Z*)s.skin->GetObject(0);
    const Sphere_Z& b = line->GetBSphere();
    // The origin, skinned vertex 0 at (0,2,0) and vertex 1 at (1,1,0) must all lie inside, with
    // 1e-4 for rounding.
    for (const Vec3f& p : {Vec3f(0, 0, 0), Vec3f(0, 2, 0), Vec3f(1, 1, 0)})
        EXPECT_LE((p - b.m_Center).GetNorm(), b.m_Radius + 1e-4f);
}

TEST(SkinRVL_Z, ClipFlags32DrawInTheDrawOrderTable)
{
    SkinRecord rec;
    rec.objects = {"Short", "Long"};
    rec.drawOrder = {1, 0};
    rec.parts = {{"ROOT", {Entry(0, {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}), Entry(1, {{0, 1.0f}})}}};
    SkinScene s(rec, TwoBones({"ShortData", "LongData"}), {{"Short", LineMesh(3)}, {"Long", LineMesh(6)}});
    // A node 5 along z supplies the draw context; this info is separate from the scene's own.
    Node_ZHdl node = s.env.Scene().NodeAt("Character", Vec3f(0, 0, 5));
    DrawInfo_Z info;
    s.env.Context(info, node);
    struct Case {
        u32 clip;
        std::vector<std::string> lists;
    };
    // The short line's list is 32 bytes, the long one's 64.
    const Case cases[] = {{32, {"GXCallDisplayList(64)", "GXCallDisplayList(32)"}},
                          {33, {"GXCallDisplayList(32)", "GXCallDisplayList(64)"}},
                          {0, {"GXCallDisplayList(32)", "GXCallDisplayList(64)"}}};
    // With clip flags 32 the lists follow drawOrder {1, 0}, Long (64) first. With 33, which also
    // has the 32 bit, and with 0 they follow object order: Short, then Long.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        info.m_nClipFlags = c.clip;
        // Tracing is cleared for each case, so only this Draw's GX calls are compared.
        GXHostTraceEnable(true);
        GXHostTraceClear();
        s.skin->Draw(info, s.skel);
        GXHostTraceEnable(false);
        std::vector<std::string> lists;
        for (const std::string& l : GeometryEnv::Trace())
            if (l.rfind("GXCallDisplayList(", 0) == 0) lists.push_back(l);
        EXPECT_EQ(lists, c.lists);
    }
    // A hidden piece is skipped.
    s.skel->GetOtherDatas()[1]->EnableFlag(DATAFLAG_HIDDEN);
    info.m_nClipFlags = 0;
    GXHostTraceEnable(true);
    GXHostTraceClear();
    s.skin->Draw(info, s.skel);
    EXPECT_EQ(GeometryEnv::Count("GXCallDisplayList("), 1u);
}

TEST(Skin_Z, GeometrySizeOfTheMeshesOnly)
{
    GeometryEnv env;
    SkinRVL_ZHdl empty = env.Scene().New<SkinRVL_ZHdl>("Skin", "Empty");
    Vec3f min, max;
    // An empty skin leaves min at the largest float and max at its negative, and the size is max -
    // min, the same float sum the test rebuilds for d.z.
    const Vec3f d = empty->GetGeometrySize(min, max);
    EXPECT_EQ(min.x, 3.4028235e38f);
    EXPECT_EQ(max.y, -3.4028235e38f);
    EXPECT_EQ(d.z, -3.4028235e38f - 3.4028235e38f);
}
