// Random bytes as a sequence of scene records ("World", "Node", "Light", "Omni", "Fog",
// "CollisionVol", "Emiter", and the path objects and meshes a world names): each record is a class selector byte, a big-endian u16 length
// and that many payload bytes, loaded inside its own bounds. Then every EndLoad and
// AfterEndLoad runs, as the big-file reader does, and each world that got registered is
// updated, queried and removed. Must never crash, hang or read past a record.
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/DrawInfo_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Support/FuzzRecords.h"
#include "Support/TestEngine.h"
#include "Render/CullMask_Z.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char* const kClasses[] = {"World",  "Node",       "Light",      "Omni",     "Fog",      "CollisionVol",
                                "Emiter", "Spline",     "SplineZone", "Graph",    "GraphDummy", "Occluder",
                                "CullMask", "Mesh"};
constexpr size_t kNbClasses = sizeof(kClasses) / sizeof(kClasses[0]);
constexpr size_t kMaxRecords = 16;

void Use(World_Z* w)
{
    for (int frame = 0; frame < 2; ++frame) {
        if (w->GetNodeList().GetSize()) {
            Node_Z* n = w->GetNodeList()[frame % w->GetNodeList().GetSize()];
            if (n) {
                n->SetTranslation(n->GetTranslation() + Vec3f(1.0f, 0.0f, 1.0f));
                n->Changed();
                n->LightningChanged();
            }
        }
        w->Update(1.0f / 60.0f);
    }
    for (SeadHandle_Z* g : {&w->GetDisplayGrid(), &w->GetOmniGrid(), &w->GetCollisionGrid()}) {
        const s32 count = g->SetZone(Vec2f(-1e6f, -1e6f), Vec2f(1e6f, 1e6f));
        for (s32 i = 0; i < count; ++i)
            if (!g->GetZoneNode(i)) abort();
    }
    NodeArray_Z omnis;
    w->GetNodesByObjectType(omnis, 17);
    if (Node_Z* root = w->GetRoot())
        if (Node_Z* son = root->GetHeadSon()) {
            Node_ZHdl h(son->GetHandle());
            w->IsRemovedNode(h);
        }
    w->GetAllNodes();
    w->Reset();

    // Occluders by position, graphs by index, and the cull masks as a draw uses them.
    long zone = -1;
    for (Vec3f p : {Vec3f(0.0f, 0.0f, 0.0f), Vec3f(3.0f, 1.0f, -2.0f), Vec3f(-1e6f, 0.0f, 1e6f)}) w->GetOccluder(p, zone);
    for (long i = -1; i <= w->GetNbGraphs(); ++i) w->GetIndGraph(i);
    DrawInfo_Z info;
    info.m_WorldToCamera.SetIdentity();
    w->UpdateCullMasks(info);   // no viewport: no mask comes in view
    for (s32 i = 0; i < w->GetNbCullMasks(); ++i)
        if (CullMask_Z* m = w->GetCullMask(i)) {
            m->SetInView(1);
            m->CalcFrustrum(info);
        }
    for (Sphere_Z s : {Sphere_Z(Vec3f(0.0f, 0.0f, 10.0f), 1.0f), Sphere_Z(Vec3f(0.0f, 0.0f, -10.0f), 0.0f)}) {
        unsigned long flags = 0;
        w->SphereVsCullMasks(info, s, flags);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine({.scene = true}), true);
    (void)ready;
    ClassManager_Z& cm = *gData.m_pClassManager;

    std::vector<BaseObject_ZHdl> loaded = LoadFuzzRecords(data, size, kClasses, kNbClasses, kMaxRecords);

    for (BaseObject_ZHdl& h : loaded)
        if (World_Z* w = dynamic_cast<World_Z*>(h.GetPtr()); w && w->GetWorldId() >= 0) Use(w);
    for (BaseObject_ZHdl& h : loaded)
        if (World_Z* w = dynamic_cast<World_Z*>(h.GetPtr()); w && w->GetWorldId() >= 0)
            gData.m_pWorldManager->RemoveWorld(World_ZHdl(h));
    loaded.clear();
    cm.CheckHandles(0);   // everything of this input goes; the system data stays
    return 0;
}
