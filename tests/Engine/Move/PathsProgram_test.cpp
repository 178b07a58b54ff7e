// The path objects in the running program: the sample data boots, Start.tsc streams the
// sample world in and makes its game; the world's cull mask hides the mesh behind it in the
// game's world draw, and the route agent made for the sample graph point answers a route.
#include "Support/SampleProgram.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Frustrum_Z.h"
#include "Render/WorldDraw_Z.h"
#include "Render/WorldManager_Z.h"
#include "Render/CullMask_Z.h"
#include <string>
#include <vector>

namespace {

// What the world draw asked of the cull masks, per node.
struct MaskAnswer {
    Node_Z* node;
    u32 flags;
};
std::vector<MaskAnswer> gAnswers;
std::vector<Node_Z*> gDrawn;

class DrawnObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(DrawnObject_Z, Object_Z)
public:
    DrawnObject_Z()
    {
        m_Type = OBJECT_MESH;
        m_BSphere = Sphere_Z(VEC3F_NULL, 0.5f);
    }
    void Draw(DrawInfo_Z& info, ObjectDatas_Z*) override { gDrawn.push_back(info.m_pNode); }
};
HANDLE_CLASS_Z(DrawnObject_Z)

class PathsProgram : public SampleProgramTest {};

} // namespace

TEST_F(PathsProgram, TheSampleCullMaskHidesTheMeshBehindItInTheGamesDraw)
{
    ASSERT_TRUE(RunSample());
    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetNbCullMasks(), 1);
    CullMask_Z* mask = world->GetCullMask(0);
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(mask->HasOutline());
    EXPECT_TRUE(mask->IsInView());
    Node_ZHdl hidden = world->GetNodeByName(Name_Z("SampleHidden"));
    ASSERT_TRUE(hidden.IsValid());

    // One more frame, drawn with a recording object on the hidden node and the masks' answers
    // recorded through the world draw's hooks.
    gData.m_pClassManager->Register<DrawnObject_Z>("DrawnObject", "Object");
    DrawnObject_ZHdl probe(gData.m_pClassManager->NewObject(Name_Z("DrawnObject"), Name_Z("Probe")));
    hidden->SetObject(probe);
    WorldDraw_Z::SetCullMaskHooks([](World_Z& w, DrawInfo_Z& info) { w.UpdateCullMasks(info); },
                                  [](World_Z& w, DrawInfo_Z& info, Sphere_Z& s, unsigned long& flags) -> char {
                                      const char hiddenHere = w.SphereVsCullMasks(info, s, flags);
                                      gAnswers.push_back({info.m_pNode, u32(flags)});
                                      return hiddenHere;
                                  });
    gAnswers.clear();
    gDrawn.clear();
    RunUntilExit([] { _CoreMainLoop(); });
    bool asked = false;
    for (const MaskAnswer& a : gAnswers)
        if (a.node == (Node_Z*)hidden) {
            asked = true;
            EXPECT_TRUE(a.flags & CLIP_CULL_MASK);
        }
    EXPECT_TRUE(asked);
    for (Node_Z* n : gDrawn) EXPECT_NE(n, (Node_Z*)hidden);

    // Moved aside, out of the mask's pyramid but still in view: drawn.
    hidden->SetTranslation(Vec3f(2.5f, 0.0f, -7.0f));
    hidden->Changed();
    gAnswers.clear();
    gDrawn.clear();
    RunUntilExit([] { _CoreMainLoop(); });
    bool drawn = false;
    for (Node_Z* n : gDrawn) drawn |= n == (Node_Z*)hidden;
    EXPECT_TRUE(drawn);
    hidden->SetObject(Object_ZHdl());
}

TEST_F(PathsProgram, TheRouteAgentOfTheSampleGraphPointWalksTheGraph)
{
    ASSERT_TRUE(RunSample());
    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    Node_ZHdl point = world->GetNodeByName(Name_Z("SampleGraphPoint"));
    ASSERT_TRUE(point.IsValid());
    GraphDummyAgent_Z* agent = dynamic_cast<GraphDummyAgent_Z*>(point->GetAgent().GetPtr());
    ASSERT_NE(agent, nullptr);   // made by the script manager when the world came in
    ASSERT_NE(agent->GetLevel(), nullptr);
    ASSERT_NE(agent->GetSearch(), nullptr);
    EXPECT_EQ(agent->GetSearch()->GetMaxNodes(), 12u);      // 2 x 6 vertices
    EXPECT_EQ(agent->GetSearch()->GetMaxChildren(), 10u);   // 2 x 5 arcs

    // From the west end of the chain to the east end: four arcs, five vertices.
    agent->SetEnterPoint(Vec3f(-6.5f, 0.0f, 2.2f));
    agent->SetExitPoint(Vec3f(6.4f, 0.0f, 1.9f));
    int calls = 1;
    while (!agent->CalcProcess() && calls < 100) ++calls;
    EXPECT_GE(calls, 5);
    ASSERT_EQ(agent->GetNbPoints(), 5);
    const f32 xs[] = {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(agent->GetPoint(i).x, xs[i]) << i;

    // The branch: from the east end up to (0, 0, 7).
    agent->SetEnterPoint(Vec3f(6.0f, 0.0f, 2.0f));
    agent->SetExitPoint(Vec3f(0.0f, 0.0f, 8.0f));
    calls = 1;
    while (!agent->CalcProcess() && calls < 100) ++calls;
    ASSERT_EQ(agent->GetNbPoints(), 4);
    EXPECT_EQ(agent->GetPoint(3).z, 7.0f);
}
