// Test set-up of the geometry suites: the renderer's set-up with the texture cache and the
// material manager (RenderResourceEnv), plus an animation manager in gData (skins and
// skeletons register their bones and materials there); loaders for the data kit's meshes,
// skins and level-of-detail records; a drawing context on a camera looking along +z.
#pragma once
#include "Support/RenderResourceEnv.h"
#include "Anim/AnimationManager_Z.h"
#include "Geometry/LodDataRVL_Z.h"
#include "Geometry/LodRVL_Z.h"
#include "Geometry/MeshDataRVL_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/SkinRVL_Z.h"
#include "Geometry/Skel_Z.h"
#include "Core/LoadBounds_Z.h"
#include "GeometryWriters.h"
#include "AnimWriters.h"
#include <string>
#include <vector>

class GeometryEnv : public RenderResourceEnv {
public:
    GeometryEnv() { gData.m_pAnimationManager = new AnimationManager_Z; }
    ~GeometryEnv()
    {
        m_Kept.clear();
        m_Camera = Node_ZHdl();
        Scene().Collect();
        delete gData.m_pAnimationManager;
        gData.m_pAnimationManager = nullptr;
    }

    // Objects the test makes and keeps for its whole length (a handle nobody holds frees its
    // object at once).
    template <class H> H Keep(const H& h)
    {
        m_Kept.push_back(h);
        return h;
    }

    // Loads w into a new object of the class inside bounds of w's size; failed tells whether
    // the bounds were marked failed. EndLoad (and AfterEndLoad) run unless told otherwise.
    template <class H> H Load(const char* cls, const char* name, const PayloadWriter& w, bool* failed = nullptr,
                              bool end = true)
    {
        H h = Scene().New<H>(cls, name);
        bool f = false;
        const size_t read = SceneTestEnv::LoadInto(h.GetPtr(), w, &f);
        if (failed) *failed = f;
        else {
            EXPECT_FALSE(f);
            EXPECT_EQ(read, w.Size());
        }
        if (end) {
            h->EndLoad();
            h->AfterEndLoad();
        }
        return h;
    }
    MeshRVL_ZHdl LoadMesh(const char* name, const MeshRecord& m, bool* failed = nullptr)
    {
        PayloadWriter w;
        WriteMesh(w, name, m);
        return Keep(Load<MeshRVL_ZHdl>("Mesh", name, w, failed));
    }
    MeshDataRVL_ZHdl NewMeshData(const char* name) { return Scene().New<MeshDataRVL_ZHdl>("MeshData", name); }

    // A drawing context of the viewport 0 with a camera at the origin looking along +z, its
    // current node the given one (world and camera matrices up to date).
    void Context(DrawInfo_Z& info, Node_Z* node)
    {
        if (!m_Camera.IsValid()) m_Camera = CameraNode("GeoCamera");
        if (gData.m_pRenderer->GetViewport(0)->GetWidth() == 0) gData.m_pRenderer->InitViewport(1);
        Viewport_Z* vp = gData.m_pRenderer->GetViewport(0);
        vp->SetCamera(m_Camera);
        vp->UpdateFrustrum();
        info.m_pViewport = vp;
        info.m_pCameraNode = m_Camera;
        info.m_WorldToCamera = *m_Camera->GetInverseWorldMatrix();
        info.m_pNode = node;
        if (node && node->GetWorldMatrix()) ConcatMat4x4(&info.m_WorldToCamera, node->GetWorldMatrix(), &info.m_LocalToCamera);
        else info.m_LocalToCamera = info.m_WorldToCamera;
    }
    static size_t Count(const std::string& prefix)
    {
        size_t n = 0;
        for (const std::string& l : Trace()) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    Node_ZHdl m_Camera;
    std::vector<BaseObject_ZHdl> m_Kept;
};

// A mesh record of one box of side 1 at the origin in material "Mat" (index 0).
inline MeshRecord BoxMesh(const char* material = "Mat")
{
    MeshRecord m;
    m.head.kind = 6;
    AddMeshBox(m, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    m.materials = {material};
    FitMeshSphere(m);
    return m;
}
