// The story characters and their hide-and-seek variants (names in the class tree under
// Other_Z; only the dog marks itself), and the actor factories: each class registered on its
// base, and no object (no constructor run) when the heap refuses the allocation.
#include "Support/ShellTestEnv.h"
#include "Actors/GameMember_Z.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Actors/OtherMove_Z.h"
#include "Actors/Other_Z.h"
#include "Actors/Player_Z.h"
#include "Core/MemoryManager_Z.h"
#include <gtest/gtest.h>
#include <string>

namespace StoryCharacters_testSuite {

constexpr const char* kCharacters[] = {"Pommet", "Colimar", "Lapinet", "Vachelle", "Mirabine", "Sprunel",
                                       "HideColimar", "HideLapinet", "HideVachelle", "HideMirabine", "HideMr_Tinkel"};

// Every character is an Other_Z of its own class that answers as Other_Z does: no talk
// cut-scene, no offered level, its own mover, the cut-scene end in category 4. Category names
// are not kept by the runtime, so a name asks for nothing (-1), "cat_running_rtc" included.
// Only the dog's mover is the dog's.
TEST(StoryCharacters, EachIsAnOther_ZUnderItsOwnNameAndOnlyTheDogIsTheDog)
{
    ShellTestEnv env;
    World_ZHdl w = env.NewWorld("W");
    for (const char* cls : kCharacters) {
        SCOPED_TRACE(cls);
        const bool dog = std::string(cls) == "Pommet";
        ABC_AgentHdl h = env.sm->NewAgent(Name_Z(cls), cls);
        Other_Z* o = dynamic_cast<Other_Z*>(h.GetPtr());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(env.cm().GetClassName(h), Name_Z(cls));
        const s32 row = env.cm().GetClassIndex(Name_Z(cls));
        ASSERT_GE(row, 0);
        EXPECT_EQ(env.cm().GetClassDesc(row).m_BaseName, Name_Z("Other_Z"));
        EXPECT_EQ(o->GetTalkRtcId(), -1);
        EXPECT_EQ(o->GetAnswerLevel(0), -1);
        EXPECT_EQ(o->GetCategory("cat_running_rtc"), -1);
        EXPECT_EQ(o->GetCategory("cat_default"), -1);
        o->DeactivateCategory(Other_Z::CATEGORY_RUNNING_RTC);
        EXPECT_FALSE(o->CallBehavior(&Other_Z::OtherRtcEnd, BEHAVIOR_IS_ACTIVE));
        o->ActivateCategory(Other_Z::CATEGORY_RUNNING_RTC);
        EXPECT_TRUE(o->CallBehavior(&Other_Z::OtherRtcEnd, BEHAVIOR_IS_ACTIVE));

        EXPECT_EQ(o->IsCapAttached(), dog ? 1 : 0);
        Node_ZHdl node = env.AddNode(w, cls, Object_ZHdl());
        o->UseNode(node);
        OtherMove_Z* m = o->GetOtherMove();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->IsCapWearer(), dog ? 1 : 0);
        env.sm->RemoveAgent(h);
    }
}

struct FactoryRow {
    const char* cls;
    const char* base;
};
const FactoryRow kFactories[] = {
    {"GameMember_Z", "LodAgent_Z"}, {"Player_Z", "GameMember_Z"}, {"Other_Z", "LodAgent_Z"},
    {"Pommet", "Other_Z"}, {"Colimar", "Other_Z"}, {"Lapinet", "Other_Z"}, {"Vachelle", "Other_Z"},
    {"Mirabine", "Other_Z"}, {"Sprunel", "Other_Z"}, {"Mr_Tinkel", "Other_Z"}, {"Train", "Other_Z"},
    {"HideColimar", "Other_Z"}, {"HideLapinet", "Other_Z"}, {"HideVachelle", "Other_Z"},
    {"HideMirabine", "Other_Z"}, {"HideMr_Tinkel", "Other_Z"}, {"Poster_Cornucopia", "LodAgent_Z"},
    {"ClickableObjectAgent", "MovingAgent_Z"}, {"InteractiveObjectAgent", "ClickableObjectAgent"},
    {"INT_Bag", "InteractiveObjectAgent"}, {"INT_Book", "InteractiveObjectAgent"},
    {"INT_Box", "InteractiveObjectAgent"}, {"INT_Bush", "InteractiveObjectAgent"},
    {"INT_Cushion", "InteractiveObjectAgent"}, {"INT_Dresser", "InteractiveObjectAgent"},
    {"INT_Fern", "InteractiveObjectAgent"}, {"INT_Flowers", "InteractiveObjectAgent"},
    {"INT_FlowerVase", "InteractiveObjectAgent"}, {"INT_Library", "InteractiveObjectAgent"},
    {"INT_Oven", "InteractiveObjectAgent"}, {"INT_OvenOdeline", "InteractiveObjectAgent"},
    {"INT_PlantPot", "InteractiveObjectAgent"}, {"INT_Shelf", "InteractiveObjectAgent"},
    {"INT_Shell_Umbrella", "InteractiveObjectAgent"}, {"INT_Stump", "InteractiveObjectAgent"},
    {"INT_Trash", "InteractiveObjectAgent"}, {"INT_Trunk", "InteractiveObjectAgent"},
    {"INT_MudHole", "InteractiveObjectAgent"}, {"CameraBasicAgent_Z", "CameraAgent_Z"},
    {"MenuCameraAgent", "CameraAgent_Z"}, {"FocusCameraAgent", "CameraAgent_Z"},
    {"BasicRtcAgent_Z", "RtcAgent_Z"}, {"TrainLogicAgent", "BaseLogicAgent_Z"}, {"FxBank_Z", "Agent_Z"},
};

// Each actor class on its base name; a refused allocation gives a null handle and a message,
// and the next one makes the object of that class.
TEST(ActorFactories, EachClassIsOnItsBaseAndARefusedAllocationMakesNothing)
{
    ShellTestEnv env;
    ClassManager_Z& cm = env.cm();
    for (const FactoryRow& r : kFactories) {
        SCOPED_TRACE(r.cls);
        const s32 row = cm.GetClassIndex(Name_Z(r.cls));
        ASSERT_GE(row, 0);
        EXPECT_EQ(cm.GetClassDesc(row).m_BaseName, Name_Z(r.base));
        env.console.Clear();
        GetMemManager().SetFailAfter(1);
        BaseObject_ZHdl refused = cm.NewObject(Name_Z(r.cls));
        const bool served = GetMemManager().GetFailAfter() == 0;
        GetMemManager().SetFailAfter(0);
        EXPECT_TRUE(served);
        EXPECT_FALSE(refused.IsValid());
        EXPECT_TRUE(env.Said("NewObject : no memory for an object of class"));
        BaseObject_ZHdl made = cm.NewObject(Name_Z(r.cls));
        ASSERT_TRUE(made.IsValid());
        EXPECT_EQ(cm.GetClassName(made), Name_Z(r.cls));
    }
}

// A trunk is a searchable object under its own name, with the searchable object's bases.
TEST(ActorFactories, ATrunkIsASearchableObjectUnderItsOwnName)
{
    ShellTestEnv env;
    BaseObject_ZHdl h = env.cm().NewObject("INT_Trunk");
    ASSERT_TRUE(h.IsValid());
    EXPECT_NE(dynamic_cast<InteractiveObjectAgent*>(h.GetPtr()), nullptr);
    const Name_Z cls = env.cm().GetClassName(h);
    EXPECT_EQ(cls, Name_Z("INT_Trunk"));
    for (const char* base : {"InteractiveObjectAgent", "ClickableObjectAgent", "MovingAgent_Z"})
        EXPECT_TRUE(env.cm().IsObjectInherit(cls, Name_Z(base))) << base;
    EXPECT_FALSE(env.cm().IsObjectInherit(cls, Name_Z("Other_Z")));
}

// The construction defaults the factories give the game member and the player: the member's
// flag 0x20; the player's bit 32, no engine-made mover (bits 0x1, 0x4, 0x8 off) and mixed
// sequences (0x100).
TEST(ActorFactories, TheMemberAndThePlayerGetTheirFlags)
{
    ShellTestEnv env;
    BaseObject_ZHdl member = env.cm().NewObject("GameMember_Z");
    BaseObject_ZHdl player = env.cm().NewObject("Player_Z");
    const u64 m = dynamic_cast<ABC_Agent*>(member.GetPtr())->GetFlags();
    const u64 p = dynamic_cast<ABC_Agent*>(player.GetPtr())->GetFlags();
    EXPECT_TRUE(m & 0x20);
    EXPECT_FALSE(m & (u64(1) << 32));
    EXPECT_TRUE(p & (u64(1) << 32));
    EXPECT_EQ(p & 0xD, 0u);
    EXPECT_TRUE(p & 0x100);
}

} // namespace StoryCharacters_testSuite
