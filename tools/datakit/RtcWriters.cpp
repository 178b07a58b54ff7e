/*
 * Writes a cut-scene payload, refusing it first when a track breaks the per-frame message limit.
 * WriteRtc checks every node track and the global track before it writes a single byte, so a
 * refused record leaves the writer untouched. It then writes the name, the duration and the
 * counted node, camera, omni, binding and character sections, and the global track last. Camera
 * and omni tracks carry no messages, so they are not checked.
 */
#include "RtcWriters.h"

namespace {

constexpr int RANGE_TICKS = 2;              // 1/30 s in sixtieths

void NestedRecord(PayloadWriter& w, const NestedObjectRecord& o)
{
    // An empty class name writes the no-object marker in place of class, name and payload.
    if (o.className.empty()) w.NoObject();
    else w.Object(o.className, o.objectName, o.payload);
}

bool Refuse(std::string* error, const std::string& why)
{
    // Error may be null; the caller gets false either way.
    if (error) *error = why;
    return false;
}

} // namespace

// Opens a two-tick window at each key and sums the messages of every key inside it. Because each
// pair is compared, the keys need not be sorted. Example: keys at 10 (3 messages), 12 (2) and 13
// (1) give 5 from 10 (keys 10 and 12) and 3 from 12 (keys 12 and 13), so the result is 5.
size_t RtcMostMessagesInRange(const MessageTrackRecord& t)
{
    size_t most = 0;
    for (const MessageKeyRecord& a : t.keys) {
        size_t n = 0;
        for (const MessageKeyRecord& b : t.keys)
            if (b.time >= a.time && int(b.time) <= int(a.time) + RANGE_TICKS) n += b.messages.size();
        if (n > most) most = n;
    }
    return most;
}

std::string RtcResourceName(const std::string& name) { return "DB:>" + name + "_RTC.TRTC"; }

bool WriteRtc(PayloadWriter& w, const std::string& objectName, const RtcRecord& r, std::string* error)
{
    // These checks run before any write, so a refused record leaves the writer's payload empty.
    for (size_t i = 0; i < r.nodes.size(); ++i)
        if (RtcMostMessagesInRange(r.nodes[i].messages) > RTC_MAX_RANGE_MESSAGES)
            return Refuse(error, "node track " + std::to_string(i) + " carries more than 64 messages in one frame");
    if (RtcMostMessagesInRange(r.global) > RTC_MAX_RANGE_MESSAGES)
        return Refuse(error, "the global track carries more than 64 messages in one frame");

    w.Name(objectName);
    w.F32(r.duration);
    w.U32(uint32_t(r.nodes.size()));
    for (const RtcNodeTrackRecord& t : r.nodes) {
        w.Name(t.name);
        w.S16(t.binding);
        WriteKeyframer(w, t.position);
        WriteKeyframer(w, t.rotation);
        WriteKeyframer(w, t.scale);
        WriteMessageTrack(w, t.messages);
    }
    w.U32(uint32_t(r.cameras.size()));
    for (const RtcCameraTrackRecord& t : r.cameras) {
        w.Name(t.name);
        w.S16(t.binding);
        WriteKeyframer(w, t.roll);
        WriteKeyframer(w, t.fov);
        WriteKeyframer(w, t.farClip);
        WriteKeyframer(w, t.nearClip);
    }
    w.U32(uint32_t(r.omnis.size()));
    for (const RtcOmniTrackRecord& t : r.omnis) {
        w.Name(t.name);
        w.S16(t.binding);
        WriteKeyframer(w, t.color);
        WriteKeyframer(w, t.first);
        WriteKeyframer(w, t.radius);
    }
    w.U32(uint32_t(r.bindings.size()));
    for (const RtcBindingRecord& b : r.bindings) {
        w.Name(b.fatherName);
        w.Name(b.nodeName);
        w.S32(b.fatherBinding);
        w.U8(b.inPlace);
        w.Link(b.node);
        w.Link(b.father);
        w.Link(b.animation);
    }
    w.U32(uint32_t(r.persos.size()));
    for (const RtcPersoRecord& p : r.persos) {
        w.U32(p.binding);
        w.Name(p.name);
        w.Link(p.object);
        w.Link(p.animation);
        // The character's nested instance data follows its two links.
        NestedRecord(w, p.instanceData);
    }
    WriteMessageTrack(w, r.global);
    return true;
}
