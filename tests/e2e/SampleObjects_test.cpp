// The sample world's agents after the start script on the virtual clock: the trigger volume's
// agent, and the crate's mover woken by the object driver while the camera frames the crate
// and left asleep when the camera is turned away.
#include "Engine/Core/ProgramFixture.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Game_Z.h"
#include "Agents/GameManager_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Agents/VolumeAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Render/World_Z.h"
#include "Support/TempDisc.h"
#include "HostDisc.h"
#include <gtest/gtest.h>
#include "TestPaths.h"

namespace {

class SampleObjects : public ProgramTest {
protected:
    static void Frame()
    {
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
            if (StreamAgent_Z* agent = dynamic_cast<StreamAgent_Z*>(runtime->GetStreamAgent().GetPtr()))
                if (StreamFile_Z* file = agent->GetStreamFile())
                    if (file->IsActive()) file->Update(0.0f);
        _CoreMainLoop();
        EXPECT_FALSE(EndFrame());
    }
    // Boots the sample from the disc root already set and plays 60 frames once its game is there.
    void Play()
    {
        HostConfig().virtualClock = true;
        SetGameHooks(GetMainGameHooks());
        ASSERT_TRUE(StartProgram());
        gData.m_pScriptManager->InterpBoot();
        gData.m_pScriptManager->InterpStart();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (int i = 0; i < 120 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
        for (int i = 0; i < 60; ++i) Frame();
        ASSERT_GT(gData.m_pGameManager->GetNbGames(), 0);
    }
    static Agent_Z* AgentOn(const char* node)
    {
        Game_Z* g = gData.m_pGameManager->GetGame(0);
        World_Z* w = g ? (World_Z*)g->GetWorld() : nullptr;
        Node_Z* n = w ? (Node_Z*)w->GetNodeByName(Name_Z(node)) : nullptr;
        return n ? dynamic_cast<Agent_Z*>(n->GetAgent().GetPtr()) : nullptr;
    }
    static ObjectMove_Z* CrateMover()
    {
        MovingAgent_Z* crate = dynamic_cast<MovingAgent_Z*>(AgentOn("SampleCrate"));
        return crate ? (ObjectMove_Z*)crate->GetObjectMove() : nullptr;
    }
};

} // namespace

TEST_F(SampleObjects, TheTriggerHasItsVolumeAgentAndTheFramedCrateMoves)
{
    ASSERT_TRUE(HostDiscSetRoot(POMMET_SAMPLE_DATA));
    Play();
    EXPECT_NE(dynamic_cast<VolumeAgent_Z*>(AgentOn("SampleTrigger")), nullptr);
    ObjectMove_Z* mover = CrateMover();
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->IsActive());
    Game_Z* g = gData.m_pGameManager->GetGame(0);
    EXPECT_TRUE(g->GetObjectsGame()->IsActive());
}

TEST_F(SampleObjects, TheCrateSleepsWhenTheCameraLooksAway)
{
    TempDisc disc;
    std::filesystem::copy(POMMET_SAMPLE_DATA, disc.Disc(), std::filesystem::copy_options::recursive);
    const std::filesystem::path start = disc.Disc() / "Script" / "Startup" / "Start.tsc";
    std::string text = TempDisc::Slurp(start);
    ASSERT_NE(text.find("FitOnObject SampleCrate"), std::string::npos);
    if (!text.empty() && text.back() != '\n') text += "\n";
    std::ofstream(start, std::ios::binary | std::ios::trunc) << text << "FitOnObject SampleLamp\n";
    ASSERT_TRUE(HostDiscSetRoot(disc.Disc().c_str()));
    Play();
    ObjectMove_Z* mover = CrateMover();
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE(mover->IsActive());
}
