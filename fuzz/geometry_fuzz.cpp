// Random bytes as a sequence of geometry records ("Mesh", "MeshData", "Lod", "LodData",
// "Skin", "Skel", "Material", "RotShape", "RotShapeData"): each record is a class selector byte, a big-endian u16 length
// and that many payload bytes, loaded inside its own bounds. Then every EndLoad and
// AfterEndLoad runs, as the big-file reader does, and each object is used: meshes drawn with
// every instance data, skins skinned into the shared buffers, bounded and drawn with every
// skeleton, level-of-detail objects drawn, their data cloned and taking lights, and every
// object asked the collision queries with every instance data. Must never
// crash, hang or read or write past a record or a buffer.
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/FuzzRecords.h"
#include "Support/TestEngine.h"
#include "Geometry/LodDataRVL_Z.h"
#include "Geometry/LodRVL_Z.h"
#include "Geometry/MeshDataRVL_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/SkinRVL_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Light_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/Node_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/TextureManager_Z.h"
#include "HostGx.h"
#include "Vi.h"
#include "Collision/ColLineResult_Z.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char* const kClasses[] = {"Mesh", "MeshData", "Lod", "LodData", "Skin", "Skel", "Material", "RotShape", "RotShapeData"};
constexpr size_t kNbClasses = sizeof(kClasses) / sizeof(kClasses[0]);
constexpr size_t kMaxRecords = 16;

void SetUp()
{
    StartQuietEngine({.scene = true});
    VIHostSetVirtualRetrace(true);
    GXHostSetThreads(1);
    gData.m_pAnimationManager = new AnimationManager_Z;
    gData.m_pTextureManager = new TextureManager_Z;
    gData.m_pMaterialManager = new MaterialManager_Z;
    RVLRenderer_Z* r = new RVLRenderer_Z;
    gData.m_pRenderer = r;
    if (!r->Init(640, 480)) abort();
}

void Context(DrawInfo_Z& info, Node_Z* node)
{
    info.m_pViewport = gData.m_pRenderer->GetViewport(0);
    info.m_pNode = node;
    info.m_LocalToCamera.SetIdentity();
    info.m_LocalToCamera.m[3][2] = 5.0f;
    info.m_WorldToCamera.SetIdentity();
}

// The narrow-phase queries through the node at the origin, with and without instance data.
void Collide(Object_Z* o, Node_Z* node, const std::vector<ObjectDatas_Z*>& datas)
{
    const unsigned long long all = ~0ull;
    const Vec3f down(0.0f, -1.0f, 0.0f);
    const Segment_Z seg(Vec3f(0.1f, 5.0f, 0.2f), Vec3f(-0.1f, -5.0f, -0.2f));
    const Sphere_Z sphere(Vec3f(0.1f, 0.3f, 0.2f), 1.5f);
    const Capsule_Z capsule(Vec3f(0.1f, 5.0f, 0.2f), 10.0f, down, 0.5f);
    std::vector<ObjectDatas_Z*> each = datas;
    each.push_back(nullptr);
    for (ObjectDatas_Z* d : each) {
        ColLineResult_Z line;
        o->GetCollisionLines(node, d, seg, line, all, 0);
        StaticArray_Z<ColSphereResult_Z, 128> spheres;
        o->GetCollisionSphere(node, d, sphere, spheres, all, 0);
        ColLineResult_Z moving;
        o->GetCollisionMovingSphere(node, d, capsule, moving, all, 0);
        StaticArray_Z<ColSphereResult_Z, 128> touching;
        o->GetCollisionCapsule(node, d, capsule, touching, all, 0);
    }
    ColLineResult_Z slots[8];
    o->GetCollisions(node, sphere, down, 2.0f, slots, 8, all, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    ClassManager_Z& cm = *gData.m_pClassManager;

    std::vector<BaseObject_ZHdl> loaded = LoadFuzzRecords(data, size, kClasses, kNbClasses, kMaxRecords);

    std::vector<ObjectDatas_Z*> datas;
    for (BaseObject_ZHdl& h : loaded)
        if (ObjectDatas_Z* d = dynamic_cast<ObjectDatas_Z*>(h.GetPtr())) datas.push_back(d);
    Node_ZHdl node(cm.NewObject(Name_Z("Node"), Name_Z("FuzzNode")));
    node->InitNode();
    Node_ZHdl ground(cm.NewObject(Name_Z("Node"), Name_Z("FuzzGround")));
    Light_ZHdl light(cm.NewObject(Name_Z("Light"), Name_Z("FuzzLight")));
    ground->SetLight(light);
    RVLRenderer_Z* r = (RVLRenderer_Z*)gData.m_pRenderer;
    r->BeginRender();
    for (BaseObject_ZHdl& h : loaded) {
        BaseObject_Z* o = h;
        if (!o) continue;
        DrawInfo_Z info;
        Context(info, node);
        if (MeshRVL_Z* m = dynamic_cast<MeshRVL_Z*>(o)) {
            for (ObjectDatas_Z* d : datas) m->Draw(info, d);
            Vec3f a, b;
            m->GetGeometrySize(a, b);
        } else if (SkinRVL_Z* s = dynamic_cast<SkinRVL_Z*>(o)) {
            for (ObjectDatas_Z* d : datas) {
                Skel_Z* skel = dynamic_cast<Skel_Z*>(d);
                if (!skel) continue;
                info.m_pPositions = SkinRVL_Z::GetTrsVtx();
                info.m_pNormals = SkinRVL_Z::GetTrsNrm();
                for (s32 k = 0; k < s->GetNbObjects(); ++k) {
                    s->CalcSkin(info, skel, k);
                    s->CalcSkinForShadow(info, skel, k);
                }
                ObjectDatas_ZHdl sh(skel->GetHandle());
                s->UpdateBSphere(sh, 1);
                for (u32 clip : {0u, 32u}) {
                    info.m_nClipFlags = clip;
                    s->Draw(info, skel);
                }
                s->UpdateObject(node, skel);
            }
            Vec3f a, b;
            s->GetGeometrySize(a, b);
        } else if (LodRVL_Z* l = dynamic_cast<LodRVL_Z*>(o)) {
            for (ObjectDatas_Z* d : datas) {
                d->EnableFlag(DATAFLAG_LOD);
                l->Draw(info, d);
            }
            Sphere_Z sphere;
            l->GetWorldShadowSphere(node, sphere);
            l->UpdateBSphere(node);
        } else if (LodData_Z* d = dynamic_cast<LodData_Z*>(o)) {
            d->SetLightingData(node, ground, 0.2f);
            d->SetLightingData(node, ground, 0.4f);
            d->ResetLightningData(node);
            d->UpdateObject(node);
            d->IsBSphere(node, nullptr, nullptr);
            ObjectDatas_ZHdl clone;
            for (BaseObject_ZHdl& other : loaded) {
                Object_ZHdl object(dynamic_cast<Object_Z*>(other.GetPtr()) ? other : BaseObject_ZHdl());
                d->Clone(clone, object);
            }
        }
    }
    r->EndRender();
    for (BaseObject_ZHdl& h : loaded)
        if (Object_Z* o = dynamic_cast<Object_Z*>(h.GetPtr())) Collide(o, node, datas);
    datas.clear();
    loaded.clear();
    node = Node_ZHdl();
    ground = Node_ZHdl();
    light = Light_ZHdl();
    cm.CheckHandles(0);
    return 0;
}
