/*
 * Tests AnimationManager_Z. They cover the fixed bone and material name tables built at
 * construction and the appending of new names after them, and the two double-buffered message
 * pools, whose handles carry the buffer above an 8-bit slot. They also cover the 256-record limit
 * of a buffer, the swap done by the script cycle, rest poses shared per skeleton name with a use
 * count, and per-owner animation classes. Those classes are loaded from a record and map keys to
 * animations and speeds.
 */
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Support/RuntimeTestEnv.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>
#include <cstring>

TEST(AnimationManager_Z, FixedBoneAndMaterialIdsAfterConstruction)
{
    AnimTestEnv env;
    AnimationManager_Z& am = env.Anim();
    struct Case { const char* name; s32 global; };
    // Bone ids follow a fixed layout: DYN0 to DYN15 fill 12 to 27, then HIDE/SHOW pairs start at
    // 28 with a step of 2, so HIDE_16 is 28 + 2 * 15 = 58.
    const Case bones[] = {{"TETE", 0}, {"SOL", 7}, {"TREE", 8}, {"LINK", 9}, {"CAMERA", 10}, {"MOVE", 11},
                          {"DYN0", 12}, {"DYN15", 27}, {"HIDE_01", 28}, {"SHOW_01", 29}, {"HIDE_02", 30},
                          {"SHOW_02", 31}, {"HIDE_16", 58}, {"SHOW_16", 59}};
    for (const Case& c : bones) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(am.GetNodeByName(Name_Z(c.name)), c.global);
    }
    EXPECT_EQ(am.GetNbNodes(), 60);
    EXPECT_EQ(am.GetNbFixedNodes(), 60);
    // Fixed indices do not follow the global order: index 10 maps to 11 and 11 to 10, index 29
    // maps to 30 and 45 to 31. Index 60, past the 60 entries, gives -1.
    EXPECT_EQ(am.GetFixedNodeId(10), 11);   // MOVE
    EXPECT_EQ(am.GetFixedNodeId(11), 10);   // CAMERA
    EXPECT_EQ(am.GetFixedNodeId(27 + 2), 30);
    EXPECT_EQ(am.GetFixedNodeId(43 + 2), 31);
    EXPECT_EQ(am.GetFixedNodeId(60), -1);
    const char* materials[] = {"SKIN", "SHOES", "CLOTHE", "HAIRS", "MOUTH", "FACE"};
    for (s32 i = 0; i < 6; ++i) {
        EXPECT_EQ(am.GetMaterialByName(Name_Z(materials[i])), i);
        EXPECT_EQ(am.GetFixedMaterialId(i), i);
    }

    // New names come after the fixed ones, once each.
    EXPECT_EQ(am.GetNodeByName(Name_Z("QUEUE")), 60);
    am.AddNodeName(Name_Z("QUEUE"));
    EXPECT_EQ(am.GetNodeByName(Name_Z("PATTE")), 61);
    EXPECT_EQ(am.GetMaterialByName(Name_Z("FUR")), 6);
    // A fixed id beyond the table grows it; the entries between stay unset.
    am.SetNodeId(Name_Z("EXTRA"), 64);
    EXPECT_EQ(am.GetNbFixedNodes(), 65);
    EXPECT_EQ(am.GetFixedNodeId(64), 62);
    EXPECT_EQ(am.GetFixedNodeId(62), -1);
}

TEST(AnimationManager_Z, MessagePoolsSwapAndAddressBufferAndSlot)
{
    AnimTestEnv env;
    AnimationManager_Z& am = env.Anim();
    // A handle is the slot in the low 8 bits plus 0x100 for buffer 1; the first record of buffer 0
    // is 0.
    s32 handle = -1;
    RegMessage_Z* r = am.NewRegMessage(handle);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(r->m_Id, 0xFFFFFFFFu);   // a fresh record
    r->m_Id = 22;
    am.SwapMsgArray();                  // buffer 1 is written now; buffer 0 is read
    for (int i = 0; i < 6; ++i) am.NewRegMessage(handle)->m_Id = u32(100 + i);
    // Six records go into buffer 1, so the last is slot 5: 0x100 | 5 = 0x105.
    EXPECT_EQ(handle, 0x105);
    EXPECT_EQ(am.GetRegMessage(0x105).m_Id, 105u);      // buffer 1, slot 5
    // The count query takes a handle and reads only its buffer bits: 0x105 counts buffer 1 and 0
    // counts buffer 0.
    EXPECT_EQ(am.GetNbRegMessage(0x105), 6);
    EXPECT_EQ(am.GetRegMessage(0).m_Id, 22u);            // written last frame, readable this cycle
    EXPECT_EQ(am.GetNbRegMessage(0), 1);

    SkelMessage_Z* s = am.NewSkelMessage(handle);
    ASSERT_NE(s, nullptr);
    s->m_OwnSphere = 3;
    am.SwapMsgArray();
    EXPECT_EQ(am.GetSkelMessage(handle + 0x100).m_OwnSphere, 3);   // the buffer bits do not count
    EXPECT_EQ(am.GetNbSkelMessage(), 1);
    am.SwapMsgArray();
    am.SwapMsgArray();
    // After the further swaps, no buffer holds the records written earlier, and no skeleton
    // message remains.
    EXPECT_EQ(am.GetNbRegMessage(0), 0);
    EXPECT_EQ(am.GetNbRegMessage(0x100), 0);
    EXPECT_EQ(am.GetNbSkelMessage(), 0);
}

TEST(AnimationManager_Z, ABufferRefusesItsTwoHundredFiftySeventhRecord)
{
    AnimTestEnv env;
    AnimationManager_Z& am = env.Anim();
    s32 handle;
    // 256 records fill slots 0 to 255 of buffer 0.
    for (int i = 0; i < 256; ++i) ASSERT_NE(am.NewRegMessage(handle), nullptr);
    EXPECT_EQ(handle, 255);
    // The 257th and later requests give null with handle -1, and the console message appears only
    // once.
    EXPECT_EQ(am.NewRegMessage(handle), nullptr);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(am.NewRegMessage(handle), nullptr);
    EXPECT_EQ(am.GetNbRegMessage(0), 256);
    int said = 0;
    for (const std::string& line : env.console.m_Lines)
        said += line.find("AnimationManager : more than 256 animation messages") != std::string::npos;
    EXPECT_EQ(said, 1);
    am.SwapMsgArray();
    // After a swap, buffer 1 takes records again from slot 0, handle 0x100.
    EXPECT_NE(am.NewRegMessage(handle), nullptr);
    EXPECT_EQ(handle, 0x100);
}

TEST(AnimationManager_Z, TheScriptCycleSwapsThePools)
{
    AnimTestEnv env;
    TestRuntime* runtime = new TestRuntime;
    // The runtime is installed so that one Cycle swaps the pools, and cleared afterwards so no
    // later test sees it.
    gData.m_pScriptManager = runtime;
    s32 handle;
    env.Anim().NewRegMessage(handle);
    EXPECT_EQ(env.Anim().GetRegWriteBuffer(), 0);
    runtime->Cycle(1.0f / 60.0f);
    EXPECT_EQ(env.Anim().GetRegWriteBuffer(), 1);
    EXPECT_EQ(env.Anim().GetNbRegMessage(0), 1);
    delete runtime;
    gData.m_pScriptManager = nullptr;
}

TEST(AnimationManager_Z, RestPosesAreSharedAndCounted)
{
    AnimTestEnv env;
    AnimationManager_Z& am = env.Anim();
    const s32 a = am.AddSkelId(Name_Z("DogSkel"));
    // The same skeleton name gives the same id, and each call raises the use count, which is why
    // m_Count reads 2.
    EXPECT_EQ(am.AddSkelId(Name_Z("DogSkel")), a);
    const s32 b = am.AddSkelId(Name_Z("CowSkel"));
    EXPECT_NE(a, b);
    am.GetOriginalNode(a)->m_Nodes.Add(env.NewNode("Rest"));
    EXPECT_EQ(am.GetOriginalNode(a)->m_Count, 2);
    // Each RemoveSkelNodes lowers the count. At 1 the rest pose stays; at 0 its entry is gone and
    // the slot is reused first.
    am.RemoveSkelNodes(a);
    ASSERT_NE(am.GetOriginalNode(a), nullptr);
    EXPECT_EQ(am.GetOriginalNode(a)->m_Nodes.GetSize(), 1);
    am.RemoveSkelNodes(a);
    EXPECT_EQ(am.GetOriginalNode(a), nullptr);
    EXPECT_EQ(am.AddSkelId(Name_Z("HorseSkel")), a);   // the freed slot comes back first
    EXPECT_EQ(am.GetNbSkels(), 2);
}

TEST(AnimationManager_Z, AnimationClassesGiveAnimationsAndSpeedsByKey)
{
    AnimTestEnv env;
    AnimationManager_Z& am = env.Anim();
    BaseObject_ZHdl walk = env.Manager().NewObject(Name_Z("Animation"), Name_Z("Walk"));
    PayloadWriter w;
    // Record layout: an animation count, then a key and a link name for each; a speed count, then
    // a key and a float for each.
    w.U32(2);
    w.S32(ClassNameResManager_Z::AnimKey(5, 1));
    w.Link("Walk");
    w.S32(ClassNameResManager_Z::AnimKey(5, 2));
    w.Link("Gone");
    w.U32(2);
    w.S32(ClassNameResManager_Z::AnimKey(5, 1));
    w.F32(1.5f);
    w.S32(ClassNameResManager_Z::AnimKey(6, 1));
    w.F32(0.0f);
    const Name_Z owner("DogSkin"), set("DogSkinRes");
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    {
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        // The bounds object lives only for this load. The cursor must end exactly at the record's
        // end.
        am.Load(owner, set, &cursor);
        EXPECT_FALSE(bounds.IsFailed());
    }
    EXPECT_EQ((uint8_t*)cursor, bytes.data() + bytes.size());
    // UpdateLinks resolves the link names: "Walk" finds the object made above, while "Gone"
    // matches nothing and stays null.
    am.UpdateLinks(owner, set);
    long id = -1;
    ASSERT_TRUE(am.GetClassID(owner, set, id, 0));
    EXPECT_EQ(am.GetObjectInClass(id, ClassNameResManager_Z::AnimKey(5, 1)).GetPtr(), walk.GetPtr());
    EXPECT_FALSE(am.GetObjectInClass(id, ClassNameResManager_Z::AnimKey(5, 2)).IsValid());
    EXPECT_FLOAT_EQ(am.GetAnimSpeed(id, ClassNameResManager_Z::AnimKey(5, 1)), 1.5f);
    EXPECT_FLOAT_EQ(am.GetAnimSpeed(id, ClassNameResManager_Z::AnimKey(6, 1)), 0.0f);   // the agent makes it 1
    // An unknown key or an unknown class id gives a speed of 1.0.
    EXPECT_FLOAT_EQ(am.GetAnimSpeed(id, 999), 1.0f);
    EXPECT_FLOAT_EQ(am.GetAnimSpeed(id + 7, 0), 1.0f);

    // Removing an unknown owner changes nothing; removing the owner drops its speeds back to 1.0.
    am.RemoveAnimClassId(Name_Z("Unknown"));
    EXPECT_FLOAT_EQ(am.GetAnimSpeed(id, ClassNameResManager_Z::AnimKey(5, 1)), 1.5f);
    am.RemoveAnimClassId(owner);
    EXPECT_FLOAT_EQ(am.GetAnimSpeed(id, ClassNameResManager_Z::AnimKey(5, 1)), 1.0f);

    // A speed count the record cannot hold is refused.
    PayloadWriter bad;
    bad.U32(0);
    // No animations, then a speed count of 100 with no entries behind it: the load fails and says
    // why.
    bad.U32(100);
    bytes = bad.Data();
    cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    am.Load(Name_Z("Other"), set, &cursor);
    EXPECT_TRUE(bounds.IsFailed());
    EXPECT_TRUE(env.Said("speed count 100 exceeds the record"));
}
