// Test set-up of the player, sequence and dynamic-bone suites: the animation set-up, an
// agent runtime, a sound manager that logs the sound calls, an agent that logs what it
// receives, and helpers that load skeletons and animations written by the data kit.
#pragma once
#include "Support/AnimTestEnv.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/RegMessage_Z.h"
#include "AnimWriters.h"
#include "Geometry/Skel_Z.h"
#include "RenderWriters.h"
#include "Services/SoundManager_Z.h"
#include <set>
#include <string>
#include <vector>

// Logs "play <sound name> <mode>" and "stop <sound name> <fade>"; a sound in `playing` is
// playing for every node and bone.
class LogSound : public SoundManager_Z {
public:
    s32 PlaySound(Sound_ZHdl& s, unsigned long mode, const Node_ZHdl&, Node_ZHdl bone) override
    {
        calls.push_back("play " + Tag(s) + " " + std::to_string(mode));
        bones.push_back(bone.GetPtr());
        return 0;
    }
    bool IsSoundPlaying(Sound_ZHdl& s, const Node_ZHdl&, Node_ZHdl) override { return playing.count(Tag(s)) != 0; }
    s32 StopSound(Sound_ZHdl& s, const Node_ZHdl&, float fade) override
    {
        calls.push_back("stop " + Tag(s) + " " + std::to_string(int(fade)));
        return 0;
    }
    static std::string Tag(Sound_ZHdl& s) { return s.IsValid() ? std::to_string(s->GetName().m_ID) : "null"; }

    std::vector<std::string> calls;
    std::vector<BaseObject_Z*> bones;
    std::set<std::string> playing;
};

// Receives without the runtime: (id, parameter) of each message, and the record each
// animation message names, read at once.
class AnimRecorder_Z : public AnimatedMsgAgent_Z {
    AGENT_CLASS_Z(AnimRecorder_Z, AnimatedMsgAgent_Z)
public:
    static void InitClass() { AnimatedMsgAgent_Z::InitClass(); DeclareClass<AnimRecorder_Z>({}); }
    void Receive(int id, const BaseObject_ZHdl&, float p) override
    {
        got.push_back({id, p});
        if (p >= 0.0f) records.push_back(gData.m_pAnimationManager->GetRegMessage(long(p)));
    }
    int Count(int id) const
    {
        int n = 0;
        for (const auto& g : got) n += g.first == id;
        return n;
    }
    std::vector<std::pair<int, float>> got;
    std::vector<RegMessage_Z> records;
};

class PlayRuntime : public ABC_ScriptManager {
public:
    void InterpBoot() override {}
    void InterpStart() override {}
};

struct BoneSpec {
    const char* name;
    const char* father;
    SceneVec3 at;
    DynBoneRecord dyn{};
};

class PlayTestEnv : public AnimTestEnv {
public:
    PlayTestEnv()
    {
        runtime = new PlayRuntime;
        gData.m_pScriptManager = runtime;
        sound = new LogSound;
        gData.m_pSoundManager = sound;
        RegisterAgent<AnimRecorder_Z>("AnimRecorder_Z", "AnimatedMsgAgent_Z");
    }
    // Registers a test agent class (after its InitClass); cleaned after the runtime goes.
    template <class A> void RegisterAgent(const char* name, const char* base)
    {
        A::InitClass();
        Manager().Register<A>(name, base);
        m_Cleaners.push_back(&A::CleanClass);
    }
    ~PlayTestEnv()
    {
        node = Node_ZHdl();
        agent = ABC_AgentHdl();
        delete runtime;     // empties the gData slot itself
        gData.m_pScriptManager = nullptr;
        delete sound;
        gData.m_pSoundManager = nullptr;
        for (void (*clean)() : m_Cleaners) clean();
    }

    // A loaded, registered skeleton of these bones (the first the root).
    Skel_ZHdl Skeleton(const char* name, std::initializer_list<BoneSpec> bones, std::vector<std::string> materials = {})
    {
        SkelRecord s;
        for (const BoneSpec& b : bones) {
            BoneRecord r;
            r.name = b.name;
            r.father = b.father;
            r.translation = b.at;
            r.userDefine = DynBoneUserDefine(std::string(b.name) + "Props", b.dyn);
            s.bones.push_back(r);
        }
        LinkBones(s.bones);
        s.root = s.bones[0].name;
        for (const std::string& m : materials) {
            NestedObjectRecord rec;
            rec.className = "Material";
            rec.objectName = m;
            WriteMaterial(rec.payload, m, MaterialRecord{});
            s.materials.push_back(rec);
        }
        PayloadWriter w;
        WriteSkel(w, name, s);
        Skel_ZHdl skel = New<Skel_ZHdl>("Skel", name);
        LoadResult r = LoadBytes(*(Skel_Z*)skel, w);
        EXPECT_EQ(r.read, w.Size());
        EXPECT_FALSE(r.failed);
        skel->EndLoad();
        return skel;
    }
    Animation_ZHdl LoadAnim(const char* name, const AnimationRecord& rec)
    {
        PayloadWriter w;
        WriteAnimation(w, name, rec);
        Animation_ZHdl a = New<Animation_ZHdl>("Animation", name);
        LoadResult r = LoadBytes(*(Animation_Z*)a, w);
        EXPECT_EQ(r.read, w.Size());
        a->EndLoad();
        a->AfterEndLoad();
        return a;
    }
    PlayAnim_ZHdl Player(const Skel_ZHdl& skel)
    {
        PlayAnim_ZHdl p = New<PlayAnim_ZHdl>("PlayAnim", "Player");
        if (skel.IsValid()) p->SetSkel(skel);
        return p;
    }
    // A skinned node (a skin-kind object, the skeleton as its data) whose agent is a
    // recorder, bound to the player; the player sends to it.
    AnimRecorder_Z* Recorder(const PlayAnim_ZHdl& player, const Skel_ZHdl& skel)
    {
        TestObject_ZHdl skin = New<TestObject_ZHdl>("TestObject", "Skin");
        skin->Set(OBJECT_SKIN, 0, Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 1.0f));
        node = New<Node_ZHdl>("Node", "Character");
        node->SetObject(skin);
        node->SetObjectDatas(skel);
        node->InitNode();
        agent = runtime->NewAgent("AnimRecorder_Z");
        node->GetAgent() = agent;
        EXPECT_TRUE(player->SetNode(node));
        return (AnimRecorder_Z*)(ABC_Agent*)agent;
    }
    // The x a track gives at t, evaluated alone on a scratch node.
    float XAt(const Animation_ZHdl& a, s32 track, float t)
    {
        Node_ZHdl scratch = New<Node_ZHdl>("Node", "Scratch");
        RegMessageArray_Z none;
        s32 count = 0;
        a->GetNodeTracks()[track].UpdateFrame(t, t, a->GetDuration(), scratch, none, count);
        return scratch->GetTranslation().x;
    }
    Node_Z* Bone(Skel_Z* s, const char* name) { return s->GetNode(Anim().GetNodeByName(Name_Z(name))); }

    PlayRuntime* runtime = nullptr;
    LogSound* sound = nullptr;
    Node_ZHdl node;
    ABC_AgentHdl agent;

private:
    std::vector<void (*)()> m_Cleaners;
};

// Record helpers.
inline NodeTrackRecord Track(const char* bone) { NodeTrackRecord t; t.name = bone; return t; }
inline MessageRecord Msg(uint32_t id, uint32_t param = 0, const char* name = "")
{
    MessageRecord m;
    m.id = id;
    m.param = param;
    m.name = name;
    return m;
}
// A bone track whose x goes from 0 to `to` between times 0 and end (sixtieths).
inline NodeTrackRecord Slide(const char* bone, int16_t end, float to)
{
    NodeTrackRecord t = Track(bone);
    const SceneVec3 zero;
    t.position.keys = {PackCompVec3(0, {0, 0, 0}, zero, zero), PackCompVec3(end, {to, 0, 0}, zero, zero)};
    return t;
}
