// The cut-scene resource, its player, its agent and the game's slots, on records written by
// the data kit.
#include "Support/GameTestEnv.h"
#include "Support/AnimTestEnv.h"
#include "Agents/RtcAgent_Z.h"
#include "Agents/RtcPlayer_Z.h"
#include "Agents/Rtc_Z.h"
#include "Geometry/LodData_Z.h"
#include "Render/Bitmap_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Light_Z.h"
#include "Render/Omni_Z.h"
#include "Services/Sound_Z.h"
#include "ABC_Message_Engine.h"
#include "RtcWriters.h"
#include <gtest/gtest.h>
#include <cstring>

namespace Rtc_Z_testSuite {

// A cut-scene agent that keeps what its player hands it and the ends it receives.
class RecRtc_Z : public RtcAgent_Z {
    // Declares RecRtc_Z as a cut-scene agent class whose base is RtcAgent_Z, so slots and NewAgent
    // can build it by the name registered in CutEnv.
    AGENT_CLASS_Z(RecRtc_Z, RtcAgent_Z)
public:
    // Calls the base InitClass first, then declares an empty behaviour list for RecRtc_Z.
    static void InitClass() { RtcAgent_Z::InitClass(); DeclareClass<RecRtc_Z>({}); }
    // Records each global-track message id with the skipping flag the player passes, without
    // forwarding to the base; tests count pairs such as {77, 0} for a played message and {77, 1}
    // for one passed over by a jump or skip.
    void GlobalTrackMessage(RegMessage_Z& m, char skipping) override { global.push_back({m.m_Id, skipping}); }
    // Node-track messages go to their own list, so a test can tell which track a message came
    // from.
    void NodeMessage(RegMessage_Z& m, char skipping) override { node.push_back({m.m_Id, skipping}); }
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override
    {
        // Logs the id, then forwards to RtcAgent_Z::Receive, so the base still handles every
        // message it gets.
        received.push_back(id);
        RtcAgent_Z::Receive(id, sender, p);
    }
    // Pairs of message id and skipping flag, in arrival order.
    std::vector<std::pair<u32, int>> global, node;
    std::vector<int> received;
};

// Builds a message record; param defaults to 0 and name to an empty string.
MessageRecord RtcMsg(uint32_t id, uint32_t param = 0, const std::string& name = "")
{
    MessageRecord m;
    m.id = id;
    m.param = param;
    m.name = name;
    return m;
}
// Wraps messages into one key; by the tests' own comments, 30 is 0.5 s and 60 is 1 s.
MessageKeyRecord At(int16_t time, std::vector<MessageRecord> ms)
{
    MessageKeyRecord k;
    k.time = time;
    k.messages = std::move(ms);
    return k;
}
// A binding that clones the named template; -1 means no father binding, and the fourth field 0
// asks for a clone, where 1 binds the world's own node in place, as the Marker binding of the
// round-trip test does.
RtcBindingRecord Cloned(const std::string& node, const std::string& father = "")
{
    return {father, node, -1, 0, node, "", ""};
}

// A world W holding a Marker node, plus a plain template and a camera-carrying template kept
// outside the world for bindings to clone.
struct CutEnv : GameTestEnv {
    World_ZHdl world;
    Node_ZHdl tpl, camTpl;              // templates outside the world, kept alive here
    CutEnv()
    {
        MathInitTables();
        // Registered under RtcAgent_Z so that slots and NewAgent can create it by name.
        RegisterAgent<RecRtc_Z>("RecRtc_Z", "RtcAgent_Z");
        world = NewWorld("W");
        // Marker is the node that in-place bindings and father names point at.
        AddNode(world, "Marker", Object_ZHdl());
        tpl = New<Node_ZHdl>("Node", "Tpl");
        camTpl = New<Node_ZHdl>("Node", "CamTpl");
        // The camera object on this template lets camera tracks bound to its clones be accepted.
        camTpl->SetObject(Object_ZHdl(New<Camera_ZHdl>("Camera", "Cam")));
    }
    // Writes the record with the data kit, loads those bytes into a fresh Rtc, then runs EndLoad
    // and AfterEndLoad; the LoadResult is copied out for callers that check failure or bytes read.
    Rtc_ZHdl Load(const char* name, const RtcRecord& r, LoadResult* result = nullptr)
    {
        Rtc_ZHdl rtc = New<Rtc_ZHdl>("Rtc", name);
        PayloadWriter w;
        // EXPECT rather than ASSERT, since ASSERT cannot return from a function returning a
        // handle; a writer refusal is reported and Load carries on.
        EXPECT_TRUE(WriteRtc(w, name, r));
        LoadResult lr = LoadBytes(*(Rtc_Z*)rtc, w);
        if (result) *result = lr;
        rtc->EndLoad();
        rtc->AfterEndLoad();
        return rtc;
    }
    // A game of W, active on viewport 0, with n empty cut-scene slots.
    Game_Z* MakeGame(long slots = 1)
    {
        // Uses RecCamera_Z as the camera class; the suspend test later finds camera:36 in
        // ReceiptLog.
        Run("SetGame W 1 RecCamera_Z");
        Run("ActivateGame W");
        // Sets game 0's slot table to this many empty entries; 0 leaves it with none.
        gm().SetRtc(0, slots);
        return gm().GetGame(0);
    }
    // Fills slot i with rtc under a RecRtc_Z agent and returns that agent, or nullptr when the
    // slot holds another class.
    RecRtc_Z* Slot(const Rtc_ZHdl& rtc, long i = 0)
    {
        gm().SetRtc(0, i, rtc, Name_Z("RecRtc_Z"));
        return dynamic_cast<RecRtc_Z*>(gm().GetGame(0)->GetRtcSlots()[i].GetPtr());
    }
    // A frame: the runtime's cycle, then the player.
    static void Step(RtcPlayer_Z* p, f32 dt)
    {
        // The script manager cycles before the player advances; the player updates only while
        // active, so stepping after the end does nothing more.
        gData.m_pScriptManager->Cycle(dt);
        if (p->IsActive()) p->Update(dt);
    }
};

// ---------------------------------------------------------------- the resource

TEST(Rtc_Z, RecordRoundTripsAndCameraNamesAnswerTheFirstTrack)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 2.5f;
    // Bindings 0 and 1 clone the camera template; binding 2 binds the world's Marker in place.
    r.bindings = {Cloned("CamTpl"), Cloned("CamTpl"), {"", "Marker", -1, 1, "Marker", "", ""}};
    RtcCameraTrackRecord a, b;
    a.name = b.name = "Shot";
    // Both tracks are named Shot; the first is bound to binding 1 and the second to binding 0.
    a.binding = 1;
    b.binding = 0;
    a.fov.keys = {{0, 0.5f, 0.0f, 0.0f}};
    r.cameras = {a, b};
    RtcNodeTrackRecord n;
    n.name = "Move";
    n.binding = 2;
    n.position.keys = {{0, {1.0f, 2.0f, 3.0f}, {}, {}}};
    n.messages.keys = {At(30, {RtcMsg(77)})};
    r.nodes = {n};
    r.global.keys = {At(0, {RtcMsg(41, 0, "Mark")})};
    LoadResult lr;
    Rtc_ZHdl rtc = env.Load("DB:>A_RTC.TRTC", r, &lr);
    // The same record is written again only to learn its size, which must equal the bytes the load
    // read.
    PayloadWriter w;
    ASSERT_TRUE(WriteRtc(w, "DB:>A_RTC.TRTC", r));
    EXPECT_FALSE(lr.failed);
    EXPECT_EQ(lr.read, w.Size());
    EXPECT_FLOAT_EQ(rtc->GetDuration(), 2.5f);
    ASSERT_EQ(rtc->GetBindings().GetSize(), 3);
    EXPECT_TRUE(rtc->GetBindings()[2].m_InPlace);
    // The in-place binding resolves to the world's existing Marker node, not to a clone.
    EXPECT_EQ(rtc->GetBindings()[2].m_Node.GetPtr(), env.world->GetNodeByName(Name_Z("Marker")).GetPtr());
    EXPECT_EQ(rtc->GetNodeTracks().GetSize(), 1);
    // A node track's m_Id is its binding index, here 2.
    EXPECT_EQ(rtc->GetNodeTracks()[0].m_Id, 2);
    EXPECT_EQ(rtc->GetGlobalTrack().GetNbKeys(), 1);
    // GetCameraByName answers 1, the binding of the first Shot track, not 0 from the second.
    EXPECT_EQ(rtc->GetCameraByName(Name_Z("Shot")), 1);
    // Returns -1 when no track has the name.
    EXPECT_EQ(rtc->GetCameraByName(Name_Z("None")), -1);

    // Cut short: refused, never read past the record.
    std::vector<uint8_t> cut = w.Data();
    // Dropping the last 5 bytes must make the loader refuse the record and flag the resource.
    cut.resize(cut.size() - 5);
    Rtc_ZHdl bad = env.New<Rtc_ZHdl>("Rtc", "Cut");
    EXPECT_TRUE(LoadBytes(*(Rtc_Z*)bad, cut).failed);
    EXPECT_TRUE(bad->IsLoadFailed());
}

TEST(Rtc_Z, IndicesOutsideTheBindingsAndWrongKindsAreSkippedWithAMessage)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 1.0f;
    r.bindings = {Cloned("Tpl"), Cloned("Tpl")};
    r.bindings[0].fatherBinding = 1;
    // The two bindings name each other as father; the loader breaks the loop by setting binding
    // 0's father to -1.
    r.bindings[1].fatherBinding = 0;      // a loop
    RtcNodeTrackRecord n;
    // Binding 5 lies outside the two bindings.
    n.binding = 5;
    r.nodes = {n};
    RtcCameraTrackRecord c;
    c.name = "Shot";
    c.binding = 0;                        // a node without camera
    r.cameras = {c};
    RtcOmniTrackRecord o;
    // Binding 1 is a clone of Tpl, which carries no omni light.
    o.binding = 1;
    r.omnis = {o};
    RtcPersoRecord p;
    p.binding = 9;
    r.persos = {p};
    Rtc_ZHdl rtc = env.Load("B", r);
    // Each bad reference is dropped: tracks get m_Id -1 and the character gets NO_BINDING.
    EXPECT_EQ(rtc->GetNodeTracks()[0].m_Id, -1);
    EXPECT_EQ(rtc->GetCameraTracks()[0].m_Id, -1);
    EXPECT_EQ(rtc->GetOmniTracks()[0].m_Id, -1);
    EXPECT_EQ(rtc->GetPersos()[0].m_Binding, Rtc_Z::NO_BINDING);
    EXPECT_EQ(rtc->GetBindings()[0].m_FatherBinding, -1);
    // Said searches the logged text for each skip report.
    EXPECT_TRUE(env.Said("node track 0 names binding 5"));
    EXPECT_TRUE(env.Said("carries no camera"));
    EXPECT_TRUE(env.Said("carries no omni light"));
    EXPECT_TRUE(env.Said("character 0 names binding 9"));
    EXPECT_TRUE(env.Said("in a loop"));

    // The player binds and plays it without touching what was skipped.
    Game_Z* g = env.MakeGame();
    RecRtc_Z* agent = env.Slot(rtc);
    ASSERT_NE(agent, nullptr);
    g->StartRtc(0, -1);
    RtcPlayer_Z* player = agent->GetPlayer();
    // 70 frames of 1/60 s make about 1.17 s, past the 1 s duration, so the player must have ended.
    for (int i = 0; i < 70; ++i) CutEnv::Step(player, 1.0f / 60.0f);
    EXPECT_FALSE(player->IsActive());
}

TEST(Rtc_Z, TheWriterRefusesMoreThan64MessagesInOneRange)
{
    RtcRecord r;
    r.duration = 1.0f;
    // Keys at 10 and 12 hold 40 messages each and fall in one range: 80 exceeds 64, so the writer
    // refuses and names the global track.
    std::vector<MessageRecord> many(40, RtcMsg(77));
    r.global.keys = {At(10, many), At(12, many)};
    PayloadWriter w;
    std::string error;
    EXPECT_FALSE(WriteRtc(w, "C", r, &error));
    EXPECT_NE(error.find("global track"), std::string::npos);
    r.global.keys[1].time = 13;           // a frame apart at 1/30 s: fine
    EXPECT_TRUE(WriteRtc(w, "C", r, &error));
}

// ---------------------------------------------------------------- the player

TEST(RtcPlayer_Z, CountsZeroLastTheDurationAndEndOnce)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 0.5f;
    // The record has no tracks, so only the duration decides the end.
    Rtc_ZHdl rtc = env.Load("Empty", r);
    // Steps of 0.125 s reach 0.5 exactly.
    Game_Z* g = env.MakeGame();
    RecRtc_Z* agent = env.Slot(rtc);
    g->StartRtc(0, -1);
    RtcPlayer_Z* p = agent->GetPlayer();
    ASSERT_TRUE(p->IsActive());
    // Five steps give times 0.125, 0.25, 0.375, 0.5 and 0.625; reaching 0.5 exactly does not end
    // playback, passing it does.
    int frames = 0;
    // The cap of 100 frames keeps a player that never ends from hanging the loop.
    while (p->IsActive() && frames < 100) {
        CutEnv::Step(p, 0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);                 // the end told in the frame that passes 0.5 s
    // MSG_RTC_END arrives once, not once per frame after the end.
    EXPECT_EQ(std::count(agent->received.begin(), agent->received.end(), MSG_RTC_END), 1);

    // A player nobody stops after its end tells it once, and replays nothing.
    RtcAgent_ZHdl a2 = RtcAgent_ZHdl(env.runtime->NewAgent(Name_Z("RecRtc_Z"), nullptr));
    RecRtc_Z* lone = dynamic_cast<RecRtc_Z*>(a2.GetPtr());
    RtcRecord e;
    // The duration equals the key time 12, so the only message sits exactly on the end.
    e.duration = KeyTimeToSeconds(12);
    e.global.keys = {At(12, {RtcMsg(77)})};
    Rtc_ZHdl end = env.Load("AtEnd", e);
    RtcPlayer_ZHdl solo(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("Solo")));
    solo->InitRtc(env.world, end, a2, -1);
    solo->Start();
    // Ten steps of 0.1 s go far past the end; the message on the end still plays only once,
    // unskipped.
    for (int i = 0; i < 10; ++i) solo->Update(0.1f);
    EXPECT_EQ(std::count(lone->global.begin(), lone->global.end(), std::pair<u32, int>{77, 0}), 1);
    // One runtime cycle runs before the end message is counted.
    env.runtime->Cycle(0.0f);
    EXPECT_EQ(std::count(lone->received.begin(), lone->received.end(), MSG_RTC_END), 1);
}

TEST(RtcPlayer_Z, FatherNameZeroHangsUnderTheRootAndAnImageAtZeroShowsAtOnce)
{
    CutEnv env;
    Bitmap_ZHdl image = env.New<Bitmap_ZHdl>("Bitmap", "Pic");
    RtcRecord r;
    r.duration = 1.0f;
    // Binding 1 names Marker as its father by name; binding 0 names none and hangs under the world
    // root.
    r.bindings = {Cloned("Tpl"), Cloned("Tpl", "Marker")};
    // The image shows at time 0 and is turned off at 30, that is 0.5 s.
    r.global.keys = {At(0, {ObjectMessage(MSG_RTC_IMAGE, "Pic")}), At(30, {RtcMsg(MSG_RTC_IMAGE_OFF)})};
    Rtc_ZHdl rtc = env.Load("Img", r);
    Game_Z* g = env.MakeGame();
    RecRtc_Z* agent = env.Slot(rtc);
    g->StartRtc(0, -1);
    RtcPlayer_Z* p = agent->GetPlayer();
    Node_Z* a = p->GetBindings()[0].m_Node;
    Node_Z* b = p->GetBindings()[1].m_Node;
    ASSERT_NE(a, nullptr);
    // The binding holds a clone, not the Tpl template itself.
    EXPECT_NE(a, env.cm().GetObjectByName(Name_Z("Tpl"), Name_Z("NODE")).GetPtr());
    EXPECT_EQ(a->GetFather().GetPtr(), env.world->GetRoot().GetPtr());
    EXPECT_EQ(b->GetFather().GetPtr(), env.world->GetNodeByName(Name_Z("Marker")).GetPtr());
    EXPECT_EQ(p->GetImage().GetPtr(), image.GetPtr()) << "the image of time 0 shows on the first frame";
    // 31 frames of 1/60 s pass 0.5 s, where the image-off key sits.
    for (int i = 0; i < 31; ++i) CutEnv::Step(p, 1.0f / 60.0f);
    EXPECT_FALSE(p->GetImage().IsValid());
}

TEST(RtcPlayer_Z, LoopsCarryTheOvershootAndCountZeroPlaysOnce)
{
    // count is the repeat count carried in the loop-end message's param; plays is how often the
    // note at 0.75 s reaches the agent, count + 1.
    struct Case { uint32_t count; int plays; };
    for (const Case& c : {Case{2, 3}, Case{1, 2}, Case{0, 1}}) {
        CutEnv env;
        RtcRecord r;
        r.duration = 3.0f;
        // Loop start at 0.5 s, a note at 0.75 s, loop end at 1.0 s.
        r.global.keys = {At(30, {RtcMsg(12)}), At(45, {RtcMsg(77)}), At(60, {RtcMsg(13, c.count)})};
        Rtc_ZHdl rtc = env.Load("Loop", r);
        RtcAgent_ZHdl a(env.runtime->NewAgent(Name_Z("RecRtc_Z"), nullptr));
        RecRtc_Z* agent = dynamic_cast<RecRtc_Z*>(a.GetPtr());
        RtcPlayer_ZHdl p(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("P")));
        p->InitRtc(env.world, rtc, a, -1);
        p->Start();
        p->Update(0.9f);
        p->Update(0.2f);                  // 1.1: 0.1 past the end marker
        // With count 0 there is no loop, so the time runs on and is not checked.
        if (c.count) {
            // The overshoot is carried: 1.1 is 0.1 past the loop end at 1.0, so the time becomes
            // 0.5 + 0.1 = 0.6.
            EXPECT_NEAR(p->GetTime(), 0.6f, 1e-5f) << c.count;
        }
        // Another 4 s of steps lets every pass of the loop finish.
        for (int i = 0; i < 40; ++i) p->Update(0.1f);
        EXPECT_EQ(std::count(agent->global.begin(), agent->global.end(), std::pair<u32, int>{77, 0}), c.plays) << c.count;
    }
}

TEST(RtcPlayer_Z, BackwardGotoAppliesNothingAndNegativeStepsChangeNothing)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 2.0f;
    // Goto targets are Back at 0.5 s and Ahead at 1.5 s, with note 77 at 1 s between them.
    r.global.keys = {At(30, {RtcMsg(41, 0, "Back")}), At(60, {RtcMsg(77)}), At(90, {RtcMsg(41, 0, "Ahead")})};
    Rtc_ZHdl rtc = env.Load("Jumps", r);
    RtcAgent_ZHdl a(env.runtime->NewAgent(Name_Z("RecRtc_Z"), nullptr));
    RecRtc_Z* agent = dynamic_cast<RecRtc_Z*>(a.GetPtr());
    RtcPlayer_ZHdl p(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("P")));
    p->InitRtc(env.world, rtc, a, -1);
    p->Start();
    // At 1.2 s the note has already played; the log is cleared so that only later messages count.
    p->Update(1.2f);
    agent->global.clear();
    const f32 before = p->GetTime();
    p->Update(-0.5f);
    EXPECT_EQ(p->GetTime(), before);
    EXPECT_TRUE(agent->global.empty());

    Message_Z back;
    back.m_Id = 41;
    back.m_Name = Name_Z("Back");
    RegMessage_Z found;
    // Jumps back to Back's key at 0.5 s.
    ASSERT_TRUE(p->Goto(back, found));
    EXPECT_FLOAT_EQ(p->GetTime(), 0.5f);
    EXPECT_TRUE(agent->global.empty()) << "a backward jump applies nothing";
    // Forward: the range in between applies, skipping.
    Message_Z ahead = back;
    ahead.m_Name = Name_Z("Ahead");
    // From 0.5 to 1.5 the note at 1 s lies in between, so it arrives once with skipping set to 1.
    ASSERT_TRUE(p->Goto(ahead, found));
    EXPECT_FLOAT_EQ(found.m_Time, 1.5f);
    EXPECT_EQ(std::count(agent->global.begin(), agent->global.end(), std::pair<u32, int>{77, 1}), 1);
    Message_Z none = back;
    none.m_Name = Name_Z("Nowhere");
    // An unknown name returns false and leaves the time at 1.5.
    EXPECT_FALSE(p->Goto(none, found));
    EXPECT_FLOAT_EQ(p->GetTime(), 1.5f);
}

TEST(RtcPlayer_Z, BarsTakeThePercentOfTheHeightAndFrameZeroShowsThemAtOnce)
{
    // Render height in lines, frames of the bar slide, and the pixels expected for each bar.
    struct Case { long height; u32 frames; u32 pixels; };
    // NOTE: 10% of 2,600 lines is 260 pixels, kept whole.
    for (const Case& c : {Case{480, 12, 48}, Case{2600, 12, 260}, Case{480, 0, 48}}) {
        CutEnv env;
        env.renderer().Init(640, c.height);
        env.renderer().InitViewport(1);
        RtcRecord r;
        r.duration = 1.0f;
        // The param packs the slide frames from bit 16 up and two percentages of 10 in bits 8–15
        // and 0–7; 10% of 480 lines is 48 pixels.
        r.global.keys = {At(0, {RtcMsg(MSG_RTC_BARS_IN, (c.frames << 16) | (10u << 8) | 10u)}),
                         At(30, {RtcMsg(MSG_RTC_BARS_OUT, 0)})};
        Rtc_ZHdl rtc = env.Load("Bars", r);
        RtcAgent_ZHdl a(env.runtime->NewAgent(Name_Z("RecRtc_Z"), nullptr));
        RtcPlayer_ZHdl p(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("P")));
        // Viewport 0, so the bars are measured against the renderer set up above.
        p->InitRtc(env.world, rtc, a, 0);
        p->Start();
        EXPECT_EQ(p->GetBarFrames(), c.frames);
        EXPECT_EQ(p->GetTopBar(), c.pixels) << c.height;
        EXPECT_EQ(p->GetBottomBar(), c.pixels) << c.height;
        p->Draw(&env.vp(0));
        EXPECT_FLOAT_EQ(p->GetBarAlpha(), c.frames ? 0.0f : 1.0f) << "frame 0 of a slide, or at once";
        p->Update(0.6f);                   // bars out in 0 frames: gone at once
        EXPECT_EQ(p->GetFlags() & RtcPlayer_Z::BARS_SHOWN, 0);
    }
}

// ---------------------------------------------------------------- range playback

TEST(RtcRange, ASoundToMarkPausesThenJumpsToItsMarkWhenTheSoundIsOver)
{
    CutEnv env;
    Sound_ZHdl sound = env.New<Sound_ZHdl>("Sound", "Long");
    // A sound 2.5 s long, so the pause should last about 150 frames of 1/60 s.
    sound->SetLength(2.5f);
    RtcRecord r;
    r.duration = 5.0f;
    r.bindings = {Cloned("Tpl")};
    RtcNodeTrackRecord n;
    n.binding = 0;
    // At 0.5 s a node-track message names the sound Long and the mark There.
    n.messages.keys = {At(30, {ObjectMessage(15, "Long", "There")})};
    r.nodes = {n};
    // Note 77 at 1 s lies inside the jump; the mark There sits at 4 s.
    r.global.keys = {At(60, {RtcMsg(77)}), At(240, {RtcMsg(41, 0, "There")})};
    Rtc_ZHdl rtc = env.Load("Mark", r);
    Game_Z* g = env.MakeGame();
    RecRtc_Z* agent = env.Slot(rtc);
    g->StartRtc(0, -1);
    RtcPlayer_Z* p = agent->GetPlayer();
    int frame = 0, paused = -1, resumed = -1;
    // Stops at the frame the pause ends, or after 400 frames.
    for (; frame < 400 && resumed < 0; ++frame) {
        CutEnv::Step(p, 1.0f / 60.0f);
        if (paused < 0 && (p->GetFlags() & RtcPlayer_Z::PAUSED)) paused = frame;
        if (paused >= 0 && !(p->GetFlags() & RtcPlayer_Z::PAUSED)) resumed = frame;
    }
    ASSERT_GE(paused, 0);
    EXPECT_NEAR(p->GetTime(), 4.0f, 2.0f / 60.0f) << "went on from the mark";
    EXPECT_NEAR(double(resumed - paused), 150.0, 2.0) << "2.5 s of script time";
    // The note at 1 s lay in the jump: applied while skipping.
    EXPECT_EQ(std::count(agent->global.begin(), agent->global.end(), std::pair<u32, int>{77, 1}), 1);
}

TEST(RtcRange, ASkippingPassHandsOnGlobalStreamsAndDropsNodeOnes)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 2.0f;
    r.bindings = {Cloned("Tpl")};
    // A message carrying a file is the stream case; the same one goes on both the node track and
    // the global track.
    MessageRecord stream = RtcMsg(20);
    stream.files = {"Music.WAV"};
    RtcNodeTrackRecord n;
    n.binding = 0;
    n.messages.keys = {At(30, {stream, RtcMsg(77)})};
    r.nodes = {n};
    r.global.keys = {At(30, {stream})};
    Rtc_ZHdl rtc = env.Load("Skip", r);
    Game_Z* g = env.MakeGame();
    RecRtc_Z* agent = env.Slot(rtc);
    g->StartRtc(0, -1);
    RtcPlayer_Z* p = agent->GetPlayer();
    // Ending at once passes every key while skipping: the global stream is handed on, the node
    // stream is dropped, and the plain node message still arrives.
    p->EndPlayRtc();
    EXPECT_EQ(agent->global, (std::vector<std::pair<u32, int>>{{20, 1}}));
    EXPECT_EQ(agent->node, (std::vector<std::pair<u32, int>>{{77, 1}}));
}

TEST(RtcRange, OmniColoursAreClampedAndARangeKeepsItsFirst64Messages)
{
    CutEnv env;
    Node_ZHdl lamp = env.New<Node_ZHdl>("Node", "LampTpl");
    Omni_ZHdl omni = env.New<Omni_ZHdl>("Omni", "Lamp");
    lamp->SetObject(Object_ZHdl(omni));
    RtcRecord r;
    r.duration = 1.0f;
    r.bindings = {Cloned("LampTpl")};
    RtcOmniTrackRecord o;
    o.binding = 0;
    // The components 1.3 and -0.2 lie outside 0..1 and must clamp to 1 and 0; 0.5 is checked
    // within 1e-3 after packing.
    o.color.keys = {PackCompVec3(0, {1.3f, -0.2f, 0.5f}, {}, {})};
    o.radius.keys = {{0, 7.0f, 0.0f, 0.0f}};
    r.omnis = {o};
    Rtc_ZHdl rtc = env.Load("Omni", r);
    RtcAgent_ZHdl a(env.runtime->NewAgent(Name_Z("RecRtc_Z"), nullptr));
    RecRtc_Z* agent = dynamic_cast<RecRtc_Z*>(a.GetPtr());
    RtcPlayer_ZHdl p(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("P")));
    p->InitRtc(env.world, rtc, a, -1);
    p->Start();
    EXPECT_FLOAT_EQ(omni->GetColor().x, 1.0f);
    EXPECT_FLOAT_EQ(omni->GetColor().y, 0.0f);
    EXPECT_NEAR(omni->GetColor().z, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(omni->GetRange(Omni_Z::GetTargetType()), 7.0f);

    RtcRecord m;
    m.duration = 1.0f;
    // 70 messages at one key exceed the limit of 64, so the data kit refuses the record.
    m.global.keys = {At(6, std::vector<MessageRecord>(70, RtcMsg(77)))};
    PayloadWriter w;
    EXPECT_FALSE(WriteRtc(w, "Many", m));
    // The engine meets such a record anyway (another writer): 64 kept, and said.
    PayloadWriter raw;
    // The same data written by hand: name, duration, five zero words, then the message track, so
    // the writer's limit is never checked.
    raw.Name("Many");
    raw.F32(1.0f);
    for (int i = 0; i < 5; ++i) raw.U32(0);
    WriteMessageTrack(raw, m.global);
    Rtc_ZHdl many = env.New<Rtc_ZHdl>("Rtc", "Many");
    EXPECT_FALSE(LoadBytes(*(Rtc_Z*)many, raw).failed);
    RtcPlayer_ZHdl q(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("Q")));
    q->InitRtc(env.world, many, a, -1);
    q->Start();
    agent->global.clear();
    // 0.2 s passes the key at 6, so its whole range applies and only 64 messages reach the agent.
    q->Update(0.2f);
    EXPECT_EQ(agent->global.size(), 64u);
    EXPECT_TRUE(env.Said("the first 64 are kept"));
}

TEST(RtcRange, ACharacterOverAHoleKeepsItsLightingAndFog)
{
    CutEnv env;
    Node_ZHdl tpl = env.New<Node_ZHdl>("Node", "DogTpl");
    KindLod_ZHdl lod = env.New<KindLod_ZHdl>("KindLod", "DogLod");
    LodData_ZHdl data = env.New<LodData_ZHdl>("LodData", "DogData");
    Light_ZHdl light = env.New<Light_ZHdl>("Light", "Own");
    HFog_ZHdl fog = env.New<HFog_ZHdl>("HFog", "Fog");
    RtcRecord r;
    r.duration = 1.0f;
    r.bindings = {Cloned("DogTpl")};
    RtcNodeTrackRecord n;
    n.binding = 0;
    n.position.keys = {{0, {0.0f, 5.0f, 0.0f}, {}, {}}};
    r.nodes = {n};
    Rtc_ZHdl rtc = env.Load("Hole", r);
    RtcAgent_ZHdl a(env.runtime->NewAgent(Name_Z("RecRtc_Z"), nullptr));
    RtcPlayer_ZHdl p(env.cm().NewObject(Name_Z("RtcPlayer"), Name_Z("P")));
    p->InitRtc(env.world, rtc, a, -1);
    // The clone is read before Start, so its object, data and fog can be set by hand.
    Node_Z* dog = p->GetBindings()[0].m_Node;
    ASSERT_NE(dog, nullptr);
    dog->SetObject(Object_ZHdl(lod));
    dog->SetObjectDatas(ObjectDatas_ZHdl(data));
    dog->SetFog(fog);
    p->Start();
    p->Update(0.5f);
    // Placed 5 units up with nothing below, the LOD data gets no ground node and no target light,
    // while the node keeps its own fog.
    EXPECT_FALSE(data->GetGroundNode().IsValid());
    EXPECT_FALSE(data->GetTargetLight().IsValid());
    EXPECT_EQ(dog->GetFog().GetPtr(), fog.GetPtr());
    (void)light;
}

// ---------------------------------------------------------------- agent and slots

TEST(RtcAgent_Z, ASecondStartReplaysWithoutCloningAgainAndSuspendEndsLikeEnd)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 0.2f;
    r.bindings = {Cloned("Tpl")};
    Rtc_ZHdl rtc = env.Load("Twice", r);
    Game_Z* g = env.MakeGame();
    RecRtc_Z* agent = env.Slot(rtc);
    // Called before each count of the node list.
    env.world->GetAllNodes();
    const s32 nodes = env.world->GetNodeList().GetSize();
    g->StartRtc(0, -1);
    RtcPlayer_Z* p = agent->GetPlayer();
    // Start cloned Tpl once, adding one node to the world.
    EXPECT_EQ(env.world->GetNodeList().GetSize(), nodes + 1);
    while (p->IsActive()) CutEnv::Step(p, 0.1f);
    // Restarting after the end rewinds to 0 and reuses the existing clone.
    g->StartRtc(0, -1);
    EXPECT_TRUE(p->IsActive());
    EXPECT_FLOAT_EQ(p->GetTime(), 0.0f);
    EXPECT_EQ(env.world->GetNodeList().GetSize(), nodes + 1) << "nothing cloned again";

    // Suspending while it plays ends it: the game back and 36 told as End does.
    ReceiptLog().clear();
    // Suspending while playing stops the player and the game's cut-scene.
    agent->Suspend();
    EXPECT_FALSE(p->IsActive());
    EXPECT_FALSE(g->IsRtcActive(-1));
    env.runtime->Cycle(0.0f);
    EXPECT_NE(std::find(ReceiptLog().begin(), ReceiptLog().end(), "camera:36"), ReceiptLog().end());

    // Emptying the slots shuts the cut-scene first: its clone leaves the world.
    env.gm().SetRtc(0, 0);
    env.world->GetAllNodes();
    // The node count is back to what it was before the first start.
    EXPECT_EQ(env.world->GetNodeList().GetSize(), nodes);
}

TEST(RtcSlots, AddFillsTheFirstHoleStartPicksTheViewportAndIndicesOutsideAreIgnored)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 1.0f;
    Rtc_ZHdl rtc = env.Load("Slots", r);
    // With no slots nothing is active, the game can suspend, and adding an empty resource gives
    // -1.
    Game_Z* g = env.MakeGame(0);
    EXPECT_FALSE(g->IsRtcActive(-1));
    EXPECT_TRUE(g->TryToSuspend());
    EXPECT_EQ(g->AddRtc(Rtc_ZHdl(), Name_Z("RecRtc_Z")), -1);
    // Three empty slots; slots 0 and 2 are filled next, leaving a hole at 1.
    env.gm().SetRtc(0, 3);
    env.Slot(rtc, 0);
    env.Slot(rtc, 2);
    // AddRtc fills the first hole, 1; with none left it appends, giving 3 and a size of 4.
    EXPECT_EQ(g->AddRtc(rtc, Name_Z("RecRtc_Z")), 1);
    EXPECT_EQ(g->AddRtc(rtc, Name_Z("RecRtc_Z")), 3);
    EXPECT_EQ(g->GetRtcSlots().GetSize(), 4);
    // Out of range: nothing happens, false for the queries.
    g->SetRtc(9, rtc, Name_Z("RecRtc_Z"));
    g->ShutRtc(-2);
    g->StartRtc(7, 0);
    EXPECT_FALSE(g->IsRtcActive(7));
    EXPECT_FALSE(env.gm().IsRtcActive(1, 0));
    EXPECT_EQ(env.gm().AddRtc(5, rtc, Name_Z("RecRtc_Z")), -1);
    // A class that is no cut-scene agent leaves the slot as it was.
    RtcAgent_Z* kept = g->GetRtcSlots()[0];
    g->SetRtc(0, rtc, Name_Z("RecOther_Z"));
    EXPECT_EQ((RtcAgent_Z*)g->GetRtcSlots()[0], kept);
}

TEST(RtcSlots, StartPlaysOnTheFirstViewportPlusTheNonNegativeOffsetAndSuspendsTheGame)
{
    RtcRecord r;
    r.duration = 1.0f;
    // Viewport: the game's first + max(v, 0).
    struct Case { long first, v, expected; };
    // First viewport 2 with offset -1 gives 2 + max(-1, 0) = 2; offset 1 gives 3.
    for (const Case& c : {Case{2, -1, 2}, Case{2, 1, 3}}) {
        CutEnv e;
        // Four viewports, so that both 2 and 3 exist.
        e.renderer().InitViewport(4);
        Rtc_ZHdl cut = e.Load("V", r);
        e.Run("SetGame W 1");
        Game_Z* game = e.gm().GetGame(0);
        game->Activate(c.first, 1);
        e.gm().SetRtc(0, 1);
        RecRtc_Z* a = e.Slot(cut);
        game->StartRtc(0, c.v);
        EXPECT_EQ(a->GetViewport(), c.expected);
        EXPECT_EQ(a->GetPlayer()->GetViewport(), c.expected);
        EXPECT_TRUE(game->IsRtcActive(0));
        EXPECT_FALSE(game->TryToSuspend());
        EXPECT_FALSE(game->GetObjectsGame()->IsActive()) << "the game is suspended";
    }
}

TEST(RtcCommands, SetMakesTheSlotsLoadNeedsTheResourceAndPlayCountsFromOne)
{
    CutEnv env;
    RtcRecord r;
    r.duration = 1.0f;
    Rtc_ZHdl rtc = env.Load("Intro", r);
    env.Run("SetGame W 1");
    env.Run("ActivateGame W");
    Game_Z* g = env.gm().GetGame(0);
    // SetRTC W 2 makes two empty slots.
    EXPECT_TRUE(env.Run("SetRTC W 2"));
    EXPECT_EQ(g->GetRtcSlots().GetSize(), 2);
    env.ClearText();
    // No resource named Missing is loaded, so the command prints its usage and slot 0 stays empty.
    env.Run("LoadRTC W 1 Missing");
    EXPECT_TRUE(env.SaidHelp("RtcName [AgentRtcClassName=RtcGame]"));
    EXPECT_FALSE(g->GetRtcSlots()[0].IsValid());
    // Slot index 1 is the second slot.
    env.gm().SetRtc(0, 1, rtc, Name_Z("RtcAgent_Z"));
    ASSERT_TRUE(g->GetRtcSlots()[1].IsValid());
    // PlayRTC counts from 1: 2 plays slot index 1 and leaves slot 0 idle.
    EXPECT_TRUE(env.Run("PlayRTC W 2"));
    EXPECT_TRUE(g->IsRtcActive(1));
    EXPECT_FALSE(g->IsRtcActive(0));
    // SetRTC W 0 drops every slot, and with them the active cut-scene.
    EXPECT_TRUE(env.Run("SetRTC W 0"));
    EXPECT_EQ(g->GetRtcSlots().GetSize(), 0);
    EXPECT_FALSE(g->IsRtcActive(-1));
}

} // namespace Rtc_Z_testSuite
