// The sample data set's dog barks: its idle animation's message 22 (at 1 s) plays the sound
// "SampleBark" through the sound service; the audio rendered frame by frame through Host.h
// (virtual clock, null sink) is silent before that time and holds the bark right after it.
#include "e2e/SampleProgram.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Ax.h"
#include "Core/ClassManager_Z.h"
#include "HostDisc.h"
#include "Services/RVLSoundManager_Z.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <utility>
#include "TestPaths.h"

namespace {

// Nothing in the sample world holds the dog's skeleton, idle animation and bark through the
// start script's handle collection yet: this sound service (a root of the collector) keeps
// them by name.
class KeepBarkSound : public RVLSoundManager_Z {
public:
    int MarkHandles() override
    {
        RVLSoundManager_Z::MarkHandles();
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (auto [name, cls] : {std::pair{"SampleDogSkel", "Skel"}, std::pair{"SampleDogIdle", "Animation"},
                                 std::pair{"SampleBark", "Sound"}})
            if (BaseObject_Z* o = cm.GetObjectByName(Name_Z(name), Name_Z(cls))) o->MarkHandles();
        if (BaseObject_Z* p = player) p->MarkHandles();
        return 1;
    }
    BaseObject_ZHdl player;
};

class SampleBark : public SampleProgramTest {};

} // namespace

TEST_F(SampleBark, TheIdleKeyPlaysTheBarkAtItsTime)
{
    ASSERT_TRUE(StartSample());
    KeepBarkSound* keep = new KeepBarkSound;
    Replace(gData.m_pSoundManager, keep);
    ASSERT_EQ(keep->Init(), 1);
    RunStartScript();
    ClassManager_Z& cm = *gData.m_pClassManager;
    Skel_ZHdl skel(cm.GetObjectByName(Name_Z("SampleDogSkel"), Name_Z("Skel")));
    Animation_ZHdl idle(cm.GetObjectByName(Name_Z("SampleDogIdle"), Name_Z("Animation")));
    ASSERT_TRUE(skel.IsValid());
    ASSERT_TRUE(idle.IsValid());
    ASSERT_NE(cm.GetObjectByName(Name_Z("SampleBark"), Name_Z("Sound")), nullptr);

    PlayAnim_ZHdl player(cm.NewObject(Name_Z("PlayAnim"), Name_Z("SampleDogPlayer")));
    ASSERT_TRUE(player.IsValid());
    keep->player = player;
    player->SetSkel(skel);
    player->SetAnim(idle, 0, false);
    player->Activate();

    // 90 frames of 1/60 s; the audio follows the clock, 32000 / 60 samples a frame.
    std::vector<s16> audio;
    u32 rendered = 0;
    for (int frame = 1; frame <= 90; ++frame) {
        Frame();
        const u32 due = u32(u64(frame) * AX_SAMPLE_RATE / 60 / AX_FRAME_SAMPLES);
        ASSERT_TRUE(HostAudioRender(due - rendered, audio));
        rendered = due;
    }
    auto loudest = [&](f32 from, f32 to) {
        int peak = 0;
        for (size_t i = size_t(from * AX_SAMPLE_RATE) * 2; i < size_t(to * AX_SAMPLE_RATE) * 2 && i < audio.size(); ++i)
            peak = std::max(peak, std::abs(int(audio[i])));
        return peak;
    };
    EXPECT_EQ(loudest(0.0f, 0.95f), 0);                 // nothing before the key
    EXPECT_GT(loudest(1.0f, 1.3f), 4000);               // the bark right after it
}
