// RegMessage_Z and SkelMessage_Z: the records of the animation manager's two double-
// buffered pools (animation messages emitted by players, skeleton contacts found by the
// object driver). An agent message announcing one carries its handle, buffer index x 256
// + slot, as its float parameter. Plain records owned by the pools; main thread only.
#pragma once
#include "Anim/Animation_Z.h"
#include "Anim/KeyframerMessage_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"

class ABC_Agent;

// An animation message as emitted: the message (id, parameter, name), its key time in its
// animation, what the emitting player played on its four channels (null for an idle
// channel), the skeleton, the bone whose track carried it and the player's node.
class RegMessage_Z : public Message_Z {
public:
    static constexpr int NB_CHANNELS = 4;

    f32             m_Time = 0.0f;
    Animation_ZHdl  m_Anims[NB_CHANNELS];
    Skel_ZHdl       m_Skel;
    Node_ZHdl       m_Bone;
    Node_ZHdl       m_Node;
};

// One skeleton contact seen from the own agent against the other (next: pool index of the
// chain's next record, 0 ends it). The pointers are valid for the frame that reads them.
struct SkelMessage_Z {
    s32             m_Next = 0;
    s32             m_OtherSphere = 0;
    s32             m_OwnSphere = 0;
    u8              m_OtherActive = 0;
    u8              m_OwnActive = 0;
    Name_Z          m_OtherSphereName;
    Name_Z          m_OwnSphereName;
    Name_Z          m_OwnObjectName;
    Skel_Z*         m_pOtherSkel = nullptr;
    Skel_Z*         m_pOwnSkel = nullptr;
    Node_Z*         m_pOtherBone = nullptr;
    Node_Z*         m_pOwnBone = nullptr;
    ABC_Agent*      m_pAgent = nullptr;
};
