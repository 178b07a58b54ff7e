// The game's two class tables: the game classes (registered under their names less "_Z")
// and the agent classes (each declares its behaviours, then is registered under its full
// name); the script manager's end cleans the agent classes from the same list.
#include "Shell/GameClasses.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Actors/Player_Z.h"
#include "Actors/GameMember_Z.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "Actors/BasicRtcAgent_Z.h"
#include "Actors/BasicRtcPlayer_Z.h"
#include "Actors/CameraBasicAgent_Z.h"
#include "Actors/CameraBasic_Z.h"
#include "Actors/ClickableObjectAgent.h"
#include "Actors/Colimar.h"
#include "Actors/FocusCameraAgent.h"
#include "Actors/FocusCameraManipulator.h"
#include "Actors/FxBank_Z.h"
#include "Actors/GameMember_Z.h"
#include "Actors/INT_Bag.h"
#include "Actors/INT_Book.h"
#include "Actors/INT_Box.h"
#include "Actors/INT_Bush.h"
#include "Actors/INT_Cushion.h"
#include "Actors/INT_Dresser.h"
#include "Actors/INT_Fern.h"
#include "Actors/INT_FlowerVase.h"
#include "Actors/INT_Flowers.h"
#include "Actors/INT_Library.h"
#include "Actors/INT_MudHole.h"
#include "Actors/INT_Oven.h"
#include "Actors/INT_OvenOdeline.h"
#include "Actors/INT_PlantPot.h"
#include "Actors/INT_Shelf.h"
#include "Actors/INT_Shell_Umbrella.h"
#include "Actors/INT_Stump.h"
#include "Actors/INT_Trash.h"
#include "Actors/INT_Trunk.h"
#include "Actors/InteractionCameraManipulator.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Actors/Lapinet.h"
#include "Actors/MenuCameraAgent.h"
#include "Actors/MenuManipulatorCamera.h"
#include "Actors/Mirabine.h"
#include "Actors/Mr_Tinkel.h"
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Actors/Player_Z.h"
#include "Actors/Pommet.h"
#include "Actors/Poster_Cornucopia.h"
#include "Actors/RTCStreamGameAgent_Z.h"
#include "Actors/SplineCameraAgent_Z.h"
#include "Actors/SplineCamera_Z.h"
#include "Actors/Sprunel.h"
#include "Actors/StreamGameAgent_Z.h"
#include "Actors/TeleportVolume_Z.h"
#include "Actors/Train.h"
#include "Actors/TrainMove_Z.h"
#include "Actors/Vachelle.h"
#include "Hud/FontManager.h"
#include "Hud/Hourglass.h"
#include "Hud/InGameAgent.h"
#include "Hud/InGameAnimatedObject.h"
#include "Hud/InGameCounter.h"
#include "Hud/InGameFile.h"
#include "Hud/InGameHUDGroup.h"
#include "Hud/InGameHUDObject.h"
#include "Hud/InGameHUDText.h"
#include "Hud/InGameInclude.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Hud/InGameParticlesAgent.h"
#include "Hud/InGamePercent.h"
#include "Hud/InGameSurface.h"
#include "Hud/InGameTimer.h"
#include "Hud/SentenceManager.h"
#include "Missions/BookGameAgent_Z.h"
#include "Missions/CarrotGameAgent_Z.h"
#include "Missions/DiscoverGameAgent_Z.h"
#include "Missions/DiscoverPlayerMove_Z.h"
#include "Missions/DiscoverPlayer_Z.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Missions/FlowerGameAgent_Z.h"
#include "Missions/FlowerPotGameAgent_Z.h"
#include "Missions/HideColimar.h"
#include "Missions/HideLapinet.h"
#include "Missions/HideMirabine.h"
#include "Missions/HideMr_Tinkel.h"
#include "Missions/HidePartyGameAgent_Z.h"
#include "Missions/HidePartyPlayerMove_Z.h"
#include "Missions/HidePartyPlayer_Z.h"
#include "Missions/HideVachelle.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Missions/SmellGameAgent_Z.h"
#include "Missions/SmellObj.h"
#include "Missions/SmellPlayerMove_Z.h"
#include "Missions/SmellPlayer_Z.h"
#include "Race/CarrotBonus.h"
#include "Race/Hedge.h"
#include "Race/Mud.h"
#include "Race/RaceBonus.h"
#include "Race/RaceBotMove_Z.h"
#include "Race/RaceBot_Z.h"
#include "Race/RaceColimar.h"
#include "Race/RaceGameAgent_Z.h"
#include "Race/RaceLapinet.h"
#include "Race/RaceMirabine.h"
#include "Race/RaceMr_Tinkel.h"
#include "Race/RaceObstacle.h"
#include "Race/RacePlayerMove_Z.h"
#include "Race/RacePlayer_Z.h"
#include "Race/RacePommet.h"
#include "Race/RaceSpectator.h"
#include "Race/SkateBonus.h"
#include "Race/SplineBot_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/BonusLogicAgent.h"
#include "Shell/CharacterDescription.h"
#include "Shell/CommonLogicAgent.h"
#include "Shell/EmptyLogicAgent.h"
#include "Shell/GameParameters.h"
#include "Shell/LevelAgent_Z.h"
#include "Shell/LogoLogicAgent.h"
#include "Shell/MenuLogicAgent.h"
#include "Shell/MenuManager.h"
#include "Shell/MovementRecorderLogicAgent.h"
#include "Shell/MovementTesterLogicAgent.h"
#include "Shell/PaddleManager.h"
#include "Shell/ProfileLogicAgent.h"
#include "Shell/RVLCheckDVDError.h"
#include "Shell/SaveEditorLogicAgent.h"
#include "Shell/SaveLogicAgent.h"
#include "Shell/TitleLogicAgent.h"
#include "Shell/TrainLogicAgent.h"
#include "StageGames/BalloonBox.h"
#include "StageGames/BalloonColimar.h"
#include "StageGames/BalloonColimarMove_Z.h"
#include "StageGames/BalloonGameAgent_Z.h"
#include "StageGames/BalloonGameManager.h"
#include "StageGames/BalloonMove_Z.h"
#include "StageGames/BalloonObj.h"
#include "StageGames/BalloonPlayerMove_Z.h"
#include "StageGames/BalloonPlayer_Z.h"
#include "StageGames/MusicGameAgent_Z.h"
#include "StageGames/MusicGameManager.h"
#include "StageGames/MusicPlayerMove_Z.h"
#include "StageGames/MusicPlayer_Z.h"
#include "StageGames/WormEnemy.h"
#include "StageGames/WormEnemyMove_Z.h"
#include "StageGames/WormFlower.h"
#include "StageGames/WormFlower_01.h"
#include "StageGames/WormFlower_02.h"
#include "StageGames/WormFlower_03.h"
#include "StageGames/WormFlower_04.h"
#include "StageGames/WormFlower_05.h"
#include "StageGames/WormGameAgent_Z.h"
#include "StageGames/WormGameManager.h"
#include "StageGames/WormPlayerMove_Z.h"
#include "StageGames/WormPlayer_Z.h"
#include "WalkPick/BakingCake.h"
#include "WalkPick/CakeIngredient1.h"
#include "WalkPick/CakeIngredient2.h"
#include "WalkPick/CakeIngredient3.h"
#include "WalkPick/CakeIngredient4.h"
#include "WalkPick/CakeIngredient5.h"
#include "WalkPick/CakeIngredient6.h"
#include "WalkPick/CakeIngredient7.h"
#include "WalkPick/CakeIngredient8.h"
#include "WalkPick/CakeIngredient_Z.h"
#include "WalkPick/CookCameraManipulator.h"
#include "WalkPick/CookGameManager_Z.h"
#include "WalkPick/CookLogicAgent_Z.h"
#include "WalkPick/CookPlayerMove_Z.h"
#include "WalkPick/CookPlayer_Z.h"
#include "WalkPick/CropFlower.h"
#include "WalkPick/CropFlowerMove_Z.h"
#include "WalkPick/CropGameManager_Z.h"
#include "WalkPick/CropLogicAgent_Z.h"
#include "WalkPick/CropPlayerMove_Z.h"
#include "WalkPick/CropPlayer_Z.h"
#include "WalkPick/EarthClod1.h"
#include "WalkPick/EarthClod2.h"
#include "WalkPick/EarthClod3.h"
#include "WalkPick/EarthClod4.h"
#include "WalkPick/EarthClod5.h"
#include "WalkPick/EarthClod6.h"
#include "WalkPick/EarthClod_Z.h"
#include "WalkPick/SeedBag1.h"
#include "WalkPick/SeedBag2.h"
#include "WalkPick/SeedBag3.h"
#include "WalkPick/SeedBag4.h"
#include "WalkPick/SeedBag_Z.h"
#include "WalkPick/SeedCameraManipulator.h"
#include "WalkPick/SeedLogicAgent_Z.h"
#include "WalkPick/SeedMirabine.h"
#include "WalkPick/SeedMirabineMove_Z.h"
#include "WalkPick/SeedPlayerMove_Z.h"
#include "WalkPick/SeedPlayer_Z.h"
#include "Agents/AgentClassEntry_Z.h"
#include <iterator>
#include <string_view>

namespace {


// Grouped by base; a base of the game is listed before its classes.
constexpr AgentClassEntry kGameAgentClasses[] = {
    AgentClassRow<GameMember_Z>(),
    AgentClassRow<CakeIngredient_Z>(),
    AgentClassRow<Other_Z>(),
    AgentClassRow<Poster_Cornucopia>(),
    AgentClassRow<RaceBonus>(),
    AgentClassRow<Player_Z>(),
    AgentClassRow<RacePlayer_Z>(),
    AgentClassRow<RaceBot_Z>(),
    AgentClassRow<SeedPlayer_Z>(),
    AgentClassRow<CookPlayer_Z>(),
    AgentClassRow<CropPlayer_Z>(),
    AgentClassRow<BalloonPlayer_Z>(),
    AgentClassRow<SmellPlayer_Z>(),
    AgentClassRow<WormPlayer_Z>(),
    AgentClassRow<MusicPlayer_Z>(),
    AgentClassRow<DiscoverPlayer_Z>(),
    AgentClassRow<HidePartyPlayer_Z>(),
    AgentClassRow<RacePommet>(),
    AgentClassRow<RaceLapinet>(),
    AgentClassRow<EarthClod_Z>(),
    AgentClassRow<BakingCake>(),
    AgentClassRow<CropFlower>(),
    AgentClassRow<RaceObstacle>(),
    AgentClassRow<InGameAgent>(),
    AgentClassRow<BalloonBox>(),
    AgentClassRow<BalloonObj>(),
    AgentClassRow<WormFlower>(),
    AgentClassRow<WormEnemy>(),
    AgentClassRow<EarthClod1>(),
    AgentClassRow<EarthClod2>(),
    AgentClassRow<EarthClod3>(),
    AgentClassRow<EarthClod4>(),
    AgentClassRow<EarthClod5>(),
    AgentClassRow<EarthClod6>(),
    AgentClassRow<ClickableObjectAgent>(),
    AgentClassRow<SeedBag_Z>(),
    AgentClassRow<InteractiveObjectAgent>(),
    AgentClassRow<SeedBag1>(),
    AgentClassRow<SeedBag2>(),
    AgentClassRow<SeedBag3>(),
    AgentClassRow<SeedBag4>(),
    AgentClassRow<CakeIngredient1>(),
    AgentClassRow<CakeIngredient2>(),
    AgentClassRow<CakeIngredient3>(),
    AgentClassRow<CakeIngredient4>(),
    AgentClassRow<CakeIngredient5>(),
    AgentClassRow<CakeIngredient6>(),
    AgentClassRow<CakeIngredient7>(),
    AgentClassRow<CakeIngredient8>(),
    AgentClassRow<Pommet>(),
    AgentClassRow<Colimar>(),
    AgentClassRow<Lapinet>(),
    AgentClassRow<Vachelle>(),
    AgentClassRow<Mirabine>(),
    AgentClassRow<Mr_Tinkel>(),
    AgentClassRow<Sprunel>(),
    AgentClassRow<SeedMirabine>(),
    AgentClassRow<Train>(),
    AgentClassRow<HideColimar>(),
    AgentClassRow<HideLapinet>(),
    AgentClassRow<HideVachelle>(),
    AgentClassRow<HideMirabine>(),
    AgentClassRow<HideMr_Tinkel>(),
    AgentClassRow<RaceSpectator>(),
    AgentClassRow<BalloonColimar>(),
    AgentClassRow<RaceMr_Tinkel>(),
    AgentClassRow<RaceMirabine>(),
    AgentClassRow<RaceColimar>(),
    AgentClassRow<INT_Bag>(),
    AgentClassRow<INT_Book>(),
    AgentClassRow<INT_Box>(),
    AgentClassRow<INT_Bush>(),
    AgentClassRow<INT_Cushion>(),
    AgentClassRow<INT_Dresser>(),
    AgentClassRow<INT_Fern>(),
    AgentClassRow<INT_Flowers>(),
    AgentClassRow<INT_FlowerVase>(),
    AgentClassRow<INT_Library>(),
    AgentClassRow<INT_Oven>(),
    AgentClassRow<INT_OvenOdeline>(),
    AgentClassRow<INT_PlantPot>(),
    AgentClassRow<INT_Shelf>(),
    AgentClassRow<INT_Shell_Umbrella>(),
    AgentClassRow<INT_Stump>(),
    AgentClassRow<INT_Trash>(),
    AgentClassRow<INT_Trunk>(),
    AgentClassRow<INT_MudHole>(),
    AgentClassRow<CameraBasicAgent_Z>(),
    AgentClassRow<SplineCameraAgent_Z>(),
    AgentClassRow<MenuCameraAgent>(),
    AgentClassRow<FocusCameraAgent>(),
    AgentClassRow<BasicRtcAgent_Z>(),
    AgentClassRow<StreamGameAgent_Z>(),
    AgentClassRow<RTCStreamGameAgent_Z>(),
    AgentClassRow<BaseLogicAgent_Z>(),
    AgentClassRow<LevelAgent_Z>(),
    AgentClassRow<FxBank_Z>(),
    AgentClassRow<EmptyLogicAgent>(),
    AgentClassRow<LogoLogicAgent>(),
    AgentClassRow<CommonLogicAgent>(),
    AgentClassRow<TitleLogicAgent>(),
    AgentClassRow<SaveLogicAgent>(),
    AgentClassRow<ProfileLogicAgent>(),
    AgentClassRow<MenuLogicAgent>(),
    AgentClassRow<BonusLogicAgent>(),
    AgentClassRow<TrainLogicAgent>(),
    AgentClassRow<MissionLogicAgent_Z>(),
    AgentClassRow<MovementRecorderLogicAgent>(),
    AgentClassRow<MovementTesterLogicAgent>(),
    AgentClassRow<SaveEditorLogicAgent>(),
    AgentClassRow<SeedLogicAgent_Z>(),
    AgentClassRow<CookLogicAgent_Z>(),
    AgentClassRow<CropLogicAgent_Z>(),
    AgentClassRow<BalloonGameAgent_Z>(),
    AgentClassRow<SmellGameAgent_Z>(),
    AgentClassRow<WormGameAgent_Z>(),
    AgentClassRow<MusicGameAgent_Z>(),
    AgentClassRow<RaceGameAgent_Z>(),
    AgentClassRow<DiscoveryLogicAgent_Z>(),
    AgentClassRow<HidePartyGameAgent_Z>(),
    AgentClassRow<DiscoverGameAgent_Z>(),
    AgentClassRow<BookGameAgent_Z>(),
    AgentClassRow<FlowerPotGameAgent_Z>(),
    AgentClassRow<FlowerGameAgent_Z>(),
    AgentClassRow<CarrotGameAgent_Z>(),
    AgentClassRow<Hedge>(),
    AgentClassRow<Mud>(),
    AgentClassRow<CarrotBonus>(),
    AgentClassRow<SkateBonus>(),
    AgentClassRow<InGameParticlesAgent>(),
    AgentClassRow<SmellObj>(),
    AgentClassRow<TeleportVolume_Z>(),
    AgentClassRow<WormFlower_01>(),
    AgentClassRow<WormFlower_02>(),
    AgentClassRow<WormFlower_03>(),
    AgentClassRow<WormFlower_04>(),
    AgentClassRow<WormFlower_05>(),
};
// Adding or removing a row without changing NB_GAME_AGENT_CLASSES stops the build here, so the
// table and that count have to change together.
static_assert(std::size(kGameAgentClasses) == NB_GAME_AGENT_CLASSES);

// Each parent is an engine agent class or a class listed above it.
constexpr bool ParentsFirst()
{
    // The nine engine agent classes that a row may name as its base without the base being listed
    // in the table. A row whose base is neither one of these nor the name of a row above it makes
    // the check fail.
    constexpr std::string_view engineBases[] = {"LodAgent_Z", "AnimatedAgent_Z", "MovingAgent_Z", "CameraAgent_Z",
                                                "RtcAgent_Z", "StreamAgent_Z", "Agent_Z", "ParticlesAgent_Z",
                                                "VolumeAgent_Z"};
    // Walks the rows in table order, and for row i only rows 0 to i-1 count. A row naming itself
    // or a later row as its base therefore fails. For example, the second row passes only when its
    // baseName equals an engine name or the first row's name.
    for (size_t i = 0; i < std::size(kGameAgentClasses); ++i) {
        const std::string_view parent = kGameAgentClasses[i].baseName;
        bool found = false;
        // The || keeps found true once an engine name has matched, so the remaining engine names
        // are still compared but cannot clear it.
        for (std::string_view b : engineBases) found = found || parent == b;
        // Skipped when the base was an engine class; otherwise it stops at the first earlier row
        // whose name equals the base. Names are compared exactly, so a difference in case or in
        // the _Z suffix counts as a mismatch.
        for (size_t j = 0; j < i && !found; ++j) found = parent == kGameAgentClasses[j].name;
        // One unmatched row is enough: the function returns false at once and the static_assert
        // below fails the build.
        if (!found) return false;
    }
    // Reached only when every row found its base.
    return true;
}
// Evaluated wholly at compile time, since the table and the std::string_view comparisons are
// constexpr. Moving a row above its base, or giving it a base that is neither an engine class nor
// a listed row, is caught here rather than at start-up.
static_assert(ParentsFirst(), "a game agent class is listed before its parent");

} // namespace

// Registers the manipulator, move, camera, HUD and resource classes, each with its name and the
// name of its parent class. The name given drops the _Z of the C++ type, as with PlayerMove_Z
// registered as PlayerMove. When the global class manager is missing, nothing is registered and
// the function returns without a report.
void RegisterGameClassRows()
{
    ClassManager_Z* pcm = gData.m_pClassManager;
    if (!pcm) return;
    // Bound as a reference once the null check has passed, so the calls below need no further
    // test.
    ClassManager_Z& cm = *pcm;
    // Within this list a parent registered here comes before its children, for example PlayerMove
    // above SeedPlayerMove and RacePlayerMove above RaceBotMove. Parents such as Manipulator,
    // LodMove or CameraGame are not registered in this function.
    cm.Register<AgentUpdaterManipulator>("AgentUpdaterManipulator", "Manipulator");
    // PlayerMove and OtherMove are registered early; SeedPlayerMove, CookPlayerMove,
    // SeedMirabineMove and TrainMove further down name them as parents.
    cm.Register<PlayerMove_Z>("PlayerMove", "LodMove");
    cm.Register<OtherMove_Z>("OtherMove", "LodMove");
    // The two spline and basic cameras go under CameraEngineZone, and the menu, focus and
    // interaction manipulators under CameraGame.
    cm.Register<CameraBasic_Z>("CameraBasic", "CameraEngineZone");
    cm.Register<SplineCamera_Z>("SplineCamera", "CameraEngineZone");
    cm.Register<MenuManipulatorCamera>("MenuManipulatorCamera", "CameraGame");
    cm.Register<FocusCameraManipulator>("FocusCameraManipulator", "CameraGame");
    cm.Register<InteractionCameraManipulator>("InteractionCameraManipulator", "CameraGame");
    // Hourglass and MenuManager are registered under ManipulatorDraw, and the font and sentence
    // managers under BaseObject.
    cm.Register<Hourglass>("Hourglass", "ManipulatorDraw");
    cm.Register<FontManager>("FontManager", "BaseObject");
    cm.Register<SentenceManager>("SentenceManager", "BaseObject");
    cm.Register<MenuManager>("MenuManager", "ManipulatorDraw");
    cm.Register<MissionLogicManager>("MissionLogicManager", "Manipulator");
    // Per-game groups follow, each holding that game's camera or manager and its moves.
    cm.Register<SeedCameraManipulator>("SeedCameraManipulator", "CameraGame");
    cm.Register<SeedPlayerMove_Z>("SeedPlayerMove", "PlayerMove");
    cm.Register<SeedMirabineMove_Z>("SeedMirabineMove", "OtherMove");
    cm.Register<CookCameraManipulator>("CookCameraManipulator", "CameraGame");
    // Every game manager registered here (Cook, Balloon, Crop, Worm, Music), like
    // MissionLogicManager, goes under Manipulator.
    cm.Register<CookGameManager_Z>("CookGameManager", "Manipulator");
    cm.Register<CookPlayerMove_Z>("CookPlayerMove", "PlayerMove");
    cm.Register<DiscoverPlayerMove_Z>("DiscoverPlayerMove", "PlayerMove_Z");
    cm.Register<BalloonGameManager>("BalloonGameManager", "Manipulator");
    // BalloonMove, CropFlowerMove and WormEnemyMove are the object moves, all under ObjectsMove.
    cm.Register<BalloonMove_Z>("BalloonMove", "ObjectsMove");
    cm.Register<BalloonPlayerMove_Z>("BalloonPlayerMove", "PlayerMove_Z");
    // BalloonColimarMove names LodMove, unlike the other two balloon moves.
    cm.Register<BalloonColimarMove_Z>("BalloonColimarMove", "LodMove");
    cm.Register<SmellPlayerMove_Z>("SmellPlayerMove", "PlayerMove");
    cm.Register<CropGameManager_Z>("CropGameManager", "Manipulator");
    cm.Register<CropPlayerMove_Z>("CropPlayerMove", "PlayerMove");
    cm.Register<CropFlowerMove_Z>("CropFlowerMove", "ObjectsMove");
    cm.Register<WormGameManager>("WormGameManager", "Manipulator");
    cm.Register<WormPlayerMove_Z>("WormPlayerMove", "PlayerMove");
    cm.Register<WormEnemyMove_Z>("WormEnemyMove", "ObjectsMove");
    cm.Register<MusicGameManager>("MusicGameManager", "Manipulator");
    // MusicPlayerMove and RacePlayerMove sit directly under LodMove rather than under PlayerMove.
    cm.Register<MusicPlayerMove_Z>("MusicPlayerMove", "LodMove");
    cm.Register<RacePlayerMove_Z>("RacePlayerMove", "LodMove");
    // RaceBotMove names RacePlayerMove, which is registered on the line just above, as its parent.
    cm.Register<RaceBotMove_Z>("RaceBotMove", "RacePlayerMove");
    // SplineBot is registered under BaseObject, not as a move.
    cm.Register<SplineBot_Z>("SplineBot", "BaseObject");
    cm.Register<HidePartyPlayerMove_Z>("HidePartyPlayerMove", "PlayerMove_Z");
    cm.Register<TrainMove_Z>("TrainMove", "OtherMove");
    // The HUD classes form chains under InGameElement. InGameHUDObject and InGameHUDText are
    // registered before the classes naming them, and InGameCounter before InGameTimer and
    // InGamePercent.
    cm.Register<InGameManager>("InGameManager", "ManipulatorDraw");
    cm.Register<InGameHUDGroup>("InGameHUDGroup", "InGameElement");
    cm.Register<InGameHUDObject>("InGameHUDObject", "InGameElement");
    cm.Register<InGameSurface>("InGameSurface", "InGameHUDObject");
    cm.Register<InGameAnimatedObject>("InGameAnimatedObject", "InGameHUDObject");
    cm.Register<InGameHUDText>("InGameHUDText", "InGameElement");
    cm.Register<InGameCounter>("InGameCounter", "InGameHUDText");
    cm.Register<InGameTimer>("InGameTimer", "InGameCounter");
    cm.Register<InGamePercent>("InGamePercent", "InGameCounter");
    // The interactive HUD pair splits across both chains: the object goes under InGameHUDObject
    // and the text under InGameHUDText.
    cm.Register<InGameInteractiveObject>("InGameInteractiveObject", "InGameHUDObject");
    cm.Register<InGameInteractiveText>("InGameInteractiveText", "InGameHUDText");
    cm.Register<InGameInclude>("InGameInclude", "InGameElement");
    cm.Register<BasicRtcPlayer_Z>("BasicRtcPlayer", "RtcPlayer_Z");
    cm.Register<PaddleManager>("PaddleManager", "Manipulator");
    cm.Register<RVLCheckDVDError>("RVLCheckDVDError", "Manipulator");
    // The last three are registered under ResourceObject.
    cm.Register<CharacterDescription>("CharacterDescription", "ResourceObject");
    cm.Register<GameParameters>("GameParameters", "ResourceObject");
    cm.Register<InGameFile>("InGameFile", "ResourceObject");
}

// Calls each row's init with the class manager in table order, so a base listed in the table is
// initialised before any row naming it, as ParentsFirst checks at compile time. With no class
// manager, nothing is initialised.
void InitGameScriptClasses()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    for (const AgentClassEntry& e : kGameAgentClasses) e.init(*cm);
}

// Calls each row's clean in the same front-to-back order as initialisation, not reversed, so a
// listed base is cleaned before the rows naming it. Unlike the init pass it needs no class
// manager, and it runs even when the global one is missing.
void CleanGameScriptClasses()
{
    for (const AgentClassEntry& e : kGameAgentClasses) e.clean();
}
