#include "GeometryWriters.h"
#include "Agents/ABC_ScriptManager.h"
#include "Support/GeometryTestEnv.h"
#include "Render/World_Z.h"
#include "Support/FuzzCorpus.h"
#include "SampleSet.h"
#include <gtest/gtest.h>
#include <map>

namespace {

// The seed corpus of fuzz/geometry: records as selector byte, u16 length, payload.
const std::map<std::string, uint8_t> kSelectors = {{"Mesh", 0},     {"MeshData", 1}, {"Lod", 2},
                                                   {"LodData", 3},  {"Skin", 4},     {"Skel", 5},
                                                   {"Material", 6}, {"RotShape", 7}, {"RotShapeData", 8}};

void AppendRecord(std::vector<uint8_t>& out, const std::string& cls, const PayloadWriter& payload)
{
    if (!kSelectors.count(cls) || payload.Size() > 0xFFFF) return;
    out.push_back(kSelectors.at(cls));
    out.push_back(uint8_t(payload.Size() >> 8));
    out.push_back(uint8_t(payload.Size()));
    out.insert(out.end(), payload.Data().begin(), payload.Data().end());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeGeometrySeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    GridBuilder display(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    SampleGeometry g = MakeSampleGeometry(display);
    std::vector<uint8_t> sample;
    for (const SceneRecord& r : g.resources) AppendRecord(sample, r.className, r.payload);
    for (const auto& [name, node] : g.nodes) AppendRecord(sample, node.data.className, node.data.payload);
    seeds.push_back({"sample_geometry", sample});

    // A mesh whose strip names a material it lacks, and a skin weight beyond the buffers.
    MeshRecord bad = BoxMesh();
    bad.strips[2].material = 3;
    PayloadWriter m;
    WriteMesh(m, "Bad", bad);
    SkinRecord wide;
    wide.objects = {"Bad"};
    wide.parts = {{"ROOT", {{0, {{4096, 1.0f}}, {}}}}};
    PayloadWriter s;
    WriteSkin(s, "Wide", wide);
    std::vector<uint8_t> refused;
    AppendRecord(refused, "Mesh", m);
    AppendRecord(refused, "Skin", s);
    seeds.push_back({"refused", refused});

    // A level-of-detail object with every volume, its data sharing levels.
    LodRecord lod;
    lod.head.kind = 5;
    for (size_t v = 0; v < lod.volumes.size(); ++v) {
        const size_t n = (v == 2 || v == 5 || v == 8 || v == 11) ? 9 : (v == 3 || v == 6 || v == 9 || v == 12) ? 20 : 4;
        lod.volumes[v].assign(n, 0.5f);
    }
    lod.shadowBone = 0;
    lod.levels = {"Box", "Box"};
    PayloadWriter l, d, box;
    WriteLod(l, "Volumes", lod);
    LodDataRecord data;
    data.levels.push_back({"MeshData", "BoxData", {}});
    WriteMeshData(data.levels.back().payload, "BoxData", {});
    data.levels.push_back({});
    WriteLodData(d, "VolumesData", data);
    WriteMesh(box, "Box", BoxMesh());
    std::vector<uint8_t> volumes;
    AppendRecord(volumes, "Mesh", box);
    AppendRecord(volumes, "Lod", l);
    AppendRecord(volumes, "LodData", d);
    seeds.push_back({"lod_volumes", volumes});

    // A sprite set of three sprites, one naming a material past its list, with its data.
    RotShapeRecord sprites;
    sprites.head.kind = 4;
    sprites.centres = {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}};
    sprites.materialIndexes = {0, 0, 2};
    sprites.corners.assign(6, {0.2f, 0.2f, 0});
    sprites.uvs.resize(12);
    sprites.materials = {"Plain"};
    PayloadWriter rs, rsd, plain;
    WriteRotShape(rs, "Sprites", sprites);
    RotShapeDataRecord spriteData;
    spriteData.flags = {0, 0x8, 0};
    spriteData.sprites.resize(3);
    WriteRotShapeData(rsd, "SpritesData", spriteData);
    std::vector<uint8_t> rot;
    AppendRecord(rot, "RotShape", rs);
    AppendRecord(rot, "RotShapeData", rsd);
    seeds.push_back({"sprites", rot});
    return seeds;
}

struct SampleRuntime : ABC_ScriptManager {
    void InterpBoot() override {}
    void InterpStart() override {}
};

} // namespace

TEST(GeometryWriters, FuzzCorpusIsWhatTheWritersWrite) { ExpectCorpusIsWritten("geometry", MakeGeometrySeeds()); }

TEST(GeometryWriters, SampleGroundCrateAndDogLoadAndTakeTheirOpacities)
{
    GeometryEnv env;
    SampleRuntime* runtime = new SampleRuntime;
    gData.m_pScriptManager = runtime;
    std::vector<BaseObject_ZHdl> loaded;
    for (const SceneRecord& r : MakeSampleWorld()) {
        if (r.className == "CharacterDescription") continue;   // a game class, loaded by the game's tests
        BaseObject_ZHdl h = env.Scene().Manager().NewObject(Name_Z(r.className.c_str()), Name_Z(r.objectName.c_str()));
        ASSERT_TRUE(h.IsValid()) << r.className;
        bool failed = false;
        EXPECT_EQ(SceneTestEnv::LoadInto(h, r.payload, &failed), r.payload.Size()) << r.objectName;
        EXPECT_FALSE(failed) << r.objectName;
        loaded.push_back(h);
    }
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->EndLoad();
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->AfterEndLoad();   // the world's runs InitWorld
    World_ZHdl w(loaded.back());
    ASSERT_TRUE(w.IsValid());

    Node_ZHdl crate = w->GetNodeByName(Name_Z("SampleCrate"));
    ASSERT_TRUE(crate.IsValid());
    // The crate is a level-of-detail object over its mesh.
    Lod_Z* crateLod = dynamic_cast<Lod_Z*>((Object_Z*)crate->GetObject());
    ASSERT_NE(crateLod, nullptr);
    ASSERT_EQ(crateLod->GetNbLevels(), 1);
    MeshRVL_Z* crateMesh = dynamic_cast<MeshRVL_Z*>(crateLod->GetLevelObject(0));
    ASSERT_NE(crateMesh, nullptr);
    EXPECT_EQ(crateMesh->GetDisplayLists().GetSize(), 6);
    EXPECT_EQ(crateMesh->GetMaterials()[0]->GetName(), Name_Z("SampleStone"));
    LodData_Z* crateLodData = dynamic_cast<LodData_Z*>((ObjectDatas_Z*)crate->GetObjectDatas());
    ASSERT_NE(crateLodData, nullptr);
    ASSERT_EQ(crateLodData->GetNbLevelDatas(), 1);
    MeshData_Z* crateData = dynamic_cast<MeshData_Z*>(crateLodData->GetLevelData(0));
    ASSERT_NE(crateData, nullptr);
    ASSERT_EQ(crateData->GetOpacities().GetSize(), 1);
    EXPECT_EQ(crateData->GetOpacities()[0], 1.0f);
    EXPECT_TRUE(w->GetNodeByName(Name_Z("SampleSlab")).IsValid());

    Node_ZHdl dog = w->GetNodeByName(Name_Z("SampleDog"));
    ASSERT_TRUE(dog.IsValid());
    // The skinned nodes alone (the dogs, the other character and the breakable object) carry the deformed-node bit,
    // which gives the dog's animated agent a player and the breakable's mover its skeleton;
    // movers read the same bit as "link on contact", and both stay out of the collision grid,
    // where no mover can touch them.
    Node_ZHdl breakable = w->GetNodeByName(Name_Z("SampleBreakable"));
    ASSERT_TRUE(breakable.IsValid());
    Node_ZHdl other = w->GetNodeByName(Name_Z("SampleOther"));
    ASSERT_TRUE(other.IsValid());
    // The hub's skinned trunk too, which the pointer's ray must find in the collision grid.
    Node_ZHdl trunk = w->GetNodeByName(Name_Z("HubTrunk"));
    ASSERT_TRUE(trunk.IsValid());
    for (BaseObject_ZHdl& h : loaded) {
        Node_Z* n = dynamic_cast<Node_Z*>(h.GetPtr());
        if (!n) continue;
        EXPECT_EQ((n->GetFlags() & 0x800u) != 0,
                  n == dog.GetPtr() || n == breakable.GetPtr() || n == other.GetPtr() || n == trunk.GetPtr())
            << std::hex << n->GetFlags();
    }
    EXPECT_NE(trunk->GetCollisionEntry(), -1);
    EXPECT_EQ(dog->GetCollisionEntry(), -1);
    EXPECT_EQ(breakable->GetCollisionEntry(), -1);
    EXPECT_EQ(other->GetCollisionEntry(), -1);
    LodRVL_Z* lod = dynamic_cast<LodRVL_Z*>((Object_Z*)dog->GetObject());
    ASSERT_NE(lod, nullptr);
    SkinRVL_Z* skin = dynamic_cast<SkinRVL_Z*>(lod->GetLevelObject(0));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetNbObjects(), 1);
    EXPECT_EQ(dynamic_cast<Mesh_Z*>((Object_Z*)skin->GetObject(0))->GetPoints().GetSize(), 72);
    LodData_Z* lodData = dynamic_cast<LodData_Z*>((ObjectDatas_Z*)dog->GetObjectDatas());
    ASSERT_NE(lodData, nullptr);
    Skel_Z* skel = dynamic_cast<Skel_Z*>(lodData->GetLevelData(0));
    ASSERT_NE(skel, nullptr);
    EXPECT_EQ(skel->GetName(), Name_Z("SampleDogSkel"));
    ASSERT_EQ(skel->GetOtherDatas().GetSize(), 1);
    MeshData_Z* body = dynamic_cast<MeshData_Z*>((ObjectDatas_Z*)skel->GetOtherDatas()[0]);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetOpacities().GetSize(), 1);   // the fur, from the skeleton's materials
    EXPECT_EQ(body->GetOpacities()[0], 1.0f);
    // The animation table of the dog's class.
    long id = -1;
    EXPECT_TRUE(gData.m_pAnimationManager->GetClassID(Name_Z("SampleDogLod"), lod->GetHandleName(), id, 0));
    BaseObject_ZHdl idle = gData.m_pAnimationManager->GetObjectInClass(id, 0);
    ASSERT_TRUE(idle.IsValid());
    EXPECT_EQ(idle.GetPtr()->GetName(), Name_Z("SampleDogIdle"));

    // At rest the skinned body is the mesh as written.
    DrawInfo_Z info;
    info.m_pPositions = SkinRVL_Z::GetTrsVtx();
    info.m_pNormals = SkinRVL_Z::GetTrsNrm();
    skin->CalcSkin(info, skel, 0);
    const MeshRecord written = MakeSampleDogMesh();
    for (int i = 0; i < 72; i += 7) {
        SCOPED_TRACE(i);
        ExpectVec(SkinRVL_Z::GetTrsVtx()[i], written.points[i].x, written.points[i].y, written.points[i].z, 1e-4f);
    }
    loaded.clear();
    gData.m_pWorldManager->RemoveWorld(w);
    w = World_ZHdl();
    delete runtime;
    gData.m_pScriptManager = nullptr;
}
