/*
 * Tests the game manager's console commands and some direct calls through GameTestEnv. The cases
 * cover making games from worlds with SetGame and SetMonoGame, choosing the camera agent class,
 * and activating and deactivating games over a shared pool of viewports. They also cover adding
 * players, removing games and pausing. Commands run as text, and results are read from the
 * manager's counters, the renderer's viewports, printed text (Said) and ReceiptLog, a shared list
 * of receipt strings that tests clear before the step they check. Most refusals are recognised by
 * the usage help appearing in the printed text.
 */
#include "Support/GameTestEnv.h"
#include "ABC_Message_Engine.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Usage help printed on a refused SetGame or SetMonoGame; Said matches it as part of the printed
// text.
const char* const SET_GAME_HELP = " WorldName NbPlayers [AgentCameraClassName=CameraGame]";

// Counts exact matches in ReceiptLog, such as "camera:" followed by a message number.
int Count(const std::string& what)
{
    int n = 0;
    for (const std::string& e : ReceiptLog()) n += e == what;
    return n;
}

} // namespace

// Each refused line prints the help and makes no game: 5 or 0 players, a missing or non-numeric
// count, an unknown world, and 9 players for SetMonoGame.
TEST(GameManager_Z, SetGameChecksItsArgumentsAndBuildsTheCameras)
{
    GameTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    struct Case { const char* line; bool help; };
    const Case refused[] = {
        {"SetGame W 5", true}, {"SetGame W 0", true}, {"SetGame W", true}, {"SetGame W two", true},
        {"SetGame Nowhere 2", true}, {"SetMonoGame W 9", true},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.line);
        // Clearing before each command lets Said see only that command's output.
        env.ClearText();
        env.Run(c.line);
        EXPECT_TRUE(env.Said(SET_GAME_HELP));
        EXPECT_EQ(env.gm().GetNbGames(), 0);
    }
    env.ClearText();
    env.Run("SetGame W 2");
    EXPECT_FALSE(env.Said(SET_GAME_HELP));
    ASSERT_EQ(env.gm().GetNbGames(), 1);
    Game_Z* g = env.gm().GetGame(0);
    EXPECT_EQ(g->GetNbPlayers(), 2);
    EXPECT_EQ(g->GetNbVp(), 2);
    EXPECT_FALSE(g->IsActive());
    // One camera node per viewport, named after the world plus "_CAMERA_VP_" and the index, each
    // hung directly under the world root.
    for (const char* name : {"W_CAMERA_VP_0", "W_CAMERA_VP_1"}) {
        SCOPED_TRACE(name);
        Node_ZHdl n = w->GetNodeByName(Name_Z(name));
        ASSERT_TRUE(n.IsValid());
        EXPECT_EQ(n->GetObject()->GetGeometryType(), OBJECT_CAMERA);
        EXPECT_EQ(n->GetFather().GetPtr(), w->GetRoot().GetPtr());
    }
    ASSERT_EQ(g->GetNbCameraAgents(), 2);
    EXPECT_NE(dynamic_cast<CameraAgent_Z*>(g->GetCameraAgent(0).GetPtr()), nullptr);

    // A second SetGame for the same world changes nothing, says so, and is no usage error.
    env.ClearText();
    env.Run("SetGame W 3");
    EXPECT_FALSE(env.Said(SET_GAME_HELP));
    EXPECT_TRUE(env.Said("already has a game"));
    EXPECT_EQ(env.gm().GetNbGames(), 1);
    // The existing game keeps its 2 players, not the 3 asked for.
    EXPECT_EQ(g->GetNbPlayers(), 2);
}

TEST(GameManager_Z, SetGameUsesTheNamedCameraClassOrFallsBack)
{
    GameTestEnv env;
    env.NewWorld("A");
    env.NewWorld("B");
    // A known camera agent class is used as given, while an unknown one is replaced by
    // CameraAgent_Z with a message.
    env.Run("SetMonoGame A 1 RecCamera_Z");
    EXPECT_FALSE(env.Said("is no camera agent class"));
    env.Run("SetMonoGame B 1 NoSuchCamera");
    EXPECT_TRUE(env.Said("SetGame : NoSuchCamera is no camera agent class; CameraAgent_Z takes its place"));
    EXPECT_NE(dynamic_cast<RecCamera_Z*>(env.gm().GetGame(0)->GetCameraAgent(0).GetPtr()), nullptr);
    CameraAgent_Z* fallback = env.gm().GetGame(1)->GetCameraAgent(0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(dynamic_cast<RecCamera_Z*>(fallback), nullptr);
    EXPECT_EQ(env.gm().GetGame(1)->GetNbVp(), 1);
}

TEST(GameManager_Z, OverlongWorldNameIsRefusedWithAMessage)
{
    GameTestEnv env;
    // A 130-character name: AddGame refuses it, says "too long" and adds nothing.
    const std::string name(130, 'N');
    env.NewWorld(name.c_str());
    EXPECT_FALSE(env.gm().AddGame(World_ZHdl(env.cm().GetObjectByName(Name_Z(name.c_str()), Name_Z("WORLD"))),
                                  name.c_str(), 1, 0, Name_Z("CameraAgent_Z")));
    EXPECT_TRUE(env.Said("too long"));
    EXPECT_EQ(env.gm().GetNbGames(), 0);
    env.ClearText();
    env.Run(("SetGame " + name + " 1").c_str());    // the console cuts the token: no such world
    EXPECT_EQ(env.gm().GetNbGames(), 0);
}

// Four viewports start free. A takes viewport 0, and B, with 2 players, takes 1 and 2, leaving 1
// free and 3 in the renderer.
TEST(GameManager_Z, ViewportsFollowTheOrderOfActivation)
{
    GameTestEnv env;
    World_ZHdl a = env.NewWorld("A");
    World_ZHdl b = env.NewWorld("B");
    env.Run("SetMonoGame A 1");
    env.Run("SetGame B 2");
    Game_Z* ga = env.gm().GetGame(0);
    Game_Z* gb = env.gm().GetGame(1);
    EXPECT_EQ(env.gm().GetNbFreeViewPort(), 4);
    env.Run("ActivateGame A");
    EXPECT_EQ(ga->GetFirstVp(), 0);
    env.Run("ActivateGame B");
    EXPECT_EQ(gb->GetFirstVp(), 1);
    EXPECT_EQ(env.renderer().GetNbViewport(), 3);
    EXPECT_EQ(env.gm().GetNbFreeViewPort(), 1);
    EXPECT_EQ(env.vp(0).GetWorld().GetPtr(), a.GetPtr());
    EXPECT_EQ(env.vp(2).GetWorld().GetPtr(), b.GetPtr());
    EXPECT_EQ(env.vp(0).GetCamera().GetPtr(), ga->GetCameraNode(0).GetPtr());
    EXPECT_EQ(env.vp(1).GetCamera().GetPtr(), gb->GetCameraNode(0).GetPtr());
    // The camera engines see their viewport's world and camera node in the renderer.
    CameraEngine_Z* engine = gb->GetCameraAgent(1)->GetCameraManipulator(0);
    EXPECT_EQ(engine->GetWorld().GetPtr(), b.GetPtr());
    EXPECT_EQ(engine->GetCameraNode().GetPtr(), gb->GetCameraNode(1).GetPtr());
    EXPECT_EQ(gb->GetCameraAgent(1)->GetCameraManipulator(0)->GetViewport(), 2);
    // Viewport 2 maps back to game index 1.
    EXPECT_EQ(env.gm().GetGameFromViewPort(2), 1);

    // Deactivating A moves B down to viewport 0, so B's first camera agent now drives viewport 0
    // and the renderer holds 2.
    env.Run("DeactivateGame A");
    EXPECT_FALSE(ga->IsActive());
    EXPECT_EQ(gb->GetFirstVp(), 0);
    EXPECT_EQ(env.renderer().GetNbViewport(), 2);
    EXPECT_EQ(env.vp(0).GetWorld().GetPtr(), b.GetPtr());
    EXPECT_EQ(env.vp(0).GetCamera().GetPtr(), gb->GetCameraNode(0).GetPtr());
    EXPECT_EQ(gb->GetCameraAgent(0)->GetCameraManipulator(0)->GetViewport(), 0);
}

// A's 3 players take viewports 0 to 2, so B's 2 players do not fit in the 1 left. The refusal
// sends no activation receipt, moves no viewport and prints no usage help.
TEST(GameManager_Z, RefusedActivationChangesNothing)
{
    GameTestEnv env;
    env.NewWorld("A");
    World_ZHdl b = env.NewWorld("B");
    env.Run("SetGame A 3");
    env.Run("SetMonoGame B 2 RecCamera_Z");
    env.Run("ActivateGame A");
    Game_Z* gb = env.gm().GetGame(1);
    // Log and text are cleared so the checks cover only the refused ActivateGame B.
    ReceiptLog().clear();
    env.ClearText();
    World_ZHdl vpWorld1 = env.vp(1).GetWorld();
    env.Run("ActivateGame B");     // two players, one viewport free
    EXPECT_FALSE(gb->IsActive());
    EXPECT_EQ(Count("camera:" + std::to_string(MSG_GAME_ACTIVATED)), 0);
    EXPECT_EQ(env.renderer().GetNbViewport(), 3);
    EXPECT_EQ(env.vp(1).GetWorld().GetPtr(), vpWorld1.GetPtr());
    EXPECT_NE(env.vp(3).GetWorld().GetPtr(), b.GetPtr());
    EXPECT_TRUE(env.Said("not enough free viewports"));
    EXPECT_FALSE(env.Said(" WorldName"));
}

// Each refused command prints its own help and leaves the one game. Direct calls with index -1 or
// 7 return with nothing changed.
TEST(GameManager_Z, UnknownGamesAreRefusedWithoutIndexing)
{
    GameTestEnv env;
    env.NewWorld("A");
    env.NewWorld("Empty");
    env.Run("SetMonoGame A 1");
    struct Case { const char* line; const char* help; };
    const Case cases[] = {
        {"RemoveGame Empty", " WorldName "}, {"RemoveGame Nowhere", " WorldName "},
        {"SetPersoCamera 2", " ViewPortId"}, {"ActivateGame Empty", " WorldName"},
        {"REsetGame 1", " VpId(1-MAX_VIEWPORT)"},   // no active game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        env.ClearText();
        env.Run(c.line);
        EXPECT_TRUE(env.Said(c.help));
        EXPECT_EQ(env.gm().GetNbGames(), 1);
    }
    // An empty world handle belongs to no game.
    EXPECT_EQ(env.gm().GetGameIdByWorld(World_ZHdl()), -1);
    env.gm().RemoveGame(-1);
    env.gm().ActivateGame(7);
    EXPECT_EQ(env.gm().GetNbGames(), 1);
}

TEST(GameManager_Z, RemoveGameTakesTheWorldAndShiftsIds)
{
    GameTestEnv env;
    for (const char* n : {"A", "B", "C"}) env.NewWorld(n);
    for (const char* l : {"SetMonoGame A 1", "SetMonoGame B 1", "SetMonoGame C 1"}) env.Run(l);
    // The handle is kept so a pointer comparison can show B moving from index 1 to 0.
    Game_ZHdl b = env.gm().GetGame(1);
    env.Run("RemoveGame A");
    EXPECT_EQ(env.gm().GetNbGames(), 2);
    EXPECT_EQ(env.gm().GetGame(0).GetPtr(), b.GetPtr());
    // This passes when world A no longer exists or no game refers to it.
    EXPECT_FALSE(env.cm().GetObjectByName(Name_Z("A"), Name_Z("WORLD")).IsValid() &&
                 env.gm().GetGameIdByWorld(World_ZHdl(env.cm().GetObjectByName(Name_Z("A"), Name_Z("WORLD")))) != -1);
}

// An id beyond the game's two players prints the help. An unknown model or a slot already taken
// prints "could not add player 1" without it.
TEST(GameManager_Z, AddGamePlayerFailuresAreSaid)
{
    GameTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    env.AddModel("Hero");
    env.Run("SetGame W 2");
    const char* help = " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS) PlayerName [TeamId=0]";
    env.ClearText();
    env.Run("AddGamePlayer W 3 Hero");   // only two players
    EXPECT_TRUE(env.Said(help));
    env.ClearText();
    env.Run("AddGamePlayer W 1 Nobody"); // no such model
    EXPECT_FALSE(env.Said(help));
    EXPECT_TRUE(env.Said("could not add player 1"));
    env.ClearText();
    env.Run("AddGamePlayer W 1 Hero");
    EXPECT_FALSE(env.Said("could not"));
    // Player 1's clone is named PLAYER01.
    EXPECT_TRUE(w->GetNodeByName(Name_Z("PLAYER01")).IsValid());
    env.Run("AddGamePlayer W 1 Hero");   // the slot is taken
    EXPECT_TRUE(env.Said("could not add player 1"));
}

TEST(GameManager_Z, PausedManagerUpdatesNoGame)
{
    GameTestEnv env;
    World_ZHdl a = env.NewWorld("A");
    Node_ZHdl n = env.AddNode(a, "Moved", Object_ZHdl());
    // The node is initialised while still at the origin, so its world translation reads 0 before
    // the move.
    n->InitNode();
    env.Run("SetMonoGame A 1");
    env.Run("ActivateGame A");
    // A node moved since the last update: only a world update places it.
    n->SetTranslation(Vec3f(5.0f, 0.0f, 0.0f));
    n->Changed();
    // The pause flag is written directly; while it is set Update leaves the moved node at x 0, and
    // the next unpaused Update places it at 5.
    env.gm().m_bPaused = 1;
    env.gm().Update(0.1f);
    EXPECT_FLOAT_EQ(n->GetWorldTranslation().x, 0.0f);
    env.gm().m_bPaused = 0;
    env.gm().Update(0.1f);
    EXPECT_FLOAT_EQ(n->GetWorldTranslation().x, 5.0f);
}

// Activation sets RENDERER_FLAG_GAME_ACTIVATED. After A takes 1 of 4 viewports, B's 4 players need
// more than the 3 free, so B is refused and the flag stays cleared.
TEST(GameManager_Z, ActivationSetsTheRenderersFlagTwo)
{
    GameTestEnv env;
    env.NewWorld("A");
    env.Run("SetMonoGame A 1");
    env.renderer().DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);   // as a full-screen picture does
    env.Run("ActivateGame A");
    EXPECT_NE(env.renderer().GetFlags() & RENDERER_FLAG_GAME_ACTIVATED, 0u);
    // A refused activation leaves it as it was.
    env.NewWorld("B");
    env.Run("SetGame B 4");
    env.renderer().DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);
    env.Run("ActivateGame B");
    EXPECT_EQ(env.renderer().GetFlags() & RENDERER_FLAG_GAME_ACTIVATED, 0u);
}

TEST(GameManager_Z, FreeCamerasKnowTheirViewport)
{
    GameTestEnv env;
    // Each viewport from 0 to MAX_VIEWPORTS-1 has a free camera named TmpCameraUser that reports
    // that viewport.
    for (long v = 0; v < GameManager_Z::MAX_VIEWPORTS; ++v) {
        CameraUser_Z* c = env.gm().GetFreeCamera(v);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetName(), Name_Z("TmpCameraUser"));
        EXPECT_EQ(c->GetViewport(), v);
    }
}

TEST(GameManager_Z, RemoveGameWaitsForTheFrameAndLetsGoOfItsCameras)
{
    GameTestEnv env;
    World_ZHdl a = env.NewWorld("A");
    World_ZHdl b = env.NewWorld("B");
    env.Run("SetMonoGame A 1");
    env.Run("SetGame B 2");
    env.Run("ActivateGame A");
    env.Run("ActivateGame B");
    ASSERT_EQ(env.vp(1).GetCamera().GetPtr(), env.gm().GetGame(1)->GetCameraNode(0).GetPtr());
    const Name_Z cameras[] = {Name_Z("B_CAMERA_VP_0"), Name_Z("B_CAMERA_VP_1")};
    for (const Name_Z& c : cameras) ASSERT_TRUE(env.cm().GetObjectByName(c).IsValid());
    // Another holder keeps world B through the removal's collection: the viewports must
    // still let go of it and of the game's camera nodes.
    static World_Z* sKept;
    // Static so the capture-less lambda below can reach it; the marker keeps world B marked
    // through the removal's collection.
    sKept = b;
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_CURSOR_MANAGER, [] { sKept->MarkHandles(); });
    ReceiptLog().clear();

    env.Run("RemoveGame B");
    // Step 1 comes first: the frame drawn, the renderer's and the sound manager's data dropped.
    ASSERT_GE(ReceiptLog().size(), 3u);
    // The first three receipts must come in this order, before any viewport or game is cleared.
    EXPECT_EQ(std::vector<std::string>(ReceiptLog().begin(), ReceiptLog().begin() + 3),
              (std::vector<std::string>{"renderer:WaitEndFrame", "renderer:CleanAllDatas", "sound:Clean"}));
    EXPECT_EQ(env.gm().GetNbGames(), 1);
    // B's viewports 1 and 2 lose their world and camera even though world B is still held.
    for (long v : {1, 2}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(env.vp(v).GetWorld().IsValid());
        EXPECT_FALSE(env.vp(v).GetCamera().IsValid());
    }
    // The other game keeps its viewport.
    EXPECT_EQ(env.vp(0).GetWorld().GetPtr(), a.GetPtr());
    EXPECT_EQ(env.vp(0).GetCamera().GetPtr(), env.gm().GetGame(0)->GetCameraNode(0).GetPtr());
    // With the marker removed and the local handle dropped, CheckHandles collects. B's camera
    // nodes and world B are then gone, while A's camera remains.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_CURSOR_MANAGER, nullptr);
    b = World_ZHdl();
    env.cm().CheckHandles();
    for (const Name_Z& c : cameras) EXPECT_FALSE(env.cm().GetObjectByName(c).IsValid());
    EXPECT_FALSE(env.cm().GetObjectByName(Name_Z("B"), Name_Z("WORLD")).IsValid());
    EXPECT_TRUE(env.cm().GetObjectByName(Name_Z("A_CAMERA_VP_0")).IsValid());
}
