// The sample data set's game from end to end: its start script makes and activates the game
// of the Town world, which takes the renderer's screen; removing the game leaves no camera node.
// In process (the renderer's flags and the handle table are looked at), and through pommet.
#include "Support/SampleProgram.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Render/Renderer_Z.h"
#include "HostDisc.h"
#include "ScriptWriter.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"

namespace {

class SampleGame : public SampleProgramTest {
protected:
    static Game_Z* SampleGameOf()
    {
        BaseObject_ZHdl world = gData.m_pClassManager->GetObjectByName(Name_Z("Town"), Name_Z("World"));
        if (!world.IsValid()) return nullptr;
        return gData.m_pGameManager->GetGame(gData.m_pGameManager->GetGameIdByWorld(World_ZHdl(world)));
    }
};

TEST_F(SampleGame, ActivationTakesTheRenderersScreenAndRemovalLeavesNoCameraNode)
{
    ASSERT_TRUE(StartSample());
    Renderer_Z* renderer = gData.m_pRenderer;
    renderer->DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);   // as a full-screen picture leaves it
    RunBootScript();
    gData.m_pScriptManager->InterpStart();
    Game_Z* game = nullptr;
    for (int i = 0; i < 120 && !(game && game->IsActive()); ++i) {
        Frame();
        game = SampleGameOf();
    }
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->IsActive());
    EXPECT_NE(renderer->GetFlags() & RENDERER_FLAG_GAME_ACTIVATED, 0u);
    // The renderer's viewport 0 shows the world from the game's camera node.
    const Name_Z cameraName("Town_CAMERA_VP_0");
    Viewport_Z* vp = renderer->GetViewport(0);
    EXPECT_EQ(vp->GetWorld().GetPtr(), game->GetWorld().GetPtr());
    ASSERT_TRUE(vp->GetCamera().IsValid());
    EXPECT_EQ(vp->GetCamera()->GetName(), cameraName);
    Frame();

    ASSERT_TRUE(gData.m_pConsole->InterpCommand("RemoveGame Town"));
    ASSERT_TRUE(gData.m_pConsole->InterpCommand("CheckHandles"));
    EXPECT_EQ(gData.m_pGameManager->GetNbGames(), 0);
    EXPECT_FALSE(vp->GetWorld().IsValid());
    EXPECT_FALSE(vp->GetCamera().IsValid());
    EXPECT_FALSE(gData.m_pClassManager->GetObjectByName(cameraName).IsValid());
    EXPECT_FALSE(gData.m_pClassManager->GetObjectByName(Name_Z("Town"), Name_Z("World")).IsValid());
    Frame();
}

// pommet on the sample, its start script followed by the removal of the game.
TEST(PommetE2E, TheSampleGameIsRemovedCleanly)
{
    namespace fs = std::filesystem;
    const fs::path dir = testing::TempDir() + "pommet_sample_game_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir / "Script" / "Startup");
    fs::copy(fs::path(POMMET_SAMPLE_DATA) / "BigFiles", dir / "BigFiles", fs::copy_options::recursive);
    fs::copy_file(fs::path(POMMET_SAMPLE_DATA) / "Boot.tsc", dir / "Boot.tsc");
    ASSERT_TRUE(WriteScript(dir / "Script" / "Startup" / "Start.tsc",
                            ScriptText({"OpenBF Sample", "OpenBF SampleWorld", "SetGame Town 1",
                                        "ActivateGame Town", "RemoveGame Town", "CheckHandles"})));
    const PommetRunOut run = RunPommetIn(dir, "--headless --frames 30 --console --virtual-clock --data " + dir.string());
    const std::string all = run.out;
    fs::remove_all(dir);
    EXPECT_EQ(run.code, 0) << all;
    const size_t activate = all.find("> ActivateGame Town");
    const size_t remove = all.find("> RemoveGame Town");
    const size_t check = all.find("> CheckHandles");
    ASSERT_NE(activate, std::string::npos) << all;
    ASSERT_NE(remove, std::string::npos) << all;
    ASSERT_NE(check, std::string::npos) << all;
    EXPECT_LT(activate, remove);
    EXPECT_LT(remove, check);
    EXPECT_EQ(all.find(" WorldName"), std::string::npos) << all;     // no command printed its help
}

} // namespace
