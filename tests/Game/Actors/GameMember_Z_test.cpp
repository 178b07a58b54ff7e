// The game member base: its field-of-view ratio at speed, its reset, the character
// description it picks from its node's object, and the particle messages it takes.
#include "Support/ShellTestEnv.h"
#include "Actors/GameMember_Z.h"
#include "Actors/Player_Z.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "Core/BigFile_Z.h"
#include "Geometry/Lod_Z.h"
#include "Agents/GameObj_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace GameMember_Z_testSuite {

// A member whose speed the test sets and that keeps the particle messages it takes.
class TestMember : public GameMember_Z {
    AGENT_CLASS_Z(TestMember, GameMember_Z)
public:
    static void InitClass() { GameMember_Z::InitClass(); DeclareClass<TestMember>({}); }
    Vec3f GetCurrentSpeed() override { return speed; }
    void OnParticlesMsg() override
    {
        taken.push_back(GetLastMessageId());
        GameMember_Z::OnParticlesMsg();
    }
    Vec3f speed = Vec3f(0.0f, 0.0f, 0.0f);
    std::vector<int> taken;
};
HANDLE_CLASS_Z(TestMember)

struct MemberEnv : ShellTestEnv {
    MemberEnv()
    {
        memcpy(savedDF, gData.m_szDFPath, sizeof(savedDF));
        strcpy(gData.m_szDFPath, "DB:>DF");
        TestMember::InitClass();
        cm().Register<TestMember>("TestMember", "GameMember_Z");
        cm().Register<KindLod_Z>("KindLod", "Lod");
        cm().Register<KindObject_Z>("KindObject", "Object");
    }
    ~MemberEnv()
    {
        memcpy(gData.m_szDFPath, savedDF, sizeof(savedDF));
        TestMember::CleanClass();
    }
    Object_ZHdl Obj(u16 kind, const char* name)
    {
        KindObject_ZHdl o = New<KindObject_ZHdl>("KindObject", name);
        o->SetKind(kind);
        return o;
    }
    TestMember* NewMember(const char* name)
    {
        ABC_AgentHdl h = sm->NewAgent(Name_Z("TestMember"), name);
        return dynamic_cast<TestMember*>(h.GetPtr());
    }
    // Descriptions of the models "DogModel" and "CowModel", in this order.
    void LoadDescriptions()
    {
        BigFileWriter w;
        for (const char* model : {"CowModel", "DogModel"}) {
            CharacterDescriptionRecord r;
            r.name = std::string("Of") + model;
            r.modelName = model;
            r.agentClassName = "Player_Z";
            PayloadWriter p;
            const std::string path = std::string("DB:>DF>Characters>") + model;
            WriteCharacterDescription(p, path, r);
            ASSERT_TRUE(w.Add("CharacterDescription", path, p));
        }
        std::vector<uint8_t> bytes = w.Bytes();
        u32 blockSize = 0;
        ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
        ASSERT_TRUE(cm().BeginLoadBigFile("CHARS.DBR"));
        for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm().LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
        cm().EndLoadBigFile();
        sm->AddCharacter("CowModel");
        sm->AddCharacter("DogModel");
        ASSERT_EQ(sm->GetNbCharDesc(), 2);
    }
    char savedDF[sizeof(gData.m_szDFPath)];
};

TEST(GameMember_Z, TheFieldOfViewWidensAboveSeventeenAndAHalf)
{
    MemberEnv env;
    TestMember* m = env.NewMember("Runner");
    ASSERT_NE(m, nullptr);
    const struct { Vec3f speed; float ratio; } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1.0f},       {{0.0f, 0.0f, 17.5f}, 1.0f},     {{17.0f, 0.0f, 0.0f}, 1.0f},
        {{0.0f, 0.0f, 18.0f}, 1.1666667f}, {{0.0f, 18.0f, 0.0f}, 1.1666667f}, {{12.0f, 0.0f, 16.0f}, 1.2f},
        {{0.0f, 0.0f, 18.1f}, 1.2f},      {{0.0f, 0.0f, 20.0f}, 1.2f},     {{0.0f, -100.0f, 0.0f}, 1.2f},
    };
    for (const auto& c : cases) {
        m->speed = c.speed;
        EXPECT_NEAR(m->GetFovSpeedRatio(), c.ratio, 1e-5f) << c.speed.x << " " << c.speed.y << " " << c.speed.z;
    }
    // The base member stands still.
    GameMember_Z* still = dynamic_cast<GameMember_Z*>(env.sm->NewAgent(Name_Z("GameMember_Z"), "Still").GetPtr());
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetFovSpeedRatio(), 1.0f);
}

TEST(GameMember_Z, InitAndResetSetTheContactMessagesAndShowTheNode)
{
    MemberEnv env;
    World_ZHdl w = env.NewWorld("W");
    Node_ZHdl node = env.AddNode(w, "Hidden", Object_ZHdl());
    TestMember* m = env.NewMember("Hidden");
    ASSERT_NE(m, nullptr);
    m->UseNode(node);
    int active = 0, passive = 0;
    ASSERT_TRUE(m->GetCollisionMessageContactActive(active));
    ASSERT_TRUE(m->GetCollisionMessageContactPassive(passive));
    EXPECT_EQ(active, MSG_MEMBER_CONTACT);
    EXPECT_EQ(passive, MSG_MEMBER_CONTACT);
    EXPECT_EQ(m->GetGameMemberId(), 0xFF);
    EXPECT_EQ(m->GetCharacterDesc(), nullptr);   // no description loaded

    m->SetCollisionMessageContactActive(0);
    node->SetFlags(node->GetFlags() | NODE_NOT_DRAWN);
    m->Reset();
    EXPECT_EQ(node->GetFlags() & NODE_NOT_DRAWN, 0u);
    ASSERT_TRUE(m->GetCollisionMessageContactActive(active));
    EXPECT_EQ(active, MSG_MEMBER_CONTACT);

    // The hooks games may override answer -1 and keep nothing.
    m->SetBonus(4);
    m->SetMalus(2);
    EXPECT_EQ(m->GetBonus(), -1);
    EXPECT_EQ(m->GetMalus(), -1);
    m->SetTeamId(0x103);
    EXPECT_EQ(m->GetTeamId(), 3);   // the low byte
}

TEST(GameMember_Z, ThePlayerIsAMemberWithItsPlayerNumber)
{
    MemberEnv env;
    Player_Z* p = dynamic_cast<Player_Z*>(env.sm->NewAgent(Name_Z("Player_Z"), "Dog").GetPtr());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetGameMemberId(), 0xFF);
    p->SetPlayerId(1);
    EXPECT_EQ(p->GetGameMemberId(), 1);
    EXPECT_TRUE(env.cm().IsObjectInherit(env.cm().GetClassName(p->GetHandle()), Name_Z("GameMember_Z")));
}

// The description of the node's level-of-detail object by its name; a node showing
// anything else takes the agent's name; no match takes the first description.
TEST(GameMember_Z, TheDescriptionComesFromTheNodesModel)
{
    MemberEnv env;
    env.LoadDescriptions();
    World_ZHdl w = env.NewWorld("W");
    KindLod_ZHdl lod = env.New<KindLod_ZHdl>("KindLod", "DogModel");
    lod->AddLevel(env.Obj(OBJECT_MESH, "DogMesh"));
    KindLod_ZHdl empty = env.New<KindLod_ZHdl>("KindLod", "EmptyLod");
    const struct { const char* agent; Object_ZHdl object; const char* wanted; } cases[] = {
        {"Dog1", Object_ZHdl(lod), "OfDogModel"},             // the model's name
        {"DogModel", env.Obj(OBJECT_MESH, "Mesh"), "OfDogModel"},   // not a LOD: the agent's name
        {"DogModel", Object_ZHdl(empty), "OfDogModel"},        // a LOD without levels: the agent's name
        {"Cat", Object_ZHdl(empty), "OfCowModel"},             // no match: the first one
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i);
        Node_ZHdl node = env.AddNode(w, ("N" + std::to_string(i++)).c_str(), c.object);
        TestMember* m = env.NewMember(c.agent);
        ASSERT_NE(m, nullptr);
        m->SetName(Name_Z(c.agent), 0);   // the runtime names its agents after their class
        m->UseNode(node);
        ASSERT_NE(m->GetCharacterDesc(), nullptr);
        EXPECT_STREQ(m->GetCharacterDesc()->GetCharName(), c.wanted);
    }
}

// Message 32 is taken with a parameter truncated into 0..511 only; 33 and 34 always.
TEST(GameMember_Z, ParticleMessagesAreTakenWithAnIdInRange)
{
    MemberEnv env;
    TestMember* m = env.NewMember("Sparks");
    ASSERT_NE(m, nullptr);
    m->ActivateCategory(CATEGORY_PARTICLES);
    const struct { int id; float param; bool taken; } cases[] = {
        {MSG_PARTICLES_START, 0.0f, true},    {MSG_PARTICLES_START, 511.9f, true}, {MSG_PARTICLES_START, -0.5f, false},
        {MSG_PARTICLES_START, 512.0f, false}, {MSG_PARTICLES_START, -1.0f, false}, {MSG_PARTICLES_PAUSE, 9999.0f, true},
        {MSG_PARTICLES_STOP, -5.0f, true},    {MSG_PLAYER_IN, 1.0f, false},
    };
    for (const auto& c : cases) {
        m->taken.clear();
        m->Receive(c.id, BaseObject_ZHdl(), c.param);
        env.sm->Cycle(0.0f);
        EXPECT_EQ(m->taken.size(), c.taken ? 1u : 0u) << c.id << " " << c.param;
    }
}

// Message 32 on a member starts a particle agent of the named effect on the message's
// node; the same effect on the same node is replayed, never created twice.
TEST(GameMember_Z, AParticleMessageStartsAParticleAgentOnTheNode)
{
    MemberEnv env;
    // The animation manager holds the records the messages point at.
    struct AnimGuard {
        AnimGuard() { gData.m_pAnimationManager = new AnimationManager_Z; }
        ~AnimGuard()
        {
            delete gData.m_pAnimationManager;
            gData.m_pAnimationManager = nullptr;
        }
    };
    ASSERT_EQ(gData.m_pAnimationManager, nullptr);
    AnimGuard anim;
    if (!env.sm->GetMainGame().IsValid()) {
        ASSERT_TRUE(env.gm().AddGame(env.NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z")));
    }
    GameObj_ZHdl lib = env.New<GameObj_ZHdl>("GameObj", "Fx");
    gData.m_pSystemDatas->AddObjectLib(lib);
    Node_ZHdl model = env.New<Node_ZHdl>("Node", "SPARKS");
    model->SetObject(env.Obj(OBJECT_PARTICLES, "SPARKS"));   // the agent takes its effect's name from it
    model->InitNode();
    lib->AddObject(model);
    Node_ZHdl paw = env.New<Node_ZHdl>("Node", "PAW");
    paw->InitNode();
    s32 handle = -1;
    RegMessage_Z* reg = gData.m_pAnimationManager->NewRegMessage(handle);
    ASSERT_NE(reg, nullptr);
    reg->m_Name = Name_Z("SPARKS");
    reg->m_Node = paw;
    TestMember* m = env.NewMember("Sparks");
    ASSERT_NE(m, nullptr);
    m->ActivateCategory(CATEGORY_PARTICLES);
    for (int round = 0; round < 2; ++round) {
        m->Receive(MSG_PARTICLES_START, BaseObject_ZHdl(), f32(handle));
        env.sm->Cycle(0.0f);
        ASSERT_EQ(m->GetParticlesList().GetNbParticles(), 1) << round;
    }
    ParticlesAgent_Z* p = m->GetParticlesList().GetParticles(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetParticlesName(), Name_Z("SPARKS"));
    EXPECT_EQ(m->GetParticlesList().Find(Name_Z("SPARKS"), paw), 0);
    // Pause and reset find the same agent and add none.
    for (int id : {MSG_PARTICLES_PAUSE, MSG_PARTICLES_STOP}) {
        m->Receive(id, BaseObject_ZHdl(), f32(handle));
        env.sm->Cycle(0.0f);
        EXPECT_EQ(m->GetParticlesList().GetNbParticles(), 1) << id;
    }
}

} // namespace GameMember_Z_testSuite
