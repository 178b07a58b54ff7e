// TeleportVolume_Z: the agent of a trigger volume that moves the dog when it walks in, to
// another level or to another volume of the same level. Float parameter 0 is the volume's
// id, float parameter 1 the id of the volume the dog arrives at, node parameter 0 names the
// destination (a level name, or the current world's name for the same level). The target id
// lives in the mission manager across the level change. Created by the runtime's NewAgent
// (class registry, main heap); main thread only.
#pragma once
#include "Agents/VolumeAgent_Z.h"

HANDLE_CLASS_Z(TeleportVolume_Z)

class TeleportVolume_Z : public VolumeAgent_Z {
    AGENT_CLASS_Z(TeleportVolume_Z, VolumeAgent_Z)
public:
    static constexpr long SOUND_ARRIVAL = 0xFFF0002;    // common code sound 2
    static constexpr long FADE_TELEPORT = 7;            // its end runs NextView(1), then fade 8
    static constexpr long LEVEL_TOWN = 9, LEVEL_OUTRO = 8;
    static constexpr int MODE_OUTRO = 1;                // the profile's mode byte at +17

                    TeleportVolume_Z() = default;
    static void     InitClass();                   // the base's, then PlayerIn, Register
    void            Init() override;               // category 0; id -1, level -1, same world
    void            Reset() override;              // the base's, then category 0 again

    // Message 108: the dog walked in.
    int             PlayerIn(behavior_state_type call, ABC_Behavior* b);
    // Message 224: the game starts; the volume joins the mission manager's list and places
    // the dog on itself when it is the remembered target.
    int             Register(behavior_state_type call, ABC_Behavior* b);

    // The dog arrives here: on the node, facing its forward axis; a spline camera snaps.
    void            TeleportStart();
    // The teleport is over: input back, target forgotten, a spline camera released. Uses no
    // field of the volume.
    void            TeleportEnd()                   { EndTeleport(); }
    static void     EndTeleport();

    s32             GetId() const                   { return m_nVolumeId; }
    s32             GetTargetLevel() const          { return m_nTargetLevel; }
    u8              IsSameWorld() const             { return m_bSameWorld; }

private:
    void            OnPlayerIn();
    void            OnRegister();

    s32             m_nVolumeId = -1;
    s32             m_nTargetLevel = -1;
    u8              m_bSameWorld = 1;
};
