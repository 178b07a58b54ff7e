// The hub's object search: the deal of the profile's gifts over the zones and their objects,
// the walk's end at an object or a character, the interaction camera, the gestures with
// their time-out, the guide's first explanation and the pause.
#include "Support/ShellTestEnv.h"
#include "Support/TestConsoles.h"
#include "BigFileWriter.h"
#include "SoundWriters.h"
#include "Core/BigFile_Z.h"
#include "Actors/INT_Bag.h"
#include "Actors/INT_MudHole.h"
#include "Actors/Other_Z.h"
#include "Actors/PlayerMove_Z.h"
#include "Actors/Player_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Game_Z.h"
#include "Agents/GameObj_Z.h"
#include "Core/MathTools_Z.h"
#include "Missions/DiscoveryLogicAgent_Z.h"
#include "Missions/MissionLogicManager.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/SoundManager_Z.h"
#include "Shell/LevelAgent_Z.h"
#include "System/SystemDatas_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace DiscoveryLogicAgentSearch_testSuite {

// A bag and a mud hole that keep the animations they play.
class TestBag : public INT_Bag {
    AGENT_CLASS_Z(TestBag, INT_Bag)
public:
    static void InitClass() { INT_Bag::InitClass(); DeclareClass<TestBag>({}); }
    void SetAnim(long a, long) override { anims.push_back(a); }
    void SetAnimAndMsg(long a, int, long) override { anims.push_back(a); }
    std::vector<long> anims;
};
HANDLE_CLASS_Z(TestBag)

// A character that counts its talks.
class TestOther : public Other_Z {
    AGENT_CLASS_Z(TestOther, Other_Z)
public:
    static void InitClass() { Other_Z::InitClass(); DeclareClass<TestOther>({}); }
    void TalkWithPlayer() override { ++talks; }
    int talks = 0;
};
HANDLE_CLASS_Z(TestOther)

// A class derived from the hub: the mover's walk end does not act for it.
class TestHub : public DiscoveryLogicAgent_Z {
    AGENT_CLASS_Z(TestHub, DiscoveryLogicAgent_Z)
public:
    static void InitClass() { DiscoveryLogicAgent_Z::InitClass(); DeclareClass<TestHub>({}); }
};
HANDLE_CLASS_Z(TestHub)

// Keeps the sounds played, with the runtime's clock.
class SoundLog : public GameTestSound {
public:
    s32 PlaySound(Sound_ZHdl& s, unsigned long, const Node_ZHdl&, Node_ZHdl) override
    {
        played.push_back({s.GetPtr(), gData.m_pScriptManager->GetTime()});
        return 1;
    }
    std::vector<std::pair<const void*, f32>> played;
};

constexpr long HELP_SOUND = 0xfff0009;
constexpr f32 HELP_LENGTH = 1.5f;

struct SearchEnv : ShellTestEnv {
    explicit SearchEnv(const char* hubClass = "DiscoveryLogicAgent_Z")
    {
        TestBag::InitClass();
        cm().Register<TestBag>("TestBag", "INT_Bag");
        TestOther::InitClass();
        cm().Register<TestOther>("TestOther", "Other_Z");
        TestHub::InitClass();
        cm().Register<TestHub>("TestHub", "DiscoveryLogicAgent_Z");
        delete gData.m_pSoundManager;
        gData.m_pSoundManager = sound = new SoundLog;
        gData.m_pInput = input = new InputPlatForm_Z;
        input->AddEmptyMovement(Name_Z("Shake"));
        input->AddEmptyMovement(Name_Z("Twist"));
        input->GetMovement(Name_Z("Shake"))->m_HintName = Name_Z("HUD_WiiMOV_HautBas");

        world = NewWorld("Town");
        EXPECT_TRUE(gm().AddGame(world, "Town", 1, 1, Name_Z("CameraAgent_Z")));
        game = gm().GetGame(0);
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", "Models");
        gData.m_pSystemDatas->AddObjectLib(lib);
        Node_ZHdl model = New<Node_ZHdl>("Node", "Dog");
        model->InitNode();
        lib->AddObject(model);
        EXPECT_TRUE(game->AddGamePlayerUnlocated(1, Name_Z("Dog"), Name_Z("Player_Z"), 0));
        player = dynamic_cast<Player_Z*>(game->GetPlayerAgent(0).GetPtr());
        logicHdl = sm->NewAgent(Name_Z(hubClass), "Logic");
        hub = dynamic_cast<DiscoveryLogicAgent_Z*>(logicHdl.GetPtr());
        hub->SetGame(Game_ZHdl(game->GetHandle()));
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logicHdl));

        // A new profile in slot 0, in the Town.
        SaveData* save = Level().GetCurrentSaveState();
        save->SetCurrentSlotIndex(0);
        save->Clean(0);
        Slot().SetZone(0);
        LoadHelpSound();
        DiscoveryLogicAgent_Z::sUId = 0;
        sm->Cycle(0.0f);
    }
    ~SearchEnv()
    {
        kept.clear();
        delete input;
        gData.m_pInput = nullptr;
        TestBag::CleanClass();
        TestOther::CleanClass();
        TestHub::CleanClass();
    }
    LevelAgent_Z& Level() { return *(LevelAgent_Z*)sm->GetLevelAgent(); }
    // The guide's gesture explanation, the only common sound, from a big file of one record.
    void LoadHelpSound()
    {
        const char* path = LevelAgent_Z::psaSoundFiles[HELP_SOUND - 0xfff0000];
        BigFileWriter w;
        SoundRecord r;
        r.length = HELP_LENGTH;
        r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, 14 * 4, 32000));
        PayloadWriter p;
        WriteSound(p, path, r);
        ASSERT_TRUE(w.Add("Sound", path, p));
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("SOUNDS.DBR"));
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        Level().LoadSounds();
        helpSound = Level().GetCodeSound(HELP_SOUND);
        ASSERT_TRUE(helpSound.IsValid());
    }
    SaveSlot Slot() { return Level().GetCurrentSaveState()->GetCurrentSlot(); }
    MissionLogicManager* Manager() { return Level().GetMissionManager(); }
    void AddRow(const char* cls, const char* gesture, f32 time, s32 count)
    {
        MissionLogicManager::InteractionInfo row;
        row.m_ClassName = Name_Z(cls);
        row.m_GestureName = Name_Z(gesture);
        row.m_fTime = time;
        row.m_nCount = count;
        row.m_fDistance = 0.75f;
        Manager()->AddInteraction(row);
    }
    template <class A> A* NewAt(const char* cls, const char* name, const Vec3f& at)
    {
        Node_ZHdl n = AddNode(world, name, Object_ZHdl());
        n->SetTranslation(at);
        world->GetRoot()->Changed();
        world->GetRoot()->Update();
        kept.push_back(sm->NewAgent(Name_Z(cls), name));
        A* a = dynamic_cast<A*>(kept.back().GetPtr());
        a->UseNode(n);
        return a;
    }
    // An object registered as message 224 does it; the hub sets them up on 351.
    InteractiveObjectAgent* AddObject(const char* cls, const char* name, const Vec3f& at)
    {
        InteractiveObjectAgent* o = NewAt<InteractiveObjectAgent>(cls, name, at);
        o->Receive(MSG_REGISTER, BaseObject_ZHdl(), MSG_NO_PARAM);
        return o;
    }
    void Run(f32 dt) { sm->Cycle(dt); }
    // The objects' registrations (224), then the hub's set-up on 351 in the next cycle.
    void Settle()
    {
        sm->Cycle(0.0f);
        sm->Cycle(0.0f);
    }
    void Deliver(ABC_Agent* a, int id)
    {
        a->Receive(id, BaseObject_ZHdl(), MSG_NO_PARAM);
        sm->Cycle(0.0f);
    }
    PlayerMove_Z* Mover() { return player->GetPlayerMove(); }
    // The pointer on the agent and the action button: the hub selects it.
    void Pick(Agent_Z* a)
    {
        hub->SetPickedAgent(Agent_ZHdl(a->GetHandle()), 1);
        Mover()->PlayerAction();
    }
    // The dog, on the ground, arrives at the end of its walk.
    void Arrive()
    {
        Mover()->EnableFlag(PlayerMove_Z::MOVE_HI_GROUND_80 | PlayerMove_Z::MOVE_HI_GROUND_40);
        Mover()->SetPlayerState(PS_WALK);
        Mover()->Update(0.016f);
    }
    // A later arrival of the same dog (the walk's arrival steps run once per walk).
    void ArriveAgain()
    {
        Mover()->SetPlayerState(PS_WALK);
        Mover()->AtWalkEnd();
    }
    s32 Gift(int r, u32 field) { return Slot().Get32(DiscoveryLogicAgent_Z::GIFT_RECORDS + 20 * u32(r) + field); }
    void SetGift(int r, s32 zone, s32 kind)
    {
        Slot().Set32(DiscoveryLogicAgent_Z::GIFT_RECORDS + 20 * u32(r), zone);
        Slot().Set32(DiscoveryLogicAgent_Z::GIFT_RECORDS + 20 * u32(r) + 4, kind);
        Slot().Set32(DiscoveryLogicAgent_Z::GIFT_RECORDS + 20 * u32(r) + 12, -1);
    }
    s32 Entry(s32 zone, s32 i) { return Slot().GetObjectState(zone, i); }
    std::vector<u8> DealBytes()
    {
        const u8* p = Level().GetCurrentSaveState()->GetBytes() + SaveData::SLOT_OFFSET;
        return std::vector<u8>(p + 44, p + 1272);
    }
    InteractionCameraManipulator* Camera() { return hub->GetInteractionManipulator(); }

    SoundLog* sound = nullptr;
    InputPlatForm_Z* input = nullptr;
    World_ZHdl world;
    Game_Z* game = nullptr;
    Player_Z* player = nullptr;
    ABC_AgentHdl logicHdl;
    DiscoveryLogicAgent_Z* hub = nullptr;
    Sound_ZHdl helpSound;
    std::vector<ABC_AgentHdl> kept;
};

// ---- the deal ----------------------------------------------------------------------------

// A new profile's first hub level: 33 records at once (24 stars, 3 presents, 3 gears, 3 keys;
// records 0-6 one star in each zone; 1 to 6 records a zone), a save asked for, and the Town's
// records dealt over its objects, sorted by distance from the origin. A second visit deals
// nothing and gives the same objects the same states; a searched object stays searched.
TEST(DiscoveryLogicAgentSearch, ANewProfileIsDealtOnceAndItsZoneOnTheFirstVisit)
{
    for (s32 seed : {1, 7, 42, 1234}) {
        SCOPED_TRACE(seed);
        InitRandom(seed);
        SearchEnv env;
        // Registered from the farthest to the nearest: the sort reverses them.
        std::vector<InteractiveObjectAgent*> objects;
        for (int i = 0; i < 8; ++i)
            objects.push_back(env.AddObject("INT_Bag", ("Bag" + std::to_string(i)).c_str(), Vec3f(f32(20 - i), 0.0f, 0.0f)));
        env.Settle();
        ASSERT_EQ(env.hub->GetNbInteractiveObjects(), 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(env.hub->GetInteractiveObject(i).object.GetPtr(), objects[size_t(7 - i)]);
            EXPECT_EQ(objects[size_t(7 - i)]->GetRegistrationIndex(), i);
        }
        EXPECT_EQ(env.Slot().Get8(44), 1);
        EXPECT_TRUE(env.hub->IsSaveOnExit());

        std::map<s32, int> kinds;
        int perZone[7] = {};
        for (int r = 0; r < 33; ++r) {
            ++kinds[env.Gift(r, 4)];
            const s32 zone = env.Gift(r, 0);
            ASSERT_TRUE(zone >= 0 && zone < 7) << r;
            ++perZone[zone];
            if (r < 7) {
                EXPECT_EQ(zone, r);
                EXPECT_EQ(env.Gift(r, 4), 2);
            }
            EXPECT_EQ(env.Slot().Get8(DiscoveryLogicAgent_Z::GIFT_RECORDS + 20 * u32(r) + 8), 0);
        }
        EXPECT_EQ(kinds, (std::map<s32, int>{{2, 24}, {3, 3}, {4, 3}, {5, 3}}));
        for (int z = 0; z < 7; ++z) EXPECT_TRUE(perZone[z] >= 1 && perZone[z] <= 6) << z;

        // The Town: each of its records on its own object, whose entry is the record's kind.
        EXPECT_EQ(env.Slot().Get8(45), 1);
        for (int z = 1; z < 7; ++z) EXPECT_EQ(env.Slot().Get8(45 + u32(z)), 0);
        std::vector<s32> expected(20, -1);
        for (int i = 0; i < 8; ++i) expected[size_t(i)] = 1;
        for (int r = 0; r < 33; ++r) {
            const s32 object = env.Gift(r, 12);
            if (env.Gift(r, 0) != 0) {
                EXPECT_EQ(object, -1) << r;
                continue;
            }
            ASSERT_TRUE(object >= 0 && object < 8) << r;
            EXPECT_EQ(expected[size_t(object)], 1) << "two gifts on object " << object;
            expected[size_t(object)] = env.Gift(r, 4);
        }
        for (int i = 0; i < 20; ++i) EXPECT_EQ(env.Entry(0, i), expected[size_t(i)]) << i;
        for (int i = 0; i < 8; ++i) {
            const InteractiveObjectAgent* o = env.hub->GetInteractiveObject(i).object;
            EXPECT_EQ(o->GetObjectState(), expected[size_t(i)]);
            EXPECT_EQ(o->GetSaveSlot(), i);
        }

        // The nearest object is searched; then a second visit of the Town.
        env.hub->GetInteractiveObject(0).object->SetObjectState(0);
        const std::vector<u8> before = env.DealBytes();
        env.hub->FlushInteractiveObjects();
        env.kept.clear();
        for (int i = 0; i < 8; ++i)
            objects[size_t(i)] = env.AddObject("INT_Bag", ("Again" + std::to_string(i)).c_str(), Vec3f(f32(20 - i), 0.0f, 0.0f));
        env.Settle();
        EXPECT_EQ(env.DealBytes(), before);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(env.hub->GetInteractiveObject(i).object->GetObjectState(), i == 0 ? 0 : expected[size_t(i)]) << i;
    }
}

// A present never lands in an "INT_MudHole" (the exact class): with three bags among five mud
// holes, the Town's three presents take the three bags, whatever the draws.
TEST(DiscoveryLogicAgentSearch, PresentsNeverLandInAMudHole)
{
    for (s32 seed : {3, 11, 99, 500, 2024}) {
        SCOPED_TRACE(seed);
        InitRandom(seed);
        SearchEnv env;
        env.Slot().Set8(44, 1);
        for (int r = 0; r < 33; ++r) env.SetGift(r, 1, 2);
        const s32 town[] = {3, 3, 3, 2, 4};   // presents first: the others may take bags
        for (int r = 0; r < 5; ++r) env.SetGift(r, 0, town[r]);
        std::vector<bool> mud;
        for (int i = 0; i < 8; ++i) {
            const bool isMud = i % 3 != 1;
            mud.push_back(isMud);
            env.AddObject(isMud ? "INT_MudHole" : "INT_Bag", ("O" + std::to_string(i)).c_str(), Vec3f(f32(i + 1), 0.0f, 0.0f));
        }
        env.Settle();
        int presents = 0;
        for (int r = 0; r < 5; ++r) {
            const s32 object = env.Gift(r, 12);
            ASSERT_TRUE(object >= 0 && object < 8) << r;
            if (town[r] == 3) {
                EXPECT_FALSE(mud[size_t(object)]) << "present " << r << " in mud hole " << object;
                ++presents;
            }
        }
        EXPECT_EQ(presents, 3);
    }
}

// A zone with fewer free objects than its records, or only mud holes left for a present, is
// dealt what can be dealt; each gift that cannot be placed stays undealt (-1) with a message
// naming the zone, instead of drawing for ever.
TEST(DiscoveryLogicAgentSearch, AGiftWithNoFreeObjectStaysUndealtWithAMessage)
{
    SearchEnv env;
    env.Slot().Set8(44, 1);
    for (int r = 0; r < 33; ++r) env.SetGift(r, 2, 2);
    env.Slot().SetZone(4);
    // Zone 4: a bag and two mud holes for a present, a present, two stars and a key.
    const s32 kinds[] = {3, 3, 2, 2, 5};
    for (int r = 0; r < 5; ++r) env.SetGift(r, 4, kinds[r]);
    env.AddObject("INT_Bag", "Bag", Vec3f(1.0f, 0.0f, 0.0f));
    env.AddObject("INT_MudHole", "Mud1", Vec3f(2.0f, 0.0f, 0.0f));
    env.AddObject("INT_MudHole", "Mud2", Vec3f(3.0f, 0.0f, 0.0f));
    env.Settle();
    EXPECT_EQ(env.Gift(0, 12), 0);
    EXPECT_EQ(env.Gift(1, 12), -1);
    EXPECT_EQ(env.Gift(4, 12), -1);
    EXPECT_EQ(std::min(env.Gift(2, 12), env.Gift(3, 12)), 1);
    EXPECT_EQ(std::max(env.Gift(2, 12), env.Gift(3, 12)), 2);
    EXPECT_EQ(env.Entry(4, 0), 3);
    EXPECT_EQ(env.Entry(4, 1), 2);
    EXPECT_EQ(env.Entry(4, 2), 2);
    EXPECT_EQ(env.Entry(4, 3), -1);
    EXPECT_EQ(env.Slot().Get8(45 + 4), 1);
    EXPECT_EQ(env.TimesSaid("zone 4 has no free object"), 2);
}

// ---- the walk's end ----------------------------------------------------------------------

// Under the hub's own class: an object that is the nearest and within its reach (3.0) gets the
// camera, a use number counted from 1 and state 3; farther, it is let go and the dog takes
// -1; a character gets state 5, then 6 and the talk; ground gives 0. A class derived from the
// hub gets none of it.
TEST(DiscoveryLogicAgentSearch, TheHubsWalkEndsByTarget)
{
    {
        SearchEnv env;
        InteractiveObjectAgent* near = env.AddObject("TestBag", "Near", Vec3f(2.9f, 0.0f, 0.0f));
        env.Settle();
        env.Pick(near);
        EXPECT_EQ(env.Mover()->GetDestinationType(), TARGET_OBJECT);
        env.Arrive();
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_FACE_OBJECT);
        EXPECT_EQ(near->GetGainArgument(), 1);
        ASSERT_NE(env.Camera(), nullptr);
        EXPECT_TRUE(env.Camera()->IsActive());
        EXPECT_EQ(env.Camera()->GetViewport(), 0);
        EXPECT_EQ(env.hub->GetSelectedTarget().GetPtr(), near);
        // The camera's next use numbers 2.
        env.hub->ResetInteractiveObject(1);
        env.Pick(near);
        env.ArriveAgain();
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_FACE_OBJECT);
        EXPECT_EQ(near->GetGainArgument(), 2);
    }
    {
        SearchEnv env;
        InteractiveObjectAgent* far = env.AddObject("TestBag", "Far", Vec3f(3.5f, 0.0f, 0.0f));
        env.Settle();
        env.Pick(far);
        env.Arrive();
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_UNKNOWN);
        EXPECT_FALSE(env.hub->GetSelectedObject().IsValid());
        EXPECT_EQ(far->GetGainArgument(), -1);
    }
    {
        SearchEnv env;
        TestOther* other = env.NewAt<TestOther>("TestOther", "Mirabine", Vec3f(0.0f, 0.0f, 2.0f));
        env.Pick(other);
        EXPECT_EQ(env.Mover()->GetDestinationType(), TARGET_OTHER);
        env.Arrive();
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_FACE_OTHER);
        env.Mover()->Update(0.016f);
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_TALK);
        env.Mover()->Update(0.016f);
        EXPECT_EQ(other->talks, 1);
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_WAIT);
    }
    {
        SearchEnv env("TestHub");
        InteractiveObjectAgent* near = env.AddObject("TestBag", "Near", Vec3f(1.0f, 0.0f, 0.0f));
        env.Settle();
        env.Pick(near);
        env.Arrive();
        EXPECT_EQ(env.Mover()->GetPlayerState(), PS_WALK);
        EXPECT_EQ(near->GetGainArgument(), -1);
        EXPECT_FALSE(env.hub->GetInteractionCamera().GetCameraManipulator(-1).IsValid());
    }
}

// ---- the gestures ------------------------------------------------------------------------

struct Search {
    SearchEnv env;
    TestBag* bag = nullptr;
    explicit Search(u8 helpHeard, bool rows = true)
    {
        if (rows) {
            env.AddRow("TestBag", "Twist", 5.0f, 4);
            env.AddRow("TestBag", "Shake", 8.0f, 3);
        }
        env.AddRow("INT_Bag", "Twist", 30.0f, 1);
        env.Slot().Set8(1, helpHeard);
        bag = dynamic_cast<TestBag*>(env.AddObject("TestBag", "Bag", Vec3f(1.0f, 0.0f, 0.0f)));
        env.Settle();
        env.Pick(bag);
        env.Arrive();
    }
    bool Recognising() { return env.input->IsRecognitionOn() != 0; }
};

// Gestures needed 3 (the smallest count of the rows), time-out 8 s (the longest): the
// gestures play 205, 206, 207 and the fourth the success 210, which ends the recognition and
// its time-out; the end of the success animation empties the bag and lets the dog go.
TEST(DiscoveryLogicAgentSearch, ThreeNeededGesturesSucceedOnTheFourth)
{
    Search s(1);
    s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
    EXPECT_EQ(s.env.Mover()->GetPlayerState(), PS_INTERACT);
    EXPECT_TRUE(s.Recognising());
    EXPECT_EQ(s.env.hub->GetGesturesNeeded(), 3);
    EXPECT_EQ(s.env.hub->GetGestureTimeOut(), 8.0f);
    EXPECT_TRUE(s.env.input->GetMovement(Name_Z("Shake"))->m_bDetect);
    EXPECT_TRUE(s.env.input->GetMovement(Name_Z("Twist"))->m_bDetect);
    for (int i = 0; i < 4; ++i) s.env.Deliver(s.env.hub, MSG_MOVEMENT);
    EXPECT_EQ(s.bag->anims, std::vector<long>({ANIM_SEARCH_1, ANIM_SEARCH_2, ANIM_SEARCH_3, ANIM_SEARCH_SUCCESS}));
    EXPECT_FALSE(s.Recognising());
    EXPECT_FALSE(s.env.input->GetMovement(Name_Z("Shake"))->m_bDetect);
    s.env.Run(10.0f);   // no time-out left armed
    EXPECT_EQ(std::count(s.bag->anims.begin(), s.bag->anims.end(), long(ANIM_SEARCH_FAIL)), 0);
    s.env.Deliver(s.bag, MSG_ANIM_END);
    EXPECT_EQ(s.bag->GetObjectState(), 0);
    EXPECT_FALSE(s.env.hub->GetSelectedObject().IsValid());
    EXPECT_EQ(s.env.Mover()->GetPlayerState(), PS_UNKNOWN);
    EXPECT_FALSE(s.env.Camera()->IsActive());
}

// No gesture: the failure 204 comes after the longest row's time-out, with the camera back,
// the gestures off and the dog let go. Without rows the search fails at once.
TEST(DiscoveryLogicAgentSearch, TheTimeOutIsTheLongestRowsAndWithoutRowsItComesAtOnce)
{
    {
        Search s(1);
        s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
        s.env.Run(7.9f);
        EXPECT_TRUE(s.bag->anims.empty());
        EXPECT_EQ(s.env.Camera()->GetViewport(), 0);
        s.env.Run(0.2f);
        EXPECT_EQ(s.bag->anims, std::vector<long>({ANIM_SEARCH_FAIL}));
        EXPECT_FALSE(s.Recognising());
        EXPECT_FALSE(s.env.hub->GetSelectedObject().IsValid());
        EXPECT_EQ(s.env.Mover()->GetPlayerState(), PS_UNKNOWN);
        EXPECT_EQ(s.env.Camera()->GetViewport(), -1);
    }
    {
        Search s(1, false);
        s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
        EXPECT_EQ(s.env.hub->GetGesturesNeeded(), 2147483647);
        s.env.Run(0.0f);
        EXPECT_EQ(s.bag->anims, std::vector<long>({ANIM_SEARCH_FAIL}));
        EXPECT_EQ(s.env.Mover()->GetPlayerState(), PS_UNKNOWN);
    }
}

// The first search of a profile: the guide's gesture explanation (common sound 9) plays when
// the camera arrives, and the gestures start after it (message 284), once heard for good.
TEST(DiscoveryLogicAgentSearch, TheFirstSearchPlaysTheGuidesExplanationFirst)
{
    Search s(0);
    const f32 t0 = s.env.sm->GetTime();
    s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
    ASSERT_EQ(s.env.sound->played.size(), 1u);
    EXPECT_EQ(s.env.sound->played[0].first, s.env.helpSound.GetPtr());
    EXPECT_FALSE(s.Recognising());
    s.env.Run(HELP_LENGTH - 0.1f);
    EXPECT_FALSE(s.Recognising());
    s.env.Run(0.2f);
    EXPECT_GE(s.env.sm->GetTime() - t0, HELP_LENGTH);
    EXPECT_TRUE(s.Recognising());
    EXPECT_EQ(s.env.Slot().Get8(1), 1);
    EXPECT_EQ(s.env.Mover()->GetPlayerState(), PS_INTERACT);

    // The next search starts its gestures as soon as the camera arrives.
    s.env.hub->ResetInteractiveObject(1);
    s.env.Pick(s.bag);
    s.env.ArriveAgain();
    s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
    EXPECT_TRUE(s.Recognising());
    EXPECT_EQ(s.env.sound->played.size(), 1u);
}

// The pause abandons a search: camera back, gestures off, the dog let go, no time-out left.
TEST(DiscoveryLogicAgentSearch, ThePauseAbandonsTheSearch)
{
    Search s(1);
    s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
    ASSERT_TRUE(s.Recognising());
    EXPECT_TRUE(s.env.hub->PauseGame(0));
    EXPECT_FALSE(s.Recognising());
    EXPECT_FALSE(s.env.hub->GetSelectedObject().IsValid());
    EXPECT_EQ(s.env.Mover()->GetPlayerState(), PS_UNKNOWN);
    EXPECT_EQ(s.env.Camera()->GetViewport(), -1);
    s.env.hub->StopPauseGame(1);
    s.env.Run(10.0f);
    EXPECT_TRUE(s.bag->anims.empty());
}

// The handle collector keeps the interaction camera of a search under way: it still frames
// the object and its arrival starts the gestures.
TEST(DiscoveryLogicAgentSearch, TheCollectorKeepsTheCameraOfASearch)
{
    Search s(1);
    InteractionCameraManipulator* camera = s.env.Camera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->IsActive());
    s.env.cm().CheckHandles();
    EXPECT_EQ(s.env.hub->GetInteractionCamera().GetCameraManipulator(-1).GetPtr(), camera);
    EXPECT_TRUE(camera->IsActive());
    s.env.Deliver(s.env.hub, MSG_CAMERA_MOVE_END);
    EXPECT_TRUE(s.Recognising());
}

// A row asking for 0 or fewer gestures is refused with a message: the other rows decide.
TEST(DiscoveryLogicAgentSearch, ARowOfNoGesturesIsRefused)
{
    SearchEnv env;
    env.AddRow("TestBag", "Twist", 50.0f, 0);
    env.AddRow("TestBag", "Shake", 6.0f, 2);
    env.AddRow("TestBag", "Twist", 60.0f, -1);
    env.Slot().Set8(1, 1);
    TestBag* bag = dynamic_cast<TestBag*>(env.AddObject("TestBag", "Bag", Vec3f(1.0f, 0.0f, 0.0f)));
    env.Settle();
    env.Pick(bag);
    env.Arrive();
    env.Deliver(env.hub, MSG_CAMERA_MOVE_END);
    EXPECT_EQ(env.hub->GetGesturesNeeded(), 2);
    EXPECT_EQ(env.hub->GetGestureTimeOut(), 6.0f);
    EXPECT_FALSE(env.input->GetMovement(Name_Z("Twist"))->m_bDetect);
    EXPECT_EQ(env.TimesSaid("row refused"), 2);
    for (int i = 0; i < 3; ++i) env.Deliver(env.hub, MSG_MOVEMENT);
    EXPECT_EQ(bag->anims.back(), long(ANIM_SEARCH_SUCCESS));
}

// The hint of each gesture name; any other shows none.
TEST(DiscoveryLogicAgentSearch, HintAnimations)
{
    const struct { const char* name; long animation; } cases[] = {
        {"HUD_WiiMOV_GaucheDroite", 246}, {"HUD_WiiMOV_Gauche", 249}, {"HUD_WiiMOV_Droite", 248},
        {"HUD_WiiMOV_HautBas", 251},      {"HUD_WiiMOV_Haut", 247},   {"HUD_WiiMOV_Bas", 252},
        {"HUD_WiiMOV_RotationAxe", 250},  {"HUD_WiiMOV_TwistGauche", 245}, {"HUD_WiiMOV_TwistDroit", 244},
        {"HUD_WiiMOV_Other", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DiscoveryLogicAgent_Z::GetHintAnimation(Name_Z(c.name)), c.animation) << c.name;
}

} // namespace DiscoveryLogicAgentSearch_testSuite
