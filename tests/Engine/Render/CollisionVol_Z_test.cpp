/*
 * Tests CollisionVol_Z, a volume of boxes loaded from a scene record: its serialised size, the
 * values read back, name links resolved at EndLoad, message and agent-class queries, the per-box
 * point test, and refusal of an oversized box count. TwoBoxes builds the shared record. Each test
 * writes it with WriteCollisionVol, loads it into a volume made by SceneTestEnv and, where links
 * matter, calls EndLoad only once the named objects exist.
 */
#include "Render/CollisionVol_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"

namespace {

CollisionVolRecord TwoBoxes()
{
    CollisionVolRecord v;
    v.boxes.resize(2);
    v.boxes[0].matrix[0] = 7.0f;   // stored, read by nothing
    // Box 1: x from 2 to 6 in node space (x_box = 0.25 x - 1), the unit size across.
    v.boxes[1].toBox = {0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.0f, 0, 0, 1};
    v.inMessage = 12;
    v.outMessage = 0;
    v.nodeParams[0] = "Param0";
    // Slot 9 names an object no test creates, so it stays unresolved.
    v.nodeParams[9] = "Missing";
    for (int i = 0; i < 10; ++i) v.floatParams[size_t(i)] = float(i) * 0.5f;
    // NoAnim likewise has no object, which gives an invalid handle at index 1.
    v.nodeAnims = {"Anim0", "NoAnim"};
    v.matAnims = {"MatAnim0"};
    v.agentClass = "TriggerAgent_Z";
    v.animDelay = 1.5f;
    return v;
}

} // namespace

TEST(CollisionVol_Z, RecordRoundTripAndLinks)
{
    SceneTestEnv env;
    ObjectHeadRecord head;
    head.kind = 15;
    PayloadWriter w;
    WriteCollisionVol(w, "Vol", head, TwoBoxes());
    // The expected size is the leading 104 bytes and a four-byte box count, then 128 bytes for
    // each of the two boxes, then the remaining fixed fields.
    EXPECT_EQ(w.Size(), size_t(104 + 4 + 2 * 128 + 8 + 40 + 40 + 4 + 8 + 4 + 4 + 4 + 4));
    CollisionVol_ZHdl vol = env.New<CollisionVol_ZHdl>("CollisionVol", "Vol");
    EXPECT_EQ(SceneTestEnv::LoadInto(vol, w), w.Size());
    ASSERT_EQ(vol->GetNbBoxes(), 2);
    EXPECT_FLOAT_EQ(vol->GetBox(0).m_Matrix.m[0][0], 7.0f);
    // Float params were written as i x 0.5, so slot 9 holds 4.5.
    EXPECT_FLOAT_EQ(vol->GetFloatParam(9), 4.5f);
    EXPECT_FLOAT_EQ(vol->GetAnimDelay(), 1.5f);

    // The linked objects are made after the load but before EndLoad, which is where the names
    // become handles.
    Node_ZHdl param = env.NewNode("Param0");
    AnimFrame_ZHdl anim = env.New<AnimFrame_ZHdl>("AnimFrame", "Anim0");
    MaterialAnim_ZHdl mat = env.New<MaterialAnim_ZHdl>("MaterialAnim", "MatAnim0");
    vol->EndLoad();
    EXPECT_EQ((Node_Z*)vol->GetNodeParam(0), (Node_Z*)param);
    EXPECT_FALSE(vol->GetNodeParam(9).IsValid());
    ASSERT_EQ(vol->GetNbNodeAnims(), 2);
    EXPECT_EQ((AnimFrame_Z*)vol->GetNodeAnim(0), (AnimFrame_Z*)anim);
    EXPECT_FALSE(vol->GetNodeAnim(1).IsValid());
    EXPECT_EQ((MaterialAnim_Z*)vol->GetMatAnim(0), (MaterialAnim_Z*)mat);
    vol->StartNodeAnims();   // the missing one is skipped
    vol->StartMatAnims();

    int id = -5;
    EXPECT_TRUE(vol->GetInMessage(id));
    EXPECT_EQ(id, 12);
    id = -5;
    // An out message of 0 makes the getter return false without touching id.
    EXPECT_FALSE(vol->GetOutMessage(id));
    EXPECT_EQ(id, -5);
    Name_Z agent;
    EXPECT_TRUE(vol->HasAgentClass(agent));
    EXPECT_EQ(agent, Name_Z("TriggerAgent_Z"));

    // What the volume holds survives a collection while the volume is reached.
    param = Node_ZHdl();
    // The lambda captures nothing, so it reaches the volume through this static.
    static CollisionVol_Z* sVol;
    sVol = vol;
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, [] { sVol->MarkHandles(); });
    gData.m_pClassManager->CheckHandles();
    EXPECT_TRUE(vol->GetNodeParam(0).IsValid());
    EXPECT_TRUE(vol->GetMatAnim(0).IsValid());
    // The root marker is cleared so later collections do not call into a volume this test
    // destroys.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, nullptr);
}

TEST(CollisionVol_Z, AVolumeWithoutAgentClassOrMessagesAndTheBoxTest)
{
    SceneTestEnv env;
    CollisionVolRecord v = TwoBoxes();
    // An empty agent class and an in message of 0 make both queries report nothing and leave their
    // outputs unchanged.
    v.agentClass = "";
    v.inMessage = 0;
    PayloadWriter w;
    WriteCollisionVol(w, "Vol", ObjectHeadRecord(), v);
    CollisionVol_ZHdl vol = env.New<CollisionVol_ZHdl>("CollisionVol", "Vol");
    SceneTestEnv::LoadInto(vol, w);
    Name_Z agent("Untouched");
    EXPECT_FALSE(vol->HasAgentClass(agent));
    EXPECT_EQ(agent, Name_Z("Untouched"));
    int id = 3;
    EXPECT_FALSE(vol->GetInMessage(id));

    Node_ZHdl n = env.NodeAt("VolNode", Vec3f(10.0f, 0.0f, 0.0f));
    struct Case { Vec3f point; u32 mask; };
    // Box 0 is the unit cube about the node at x 10, from 9.5 to 10.5 each way. Box 1 maps node
    // offsets 2 to 6, world x 12 to 16, onto its unit size, so 12.5 and 15.9 set bit 1 and 16.1 is
    // past it. Bit i stands for box i.
    const Case cases[] = {
        {Vec3f(10.0f, 0.0f, 0.0f), 0x1},    // the unit cube around the node
        {Vec3f(10.49f, 0.49f, -0.49f), 0x1},
        {Vec3f(10.6f, 0.0f, 0.0f), 0x0},    // between the boxes
        {Vec3f(12.5f, 0.0f, 0.0f), 0x2},
        {Vec3f(15.9f, 0.0f, 0.0f), 0x2},
        {Vec3f(16.1f, 0.0f, 0.0f), 0x0},
        {Vec3f(10.0f, 0.6f, 0.0f), 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x);
        EXPECT_EQ(vol->GetBoxMask(n, c.point), c.mask);
    }
}

TEST(CollisionVol_Z, CountsBeyondTheRecordRefuseIt)
{
    SceneTestEnv env;
    PayloadWriter w;
    WriteObjectHead(w, "Vol", ObjectHeadRecord());
    w.U32(1000);   // boxes, with nothing after
    CollisionVol_ZHdl vol = env.New<CollisionVol_ZHdl>("CollisionVol", "Vol");
    bool failed = false;
    // The load stops at the record's end and reports failure. No boxes are kept, and the console
    // names the count.
    EXPECT_EQ(SceneTestEnv::LoadInto(vol, w, &failed), w.Size());
    EXPECT_TRUE(failed);
    EXPECT_EQ(vol->GetNbBoxes(), 0);
    EXPECT_TRUE(env.Said("box count 1000"));
}
