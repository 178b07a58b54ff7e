/*
 * Checks that Camera and GameObj payloads made by the data kit's writers load through the engine's
 * Load with every byte consumed, and that truncated payloads are refused without reading past
 * where they end. LoadInto copies the payload into a buffer of exactly the requested size and
 * keeps a LoadBounds_Z over it during Load. It reports how far the cursor moved and whether the
 * bounds flagged a failure. The objects come from the test environment's class manager, and Load
 * must run before EndLoad. MakeGameSeeds builds the fuzz corpus from the same writers and prefixes
 * each seed with a class selector byte.
 */
#include "GameWriters.h"
#include "RtcWriters.h"
#include "SampleSet.h"
#include "Agents/Camera_Z.h"
#include "Agents/GameObj_Z.h"
#include "Support/GameTestEnv.h"
#include "Core/LoadBounds_Z.h"
#include "Support/FuzzCorpus.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Result of one LoadInto call: the number of bytes Load consumed and whether the bounds guard
// recorded a failure.
struct Loaded {
    size_t read = 0;
    bool failed = false;
};

// Loads size bytes of the payload (all by default) from a buffer of exactly that size, so
// that ASan sees any read past it.
Loaded LoadInto(BaseObject_Z* obj, const PayloadWriter& w, size_t size = size_t(-1))
{
    // Copies min(size, payload size) bytes. The default of size_t(-1) therefore copies the whole
    // payload, while a size of 50 against a 116-byte payload copies 50.
    std::vector<uint8_t> bytes(w.Data().begin(), w.Data().begin() + std::min(size, w.Size()));
    void* cursor = bytes.data();
    // The bounds object lives through the Load call, and its IsFailed state after Load is what the
    // result reports as failed.
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    obj->Load(&cursor);
    // Even a failed load must leave the cursor at or before the end of the copied buffer.
    EXPECT_LE((uint8_t*)cursor, bytes.data() + bytes.size());
    return {size_t((uint8_t*)cursor - bytes.data()), bounds.IsFailed()};
}

// Builds a nested library entry whose payload is a complete camera payload: the default
// CameraHead, the given fov, a roll of 0 and an optional target name.
NestedObjectRecord CameraEntry(const std::string& name, float fov, const std::string& target = "")
{
    NestedObjectRecord o;
    o.className = "Camera";
    o.objectName = name;
    WriteCamera(o.payload, name, CameraHead(), {fov, 0.0f, target});
    return o;
}

// The seed corpus of fuzz/game_payloads: a class selector byte (0 "Camera", 1 "GameObj",
// 2 "Rtc"), then the payload.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeGameSeeds()
{
    // Each seed is one selector byte followed by the writer's bytes unchanged.
    auto seed = [](uint8_t selector, const PayloadWriter& w) {
        std::vector<uint8_t> out{selector};
        out.insert(out.end(), w.Data().begin(), w.Data().end());
        return out;
    };
    PayloadWriter cam, lib, bad;
    WriteCamera(cam, "SeedCam", CameraHead(), {0.6f, 0.25f, "SeedCam"});
    // The middle entry is a null object, and the first camera names itself as its target.
    WriteGameObj(lib, "SeedLib", {CameraEntry("LibCam", 1.0f, "LibCam"), NestedObjectRecord(), CameraEntry("LibCam2", 0.5f)});
    bad.Name("SeedBad");
    // The name is followed by only a count and no entries.
    bad.U32(70000);   // more objects than a library may hold
    PayloadWriter cut;
    WriteRtc(cut, "SeedCut", MakeSampleCutscene());
    return {{"camera", seed(0, cam)}, {"library", seed(1, lib)}, {"library_too_many", seed(1, bad)},
            {"cutscene", seed(2, cut)}};
}

} // namespace

TEST(GameWriters, CameraRoundTrip)
{
    GameTestEnv env;
    Node_ZHdl target = env.New<Node_ZHdl>("Node", "CamTarget");
    ObjectHeadRecord head = CameraHead();
    head.sphere = {{1.0f, 2.0f, 3.0f}, 4.5f};
    // Plain has no target. Rolled names the node created above, so it should link. Dangling names
    // a node that does not exist, so its target stays null.
    const struct {
        const char* name;
        CameraRecord rec;
        bool linked;
    } cases[] = {
        {"Plain", {0.5f, 0.0f, ""}, false},
        {"Rolled", {1.25f, -0.75f, "CamTarget"}, true},
        {"Dangling", {0.8726646f, 3.0f, "NobodyHere"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PayloadWriter w;
        WriteCamera(w, c.name, head, c.rec);
        // The expected size is the same for all three cases, even though their names and target
        // strings differ in length.
        EXPECT_EQ(w.Size(), 104u + 12u);
        Camera_ZHdl cam(env.cm().NewObject(Name_Z("Camera"), Name_Z(c.name)));
        const Loaded l = LoadInto(cam.GetPtr(), w);
        EXPECT_EQ(l.read, w.Size());
        EXPECT_FALSE(l.failed);
        // The target node is checked only after EndLoad.
        cam->EndLoad();
        EXPECT_EQ(cam->GetName(), Name_Z(c.name));
        EXPECT_EQ(cam->GetFov(), c.rec.fov);
        EXPECT_EQ(cam->GetRoll(), c.rec.roll);
        // Only the head's sphere differs from CameraHead, so the geometry type and flags are
        // CameraHead's own.
        EXPECT_EQ(cam->GetGeometryType(), 7u);
        EXPECT_EQ(cam->GetFlags(), 0x20u);
        EXPECT_EQ(cam->GetBSphere().m_Center, Vec3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(cam->GetBSphere().m_Radius, 4.5f);
        Node_Z* got = cam->GetTargetNode();
        EXPECT_EQ(got, c.linked ? target.GetPtr() : nullptr);
        // What the record does not hold keeps its default.
        EXPECT_EQ(cam->GetNearClip(), Camera_Z::DEFAULT_NEAR);
        EXPECT_EQ(cam->GetFarClip(), Camera_Z::DEFAULT_FAR);
        EXPECT_EQ(cam->GetTarget(), Vec3f(0.0f, 0.0f, -1.0f));
    }
}

TEST(GameWriters, GameObjRoundTrip)
{
    GameTestEnv env;
    // The cases are an empty library, one with a null entry between two cameras, and one with two
    // entries of the same name.
    const std::vector<std::vector<NestedObjectRecord>> libraries = {
        {},
        {CameraEntry("First", 0.1f), NestedObjectRecord(), CameraEntry("Third", 0.3f)},
        {CameraEntry("Twin", 0.4f), CameraEntry("Twin", 0.5f)},
    };
    for (size_t i = 0; i < libraries.size(); ++i) {
        SCOPED_TRACE(i);
        PayloadWriter w;
        WriteGameObj(w, "Lib", libraries[i]);
        GameObj_ZHdl lib(env.cm().NewObject(Name_Z("GameObj"), Name_Z("Lib")));
        const Loaded l = LoadInto(lib.GetPtr(), w);
        EXPECT_EQ(l.read, w.Size());
        EXPECT_FALSE(l.failed);
        // An assert rather than an expect, so that the loop below never indexes past the loaded
        // objects.
        ASSERT_EQ(lib->GetNbObjects(), s32(libraries[i].size()));
        for (size_t k = 0; k < libraries[i].size(); ++k) {
            const NestedObjectRecord& want = libraries[i][k];
            Camera_ZHdl got(lib->GetObject(s32(k)));
            // An entry with an empty class name was written as a null object and must load as an
            // invalid handle.
            if (want.className.empty()) {
                EXPECT_FALSE(lib->GetObject(s32(k)).IsValid()) << k;
                continue;
            }
            ASSERT_TRUE(got.IsValid()) << k;
            EXPECT_EQ(got->GetName(), Name_Z(want.objectName.c_str())) << k;
        }
        EXPECT_FALSE(lib->GetObjectByName(Name_Z("Nothing")).IsValid());
    }
    // The lookup skips the null entry and gives the first of two names.
    PayloadWriter w;
    WriteGameObj(w, "Lib", libraries[1]);
    GameObj_ZHdl lib(env.cm().NewObject(Name_Z("GameObj"), Name_Z("Lib")));
    LoadInto(lib.GetPtr(), w);
    // Third sits at index 2, after the null entry at index 1.
    EXPECT_EQ(Camera_ZHdl(lib->GetObjectByName(Name_Z("Third")))->GetFov(), 0.3f);
    PayloadWriter twins;
    WriteGameObj(twins, "Twins", libraries[2]);
    GameObj_ZHdl two(env.cm().NewObject(Name_Z("GameObj"), Name_Z("Twins")));
    LoadInto(two.GetPtr(), twins);
    // Of the two Twin entries, the first has fov 0.4 and the second 0.5, so 0.4 shows the first
    // match wins.
    EXPECT_EQ(Camera_ZHdl(two->GetObjectByName(Name_Z("Twin")))->GetFov(), 0.4f);
}

TEST(GameWriters, ShortRecordsAreRefusedWithinTheirBounds)
{
    GameTestEnv env;
    PayloadWriter cam, lib;
    WriteCamera(cam, "Cut", CameraHead(), {0.7f, 0.1f, "Cut"});
    WriteGameObj(lib, "CutLib", {CameraEntry("A", 0.2f), NestedObjectRecord(), CameraEntry("B", 0.3f)});
    const struct {
        const char* cls;
        const PayloadWriter* payload;
    } kinds[] = {{"Camera", &cam}, {"GameObj", &lib}};
    for (const auto& k : kinds) {
        // Cut inside the name, the head, the fields, a nested object.
        for (size_t size : {size_t(0), size_t(3), size_t(50), k.payload->Size() - 5, k.payload->Size() - 1}) {
            SCOPED_TRACE(std::string(k.cls) + " cut to " + std::to_string(size));
            BaseObject_ZHdl obj = env.cm().NewObject(Name_Z(k.cls), Name_Z("Cut"));
            const Loaded l = LoadInto(obj.GetPtr(), *k.payload, size);
            EXPECT_TRUE(l.failed);
            // A refused load still may not report having consumed more bytes than the buffer held.
            EXPECT_LE(l.read, size);
        }
    }
    // A count the record cannot hold is refused before anything is made.
    PayloadWriter many;
    many.Name("Many");
    // A count of 1000 is followed by a single null entry, so the record is far shorter than the
    // count requires.
    many.U32(1000);
    many.NoObject();
    GameObj_ZHdl g(env.cm().NewObject(Name_Z("GameObj"), Name_Z("Many")));
    const Loaded l = LoadInto(g.GetPtr(), many);
    EXPECT_TRUE(l.failed);
    // No objects are kept and the malformed-record message is logged.
    EXPECT_EQ(g->GetNbObjects(), 0);
    EXPECT_TRUE(env.Said("Object library : malformed record"));
}

TEST(GameWriters, FuzzSeedCorpusIsWhatTheWritersWrite)
{
    ExpectCorpusIsWritten("game_payloads", MakeGameSeeds());
}
