// Teleport volumes in a hub game: registration (ids, destination, the arrival on the
// remembered volume), a move inside the level through fades 7 and 8 with the spline camera's
// flags, a move to another level (and the outro instead of the Town), and the faults: a
// volume to no level, a target id that no volume has.
#include "Support/LogicTestEnv.h"
#include "Actors/Player_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Actors/SplineCamera_Z.h"
#include "Actors/TeleportVolume_Z.h"
#include "Agents/Game_Z.h"
#include "Core/BigFile_Z.h"
#include "Core/MathTools_Z.h"
#include "Missions/MissionLogicAgent_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Services/SoundManager_Z.h"
#include "BigFileWriter.h"
#include "SceneWriters.h"
#include "SoundWriters.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace TeleportVolume_testSuite {

constexpr long ARRIVAL = 0xfff0002;

// Logs the sounds played, by their path's last word.
class SoundLog : public GameTestSound {
public:
    s32 PlaySound(Sound_ZHdl& s, unsigned long, const Node_ZHdl& node, Node_ZHdl) override
    {
        auto i = labels.find(s.GetPtr());
        plays.push_back((i == labels.end() ? std::string("?") : i->second) + (node.IsValid() ? " at node" : ""));
        return 1;
    }
    std::map<const void*, std::string> labels;
    std::vector<std::string> plays;
};

// The hub's logic as far as the volumes see it: its exit starts no launch of its own.
class VolumeHub : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(VolumeHub, MissionLogicAgent_Z)
public:
    static void InitClass() { MissionLogicAgent_Z::InitClass(); DeclareClass<VolumeHub>({}); }
    void ExitGame() override
    {
        ++exits;
        BaseLogicAgent_Z::ExitGame();
    }
    int exits = 0;
};
HANDLE_CLASS_Z(VolumeHub)

// The level "Country1" (its world of that name) with the dog, the spline camera and the hub
// logic; volumes are added on nodes of the world.
struct VolumeEnv : LogicTestEnv {
    VolumeEnv()
    {
        kept = gData.m_pSoundManager;
        gData.m_pSoundManager = &sound;
        LoadCommonSounds();
        VolumeHub::InitClass();
        cm().Register<VolumeHub>("VolumeHub", "MissionLogicAgent_Z");
        world = NewWorld("Country1");
        EXPECT_TRUE(gm().AddGame(world, "Country1", 1, 1, Name_Z("SplineCameraAgent_Z")));
        game = gm().GetGame(0);
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", "Models");
        gData.m_pSystemDatas->AddObjectLib(lib);
        Node_ZHdl model = New<Node_ZHdl>("Node", "Dog");
        model->InitNode();
        lib->AddObject(model);
        EXPECT_TRUE(game->AddGamePlayerUnlocated(1, Name_Z("Dog"), Name_Z("Player_Z"), 0));
        EXPECT_TRUE(gm().ActivateGame(0));
        player = dynamic_cast<Player_Z*>(game->GetPlayerAgent(0).GetPtr());
        if (player && player->GetInputId() == -1) player->RestoreInput();
        logicHdl = sm->NewAgent(Name_Z("VolumeHub"), "Logic");
        hub = dynamic_cast<VolumeHub*>(logicHdl.GetPtr());
        hub->SetGame(Game_ZHdl(game->GetHandle()));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicHdl));
        level().SetCurrentLevel(10);
        sm->Cycle(0.0f);
    }
    ~VolumeEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (logicHdl.IsValid()) sm->RemoveAgent(logicHdl);
        logicHdl = ABC_AgentHdl();
        VolumeHub::CleanClass();
        gData.m_pSoundManager = kept;
    }
    void LoadCommonSounds()
    {
        BigFileWriter w;
        for (const char* path : LevelAgent_Z::psaSoundFiles) {
            SoundRecord r;
            r.length = 0.5f;
            r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, 14 * 4, 32000));
            PayloadWriter p;
            WriteSound(p, path, r);
            ASSERT_TRUE(w.Add("Sound", path, p));
        }
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("SOUNDS.DBR"));
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        int index = 0;
        for (const char* path : LevelAgent_Z::psaSoundFiles) {
            if (BaseObject_Z* o = cm().GetResourceObject(path).GetPtr()) sound.labels[o] = "common " + std::to_string(index);
            ++index;
        }
        level().LoadSounds();
    }
    // A volume on a node at `at` turned by yaw about the vertical; its destination node is
    // named `destination` (none when null).
    TeleportVolume_Z* AddVolume(const char* name, f32 id, f32 target, const char* destination, const Vec3f& at,
                                f32 yaw = 0.0f)
    {
        CollisionVolRecord rec;
        rec.boxes.resize(1);
        rec.floatParams[0] = id;
        rec.floatParams[1] = target;
        ObjectHeadRecord head;
        head.kind = 15;
        PayloadWriter w;
        WriteCollisionVol(w, name, head, rec);
        CollisionVol_ZHdl vol = New<CollisionVol_ZHdl>("CollisionVol", name);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        vol->Load(&cursor);
        if (destination) {
            std::string key = std::string(destination);
            if (!destinations.count(key)) destinations[key] = AddNode(world, destination, Object_ZHdl());
            vol->GetNodeParam(0) = destinations[key];
        }
        Node_ZHdl n = AddNode(world, name, Object_ZHdl(vol));
        n->SetTranslation(at);
        n->SetRotation(Quat(yaw, Vec3f(0.0f, 1.0f, 0.0f)));
        n->InitNode();
        world->GetRoot()->Changed();
        world->GetRoot()->Update();
        return dynamic_cast<TeleportVolume_Z*>(game->SetAgentToNode(n, Name_Z("TeleportVolume_Z")).GetPtr());
    }
    void Register()
    {
        game->SendMessage(GAME_MSG_ALL, MSG_REGISTER, MSG_NO_PARAM);
        sm->Cycle(0.0f);
    }
    // The dog walks in (n entries in the same frame).
    void Enter(TeleportVolume_Z* v, int n = 1)
    {
        for (int i = 0; i < n; ++i) v->Receive(MSG_PLAYER_IN, BaseObject_ZHdl(player->GetHandle()), MSG_NO_PARAM);
        sm->Cycle(0.0f);
    }
    MissionLogicManager& missions() { return *(MissionLogicManager*)level().GetMissionManager(); }
    long TargetId()
    {
        long id = 0;
        char flag = 0;
        missions().GetTargetVolumeId(id, flag);
        return id;
    }
    PlayerMove_Z& move() { return *player->GetPlayerMove(); }
    // Where the dog's node stands once updated (placing it marks it changed).
    Vec3f DogAt()
    {
        if (Node_Z* n = move().GetNodeObject(0)) n->Update();
        return move().GetPos(0);
    }
    SplineCamera_Z* camera()
    {
        CameraAgent_ZHdl agent = game->GetCameraAgent(0);
        return agent.IsValid() ? dynamic_cast<SplineCamera_Z*>(agent->GetCameraManipulator(-1).GetPtr()) : nullptr;
    }
    bool InputSuspended() { return player->GetInputId() == -1 && player->GetSavedInputId() != -1; }
    // Frames until the fade with this id has run out (or n frames).
    void FramesUntilFade(long id, int n = 200)
    {
        for (int i = 0; i < n && !(menu().IsFadeRunning() && menu().GetFadeId() == id); ++i) Frame();
    }
    void FramesWhileFading(int n = 200)
    {
        for (int i = 0; i < n && menu().IsFadeRunning(); ++i) Frame();
    }

    SoundLog sound;
    SoundManager_Z* kept = nullptr;
    World_ZHdl world;
    Game_Z* game = nullptr;
    Player_Z* player = nullptr;
    ABC_AgentHdl logicHdl;
    VolumeHub* hub = nullptr;
    std::map<std::string, Node_ZHdl> destinations;
};

void ExpectVec(const Vec3f& a, const Vec3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TeleportVolume_Z, TheGameSetUpHasTheDogTheSplineCameraAndTheManager)
{
    VolumeEnv env;
    ASSERT_NE(env.player, nullptr);
    ASSERT_NE(env.player->GetPlayerMove(), nullptr);
    ASSERT_NE(env.camera(), nullptr);
    EXPECT_EQ(env.camera()->GetSnap(), 0);
    EXPECT_EQ(env.camera()->GetRelease(), 0);
    EXPECT_FALSE(env.InputSuspended());
    EXPECT_EQ(env.TargetId(), -1);
}

// Init's values, then the registration: ids truncated, the destination's level (its name
// in the level table, -1 for another name), the same-world flag from the world's name,
// every volume in the manager's list, and the one the manager finds by id.
TEST(TeleportVolume_Z, RegistrationReadsIdsAndDestination)
{
    VolumeEnv env;
    TeleportVolume_Z* same = env.AddVolume("Same", 3.7f, 5.2f, "Country1", Vec3f(0.0f, 0.0f, 0.0f));
    TeleportVolume_Z* town = env.AddVolume("ToTown", 1.2f, 2.0f, "Town", Vec3f(4.0f, 0.0f, 0.0f));
    TeleportVolume_Z* none = env.AddVolume("Nowhere", -1.9f, 2.0f, "NoSuchPlace", Vec3f(8.0f, 0.0f, 0.0f));
    TeleportVolume_Z* bare = env.AddVolume("Bare", 7.0f, 2.0f, nullptr, Vec3f(8.0f, 0.0f, 4.0f));
    ASSERT_TRUE(same && town && none && bare);
    EXPECT_EQ(same->GetId(), -1);
    EXPECT_EQ(same->GetTargetLevel(), -1);
    EXPECT_EQ(same->IsSameWorld(), 1);
    EXPECT_EQ(env.cm().GetClassName(same->GetHandle()), Name_Z("TeleportVolume_Z"));
    EXPECT_EQ(same->GetCategory("NoSuchCategory"), -1);

    env.Register();
    struct Case { TeleportVolume_Z* v; s32 id, level; u8 sameWorld; };
    const Case cases[] = {{same, 3, 10, 1}, {town, 1, 9, 0}, {none, -1, -1, 0}, {bare, 7, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.v->GetId(), c.id);
        EXPECT_EQ(c.v->GetTargetLevel(), c.level);
        EXPECT_EQ(c.v->IsSameWorld(), c.sameWorld);
    }
    EXPECT_EQ(env.missions().GetNbTeleportVolumes(), 4);
    EXPECT_FALSE(env.missions().GetTargetVolume().IsValid());   // no target
    env.missions().SetTargetVolumeId(1, 0);
    EXPECT_EQ((TeleportVolume_Z*)env.missions().GetTargetVolume(), town);
    env.missions().SetTargetVolumeId(3, 0);
    EXPECT_EQ((TeleportVolume_Z*)env.missions().GetTargetVolume(), same);
    env.missions().SetTargetVolumeId(4, 0);
    EXPECT_FALSE(env.missions().GetTargetVolume().IsValid());
}

// The arrival from another level: the remembered volume (flag 0) places the dog on its node,
// its yaw and facing along the node's forward axis, and snaps the spline camera; with
// flag 1 or another id nothing moves.
TEST(TeleportVolume_Z, TheRememberedVolumePlacesTheDogWhenItRegisters)
{
    for (char flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        VolumeEnv env;
        const f32 yaw = 1.5707963f;
        env.AddVolume("Other", 4.0f, 1.0f, "Town", Vec3f(-3.0f, 0.0f, 0.0f), 0.3f);
        env.AddVolume("Arrival", 5.0f, 1.0f, "Town", Vec3f(3.0f, 0.5f, -2.0f), yaw);
        env.missions().SetTargetVolumeId(5, flag);
        const Vec3f before = env.DogAt();
        env.Register();
        if (flag == 0) {
            ExpectVec(env.DogAt(), Vec3f(3.0f, 0.5f, -2.0f));
            EXPECT_NEAR(env.move().GetYaw(), Atan2(Sin(yaw), Cos(yaw)), 1e-3f);
            EXPECT_EQ(env.camera()->GetSnap(), 1);
        } else {
            ExpectVec(env.DogAt(), before);
            EXPECT_EQ(env.camera()->GetSnap(), 0);
        }
        EXPECT_EQ(env.TargetId(), 5);   // forgotten only when the game starts
    }
}

// Volume 3.7 to 5.2 in the same level: code sound 2 once (two entries in one frame), input
// suspended, target 5, fade 7; its end places the dog on volume 5 (node position, yaw, the
// spline camera snapped); fade 8's end gives the input back, forgets the target and
// releases the camera.
TEST(TeleportVolume_Z, AMoveInsideTheLevelRunsThroughFadesSevenAndEight)
{
    VolumeEnv env;
    TeleportVolume_Z* from = env.AddVolume("From", 3.7f, 5.2f, "Country1", Vec3f(0.0f, 0.0f, 0.0f));
    const f32 yaw = -0.75f;
    env.AddVolume("To", 5.0f, 3.0f, "Country1", Vec3f(6.0f, 0.0f, 5.0f), yaw);
    env.Register();
    const Vec3f start = env.DogAt();

    env.Enter(from, 2);
    EXPECT_EQ(env.sound.plays, std::vector<std::string>({"common 2"}));
    EXPECT_TRUE(env.InputSuspended());
    EXPECT_EQ(env.TargetId(), 5);
    EXPECT_TRUE(env.menu().IsFadeRunning());
    EXPECT_EQ(env.menu().GetFadeId(), 7);
    EXPECT_EQ(env.menu().GetFadeDirection(), 0);
    ExpectVec(env.DogAt(), start);
    env.Frame();
    EXPECT_EQ(env.sound.plays.size(), 1u);   // the second entry started nothing

    env.FramesUntilFade(8);
    ASSERT_EQ(env.menu().GetFadeId(), 8);
    ExpectVec(env.DogAt(), Vec3f(6.0f, 0.0f, 5.0f));
    EXPECT_NEAR(env.move().GetYaw(), yaw, 1e-3f);
    EXPECT_EQ(env.camera()->GetSnap(), 1);
    EXPECT_EQ(env.camera()->GetRelease(), 0);
    EXPECT_TRUE(env.InputSuspended());
    EXPECT_EQ(env.TargetId(), 5);

    env.FramesWhileFading();
    EXPECT_FALSE(env.InputSuspended());
    EXPECT_EQ(env.TargetId(), -1);
    EXPECT_EQ(env.camera()->GetRelease(), 1);
    EXPECT_EQ(env.sound.plays.size(), 1u);
}

// A volume to another level: no sound, the manager deactivated, the logic's exit, the
// launch with a fade; to the Town with the outro available (+17 = 1) the outro (level 8)
// and the free mode unlocked; other levels are not affected.
TEST(TeleportVolume_Z, AMoveToAnotherLevelLaunchesItOrTheOutro)
{
    struct Case { const char* destination; u8 outro; s32 level; u8 freeMode; };
    const Case cases[] = {{"Town", 0, 9, 0}, {"Town", 1, 8, 1}, {"Country2", 1, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " outro " + std::to_string(c.outro));
        VolumeEnv env;
        TeleportVolume_Z* v = env.AddVolume("Exit", 2.0f, 7.9f, c.destination, Vec3f(0.0f, 0.0f, 0.0f));
        env.Register();
        SaveSlot slot = env.record().GetCurrentSlot();
        slot.SetModeAvailable(1, c.outro);
        env.missions().Activate();
        env.Enter(v);
        EXPECT_TRUE(env.sound.plays.empty());
        EXPECT_TRUE(env.InputSuspended());
        EXPECT_EQ(env.TargetId(), 7);
        EXPECT_FALSE(env.missions().IsActive());
        EXPECT_EQ(env.hub->exits, 1);
        EXPECT_TRUE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetCurrentLevel(), c.level);
        EXPECT_EQ(slot.IsModeAvailable(SaveSlot::MODE_FREE), c.freeMode);
    }
}

// The faults: an entry whose sender has no mover does nothing; a volume to another level
// that names no level is ignored before the input is touched, with a message; a target id
// that no volume of the level has ends the teleport at fade 8 with a message.
TEST(TeleportVolume_Z, EntriesThatCannotTeleportLeaveTheDogPlayable)
{
    {
        VolumeEnv env;
        TeleportVolume_Z* v = env.AddVolume("From", 3.0f, 5.0f, "Country1", Vec3f(0.0f, 0.0f, 0.0f));
        env.Register();
        v->Receive(MSG_PLAYER_IN, BaseObject_ZHdl(env.hub->GetHandle()), MSG_NO_PARAM);
        env.sm->Cycle(0.0f);
        EXPECT_FALSE(env.InputSuspended());
        EXPECT_EQ(env.TargetId(), -1);
        EXPECT_FALSE(env.menu().IsFadeRunning());
    }
    {
        VolumeEnv env;
        TeleportVolume_Z* v = env.AddVolume("Nowhere", 3.0f, 5.0f, "NoSuchPlace", Vec3f(0.0f, 0.0f, 0.0f));
        env.Register();
        env.Enter(v);
        EXPECT_TRUE(env.Said("TeleportVolume_Z : volume 3 leads to no level"));
        EXPECT_FALSE(env.InputSuspended());
        EXPECT_EQ(env.TargetId(), -1);
        EXPECT_EQ(env.hub->exits, 0);
        EXPECT_FALSE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetCurrentLevel(), 10);
    }
    {
        VolumeEnv env;
        TeleportVolume_Z* v = env.AddVolume("From", 3.0f, 6.0f, "Country1", Vec3f(0.0f, 0.0f, 0.0f));
        env.Register();
        const Vec3f start = env.DogAt();
        env.Enter(v);
        EXPECT_TRUE(env.InputSuspended());
        env.FramesUntilFade(8);
        EXPECT_TRUE(env.InputSuspended());
        env.FramesWhileFading();
        EXPECT_FALSE(env.InputSuspended());
        EXPECT_EQ(env.TargetId(), -1);
        ExpectVec(env.DogAt(), start);
        EXPECT_TRUE(env.Said("no teleport volume has the id 6"));
    }
}

// What the hub's registration gave the mission manager (a volume, the target) and the hub (a
// searchable object) goes with the game: once it is removed, the collector frees them and
// the world's camera node, and the handles kept read null.
TEST(TeleportVolume_Z, ARemovedGamesRegisteredVolumesAndObjectsAreCollected)
{
    VolumeEnv env;
    TeleportVolume_ZHdl volume(env.AddVolume("Same", 3.0f, 5.0f, "Country1", Vec3f(0.0f, 0.0f, 0.0f))->GetHandle());
    Agent_ZHdl bag;
    {
        Node_ZHdl n = env.AddNode(env.world, "Bag", Object_ZHdl());
        n->InitNode();
        bag = env.game->SetAgentToNode(n, Name_Z("INT_Bag"));
    }
    ASSERT_TRUE(volume.IsValid() && bag.IsValid());
    env.Register();
    ASSERT_EQ(env.missions().GetNbTeleportVolumes(), 1);
    ASSERT_EQ(env.hub->GetNbInteractiveObjects(), 1);
    env.missions().SetTargetVolumeId(3, 1);
    ASSERT_TRUE(env.missions().GetTargetVolume().IsValid());
    const Name_Z camera("Country1_CAMERA_VP_0");
    ASSERT_TRUE(env.cm().GetObjectByName(camera).IsValid());

    env.world = World_ZHdl();
    env.destinations.clear();
    env.gm().RemoveGame(0L);
    env.cm().CheckHandles(0);
    EXPECT_FALSE(volume.IsValid());
    EXPECT_FALSE(bag.IsValid());
    EXPECT_FALSE(env.missions().GetTargetVolume().IsValid());
    EXPECT_FALSE(env.hub->GetInteractiveObject(0).object.IsValid());
    EXPECT_FALSE(env.cm().GetObjectByName(camera).IsValid());
    EXPECT_FALSE(env.cm().GetObjectByName(Name_Z("Country1"), Name_Z("World")).IsValid());
}

} // namespace TeleportVolume_testSuite
