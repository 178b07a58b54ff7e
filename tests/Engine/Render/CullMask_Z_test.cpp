/*
 * Tests cull masks and occluders. A CullMask_Z takes a four-point outline from the first zone of
 * its path record. CalcFrustrum builds planes around the pyramid from the camera through that
 * outline, and spheres lying wholly inside it beyond the mask's depth are hidden. The unit tests
 * drive CalcFrustrum and IsObjectInFrustrum directly with a hand-set world-to-camera matrix.
 * MaskScene instead loads a world listing the masks, hangs MaskedObject_Z meshes under its root
 * and draws viewport 0, so the tags in gMaskDrawn show which objects survived culling.
 */
#include "Support/RendererTestEnv.h"
#include "Support/PathTestEnv.h"
#include "Render/CullMask_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Frustrum_Z.h"
#include "Render/Occluder_Z.h"
#include "Render/Viewport_Z.h"
#include "SceneWriters.h"
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<SceneVec3> Wall(float half, float z)
{
    // The corners go round the square in order at depth z, and the mask's outline is built from
    // them.
    return {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
}

CullMask_ZHdl LoadMask(SceneTestEnv& env, const char* name, const std::vector<SceneVec3>& corners, const SceneSphere& sphere)
{
    // One zone with the given corners, under a cull-mask path head that carries the bounding
    // sphere.
    PayloadWriter w;
    WriteCullMask(w, name, PathHead(KIND_CULLMASK, sphere), OneZone(corners, 0.0f));
    return LoadPath<CullMask_ZHdl>(env, "CullMask", name, w);
}

// Camera space from a world-to-camera matrix: rows are the images of x, y, z, then the move.
Mat4x4 WorldToCamera(const Vec3f& x, const Vec3f& y, const Vec3f& z, const Vec3f& t)
{
    Mat4x4 m;
    const Vec3f rows[4] = {x, y, z, t};
    for (int i = 0; i < 4; ++i) {
        m.m[i][0] = rows[i].x;
        m.m[i][1] = rows[i].y;
        m.m[i][2] = rows[i].z;
        m.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return m;
}

// Status texts shown on the console, by channel.
class MaskStatusConsole : public CaptureConsole {
public:
    void DisplayStatus(u32 channel, const char* text) override { m_Status.push_back({channel, text}); }
    std::vector<std::pair<u32, std::string>> m_Status;
};

// Filled by MaskedObject_Z::Draw and cleared before each draw, so it lists one frame's objects.
std::vector<std::string> gMaskDrawn;

class MaskedObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(MaskedObject_Z, Object_Z)
public:
    // Marked as a mesh so the world draw hands it to Draw.
    MaskedObject_Z() { m_Type = OBJECT_MESH; }
    void Draw(DrawInfo_Z&, ObjectDatas_Z*) override { gMaskDrawn.push_back(m_Tag); }
    std::string m_Tag;
};
HANDLE_CLASS_Z(MaskedObject_Z)

struct MaskSpec {
    const char* name;
    float half, z;      // a square wall of that half size across z
};

// A loaded world listing the cull masks (loaded first), drawn by viewport 0 from a camera 40
// units back on -z looking along +z.
struct MaskScene {
    RendererTestEnv env;
    MaskStatusConsole status;
    Console_Z* previousConsole;
    RVLRenderer_Z* renderer;
    std::vector<CullMask_ZHdl> maskHandles;
    World_ZHdl world;

    explicit MaskScene(const std::vector<MaskSpec>& masks)
    {
        SceneTestEnv& s = env.Scene();
        // The global console is swapped for the status recorder and restored in the destructor.
        previousConsole = gData.m_pConsole;
        gData.m_pConsole = &status;
        // The masks are loaded before the world so the names in rec.cullMasks find them when the
        // world loads.
        for (const MaskSpec& m : masks)
            maskHandles.push_back(LoadMask(s, m.name, Wall(m.half, m.z), {{0.0f, 0.0f, m.z}, m.half * 1.5f}));
        s.Manager().Register<MaskedObject_Z>("MaskedObject", "Object");
        renderer = env.MakeRenderer();
        renderer->InitViewport(1);
        Node_ZHdl root = s.NewNode("Root");
        WorldRecord rec;
        rec.displayGrid = rec.omniGrid = rec.collisionGrid = GridBuilder(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4).Record();
        rec.nodes = {"Root"};
        rec.root = "Root";
        for (const MaskSpec& m : masks) rec.cullMasks.push_back(m.name);
        PayloadWriter w;
        WriteWorld(w, "MaskWorld", rec);
        world = LoadPath<World_ZHdl>(s, "World", "MaskWorld", w);
        // EndLoad and then AfterEndLoad finish the world's links before the root is initialised
        // and a camera is attached.
        world->EndLoad();
        world->AfterEndLoad();
        root->InitNode();
        Node_ZHdl camera = env.CameraNode("Cam", Vec3f(0.0f, 0.0f, -40.0f));
        renderer->GetViewport(0)->SetCamera(camera);
        renderer->GetViewport(0)->SetWorld(world);
        gMaskDrawn.clear();
    }
    ~MaskScene() { gData.m_pConsole = previousConsole; }

    void Object(const char* tag, const Vec3f& t, f32 radius)
    {
        SceneTestEnv& s = env.Scene();
        // Each object hangs from the world root at t. Its sphere is centred on the node, and
        // NODE_OBJECT_CHANGED tells the node its object was replaced.
        Node_ZHdl n = s.NodeAt(tag, t, world->GetRoot());
        MaskedObject_ZHdl o = s.Manager().NewObject(Name_Z("MaskedObject"), Name_Z(tag));
        o->m_Tag = tag;
        o->GetBSphere() = Sphere_Z(VEC3F_NULL, radius);
        n->SetObject(o);
        n->Changed(NODE_OBJECT_CHANGED);
    }
    std::vector<std::string> Draw()
    {
        // Update and GetAllNodes refresh the world's nodes before the draw, and the list is
        // cleared so it holds only this frame.
        world->Update(0.0f);
        world->GetAllNodes();
        gMaskDrawn.clear();
        renderer->Draw(0);
        return gMaskDrawn;
    }
    bool Drew(const std::string& tag) const
    {
        for (const std::string& d : gMaskDrawn)
            if (d == tag) return true;
        return false;
    }
};

} // namespace

TEST(CullMask_Z, TheOutlineComesFromTheFirstZonesFourSegments)
{
    SceneTestEnv env;
    CullMask_ZHdl m = LoadMask(env, "M", Wall(1.0f, 5.0f), {{0, 0, 5}, 1.5f});
    EXPECT_EQ(m->GetGeometryType(), OBJECT_CULLMASK);
    ASSERT_TRUE(m->HasOutline());
    // The outline indexes the four corners in order, 0 to 3.
    EXPECT_EQ(m->GetOutline()[0], 0);
    EXPECT_EQ(m->GetOutline()[3], 3);
    EXPECT_EQ(m->GetPlanes().GetSize(), CullMask_Z::NB_PLANES);
    // A mask is not in view until a draw has tested it.
    EXPECT_FALSE(m->IsInView());
}

TEST(CullMask_Z, HidesOnlySpheresWhollyInsideThePyramidAndBeyondTheMask)
{
    SceneTestEnv env;
    CullMask_ZHdl m = LoadMask(env, "M", Wall(1.0f, 5.0f), {{0, 0, 5}, 1.5f});
    DrawInfo_Z info;
    info.m_WorldToCamera.SetIdentity();
    // With an identity camera the mask sits 5 units ahead, which becomes its depth.
    m->CalcFrustrum(info);
    EXPECT_EQ(m->GetDepth(), 5.0f);
    EXPECT_GT(m->GetPlanes()[0].d, 0.0f);   // the camera on the positive side
    // The pyramid's half width is z / 5, so 2 at z = 10 and 4 at z = 20. A radius 0.5 sphere at x
    // = 1.9 crosses the side at 2. At z = 5.3 it reaches back to 4.8, in front of the mask, and at
    // z = 2 it lies wholly before it.
    const struct {
        const char* name;
        Vec3f c;
        f32 r;
        char hidden;
    } cases[] = {
        {"wholly behind", Vec3f(0.0f, 0.0f, 10.0f), 0.5f, 1},
        {"far behind, near a corner", Vec3f(3.0f, 3.0f, 20.0f), 0.5f, 1},
        {"straddling a side plane", Vec3f(1.9f, 0.0f, 10.0f), 0.5f, 0},
        {"beside the pyramid", Vec3f(5.0f, 0.0f, 10.0f), 0.5f, 0},
        {"reaching in front of the mask", Vec3f(0.0f, 0.0f, 5.3f), 0.5f, 0},
        {"between camera and mask", Vec3f(0.0f, 0.0f, 2.0f), 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sphere_Z s(c.c, c.r);
        // flags starts at CLIP_SIDE to show that the test only ORs in CLIP_CULL_MASK for a hidden
        // sphere and keeps the other bits.
        unsigned long flags = CLIP_SIDE;
        EXPECT_EQ(m->IsObjectInFrustrum(info, s, flags), c.hidden);
        EXPECT_EQ(flags, c.hidden ? (CLIP_SIDE | CLIP_CULL_MASK) : CLIP_SIDE);
    }

    // Seen from the other side (a camera at z = 10 looking along -z): the winding follows.
    info.m_WorldToCamera = WorldToCamera(Vec3f(-1, 0, 0), Vec3f(0, 1, 0), Vec3f(0, 0, -1), Vec3f(0, 0, 10));
    m->CalcFrustrum(info);
    EXPECT_EQ(m->GetDepth(), 5.0f);
    EXPECT_GT(m->GetPlanes()[0].d, 0.0f);
    Sphere_Z origin(info.m_WorldToCamera * Vec3f(0.0f, 0.0f, 0.0f), 0.5f);   // world origin, behind the mask
    unsigned long flags = 0;
    EXPECT_EQ(m->IsObjectInFrustrum(info, origin, flags), 1);
    EXPECT_EQ(flags, CLIP_CULL_MASK);
}

TEST(CullMask_Z, AMaskWithoutAFourPointOutlineHidesNothing)
{
    SceneTestEnv env;
    // Three corners give no four-point outline.
    CullMask_ZHdl m = LoadMask(env, "Tri", {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}, {{0, 0, 5}, 1.5f});
    EXPECT_FALSE(m->HasOutline());
    EXPECT_EQ(m->GetPlanes().GetSize(), 0);
    EXPECT_TRUE(env.Said("no four-point outline"));
    DrawInfo_Z info;
    info.m_WorldToCamera.SetIdentity();
    m->SetInView(1);
    m->CalcFrustrum(info);   // nothing to write into
    Sphere_Z s(Vec3f(0.0f, 0.0f, 50.0f), 0.5f);
    unsigned long flags = 0;
    // Without planes nothing is hidden, even while marked in view, and flags stay 0.
    EXPECT_EQ(m->IsObjectInFrustrum(info, s, flags), 0);
    EXPECT_EQ(flags, 0u);
}

TEST(Occluder_Z, ZoneBitsSizedAndClearedAtLoad)
{
    SceneTestEnv env;
    SplineZoneRecord rec = OneZone({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, 0.0f);
    // A second zone and one cell listing both zones: the zone bits are sized to the two zones.
    rec.zones.push_back(rec.zones[0]);
    rec.cells = {{0, 1}};
    PayloadWriter w;
    WriteOccluder(w, "O", PathHead(KIND_OCCLUDER), rec);
    Occluder_ZHdl o = LoadPath<Occluder_ZHdl>(env, "Occluder", "O", w);
    EXPECT_EQ(o->GetGeometryType(), OBJECT_OCCLUDER);
    EXPECT_EQ(o->GetZoneBits().GetSize(), 2);
    EXPECT_EQ(o->GetZoneBits().CountSetBits(), 0);
}

TEST(World_Z, GetOccluderTriesTheLastOccluderFirst)
{
    SceneTestEnv env;
    auto occluder = [&](const char* name, float x0, float x1) {
        SplineZoneRecord rec = OneZone({{x0, 0, 0}, {x1, 0, 0}, {x1, 0, 4}, {x0, 0, 4}}, 0.0f);
        PayloadWriter w;
        WriteOccluder(w, name, PathHead(KIND_OCCLUDER), rec);
        return LoadPath<Occluder_ZHdl>(env, "Occluder", name, w);
    };
    // Wide covers x 0 to 8 and Narrow covers x 0 to 4. Narrow is listed last.
    Occluder_ZHdl wide = occluder("Wide", 0.0f, 8.0f), narrow = occluder("Narrow", 0.0f, 4.0f);
    WorldRecord rec;
    rec.displayGrid = rec.omniGrid = rec.collisionGrid = GridBuilder(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4).Record();
    rec.occluders = {"Wide", "Narrow"};
    PayloadWriter w;
    WriteWorld(w, "W", rec);
    World_ZHdl world = LoadPath<World_ZHdl>(env, "World", "W", w);
    world->EndLoad();
    ASSERT_EQ(world->GetNbOccluders(), 2);
    long zone = -1;
    Vec3f both(2.0f, 0.0f, 2.0f), wideOnly(6.0f, 0.0f, 2.0f), none(10.0f, 0.0f, 2.0f);
    // At x 2 both contain the point. The last listed, Narrow, is tried first and wins, in its zone
    // 0.
    EXPECT_EQ(world->GetOccluder(both, zone), (Occluder_Z*)narrow);
    EXPECT_EQ(zone, 0);
    // At x 6 only Wide contains it, found after Narrow misses. At x 10 neither does.
    EXPECT_EQ(world->GetOccluder(wideOnly, zone), (Occluder_Z*)wide);
    EXPECT_EQ(world->GetOccluder(none, zone), nullptr);
    EXPECT_FALSE(world->GetIndGraph(0).IsValid());   // no graph: a null handle, not a read past the list
    EXPECT_FALSE(world->GetIndGraph(-1).IsValid());
}

TEST(CullMask_Z, TheWorldDrawSkipsTheObjectsAMaskHides)
{
    // The mask is at z -20, 20 units ahead of the camera, with half size 2.
    MaskScene scene({{"Mask", 2.0f, -20.0f}});
    ASSERT_EQ(scene.world->GetNbCullMasks(), 1);
    CullMask_Z* mask = scene.world->GetCullMask(0);
    ASSERT_NE(mask, nullptr);
    scene.Object("Behind", Vec3f(0.0f, 0.0f, 0.0f), 1.0f);     // the pyramid is 4 wide each way there
    // Radius 1 at x 3.5 reaches 4.5, past the side at 4.
    scene.Object("Straddling", Vec3f(3.5f, 0.0f, 0.0f), 1.0f);
    // Wholly beside the pyramid.
    scene.Object("Aside", Vec3f(6.0f, 0.0f, 0.0f), 1.0f);
    scene.Draw();
    EXPECT_TRUE(mask->IsInView());
    EXPECT_FALSE(scene.Drew("Behind"));
    EXPECT_TRUE(scene.Drew("Straddling"));
    EXPECT_TRUE(scene.Drew("Aside"));
    // The draw posts exactly one status line, on channel 17 with the text checked below.
    ASSERT_EQ(scene.status.m_Status.size(), 1u);
    EXPECT_EQ(scene.status.m_Status[0].first, 17u);
    EXPECT_EQ(scene.status.m_Status[0].second, "No CullMask");
}

TEST(CullMask_Z, AMaskOutOfViewHidesNothingAndNoMaskSaysNothing)
{
    {
        MaskScene scene({{"Mask", 2.0f, -60.0f}});   // behind the camera
        scene.Object("Behind", Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
        scene.Draw();
        // Out of view, the mask hides nothing, yet the one status line still appears.
        EXPECT_FALSE(scene.world->GetCullMask(0)->IsInView());
        EXPECT_TRUE(scene.Drew("Behind"));
        EXPECT_EQ(scene.status.m_Status.size(), 1u);
    }
    {
        MaskScene scene({});
        scene.Object("Behind", Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
        scene.Draw();
        EXPECT_TRUE(scene.Drew("Behind"));
        // With no masks listed, the draw posts no status at all.
        EXPECT_TRUE(scene.status.m_Status.empty());
    }
}
