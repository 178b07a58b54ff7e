// BasicRtcPlayer_Z: the player of the game's cut-scene agent. It is the engine's cut-scene
// player, and when the dog (a bound level-of-detail object named "Pommet") plays in the
// cut-scene and the profile holds 2 presents or more, it puts the "DetectiveCap" on the dog's
// head bone ("POM_Head") until the cut-scene stops. Created by the class registry
// ("BasicRtcPlayer") for each BasicRtcAgent_Z, main heap; main thread only.
#pragma once
#include "Agents/RtcPlayer_Z.h"
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(BasicRtcPlayer_Z)

class BasicRtcPlayer_Z : public RtcPlayer_Z {
    REGISTRY_CLASS_Z(BasicRtcPlayer_Z, RtcPlayer_Z)
public:
    static constexpr int NB_BONE_LINKS = 4;
    static constexpr int HEAD_LINK = 3;
    static constexpr u8 MIN_PRESENTS = 2;

    struct BoneLink {
        Node_ZHdl   bone;
        f32         weight = 0.0f;
        Quat        rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

                    BasicRtcPlayer_Z() = default;
                    ~BasicRtcPlayer_Z() override;
    int             MarkHandles() override;
    void            Update(f32 dt) override;
    void            InitRtc(const World_ZHdl& world, const Rtc_ZHdl& rtc, RtcAgent_ZHdl agent, long viewport) override;
    void            Stop() override;

    u8              IsDogPresent() const            { return m_bDogPresent; }
    s32             GetDogBinding() const           { return m_nDogBinding; }
    const Agent_ZHdl& GetCapAgent() const           { return m_CapAgent; }
    s32             GetNbBoneLinks() const          { return m_nBoneLinks; }
    const BoneLink& GetBoneLink(int i) const        { return m_BoneLinks[i]; }

private:
    void            PutCapOn(Node_Z* dog);
    void            FollowHead(Node_Z* dog);

    u8              m_bDogPresent = 0;
    Agent_ZHdl      m_CapAgent;
    s32             m_nDogBinding = -1;
    BoneLink        m_BoneLinks[NB_BONE_LINKS];
    s32             m_nBoneLinks = 0;
};
