#include "Services/LipSyncManager_Z.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>

// The mouth follows the play position through the intervals (0.5, 1.0) and (1.5, 2.0): a
// sequence of positions, each switching the mouth or not.
TEST(LipSyncManager_Z, TheMouthIsOpenInsideIntervalsBothEndsIncluded)
{
    SpeechArray_Z s;
    s.Add(Speech{0.5f, 1.0f, 0});
    s.Add(Speech{1.5f, 2.0f, 0});
    struct Step { f32 t; bool open; };
    const Step steps[] = {{0.0f, false}, {0.25f, false}, {0.5f, true}, {0.75f, true}, {1.0f, true}, {1.01f, false},
                          {1.25f, false}, {1.5f, true}, {1.9f, true}, {2.0f, true}, {2.01f, false}, {3.0f, false}};
    bool open = false;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.t);
        if (LipSyncManager_Z::MustSwitch(s, st.t, open)) open = !open;
        EXPECT_EQ(open, st.open);
    }
    SpeechArray_Z none;
    EXPECT_FALSE(LipSyncManager_Z::MustSwitch(none, 0.7f, false));
}

TEST(LipSyncManager_Z, LinesThatCannotSpeakAreNotStarted)
{
    TestEngine<> env;
    LipSyncManager_Z lips;
    LipSync_ZHdl empty(env.Manager().NewObject(Name_Z("LipSync"), Name_Z("Empty")));
    LipSync_ZHdl line(env.Manager().NewObject(Name_Z("LipSync"), Name_Z("Line")));
    line->AddSpeech(0.5f, 1.0f);
    Agent_ZHdl nobody;
    EXPECT_FALSE(lips.CheckLipSync(empty, nobody));
    EXPECT_FALSE(lips.CheckLipSync(line, nobody));
    lips.PlayLipSync(3, line, nobody);
    EXPECT_FALSE(lips.GetLipTrack(3).m_bActive);
    EXPECT_EQ(lips.GetLipTrack(3).m_nChannel, -1);
    lips.PlayLipSync(-1, line, nobody);                  // out of range: nothing
    lips.PlayLipSync(32, line, nobody);
    lips.SetEnabled(0);
    lips.Update(0.1f);
    lips.StopLipSync(3);
    EXPECT_FALSE(lips.GetLipTrack(3).m_bActive);
}
