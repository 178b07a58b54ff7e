// Shared set-up of the world benchmarks: a world of mesh nodes laid out on a square grid under
// one root, on the engine that StartQuietEngine({.scene = true}) starts. Benchmarks build it
// once per run.
#pragma once
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Move/ObjectMove_Z.h"
#include "Support/TestEngine.h"
#include <initializer_list>
#include <vector>

// A world "Bench" with 16 x 16 grids over [-half, half]^2 and `count` nodes sharing one mesh
// of the given radius, `columns` to a row, `spacing` apart from `origin`. Returns the root.
inline Node_ZHdl MakeBenchWorld(World_ZHdl& world, f32 half, f32 radius, int count, int columns,
                                 Vec2f spacing, Vec2f origin, std::vector<Node_ZHdl>* nodes = nullptr)
{
    ClassManager_Z& cm = *gData.m_pClassManager;
    world = cm.NewObject(Name_Z("World"), Name_Z("Bench"));
    for (SeadHandle_Z* g : {&world->GetDisplayGrid(), &world->GetOmniGrid(), &world->GetCollisionGrid()})
        g->Init(Vec2f(-half, -half), Vec2f(2.0f * half, 2.0f * half), 16, 16);
    Node_ZHdl root = cm.NewObject(Name_Z("Node"), Name_Z("Root"));
    world->SetRoot(root);
    world->GetNodeList().Add(root);
    gData.m_pWorldManager->AddWorld(world);
    Object_ZHdl mesh = cm.NewObject(Name_Z("Mesh"), Name_Z("Box"));
    mesh->GetBSphere() = Sphere_Z(VEC3F_NULL, radius);
    for (int i = 0; i < count; ++i) {
        Node_ZHdl n = cm.NewObject(Name_Z("Node"), Name_Z("N"));
        n->SetTranslation(Vec3f(f32(i % columns) * spacing.x + origin.x, 0.0f, f32(i / columns) * spacing.y + origin.y));
        n->SetObject(mesh);
        root->AddSon(n, 0);
        if (nodes) nodes->push_back(n);
    }
    return root;
}

// One frame of the object driver's pipeline for a mover set back on its start with the given
// speed: new position, collision step, positional update, shadow.
inline void DriveMoverFrame(ObjectMove_Z* m, World_Z* w, const Vec3f& start, const Vec3f& speed, f32 dt)
{
    m->SetPos(start, 0);
    m->GetLastEffectiveSpeed(0) = speed;
    Vec3f newPos, front;
    m->ComputeNewPos(start, newPos, front, dt, 0);
    m->DisableCollision(dt, 0);
    Vec3f aim = newPos + front;
    m->UpdateCollision(w, start, newPos, aim, front, dt, 0);
    m->Update(start, newPos, aim, dt, 0);
    m->UpdateShadow(w, dt, 0);
    m->RestoreCollision(0);
}
