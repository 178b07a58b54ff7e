/*
 * Builds the seed corpus for fuzz/anim from the data kit's animation writers and checks it with
 * ExpectCorpusIsWritten, alongside two direct tests of LinkBones and of rotation-key packing. Each
 * seed is a named byte string of records, and each record is a selector byte, a big-endian u16
 * length and a payload made by WriteSkel, WriteAnimation, WritePoints, WriteKeyframer or
 * WriteMessageTrack. MakeSeeds builds four seeds: the sample dog, every key-framer kind, a dressed
 * skeleton with an animation and points, and records the readers refuse. Skeleton bones must go
 * through LinkBones, and rotation keys through ComputeRotOmegas, before they are written.
 */
#include "AnimWriters.h"
#include "Support/FuzzCorpus.h"
#include "SampleSet.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The seed corpus of fuzz/anim: records as selector byte, u16 length, payload. The
// selectors are those of fuzz/anim_fuzz.cpp.
enum : uint8_t {
    // The values count up from 0 in this order, so SEL_ANIMATION is 0 and SEL_MESSAGES is 12;
    // inserting or reordering a name shifts the selector byte of every seed record.
    SEL_ANIMATION, SEL_SKEL, SEL_POINTS, SEL_FLOAT, SEL_VEC3F, SEL_VEC3F_COMP, SEL_ROT, SEL_FLOAT_LINEAR,
    SEL_VEC2F_LINEAR, SEL_VEC3F_LINEAR, SEL_FLAG, SEL_HDL, SEL_MESSAGES
};

// The length goes high byte first, so a 300-byte payload is framed as selector, 0x01, 0x2C, then
// its 300 bytes.
void AppendRecord(std::vector<uint8_t>& out, uint8_t selector, const PayloadWriter& payload)
{
    out.push_back(selector);
    out.push_back(uint8_t(payload.Size() >> 8));
    out.push_back(uint8_t(payload.Size()));
    out.insert(out.end(), payload.Data().begin(), payload.Data().end());
}

// Gives each key-framer record its own writer, so the result can be passed straight to
// AppendRecord.
template <class Rec> PayloadWriter Keyframer(const Rec& rec)
{
    PayloadWriter w;
    WriteKeyframer(w, rec);
    return w;
}

// With dataHead set, the payload starts with WriteObjectDataHead and an empty list; otherwise it
// holds only the object's name.
NestedObjectRecord Nested(const char* cls, const char* name, bool dataHead)
{
    NestedObjectRecord o;
    o.className = cls;
    o.objectName = name;
    if (dataHead) WriteObjectDataHead(o.payload, name, {});
    else o.payload.Name(name);
    return o;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    // A default SceneVec3 used for the PackCompVec3 arguments that these keys leave at zero.
    const SceneVec3 zero;

    // The sample dog: its skeleton, then its animation.
    {
        PayloadWriter skel, anim;
        WriteSkel(skel, "SampleDogSkel", MakeSampleDogSkel());
        WriteAnimation(anim, "SampleDogIdle", MakeSampleDogIdle());
        std::vector<uint8_t> bytes;
        AppendRecord(bytes, SEL_SKEL, skel);
        AppendRecord(bytes, SEL_ANIMATION, anim);
        seeds.push_back({"sample_dog", bytes});
    }

    // Every key-framer kind and a message track with file names.
    {
        std::vector<uint8_t> bytes;
        // The first key sets all four fields; the second sets only frame and value and leaves the
        // rest at their defaults.
        AppendRecord(bytes, SEL_FLOAT, Keyframer(KeyframerRecord<KeyHermiteFloat>{1, {{0, 0.0f, 0.0f, 1.0f}, {60, 1.0f}}}));
        AppendRecord(bytes, SEL_VEC3F, Keyframer(KeyframerRecord<KeyHermiteVec3>{3, {{0, {1, 2, 3}, {}, {}}, {30, {4, 5, 6}, {}, {}}}}));
        AppendRecord(bytes, SEL_VEC3F_COMP,
                     Keyframer(KeyframerRecord<KeyCompVec3>{1, {PackCompVec3(0, {1, 0, 0}, {0.5f, 0, 0}, zero),
                                                                PackCompVec3(45, {0, 1, 0}, zero, zero)}}));
        std::vector<KeyRotRecord> rot = {PackRot(0, {1, 0, 0, 0}), PackRot(30, {0, 1, 0, 0}), PackRot(60, {-1, 0, 0, 0})};
        // Runs after all three keys are packed, because each key's omega comes from that key and
        // the one after it; the last key keeps omega 0.
        ComputeRotOmegas(rot);
        AppendRecord(bytes, SEL_ROT, Keyframer(KeyframerRecord<KeyRotRecord>{1, rot}));
        AppendRecord(bytes, SEL_FLOAT_LINEAR, Keyframer(KeyframerRecord<KeyLinearFloat>{1, {{0, 0.5f}, {20, 2.0f}}}));
        AppendRecord(bytes, SEL_VEC2F_LINEAR, Keyframer(KeyframerRecord<KeyLinearVec2>{1, {{0, {0, 1}}, {60, {1, 0}}}}));
        AppendRecord(bytes, SEL_VEC3F_LINEAR, Keyframer(KeyframerRecord<KeyLinearVec3>{3, {{10, {1, 1, 1}}}}));
        AppendRecord(bytes, SEL_FLAG, Keyframer(KeyframerRecord<KeyFlagRecord>{1, {{0, 1}, {30, 6}}}));
        // The empty handle name at frame 30 puts an empty string into the corpus.
        AppendRecord(bytes, SEL_HDL, Keyframer(KeyframerRecord<KeyHandleRecord>{1, {{0, "SampleDogIdle"}, {30, ""}}}));
        // The voices message has an empty name in its third slot between non-empty ones.
        MessageRecord file{19, 0, {"Music\\Theme.wav"}, ""}, voices{43, 0, {"A.dsp", "B.dsp", "", "D.dsp"}, ""};
        MessageTrackRecord messages{0, {{0, {file}}, {30, {voices, ObjectMessage(22, "Bark")}}, {60, {{7, 5, {}, "Tag"}}}}};
        PayloadWriter m;
        WriteMessageTrack(m, messages);
        AppendRecord(bytes, SEL_MESSAGES, m);
        seeds.push_back({"keyframers", bytes});
    }

    // A skeleton with pieces, materials and spheres, an animation of every track kind on it,
    // and a point array.
    {
        SkelRecord s;
        for (const char* bone : {"SOL", "MOVE", "TETE", "QUEUE"}) {
            BoneRecord b;
            b.name = bone;
            // SOL is the root, MOVE hangs from SOL, and TETE and QUEUE both hang from MOVE.
            b.father = std::string(bone) == "SOL" ? "" : (std::string(bone) == "MOVE" ? "SOL" : "MOVE");
            b.translation = {0.0f, 0.5f, 0.0f};
            s.bones.push_back(b);
        }
        // LinkBones resolves fathers by name across the whole list, so it runs only after every
        // bone has been pushed.
        LinkBones(s.bones);
        s.root = "SOL";
        s.materials = {Nested("Material", "SKIN", false), Nested("Material", "FUR", false)};
        // Each of the three sphere groups gets one sphere, tied to a bone and given a name.
        s.spheres[0] = {{{{0, 0, 0}, 0.5f}, "MOVE", "BODY"}};
        s.spheres[1] = {{{{0, 0, 0}, 0.2f}, "TETE", "HEAD"}};
        s.spheres[2] = {{{{0, 0, 0}, 0.5f}, "SOL", "SHADOW"}};
        s.otherDatas = {Nested("MeshData", "HIDE_01", true), Nested("MeshData", "COLLAR", true)};
        s.boneLists = {{"TETE"}, {"MOVE", "QUEUE"}};
        PayloadWriter skel;
        WriteSkel(skel, "Dressed", s);

        AnimationRecord a;
        a.duration = 1.0f;
        a.flags = 0x2;
        MeshTrackRecord mesh;
        mesh.name = "HIDE_01";
        // Visibility goes from 1 at frame 0 to -1 at frame 60.
        mesh.visibility.keys = {{0, 1.0f}, {60, -1.0f}};
        NodeTrackRecord node;
        node.name = "QUEUE";
        node.position.keys = {PackCompVec3(0, {0, 0.5f, 0}, zero, zero), PackCompVec3(60, {0, 1, 0}, zero, zero)};
        node.scale.keys = {PackCompVec3(0, {1, 1, 1}, zero, zero)};
        node.messages.keys = {{30, {{23, 0, {}, "QUEUE"}}}};
        MaterialTrackRecord mat;
        mat.name = "FUR";
        mat.floats[0].keys = {{0, 0.0f}, {60, 1.0f}};
        mat.opacity.keys = {{0, 1.0f}};
        a.meshes = {mesh};
        a.nodes = {node};
        a.materials = {mat};
        PayloadWriter anim;
        WriteAnimation(anim, "Wag", a);

        PointsRecord p;
        p.head.kind = 6;
        p.points = {{0, 0, 0}, {1, 2, 3}};
        PayloadWriter points;
        WritePoints(points, "Cloud", p);
        std::vector<uint8_t> bytes;
        AppendRecord(bytes, SEL_SKEL, skel);
        AppendRecord(bytes, SEL_ANIMATION, anim);
        AppendRecord(bytes, SEL_POINTS, points);
        seeds.push_back({"dressed_skeleton", bytes});
    }

    // Records the readers refuse: a bone loop, a cut animation, a file name of 128 characters.
    {
        SkelRecord loop = MakeSampleDogSkel();
        // The first bone is given TETE as its father, producing the bone loop that the comment
        // above names.
        loop.bones[0].father = "TETE";
        PayloadWriter skel, anim, m;
        WriteSkel(skel, "Loop", loop);
        WriteAnimation(anim, "Cut", MakeSampleDogIdle());
        // Dropping the last 9 bytes leaves the animation payload short, so the reader runs out
        // partway through.
        std::vector<uint8_t> cut(anim.Data().begin(), anim.Data().end() - 9);
        PayloadWriter cutAnim;
        cutAnim.Bytes(cut.data(), cut.size());
        // A file name of 128 'n' characters.
        WriteMessageTrack(m, {0, {{0, {{20, 0, {std::string(128, 'n')}, ""}}}}});
        std::vector<uint8_t> bytes;
        AppendRecord(bytes, SEL_SKEL, skel);
        AppendRecord(bytes, SEL_ANIMATION, cutAnim);
        AppendRecord(bytes, SEL_MESSAGES, m);
        seeds.push_back({"refused", bytes});
    }
    return seeds;
}

} // namespace

TEST(AnimWriters, LinkBonesGivesSonsInRecordOrder)
{
    std::vector<BoneRecord> bones(4);
    const char* names[] = {"R", "A", "B", "C"};
    const char* fathers[] = {"", "R", "R", "A"};
    for (int i = 0; i < 4; ++i) {
        bones[size_t(i)].name = names[i];
        bones[size_t(i)].father = fathers[i];
        // Each bone moves 1 along x and i along y, so C ends up at R (1,0) + A (1,1) + C (1,3) =
        // (3,4), which indices 12 and 13 of world check.
        bones[size_t(i)].translation = {1.0f, float(i), 0.0f};
    }
    LinkBones(bones);
    EXPECT_EQ(bones[0].headSon, "A");
    EXPECT_EQ(bones[1].nextBrother, "B");
    EXPECT_EQ(bones[2].prevBrother, "A");
    EXPECT_EQ(bones[1].headSon, "C");
    EXPECT_EQ(bones[3].world[12], 3.0f);    // C at R + A + C
    EXPECT_EQ(bones[3].world[13], 4.0f);
}

TEST(AnimWriters, RotationKeysPackAndFindTheirOmegas)
{
    std::vector<KeyRotRecord> keys = {PackRot(0, {1, 0, 0, 0}), PackRot(30, {-0.5f, 0.5f, -0.5f, 0.5f})};
    // A component of 1.0 packs to 2000 << 4 = 32000, and 0.5 to 16000; the first input value ends
    // up in xyzw[3] and the second in xyzw[0].
    EXPECT_EQ(keys[0].xyzw[3], int16_t(2000 << 4));
    EXPECT_EQ(keys[1].xyzw[0], int16_t(1000 << 4));
    EXPECT_EQ(keys[1].xyzw[3], int16_t(-1000 * 16));
    ComputeRotOmegas(keys);
    EXPECT_NEAR(keys[0].omega, 6.2831855f + 1.0471976f, 1e-5f);   // dot -0.5: across, 60 degrees
    EXPECT_NEAR(keys[0].invSinOmega, 1.0f / std::sin(1.0471976f), 1e-5f);
    // The last key has no next key, so its omega stays 0.
    EXPECT_EQ(keys[1].omega, 0.0f);
}

TEST(AnimWriters, FuzzSeedCorpusIsWhatTheWritersWrite)
{
    // Writes the seed files or compares against them, depending on POMMET_WRITE_CORPUS.
    ExpectCorpusIsWritten("anim", MakeSeeds());
}
