// Payload writers of the animation resources: every key-framer record (Hermite, linear,
// step, compressed vectors and rotations, handle keys), the message track with its file
// names, "Animation", "Points" and "Skel". Key records are written field by field as the
// engine reads them (big-endian, the padding bytes zero); compressed keys take their raw
// s16 fields, with helpers that pack floats the engine's way.
#pragma once
#include "RecordWriters.h"
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

struct SceneVec2 { float x = 0.0f, y = 0.0f; };

// ---- Keys -------------------------------------------------------------------------------

struct KeyHermiteFloat { int16_t time = 0; float value = 0.0f, tgtIn = 0.0f, tgtOut = 0.0f; };
struct KeyHermiteVec3 { int16_t time = 0; SceneVec3 value, tgtIn, tgtOut; };
struct KeyCompVec3 {                        // s16 fields, x 0.001 in the engine
    int16_t time = 0;
    std::array<int16_t, 3> value{}, tgtIn{}, tgtOut{};
};
struct KeyRotRecord {                       // quaternion as signed 12-bit values in the top bits
    int16_t time = 0;
    std::array<int16_t, 4> xyzw{};
    float   omega = 0.0f, invSinOmega = 0.0f;
};
struct KeyLinearFloat { int16_t time = 0; float value = 0.0f; };
struct KeyLinearVec2 { int16_t time = 0; SceneVec2 value; };
struct KeyLinearVec3 { int16_t time = 0; SceneVec3 value; };
struct KeyFlagRecord { int16_t time = 0; uint32_t flags = 0; };
struct KeyHandleRecord { int16_t time = 0; std::string object; };     // "" gives id 0

// The engine's packing: values x1000 truncated, tangents clamped to [0, 32] first.
KeyCompVec3 PackCompVec3(int16_t time, const SceneVec3& value, const SceneVec3& tgtIn, const SceneVec3& tgtOut);
// x2000 truncated into the top 12 bits; omega and one over its sine left 0.
KeyRotRecord PackRot(int16_t time, const SceneQuat& q);
// Every segment's omega and one over its sine from the packed quaternions (the engine's
// rule: a negative dot product stores 2 pi + the angle toward the negated next key).
void ComputeRotOmegas(std::vector<KeyRotRecord>& keys);

template <class K> struct KeyframerRecord {
    uint16_t flags = 1;
    std::vector<K> keys;
};

void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyHermiteFloat>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyHermiteVec3>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyCompVec3>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyRotRecord>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyLinearFloat>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyLinearVec2>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyLinearVec3>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyFlagRecord>& k);
void WriteKeyframer(PayloadWriter& w, const KeyframerRecord<KeyHandleRecord>& k);

// ---- Message track ----------------------------------------------------------------------

struct MessageRecord {
    uint32_t id = 0;
    uint32_t param = 0;                     // an object id for 14 .. 39 (see ObjectParam)
    std::vector<std::string> files;         // one name for ids 19 to 21, four for 43
    std::string name;                       // "" gives 0
};
MessageRecord ObjectMessage(uint32_t id, const std::string& object, const std::string& name = "");
struct MessageKeyRecord {
    int16_t time = 0;
    std::vector<MessageRecord> messages;
};
struct MessageTrackRecord {
    uint16_t flags = 0;
    std::vector<MessageKeyRecord> keys;
};
void WriteMessageTrack(PayloadWriter& w, const MessageTrackRecord& t);

// ---- Animation --------------------------------------------------------------------------

struct NodeTrackRecord {
    std::string name;                       // the bone
    int16_t id = -1;                        // replaced by the global id after loading
    KeyframerRecord<KeyCompVec3> position;
    KeyframerRecord<KeyRotRecord> rotation;
    KeyframerRecord<KeyCompVec3> scale;
    MessageTrackRecord messages;
};
struct MeshTrackRecord {
    std::string name;                       // the piece
    int16_t id = -1;
    KeyframerRecord<KeyHermiteFloat> visibility;
};
struct MaterialTrackRecord {
    std::string name;
    int16_t id = -1;
    std::array<KeyframerRecord<KeyHermiteFloat>, 5> floats;    // offset u, v, scale u, v, rotation
    KeyframerRecord<KeyCompVec3> color, color2;
    KeyframerRecord<KeyHermiteFloat> opacity;
};
struct AnimationRecord {
    float   duration = 0.0f;
    uint16_t flags = 0;                     // 0x1 loop, 0x2 no smoothing
    std::vector<MeshTrackRecord> meshes;
    std::vector<NodeTrackRecord> nodes;
    std::vector<MaterialTrackRecord> materials;
};
void WriteAnimation(PayloadWriter& w, const std::string& objectName, const AnimationRecord& a);

// ---- Points and skeletons ---------------------------------------------------------------

struct PointsRecord {
    ObjectHeadRecord head;
    std::vector<SceneVec3> points;
};
void WritePoints(PayloadWriter& w, const std::string& objectName, const PointsRecord& p);

struct BoneRecord {
    std::string name;
    std::string father, headSon, nextBrother, prevBrother;     // bone names; "" for none
    NestedObjectRecord userDefine;
    SceneVec3   translation;
    uint32_t    beside = 0;                 // the 4 bytes after the translation
    SceneQuat   rotation;
    SceneVec3   scale{1.0f, 1.0f, 1.0f};
    SceneMat3   rotInWorld = SceneIdentity3();
    SceneMat3   invRotInWorld = SceneIdentity3();
    SceneMat4   world = SceneIdentity4();
};
struct SphereColRecord {
    SceneSphere sphere;
    std::string bone, name;
};
struct SkelRecord {
    ObjectDataHeadRecord head{0, {{0.0f, 0.0f, 0.0f}, 1.0f}};
    std::vector<BoneRecord> bones;
    std::string root;
    std::vector<NestedObjectRecord> materials;
    std::array<std::vector<SphereColRecord>, 3> spheres;
    std::vector<NestedObjectRecord> otherDatas;
    std::vector<std::vector<std::string>> boneLists;            // one per other data
};
// Fills every bone's head son and brothers from its father, sons in record order, and its
// world matrix from the translations (rotations and scales taken as identity).
void LinkBones(std::vector<BoneRecord>& bones);
void WriteSkel(PayloadWriter& w, const std::string& objectName, const SkelRecord& s);

// ---- Dynamic bones ----------------------------------------------------------------------

// The property lines of a dynamic bone (DYN0 .. DYN15) in its user text, as percentages
// (written as given, the engine limits them to 0..100); no value writes no line (the
// engine keeps 1.0).
struct DynBoneRecord {
    std::optional<int> xFilter, yFilter, tension;
};
// "[DYN_XFILTER n;DYN_YFILTER n;DYN_TENSION n]" with the lines asked for; "" when none.
std::string DynBoneText(const DynBoneRecord& d);
// The bone's nested "UserDefine" record of that text (no object when there is no line).
NestedObjectRecord DynBoneUserDefine(const std::string& objectName, const DynBoneRecord& d);

// ---- Material animation -----------------------------------------------------------------

struct MaterialAnimRecord {
    uint8_t playFlags = 0;                  // 0x4 play once, 0x8 no replay, 0x10 start on reset
    float   duration = 0.0f;
    KeyframerRecord<KeyHandleRecord> bitmaps{1, {}};
    KeyframerRecord<KeyLinearVec2> offset{2, {}}, scale{2, {}};
    KeyframerRecord<KeyLinearFloat> rotation{2, {}};
    KeyframerRecord<KeyLinearVec3> color1{2, {}}, color2{2, {}};
    KeyframerRecord<KeyLinearFloat> opacity{2, {}};
    std::array<KeyframerRecord<KeyFlagRecord>, 3> flags;
    std::string material;                   // the animated material
};
void WriteMaterialAnim(PayloadWriter& w, const std::string& objectName, const MaterialAnimRecord& m);

// ---- World animation frames -------------------------------------------------------------

struct FollowKeyRecord {
    std::string spline;                     // a node whose object is a spline
    float   xFlag = 0.0f, yFlag = 0.0f, zFlag = 0.0f;
    uint8_t orient = 0;
    float   lookAhead = 0.0f;
};
struct StartStopOrderRecord {
    std::string target;                     // an AnimFrame object
    uint32_t action = 1;                    // 0 stop, 1 start, 2 pause
};
struct StartStopKeyRecord {
    int16_t time = 0;                       // sixtieths of a second
    std::vector<StartStopOrderRecord> orders;
};
struct AnimFrameRecord {
    std::string node;
    float   duration = 0.0f;
    KeyframerRecord<KeyCompVec3> position;
    KeyframerRecord<KeyRotRecord> rotation;
    KeyframerRecord<KeyCompVec3> scale;
    KeyframerRecord<KeyHermiteFloat> progress;
    KeyframerRecord<KeyLinearVec3> color{2, {}}, ambient{2, {}};
    MessageTrackRecord notes;
    std::vector<FollowKeyRecord> follow;
    std::vector<StartStopKeyRecord> startStop;
    uint16_t flags = 0;                     // 0x8 play once, 0x10 no replay, 0x40 starts at reset ...
    float   time = 0.0f, delay = 0.0f, previous = 0.0f;
};
void WriteAnimFrame(PayloadWriter& w, const std::string& objectName, const AnimFrameRecord& a);
