// Mr_Tinkel: the old man of the town. His talks follow the player's progress: the first
// meeting, a reminder until three keys, a story told in two chained cut-scenes, then a later
// talk chained to one of two endings chosen by the presents. During the chained parts he and
// the dog are hidden; during an ending the music is muted and three characters lose their
// projected shadows. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Other_Z.h"

HANDLE_CLASS_Z(Mr_Tinkel)

class RtcAgent_Z;

class Mr_Tinkel : public Other_Z {
    AGENT_CLASS_Z(Mr_Tinkel, Other_Z)
public:
    static constexpr u32 ENDING_RTC_FLAGS = 10;     // as the talks, and the menu fades back in
    static constexpr long HIDDEN_PLAYER_STATE = 7;
    static constexpr u8 STORY_KEYS = 3;
    static constexpr u8 ENDING_PRESENTS = 3;

    static void     InitClass();                   // Other_Z's, then RtcPatch
    void            Init() override;               // chain step -1, saved volume 0.0
    void            Reset() override;              // Other_Z's only

    int             OtherRtcStart(behavior_state_type call, ABC_Behavior* b) override;
    int             OtherRtcEnd(behavior_state_type call, ABC_Behavior* b) override;
    void            TalkWithPlayer() override;
    // Message 110: the shadows of "Mirabine", "Pommet" and "Colimar" in the current cut-scene off.
    virtual int     RtcPatch(behavior_state_type call, ABC_Behavior* b);

    // The characters' shadows of that cut-scene agent's player turned off.
    static void     PatchShadows(RtcAgent_Z* rtc);

    s32             GetChainStep() const            { return m_nChainStep; }
    f32             GetSavedMusicVolume() const     { return m_fSavedMusicVol; }

private:
    void            OnTinkelRtcStart();
    void            OnTinkelRtcEnd();
    void            OnRtcPatch();
    // The old man and the player hidden (1) or shown (0); the player set aside when hidden.
    void            HideWithPlayer(char hide);

    s32             m_nChainStep = -1;
    f32             m_fSavedMusicVol = 0.0f;
};
