// Character descriptions and game parameter sets: written by the data kit, loaded from a big
// file, attached to the script manager by path and looked up by model and name.
#include "Support/ShellTestEnv.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "SmallResourceWriters.h"
#include "Core/BigFile_Z.h"
#include <gtest/gtest.h>
#include <cstring>

namespace GameRecords_testSuite {

// Loads a written big file the way the game does. The header check gives the block size. The block
// count comes from the total size in 2048-byte units. Each block is then loaded from the offset
// just after the 2048-byte header. Any failing step leaves only this helper through ASSERT.
void LoadRecords(ClassManager_Z& cm, const BigFileWriter& writer)
{
    std::vector<uint8_t> bytes = writer.Bytes();
    u32 blockSize = 0;
    ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
    const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
    ASSERT_TRUE(cm.BeginLoadBigFile("RECORDS.DBR"));
    for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm.LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
    cm.EndLoadBigFile();
}

// Makes a description with 54 parameters rising by 0.5. For example, first 1.0 gives 1.0, 1.5, …,
// up to 1.0 + 53 * 0.5 = 27.5. The value 7 and the class Player_Z are fixed so that tests can
// check them.
CharacterDescriptionRecord Dog(const char* name, const char* model, float first)
{
    CharacterDescriptionRecord r;
    r.name = name;
    r.modelName = model;
    r.agentClassName = "Player_Z";
    r.value = 7;
    for (int i = 0; i < 54; ++i) r.params.push_back(first + float(i) * 0.5f);
    return r;
}

void AddDescription(BigFileWriter& w, const char* path, const CharacterDescriptionRecord& r)
{
    PayloadWriter p;
    WriteCharacterDescription(p, path, r);
    // A description payload must be exactly 248 bytes. Any change in the writer's layout fails
    // here, before loading.
    ASSERT_EQ(p.Size(), 248u);
    ASSERT_TRUE(w.Add("CharacterDescription", path, p));
}

void AddParameters(BigFileWriter& w, const char* path, const char* name, std::vector<uint32_t> words)
{
    PayloadWriter p;
    WriteGameParameters(p, path, {name, words});
    // A parameter payload is 288 bytes however many words are given: 67, 1 and 0 all pass this
    // check.
    ASSERT_EQ(p.Size(), 288u);
    ASSERT_TRUE(w.Add("GameParameters", path, p));
}

// UseDF overwrites the global data folder path, so it is saved and restored around each test.
// Short names such as "Dog1" are found under that folder, for example "DB:>DF>Characters>Dog1".
class GameRecords : public ::testing::Test {
protected:
    void SetUp() override { memcpy(savedDF, gData.m_szDFPath, sizeof(savedDF)); }
    void TearDown() override { memcpy(gData.m_szDFPath, savedDF, sizeof(savedDF)); }
    // The data folder's path, once the engine is set up.
    static void UseDF() { strcpy(gData.m_szDFPath, "DB:>DF"); }
    char savedDF[sizeof(gData.m_szDFPath)];
};

TEST_F(GameRecords, RecordsLoadFieldByField)
{
    ShellTestEnv env;
    UseDF();
    BigFileWriter w;
    // The 16-character name fills its field with no terminator, yet GetCharName still returns
    // exactly those 16 characters.
    AddDescription(w, "DB:>DF>Characters>Long", Dog("ABCDEFGHIJKLMNOP", "DogModel", 1.0f));   // 16: no terminator
    std::vector<uint32_t> words;
    // Odd words hold the integer 1000 + i and even words hold the float bits of i / 4. For
    // example, word 3 is 1003 and word 4 is 1.0f.
    for (uint32_t i = 0; i < 67; ++i) words.push_back(i % 2 ? 1000u + i : FloatWord(float(i) / 4.0f));
    AddParameters(w, "DB:>DF>Parameters>G42", "Game_42", words);
    LoadRecords(env.cm(), w);

    CharacterDescriptionHdl d(env.cm().GetResourceObject("DB:>DF>Characters>Long"));
    ASSERT_TRUE(d.IsValid());
    EXPECT_STREQ(d->GetCharName(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(d->GetModelName(), Name_Z("DogModel"));
    EXPECT_EQ(d->GetAgentClassName(), Name_Z("Player_Z"));
    EXPECT_EQ(d->GetValue(), 7);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(d->GetParam(i), 1.0f + float(i) * 0.5f) << i;

    GameParametersHdl g(env.cm().GetResourceObject("DB:>DF>Parameters>G42"));
    ASSERT_TRUE(g.IsValid());
    EXPECT_STREQ(g->GetSetName(), "Game_42");
    for (int i = 0; i < 67; ++i) {
        if (i % 2) EXPECT_EQ(g->GetInt(i), 1000 + i) << i;
        else EXPECT_EQ(g->GetFloat(i), float(i) / 4.0f) << i;
    }
    // Index 67 lies past the 67 words written, and reads as 0.
    EXPECT_EQ(g->GetWord(67), 0u);   // outside the block
}

TEST_F(GameRecords, ATruncatedRecordIsRefused)
{
    ShellTestEnv env;
    UseDF();
    PayloadWriter p;
    WriteCharacterDescription(p, "DB:>DF>Characters>Cut", Dog("Cut", "DogModel", 0.0f));
    // Only 100 of the 248 bytes are stored under the description's type and path ids, so the
    // loader refuses the record. AddCharacter then finds nothing and the list stays empty.
    std::vector<uint8_t> cut(p.Data().begin(), p.Data().begin() + 100);
    BigFileWriter w;
    ASSERT_TRUE(w.AddIds(NameId("CharacterDescription"), NameId("DB:>DF>Characters>Cut"), cut));
    LoadRecords(env.cm(), w);
    env.sm->AddCharacter("Cut");
    EXPECT_EQ(env.sm->GetNbCharDesc(), 0);
    EXPECT_FALSE(env.console.Text().empty());   // the loader said why
}

TEST_F(GameRecords, ListsAreFilledByPathAndSearchedInOrder)
{
    ShellTestEnv env;
    UseDF();
    BigFileWriter w;
    AddDescription(w, "DB:>DF>Characters>Dog1", Dog("First", "DogModel", 1.0f));
    AddDescription(w, "DB:>DF>Characters>Dog2", Dog("Second", "DogModel", 2.0f));
    AddDescription(w, "DB:>DF>Characters>Cow", Dog("Cow", "CowModel", 3.0f));
    AddParameters(w, "DB:>DF>Parameters>G11", "Game_11", {1});
    AddParameters(w, "DB:>DF>Parameters>G21", "Game_21", {2});
    PayloadWriter other;
    WriteEngineParameters(other, "DB:>DF>Characters>Engine", "Engine", {});
    ASSERT_TRUE(w.Add("EngineParameters", "DB:>DF>Characters>Engine", other));   // not a description
    LoadRecords(env.cm(), w);

    ScriptManager_Z& s = *env.sm;
    // Dog1, Dog2, Cow and the second Dog1 are added, giving four. Missing does not exist and
    // Engine is a different record type, so both are skipped.
    for (const char* n : {"Dog1", "Dog2", "Cow", "Missing", "Engine", "Dog1"}) s.AddCharacter(n);
    for (const char* n : {"G11", "G21", "Nothing"}) s.AddGameParameters(n);
    ASSERT_EQ(s.GetNbCharDesc(), 4);   // no duplicate check: Dog1 twice
    ASSERT_EQ(s.GetNbGameParameters(), 2);

    // Lookup by model returns the first match in list order.
    EXPECT_STREQ(s.GetCharDescFromLodName(Name_Z("DogModel"))->GetCharName(), "First");   // the first wins
    EXPECT_STREQ(s.GetCharDescFromLodName(Name_Z("CowModel"))->GetCharName(), "Cow");
    EXPECT_FALSE(s.GetCharDescFromLodName(Name_Z("CatModel")).IsValid());

    // Set names are compared with exact case. An index outside the list gives an invalid handle
    // and logs the number of sets loaded.
    EXPECT_FALSE(s.GetGameParametersFromName("game_11").IsValid());   // exact case
    ASSERT_TRUE(s.GetGameParametersFromName("Game_11").IsValid());
    EXPECT_EQ(s.GetGameParametersFromName("Game_21")->GetWord(0), 2u);
    EXPECT_EQ(s.GetGameParameters(0)->GetWord(0), 1u);
    EXPECT_FALSE(s.GetGameParameters(2).IsValid());
    EXPECT_FALSE(s.GetGameParameters(-1).IsValid());
    EXPECT_TRUE(env.Said("ScriptManager : no game parameter set 2 (2 loaded)"));
}

TEST_F(GameRecords, TheListsKeepTheirRecordsThroughTheCollector)
{
    ShellTestEnv env;
    UseDF();
    BigFileWriter w;
    AddDescription(w, "DB:>DF>Characters>Kept", Dog("Kept", "DogModel", 1.0f));
    AddDescription(w, "DB:>DF>Characters>Dropped", Dog("Dropped", "CatModel", 1.0f));
    AddParameters(w, "DB:>DF>Parameters>G11", "Game_11", {});
    LoadRecords(env.cm(), w);
    env.sm->AddCharacter("Kept");
    env.sm->AddGameParameters("G11");
    // After the big file is closed and handles are checked, records attached to the lists remain.
    // Dropped was never added, so it is gone.
    env.cm().CloseBigFile();
    env.cm().CheckHandles(0);
    EXPECT_TRUE(env.sm->GetCharDesc(0).IsValid());
    EXPECT_TRUE(env.sm->GetGameParameters(0).IsValid());
    EXPECT_FALSE(env.cm().GetObjectByName(Name_Z("DB:>DF>Characters>Dropped")).IsValid());
}

TEST_F(GameRecords, HUDFilesGoToTheHUDManagerFoundOrNot)
{
    ShellTestEnv env;
    UseDF();
    BigFileWriter w;
    PayloadWriter p;
    p.Name("DB:>HUD>MENU");
    // The layout is a name followed by three zero counts.
    for (int count = 0; count < 3; ++count) p.S32(0);   // an empty layout: no lights, groups or includes
    ASSERT_TRUE(w.Add("InGameFile", "DB:>HUD>MENU", p));
    LoadRecords(env.cm(), w);
    // An entry is added for each name, found or not. The missing one keeps its name but has an
    // invalid handle.
    env.sm->AddHUDFile("MENU");
    env.sm->AddHUDFile("NONE");
    InGameManager* hud = env.sm->m_InGameManager;
    ASSERT_EQ(hud->GetNbHUDFiles(), 2);
    EXPECT_EQ(hud->GetHUDFileName(0), Name_Z("MENU"));
    EXPECT_TRUE(hud->GetHUDFile(0).IsValid());
    EXPECT_EQ(hud->GetHUDFileName(1), Name_Z("NONE"));
    EXPECT_FALSE(hud->GetHUDFile(1).IsValid());
}

} // namespace GameRecords_testSuite
