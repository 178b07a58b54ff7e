#include "Support/RendererTestEnv.h"
#include "Render/Omni_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/WorldDraw_Z.h"
#include <string>
#include <vector>

namespace {

// What a draw saw.
struct DrawSeen {
    // Holds "object " or "data " followed by the tag, since only SeenObject_Z::Draw and
    // SeenData_Z::Draw call Record; Find and Who match against exactly these strings.
    std::string who;            // "object X" or "data X"
    long viewport;
    long touching;
    // A copy of the first touching-count entries of the info's light array, so a record stays
    // readable after the draw has moved on to other nodes.
    std::vector<Node_Z*> lights;
    u32 clip;
    Camera_Z* camera;
};
// Shared by every recording draw; WorldScene's constructor and Ready both clear it, so each test
// counts only the draws of its own frames.
std::vector<DrawSeen> gDrawSeen;

// Turns one draw's info into one entry; a touching count of 0 gives an empty lights vector,
// because the copied range is then empty.
void Record(const std::string& who, DrawInfo_Z& info)
{
    gDrawSeen.push_back({who, info.m_nViewportIndex, info.m_nNbTouchingLights,
                     std::vector<Node_Z*>(info.m_pTouchingLights, info.m_pTouchingLights + info.m_nNbTouchingLights),
                     info.m_nClipFlags, info.m_pCamera});
}

// An object whose Draw only records itself; Set picks the bounding-sphere radius the culling sees
// and object flags such as OBJFLAG_DRAW_DATA_ONLY.
class SeenObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(SeenObject_Z, Object_Z)
public:
    SeenObject_Z() { m_Type = OBJECT_MESH; }
    void Draw(DrawInfo_Z& info, ObjectDatas_Z*) override { Record("object " + m_Tag, info); }
    void Set(const char* tag, f32 radius, u16 flags = 0)
    {
        m_Tag = tag;
        // The sphere is centred on the object's own origin, so where it lands depends only on the
        // node's translation.
        m_BSphere = Sphere_Z(VEC3F_NULL, radius);
        m_Flags = flags;
    }
    std::string m_Tag;
};
HANDLE_CLASS_Z(SeenObject_Z)

class SeenData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(SeenData_Z, ObjectDatas_Z)
public:
    // Answers with whatever the test chose instead of testing a sphere; setting m_bAnswer to 0
    // makes this data fail its own visibility check.
    char IsBSphere(Node_Z*, Frustrum_Z*, DrawInfo_Z*) override { return m_bAnswer; }
    void Draw(DrawInfo_Z& info) override { Record("data " + m_Tag, info); }
    std::string m_Tag;
    // Starts at 1, so data passes its own check unless a test turns it off.
    char m_bAnswer = 1;
};
HANDLE_CLASS_Z(SeenData_Z)

// A world seen by viewport 0 from a camera 40 units back on -z, looking along +z.
struct WorldScene {
    RendererTestEnv env;
    RVLRenderer_Z* renderer;
    World_ZHdl world;
    Node_ZHdl camera;

    WorldScene()
    {
        SceneTestEnv& s = env.Scene();
        // The recording classes are registered under these names before Drawn asks the manager to
        // create them by name.
        s.Manager().Register<SeenObject_Z>("SeenObject", "Object");
        s.Manager().Register<SeenData_Z>("SeenData", "ObjectData");
        renderer = env.MakeRenderer();
        renderer->InitViewport(4);
        world = s.NewWorld();
        camera = env.CameraNode("Cam", Vec3f(0.0f, 0.0f, -40.0f));
        // Viewports 0 to 4, five in all, share one camera and world, so a draw in any of them sees
        // the same scene from the same place.
        for (long i = 0; i < 5; ++i) {
            renderer->GetViewport(i)->SetCamera(camera);
            renderer->GetViewport(i)->SetWorld(world);
        }
        // Clears records left by an earlier test in the same process, since gDrawSeen is global.
        gDrawSeen.clear();
    }
    // Removes any cull-mask hook a test installed, so a hook that tests this test's node names
    // does not run in a later test's draw.
    ~WorldScene() { WorldDraw_Z::SetCullMaskHooks(nullptr, nullptr); }

    // A drawn node at t with a recording object (and data unless dataFlags is -1).
    Node_ZHdl Drawn(const char* tag, const Vec3f& t, f32 radius = 1.0f, u16 objectFlags = 0, long dataFlags = 0)
    {
        SceneTestEnv& s = env.Scene();
        // The node hangs under the world root at t; its object and its data carry the same tag,
        // which names their entries in gDrawSeen.
        Node_ZHdl n = s.NodeAt(tag, t, world->GetRoot());
        SeenObject_ZHdl o = s.Manager().NewObject(Name_Z("SeenObject"), Name_Z(tag));
        o->Set(tag, radius, objectFlags);
        n->SetObject(o);
        // A dataFlags of -1 leaves the node without data, so only the object can be recorded; any
        // other value, 0 included, makes a data and enables the value as its flags.
        if (dataFlags >= 0) {
            SeenData_ZHdl d = s.Manager().NewObject(Name_Z("SeenData"), Name_Z(tag));
            d->m_Tag = tag;
            d->EnableFlag(u32(dataFlags));
            n->SetObjectDatas(d);
        }
        n->Changed(NODE_OBJECT_CHANGED);   // filed at the next update
        return n;
    }
    Node_ZHdl Omni(const char* tag, const Vec3f& t, f32 range, u8 enabled = 1)
    {
        SceneTestEnv& s = env.Scene();
        Node_ZHdl n = s.NodeAt(tag, t, world->GetRoot());
        Omni_ZHdl o = s.Manager().NewObject(Name_Z("Omni"), Name_Z(tag));
        // The range is set for the target type Omni_Z reports; the reach an omni lights is this
        // range plus the object's radius and the omni margin.
        o->SetRange(Omni_Z::GetTargetType(), range);
        // A light made with enabled 0 is still filed and listed, but it touches no object.
        o->SetEnabled(enabled);
        n->SetObject(o);
        n->Changed(NODE_OBJECT_CHANGED);
        return n;
    }
    // Files everything in the grids and lists the omni lights.
    void Ready()
    {
        // Runs in this order: ReinitOmnis comes after the node listing, and the clear comes last,
        // so nothing recorded while filing counts as a draw.
        world->Update(0.0f);
        world->GetAllNodes();
        world->ReinitOmnis();
        gDrawSeen.clear();
    }
    std::vector<std::string> Who() const
    {
        std::vector<std::string> who;
        for (const DrawSeen& s : gDrawSeen) who.push_back(s.who);
        return who;
    }
    // Returns the first matching entry, or null; a node drawn in several viewports yields only its
    // earliest record.
    const DrawSeen* Find(const std::string& who) const
    {
        for (const DrawSeen& s : gDrawSeen)
            if (s.who == who) return &s;
        return nullptr;
    }
};

} // namespace

// Near and Corner lie ahead of the camera at z = -40 and are drawn with a camera and no clip
// flags, and Near's data is drawn too. NotDrawn and Frozen are left out by their node flags and
// Hidden by its data flag; none of the three leaves even a data record.
TEST(WorldDraw_Z, ObjectsAndTheirDataAreDrawnWithTheCamera)
{
    WorldScene w;
    w.Drawn("Near", Vec3f(1.0f, 0.0f, 0.0f));
    w.Drawn("Corner", Vec3f(7.0f, 0.0f, 7.0f));
    w.Drawn("NotDrawn", Vec3f(-1.0f, 0.0f, 2.0f))->EnableFlag(NODE_NOT_DRAWN, 0);
    w.Drawn("Frozen", Vec3f(-2.0f, 0.0f, 2.0f))->EnableFlag(NODE_FROZEN, 0);
    w.Drawn("Hidden", Vec3f(-3.0f, 0.0f, 2.0f), 1.0f, 0, DATAFLAG_HIDDEN);
    w.Ready();
    w.renderer->Draw(0);
    const DrawSeen* near = w.Find("object Near");
    ASSERT_NE(near, nullptr);
    EXPECT_NE(near->camera, nullptr);
    EXPECT_EQ(near->clip, 0u);
    EXPECT_NE(w.Find("data Near"), nullptr);
    EXPECT_NE(w.Find("object Corner"), nullptr);
    for (const char* gone : {"NotDrawn", "Frozen", "Hidden"}) {
        EXPECT_EQ(w.Find(std::string("object ") + gone), nullptr) << gone;
        EXPECT_EQ(w.Find(std::string("data ") + gone), nullptr) << gone;
    }
}

// The shifted flag is the bit just above the viewport-0 bit; drawing viewports 0 to 4 in turn
// records the box in every one of them except viewport 1.
TEST(WorldDraw_Z, DataFlagHidesANodeInOneViewportOnly)
{
    WorldScene w;
    w.Drawn("Box", Vec3f(0.0f, 0.0f, 0.0f), 1.0f, 0, DATAFLAG_HIDDEN_VIEWPORT0 << 1);   // 0x80
    w.Ready();
    for (long vp = 0; vp < 5; ++vp) w.renderer->Draw(vp);
    std::vector<long> drawnIn;
    for (const DrawSeen& s : gDrawSeen)
        if (s.who == "object Box") drawnIn.push_back(s.viewport);
    EXPECT_EQ(drawnIn, (std::vector<long>{0, 2, 3, 4}));
}

// OBJFLAG_DRAW_DATA_ONLY skips the object's own draw but still draws its data; the other way
// round, data whose IsBSphere answers 0 is skipped while its object is still drawn.
TEST(WorldDraw_Z, ObjectFlag40SkipsTheObjectButNotItsData)
{
    WorldScene w;
    w.Drawn("Layer", Vec3f(0.0f, 0.0f, 0.0f), 1.0f, OBJFLAG_DRAW_DATA_ONLY);
    Node_ZHdl quiet = w.Drawn("Quiet", Vec3f(2.0f, 0.0f, 0.0f));
    SeenData_Z* data = (SeenData_Z*)(ObjectDatas_Z*)quiet->GetObjectDatas();
    data->m_bAnswer = 0;   // its own test says no
    w.Ready();
    w.renderer->Draw(0);
    EXPECT_EQ(w.Find("object Layer"), nullptr);
    EXPECT_NE(w.Find("data Layer"), nullptr);
    EXPECT_NE(w.Find("object Quiet"), nullptr);
    EXPECT_EQ(w.Find("data Quiet"), nullptr);
}

TEST(WorldDraw_Z, AtMostSixtyFourVisibleOmnisLightAnObject)
{
    WorldScene w;
    w.Drawn("Lit", Vec3f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 65; ++i) w.Omni(("O" + std::to_string(i)).c_str(), Vec3f(0.01f * f32(i), 0.0f, 1.0f), 1.0f);
    w.Ready();
    ASSERT_EQ(w.world->GetOmniList().GetSize(), 65);
    w.renderer->Draw(0);
    const DrawSeen* lit = w.Find("object Lit");
    ASSERT_NE(lit, nullptr);
    ASSERT_EQ(lit->touching, 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(lit->lights[i], (Node_Z*)w.world->GetOmniList()[i]) << i;
}

TEST(WorldDraw_Z, OmnisLightOnlyWhatTheyReachWhenEnabled)
{
    WorldScene w;
    // Reach: object radius 1 + range 1 + the margin 2.8284271 = 4.8284271.
    w.Drawn("A", Vec3f(-4.0f, 0.0f, 0.0f));
    w.Drawn("B", Vec3f(4.0f, 0.0f, 0.0f));
    Node_ZHdl near = w.Omni("NearA", Vec3f(0.8f, 0.0f, 0.0f), 1.0f);    // 4.8 from A, 3.2 from B
    // Off is 1 from B, well inside the reach, so only its disabled state keeps it out of B's
    // lights.
    Node_ZHdl off = w.Omni("Off", Vec3f(4.0f, 0.0f, 1.0f), 1.0f, 0);    // disabled
    // At 4.9 from A, just beyond the 4.8284271 reach, and about 9.4 from B, Far lights neither
    // object.
    w.Omni("Far", Vec3f(-4.0f, 0.0f, 4.9f), 1.0f);                     // 4.9 from A
    w.Ready();
    w.renderer->Draw(0);
    const DrawSeen* a = w.Find("object A");
    const DrawSeen* b = w.Find("object B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->lights, std::vector<Node_Z*>{(Node_Z*)near});
    EXPECT_EQ(b->lights, std::vector<Node_Z*>{(Node_Z*)near});
    (void)off;
}

// The hook marks Masked with CLIP_CULL_MASK and returns 1. The masked node's object is then not
// drawn and its data is drawn with that clip flag. Its touching-light count is 0, not the 1 left
// over from the lit node drawn just before it.
TEST(WorldDraw_Z, NodeHiddenByACullMaskStartsWithoutTouchingLights)
{
    WorldScene w;
    // Filed in the first and the last grid cell, so the lit node is visited first.
    w.Drawn("Lit", Vec3f(-6.0f, 0.0f, -6.0f));
    w.Drawn("Masked", Vec3f(6.0f, 0.0f, 6.0f));
    w.Omni("Lamp", Vec3f(-6.0f, 0.0f, -5.0f), 1.0f);
    w.Ready();
    // Returns 0 for every node but Masked, leaving those nodes to the usual test; the fixture's
    // destructor removes this hook afterwards.
    WorldDraw_Z::SetCullMaskHooks(nullptr, [](World_Z&, DrawInfo_Z& info, Sphere_Z&, unsigned long& flags) -> char {
        if (info.m_pNode->GetName() != Name_Z("Masked")) return 0;
        flags |= CLIP_CULL_MASK;
        return 1;
    });
    w.renderer->Draw(0);
    // Masked has no object entry: only its data is drawn while the mask holds.
    EXPECT_EQ(w.Who(), (std::vector<std::string>{"object Lit", "data Lit", "data Masked"}));
    ASSERT_EQ(gDrawSeen.size(), 3u);
    EXPECT_EQ(gDrawSeen[1].touching, 1);
    EXPECT_EQ(gDrawSeen[2].touching, 0);   // not the lit node's count
    EXPECT_TRUE(gDrawSeen[2].clip & CLIP_CULL_MASK);
}

TEST(WorldDraw_Z, ParametersAndEndOfFrame)
{
    WorldScene w;
    // The margin 2.8284271 is the figure inside the reach used by the omni tests; target
    // projection starts off.
    EXPECT_FLOAT_EQ(WorldDraw_Z::GetOmniMargin(), 2.8284271f);
    EXPECT_FALSE(WorldDraw_Z::IsTargetProjectionOn());
    w.Drawn("Box", Vec3f(0.0f, 0.0f, 0.0f));
    w.Ready();
    // A whole frame: the player viewport's world ends its draw; nothing is left behind.
    RendererTestEnv::Frame(w.renderer);
    EXPECT_EQ(w.Find("object Box")->viewport, 0);
    // After a full frame the box was recorded in viewport 0, and GetNbTransPrim is back to 0.
    EXPECT_EQ(w.renderer->GetNbTransPrim(), 0);
}
