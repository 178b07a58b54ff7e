/*
 * Tests a message track that keeps, per key, a list of messages, loaded from bytes written by
 * WriteMessageTrack. LoadTrack writes a record and loads it into a fresh track, and Window asks
 * GetValue for a time window and returns the ids it gave. The tests cover inclusive and wrapping
 * windows, and the packing of message 43's four file names into one parameter through the class
 * manager's file name table. They also cover refusal of too-wide ids, too-long names and
 * impossible counts, shared name entries that are freed with the last track, and object messages
 * resolved at EndLoad and marked for the handle collector.
 */
#include "Anim/KeyframerMessage_Z.h"
#include "Anim/RegMessage_Z.h"
#include "AnimWriters.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

MessageRecord KeyMsg(uint32_t id, uint32_t param, const std::string& name = "")
{
    MessageRecord m;
    m.id = id;
    m.param = param;
    m.name = name;
    return m;
}

std::unique_ptr<KeyframerMessage_Z> LoadTrack(const MessageTrackRecord& rec, LoadResult* result = nullptr)
{
    PayloadWriter w;
    WriteMessageTrack(w, rec);
    auto t = std::make_unique<KeyframerMessage_Z>();
    LoadResult r = LoadBytes(*t, w);
    // When the load failed, the read count is compared with itself, so only a successful load must
    // consume the whole payload.
    EXPECT_EQ(r.read, r.failed ? r.read : w.Size());
    if (result) *result = r;
    return t;
}

// The ids of the messages a window gives, in order.
std::vector<u32> Window(const KeyframerMessage_Z& t, float t0, float t1, float duration, s32* count = nullptr)
{
    RegMessageArray_Z out;
    s32 n = 0;
    // GetValue appends after the n it is given and advances n; starting from 0, the ids come out
    // in window order.
    t.GetValue(t0, t1, duration, out, n, 0);
    if (count) *count = n;
    std::vector<u32> ids;
    for (s32 i = 0; i < n; ++i) ids.push_back(out[i].m_Id);
    return ids;
}

} // namespace

TEST(KeyframerMessage_Z, WindowsIncludeBothEndsAndWrap)
{
    AnimTestEnv env;
    // Keys at 0, 0.25, 0.5, 0.95 and 1.0 s; each message id tells its key.
    MessageTrackRecord rec;
    rec.keys = {{0, {KeyMsg(100, 0)}}, {15, {KeyMsg(103, 0), KeyMsg(104, 0)}}, {30, {KeyMsg(130, 0)}}, {57, {KeyMsg(157, 0)}},
                {60, {KeyMsg(160, 0)}}};
    auto t = LoadTrack(rec);
    ASSERT_EQ(t->GetNbKeys(), 5);
    struct Case { const char* name; float t0, t1; std::vector<u32> ids; };
    // When t0 > t1 the window wraps: 0.9 to the end gives 157 and 160, then 0 to 0.3 gives 100,
    // 103 and 104. The two messages of one key come in their stored order.
    const Case cases[] = {
        {"a point window on a key", 0.5f, 0.5f, {130}},
        {"both ends included", 0.25f, 0.5f, {103, 104, 130}},
        {"no key inside", 0.6f, 0.9f, {}},
        {"wrapping: the end first, then the start", 0.9f, 0.3f, {157, 160, 100, 103, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Window(*t, c.t0, c.t1, 1.0f), c.ids);
    }
    // Appends after the caller's count, with the key's time; an empty window leaves count.
    RegMessageArray_Z out;
    s32 count = 2;
    // The return value is the index of the key at 0.5, key 2. Count grows from 2 to 3, so the
    // message lands in slot 2 with that key's time.
    EXPECT_EQ(t->GetValue(0.5f, 0.5f, 1.0f, out, count, 0), 2);
    EXPECT_EQ(count, 3);
    ASSERT_GE(out.GetSize(), 3);
    EXPECT_FLOAT_EQ(out[2].m_Time, 0.5f);
    EXPECT_EQ(t->GetValue(0.6f, 0.9f, 1.0f, out, count, 0), 2);   // the last key at or before 0.9
    EXPECT_EQ(count, 3);
    // A window that lies before every key returns -1.
    EXPECT_EQ(t->GetValue(-1.0f, -0.5f, 1.0f, out, count, 0), -1);
}

TEST(KeyframerMessage_Z, MessageFortyThreePacksItsFileNames)
{
    AnimTestEnv env;
    ClassManager_Z& cm = env.Manager();
    MessageRecord ab = KeyMsg(43, 0);
    ab.files = {"Voice\\A.dsp", "Voice\\B.dsp", "", ""};
    MessageRecord gap = KeyMsg(43, 0);
    gap.files = {"Voice\\A.dsp", "", "Voice\\C.dsp", ""};
    MessageTrackRecord rec;
    rec.keys = {{0, {ab, gap}}};
    auto t = LoadTrack(rec);
    // Adding the names again in another letter case returns the ids the packed parameter must
    // hold. Each extra add is matched by a release at the end.
    const s32 a = cm.AddExtFileNameId("VOICE\\A.DSP"), b = cm.AddExtFileNameId("voice\\b.dsp");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const KeyMessage_Z& key = t->GetKey(0);
    // a goes in the low byte, b in the next byte, and 0xFF fills each unused byte.
    EXPECT_EQ(key.m_Messages[0].m_Param, 0xFFFF0000u | u32(b) << 8 | u32(a));
    EXPECT_EQ(key.m_Messages[1].m_Param, 0xFFFFFF00u | u32(a));     // C comes after a gap: dropped
    cm.ReleaseExtFileNameId(a);
    cm.ReleaseExtFileNameId(b);
}

TEST(KeyframerMessage_Z, BadFileNamesAndCountsAreRefused)
{
    AnimTestEnv env;
    ClassManager_Z& cm = env.Manager();
    // Fill the file-name table past 255 so a message 43 name gets a 9-bit id.
    for (int i = 0; i < 256; ++i) cm.AddExtFileNameId(("F" + std::to_string(i)).c_str());
    // With 256 names filling ids 0 to 255, the id for late.dsp needs 9 bits.
    MessageRecord wide = KeyMsg(43, 0);
    wide.files = {"late.dsp", "", "", ""};
    MessageRecord longName = KeyMsg(19, 0);
    // Message 19 carries one file name; 128 characters is refused, while 127 is accepted below.
    longName.files = {std::string(128, 'x')};
    MessageTrackRecord tooWide{0, {{0, {wide}}}}, tooLong{0, {{0, {longName}}}};
    struct Case { const char* name; MessageTrackRecord rec; const char* said; };
    const Case cases[] = {
        {"an id of 9 bits", tooWide, "does not fit in 8 bits"},
        {"a name of 128 characters", tooLong, "a file name of 128 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.console.Clear();
        LoadResult r;
        auto t = LoadTrack(c.rec, &r);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.failed);
        EXPECT_TRUE(env.Said(c.said));
    }
    // 127 characters fit.
    MessageRecord fits = KeyMsg(20, 0);
    fits.files = {std::string(127, 'y')};
    LoadResult r;
    auto t = LoadTrack({0, {{0, {fits}}}}, &r);
    EXPECT_TRUE(r.ok);
    // The stored name reads back in upper case, so 127 'y' become 127 'Y'.
    EXPECT_STREQ(cm.GetExtFileName(s32(t->GetKey(0).m_Messages[0].m_Param)), std::string(127, 'Y').c_str());

    // A message count the record cannot hold.
    PayloadWriter w;
    // The payload stops right after a message count of 1000, so the record cannot hold that many
    // messages.
    w.U16(0);
    w.U32(1);
    w.S16(0);
    w.U32(1000);
    KeyframerMessage_Z bad;
    r = LoadBytes(bad, w);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(env.Said("message count 1000 exceeds the record"));
}

TEST(KeyframerMessage_Z, SharedFileNamesLiveWhileAnyTrackUsesThem)
{
    AnimTestEnv env;
    ClassManager_Z& cm = env.Manager();
    MessageRecord play = KeyMsg(19, 0);
    play.files = {"Music\\Theme.wav"};
    MessageTrackRecord rec{0, {{0, {play}}}};
    auto first = LoadTrack(rec);
    auto second = LoadTrack(rec);
    // Two loads of the same name share one table id.
    const s32 id = s32(first->GetKey(0).m_Messages[0].m_Param);
    EXPECT_EQ(s32(second->GetKey(0).m_Messages[0].m_Param), id);
    first.reset();
    EXPECT_STREQ(cm.GetExtFileName(id), "MUSIC\\THEME.WAV");    // the second track still names it
    second.reset();
    // Releasing the last track that names the entry frees it.
    EXPECT_EQ(cm.GetExtFileName(id), nullptr);
    EXPECT_EQ(cm.AddExtFileNameId("other"), id);                  // the freed entry is reused
}

TEST(KeyframerMessage_Z, ObjectMessagesResolveAndKeepTheirObjects)
{
    AnimTestEnv env;
    ClassManager_Z& cm = env.Manager();
    Light_ZHdl light = env.New<Light_ZHdl>("Light", "Bark");
    MessageRecord file = KeyMsg(21, 0);
    file.files = {"Sfx\\Step.dsp"};
    // At EndLoad, message 15 resolves "Bark" to the light and message 14's missing name leaves 0.
    // Message 7 keeps its number and name, and message 21 carries a file id.
    MessageTrackRecord rec{0, {{0, {ObjectMessage(15, "Bark"), ObjectMessage(14, "Missing"), KeyMsg(7, 1234, "Tag"), file}}}};
    // Static so that the captureless root marker below can reach the track.
    static std::unique_ptr<KeyframerMessage_Z> sTrack;
    sTrack = LoadTrack(rec);
    sTrack->EndLoad();
    const DynArray_Z<Message_Z, 4>& m = sTrack->GetKey(0).m_Messages;
    EXPECT_EQ(cm.GetPtr(m[0].m_Param), (BaseObject_Z*)light);
    EXPECT_EQ(m[1].m_Param, 0u);
    EXPECT_EQ(m[2].m_Param, 1234u);
    EXPECT_EQ(m[2].m_Name, Name_Z("Tag"));
    EXPECT_EQ(cm.GetCount(light), 1);   // the track holds no reference

    // Message 15's object, reached from no other root, survives a collection; the file keeps its mark.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, [] { sTrack->MarkHandles(); });
    // With the marker set, this track acts as a root for the collection that CheckHandles runs.
    cm.CheckHandles();
    EXPECT_TRUE(light.IsValid());
    EXPECT_EQ(cm.GetPtr(m[0].m_Param), (BaseObject_Z*)light);
    EXPECT_EQ(cm.IsExtFileNameMarked(s32(m[3].m_Param)), 1);
    // The marker is cleared before the track is destroyed, so no later collection calls into it.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, nullptr);
    sTrack.reset();
}
