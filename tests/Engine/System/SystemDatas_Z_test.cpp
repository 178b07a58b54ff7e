#include "Support/SceneTestEnv.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "RenderWriters.h"
#include "Core/BigFile_Z.h"
#include "System/SystemDatas_Z.h"
#include "Render/MaterialManager_Z.h"
#include "SceneWriters.h"
#include "AnimWriters.h"

namespace {

// The scene set-up, the material manager and the three library commands on the console.
struct LibScene {
    SceneTestEnv env;
    SystemDatas_Z& sd = *gData.m_pSystemDatas;
    LibScene()
    {
        gData.m_pMaterialManager = new MaterialManager_Z;
        gData.m_pConsole->AddCommand("LoadObjectLib", CmdLoadObjectLib, "No Comment");
        gData.m_pConsole->AddCommand("RemoveObjectLib", CmdRemoveObjectLib, "No Comment");
        gData.m_pConsole->AddCommand("LoadMaterialLib", CmdLoadMaterialLib, "No Comment");
    }
    ~LibScene()
    {
        delete gData.m_pMaterialManager;
        gData.m_pMaterialManager = nullptr;
    }
    // Loads a big file into the class manager as the stream would (its objects stay in the
    // loaded list until CloseBigFile).
    void Load(BigFileWriter& bf)
    {
        const std::vector<uint8_t> file = bf.Bytes();
        u32 blockSize;
        ASSERT_TRUE(BigFile_Z::CheckHeader(file.data(), blockSize, nullptr));
        ClassManager_Z& cm = env.Manager();
        ASSERT_TRUE(cm.BeginLoadBigFile("LIBS.DBR"));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(file.size() / 2048), blockSize);
        for (s32 i = 0; i < blocks; ++i) {
            std::vector<uint8_t> block(file.begin() + 2048 + i * blockSize, file.begin() + 2048 + (i + 1) * blockSize);
            ASSERT_TRUE(cm.LoadBlock(block.data(), blockSize));
        }
        cm.EndLoadBigFile();
    }
    // Runs a console line; true when its handler did not ask for its help text.
    bool Run(const char* line)
    {
        env.console.Clear();
        gData.m_pConsole->InterpCommand(line);
        return !env.Said("No Comment");
    }
    // A library of nodes with the given names, written as a "GameObj" record.
    static void AddLibrary(BigFileWriter& bf, const std::string& path, const std::vector<std::string>& nodes)
    {
        std::vector<NestedObjectRecord> objects;
        for (const std::string& n : nodes) {
            NestedObjectRecord o;
            o.className = "Node";
            o.objectName = n;
            WriteNode(o.payload, n, NodeRecord());
            objects.push_back(std::move(o));
        }
        PayloadWriter w;
        WriteGameObj(w, path, objects);
        ASSERT_TRUE(bf.Add("GameObj", path, w));
    }
};

} // namespace

TEST(SystemDatas_Z, StartUpMakesTheDefaultsInOrder)
{
    SceneTestEnv env;
    SystemDatas_Z& sd = *gData.m_pSystemDatas;
    // The animation is the first object of its class: MaterialAnim#0000.
    EXPECT_EQ(sd.GetDefaultMaterialAnim()->GetName(), Name_Z("MaterialAnim#0000"));
    EXPECT_EQ((Material_Z*)sd.GetDefaultMaterialAnim()->GetMaterial(), (Material_Z*)sd.GetDefaultMaterial());
    Bitmap_Z* white = sd.GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetName(), Name_Z("WhiteTexture"));
    EXPECT_EQ(white->GetWhiteMark(), 1);
    EXPECT_EQ(white->GetFormat(), BM_FORMAT_C4);
    Light_Z* light = sd.GetDefaultLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetName(), Name_Z("DefaultLight"));
    ExpectVec(light->GetColor(), 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(sd.GetMaterialLib().IsValid());
    EXPECT_FALSE(sd.GetShadowMaterial().IsValid());
    // The collector keeps what the system data holds.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SYSTEM_DATAS, [] { gData.m_pSystemDatas->MarkHandles(); });
    gData.m_pClassManager->CheckHandles();
    EXPECT_TRUE(sd.GetWhiteTexture().IsValid());
    EXPECT_TRUE(sd.GetDefaultMaterialAnim().IsValid());
    EXPECT_TRUE(sd.GetDefaultMaterial().IsValid());
}

TEST(SystemDatas_Z, ObjectLibrariesLoadOnceRemoveByPathAndComeFirst)
{
    LibScene s;
    BigFileWriter bf(0x4000);
    LibScene::AddLibrary(bf, "DB:>LIBS>Props.TGAMEOBJ", {"Chair", "Table"});
    s.Load(bf);

    // "LoadObjectLib" twice: one entry, 1 both times.
    EXPECT_EQ(s.sd.LoadObjects("DB:>LIBS>Props.TGAMEOBJ"), 1);
    EXPECT_TRUE(s.Run("LoadObjectLib LIBS>Props"));
    EXPECT_EQ(s.sd.GetNbObjectLib(), 1);
    EXPECT_FALSE(s.Run("LoadObjectLib LIBS>Nothing"));   // not in the big file: 0
    EXPECT_FALSE(s.Run("LoadObjectLib"));                // no argument: 0
    EXPECT_EQ(s.sd.GetNbObjectLib(), 1);

    // A name both in a library and in a world's game object: the library's.
    GameObj_ZHdl world = s.env.New<GameObj_ZHdl>("GameObj", "WorldObjects");
    Node_ZHdl worldChair = s.env.NewNode("Chair");
    world->AddObject(worldChair);
    Node_ZHdl worldLamp = s.env.NewNode("Lamp");
    world->AddObject(worldLamp);
    s.sd.AddExtGameObj(world);
    BaseObject_ZHdl chair = s.sd.GetObjectByName(Name_Z("Chair"));
    ASSERT_TRUE(chair.IsValid());
    EXPECT_NE(chair.GetPtr(), worldChair.GetPtr());
    EXPECT_EQ((BaseObject_Z*)s.sd.GetObjectLib(0)->GetObject(0), chair.GetPtr());
    EXPECT_EQ(s.sd.GetObjectByName(Name_Z("Lamp")).GetPtr(), worldLamp.GetPtr());
    EXPECT_FALSE(s.sd.GetObjectByName(Name_Z("Nowhere")).IsValid());

    // The library stays after the big file closes; a path differing only in case removes it.
    s.env.Manager().CloseBigFile();
    EXPECT_TRUE(s.sd.GetObjectLib(0).IsValid());
    EXPECT_TRUE(s.Run("RemoveObjectLib libs>PROPS"));
    EXPECT_EQ(s.sd.GetNbObjectLib(), 0);
    EXPECT_FALSE(s.Run("RemoveObjectLib LIBS>Props"));
    s.sd.RemoveExtGameObj(world);
    EXPECT_EQ(s.sd.GetNbExtGameObj(), 0);
}

TEST(SystemDatas_Z, MaterialLibraryAndTheShadowMaterial)
{
    LibScene s;
    // Before any library the material manager answers.
    MaterialAnim_ZHdl managed = s.env.New<MaterialAnim_ZHdl>("MaterialAnim", "Glow");
    gData.m_pMaterialManager->AddMaterialAnim(managed);
    EXPECT_EQ((MaterialAnim_Z*)s.sd.GetMaterialByName(Name_Z("Glow")), (MaterialAnim_Z*)managed);

    // A library without "SHADOW" while the manager knows none: the shadow material stays.
    BigFileWriter plainFile(0x4000);
    PayloadWriter anim, lib;
    WriteMaterialAnim(anim, "Water", MaterialAnimRecord{});
    ASSERT_TRUE(plainFile.Add("MaterialAnim", "Water", anim));
    WriteMaterialLib(lib, "DB:>LIBS>Plain.KOBALBITMAP", {"Water"});
    ASSERT_TRUE(plainFile.Add("MaterialObj", "DB:>LIBS>Plain.KOBALBITMAP", lib));
    s.Load(plainFile);
    Material_ZHdl previous = s.env.New<Material_ZHdl>("Material", "Previous");
    s.sd.GetShadowMaterial() = previous;
    EXPECT_TRUE(s.Run("LoadMaterialLib LIBS>Plain"));
    EXPECT_EQ((Material_Z*)s.sd.GetShadowMaterial(), (Material_Z*)previous);
    EXPECT_TRUE(s.sd.GetMaterialByName(Name_Z("Water")).IsValid());
    s.env.Manager().CloseBigFile();

    // A library with "SHADOW": the shadow material is the one its animation drives.
    BigFileWriter shadowFile(0x4000);
    PayloadWriter shadowAnim, shadowLib;
    WriteMaterialAnim(shadowAnim, "SHADOW", MaterialAnimRecord{});
    ASSERT_TRUE(shadowFile.Add("MaterialAnim", "SHADOW", shadowAnim));
    WriteMaterialLib(shadowLib, "DB:>LIBS>Shadow.KOBALBITMAP", {"SHADOW"});
    ASSERT_TRUE(shadowFile.Add("MaterialObj", "DB:>LIBS>Shadow.KOBALBITMAP", shadowLib));
    s.Load(shadowFile);
    Material_ZHdl driven = s.env.New<Material_ZHdl>("Material", "ShadowMat");
    MaterialAnim_ZHdl loadedShadow(s.env.Manager().GetResourceObject("SHADOW"));
    ASSERT_TRUE(loadedShadow.IsValid());
    loadedShadow->SetMaterial(driven);
    EXPECT_TRUE(s.Run("LoadMaterialLib LIBS>Shadow"));
    EXPECT_EQ((Material_Z*)s.sd.GetShadowMaterial(), (Material_Z*)driven);

    // A library that is not there: none afterwards and the command answers 0; the shadow
    // material then comes from the material manager, which registered the loaded "SHADOW".
    s.sd.GetShadowMaterial() = previous;
    EXPECT_FALSE(s.Run("LoadMaterialLib LIBS>Missing"));
    EXPECT_FALSE(s.sd.GetMaterialLib().IsValid());
    EXPECT_EQ((Material_Z*)s.sd.GetShadowMaterial(), (Material_Z*)driven);
    EXPECT_FALSE(s.Run("LoadMaterialLib"));
}
