// Payload writer of the cut-scene resource "Rtc" (named "DB:>..._RTC.TRTC"): node, camera and
// omni tracks, the 25-byte bindings, the characters with their nested instance-data
// templates, the global message track and the duration, in the engine's order. The player
// collects at most 64 messages of one track per frame: a track whose keys within one frame
// at the slowest step (1/30 s, two key ticks) carry more is refused.
#pragma once
#include "AnimWriters.h"
#include <string>
#include <vector>

struct RtcNodeTrackRecord {
    std::string name;
    int16_t binding = 0;
    KeyframerRecord<KeyHermiteVec3> position;
    KeyframerRecord<KeyRotRecord> rotation;
    KeyframerRecord<KeyCompVec3> scale;
    MessageTrackRecord messages;
};
struct RtcCameraTrackRecord {
    std::string name;                       // camera-switch messages (38) name it
    int16_t binding = 0;
    KeyframerRecord<KeyHermiteFloat> roll, fov, farClip, nearClip;
};
struct RtcOmniTrackRecord {
    std::string name;
    int16_t binding = 0;
    KeyframerRecord<KeyCompVec3> color;
    KeyframerRecord<KeyHermiteFloat> first, radius;
};
struct RtcBindingRecord {
    std::string fatherName;                 // "": the world's root
    std::string nodeName;                   // camera targets of that name follow the node
    int32_t fatherBinding = -1;
    uint8_t inPlace = 0;
    std::string node, father, animation;    // links; "" for none
};
struct RtcPersoRecord {
    uint32_t binding = 0;
    std::string name;
    std::string object, animation;          // links; "" for none
    NestedObjectRecord instanceData;        // empty class: none
};
struct RtcRecord {
    float duration = 0.0f;
    std::vector<RtcNodeTrackRecord> nodes;
    std::vector<RtcCameraTrackRecord> cameras;
    std::vector<RtcOmniTrackRecord> omnis;
    std::vector<RtcBindingRecord> bindings;
    std::vector<RtcPersoRecord> persos;
    MessageTrackRecord global;
};

constexpr size_t RTC_MAX_RANGE_MESSAGES = 64;

// The payload; false (error says which track) when a track breaks the 64-message limit.
bool WriteRtc(PayloadWriter& w, const std::string& objectName, const RtcRecord& r, std::string* error = nullptr);
// The most messages the keys of one track carry within one frame at 1/30 s.
size_t RtcMostMessagesInRange(const MessageTrackRecord& t);
// "DB:>" + name + "_RTC.TRTC", the record name LoadRTC looks up.
std::string RtcResourceName(const std::string& name);
