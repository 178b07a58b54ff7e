// Random bytes as the payload of a path resource: the first byte picks the class ("Spline",
// "SplineZone", "Graph", "GraphDummy", "Occluder", "CullMask", "CameraZone"), the rest is the
// record, loaded inside its bounds and then used as the engine uses it: evaluated along its
// track and rebuilt into one, asked for zones and camera placements, searched with A* from
// its first to its last vertex, put in front of a camera. Must never crash, hang or read past
// the record.
#include "Agents/CameraZone_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/AStar_Z.h"
#include "Move/Graph_Z.h"
#include "Move/GraphDummy_Z.h"
#include "Move/SplineZone_Z.h"
#include "Render/CullMask_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Occluder_Z.h"
#include "Support/TestEngine.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char* const kClasses[] = {"Spline", "SplineZone", "Graph", "GraphDummy", "Occluder", "CullMask", "CameraZone"};
constexpr size_t kNbClasses = sizeof(kClasses) / sizeof(kClasses[0]);

const Vec3f kProbes[] = {Vec3f(0.0f, 0.0f, 0.0f), Vec3f(1.5f, -2.0f, 3.25f), Vec3f(-1e6f, 0.0f, 1e6f),
                         Vec3f(NAN, 0.0f, 1.0f), Vec3f(1e30f, 1e30f, -1e30f)};

void UseSpline(Spline_Z* s)
{
    Vec3f pos(0.0f, 0.0f, 0.0f), dir(0.0f, 0.0f, 0.0f);
    for (float ratio : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 1.7f, NAN}) {
        s->GetSplineId(ratio);
        s->GetValueOnTrack(ratio, pos);
        s->GetDirectionOnTrack(ratio, dir);
        s->GetValueOutTrack(ratio, pos);
    }
    long segment = -1;
    float start = 0.0f;
    for (float d = -1.0f; d < 64.0f; d += 7.5f) s->GetPos(segment, start, d, pos);
    s->GetPos(segment, start, INFINITY, pos);
    float distance;
    unsigned long nearest;
    for (const Vec3f& p : kProbes) s->GetTrackRatioFromNearestPoint(p, distance, nearest, dir, -1, -1, 8);
    if (s->GetNbSplines()) {
        Vec3f a, b, c, d;
        s->GetParam(0, a, b, c, d);
        Spline_Z::CalcSplineLen(a, b, c, d, 0.4f);
        s->GetTrackRatioFromNearestPoint(kProbes[1], distance, nearest, dir, s->GetNbSplines() - 1, 1 << 20, 3);
    }
    s->DrawBitmap(nullptr, Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 1.0f), Vec2f(1.0f, 1.0f));
}

void UseZones(SplineZone_Z* z)
{
    long zone = -1;
    for (const Vec3f& p : kProbes) z->GetZone(p, zone);
    for (s32 i = 0; i < z->GetNbZones() && i < 4; ++i) {
        // The middle of the zone's first border chord, a little inside or outside.
        const SplineZone& record = z->GetZoneRecord(i);
        if (!record.m_Border.GetSize()) continue;
        const Spline* s = z->GetSpline(record.m_Border[0]);
        const Vec3f mid = (*z->GetPoint(s->m_Start) + *z->GetPoint(s->m_End)) * 0.5f;
        z->GetZone(mid, zone);
        z->GetZone(mid + Vec3f(0.01f, 0.0f, 0.01f), zone);
    }
    if (CullMask_Z* m = dynamic_cast<CullMask_Z*>(z)) {
        DrawInfo_Z info;
        info.m_WorldToCamera.SetIdentity();
        for (int view = 0; view < 2; ++view) {
            m->SetInView(1);
            m->CalcFrustrum(info);
            for (const Vec3f& p : kProbes) {
                Sphere_Z s(p, 0.5f);
                unsigned long flags = 0;
                m->IsObjectInFrustrum(info, s, flags);
            }
            info.m_WorldToCamera.m[0][0] = -1.0f;   // then seen from behind
            info.m_WorldToCamera.m[2][2] = -1.0f;
            info.m_WorldToCamera.m[3][2] = 10.0f;
        }
    }
    if (CameraZone_Z* c = dynamic_cast<CameraZone_Z*>(z)) {
        for (const Vec3f& p : kProbes) {
            CameraZoneData_Z data;
            if (!c->GetCameraZoneData(p, data)) continue;
            if (data.m_Count > CameraZoneData_Z::MAX_RECORDS) abort();
            CameraZoneInterpolData_Z out;
            c->GetCameraZoneInterpol(p, p + Vec3f(0.0f, 1.0f, 0.0f), data, out);
            for (s32 i = 0; i < data.m_Count; ++i) c->EnableTriggerFlag(data.m_Indices[i], CAMZONE_FLAG_FIX_TRIGGER);
        }
        c->Reset();
    }
    if (Occluder_Z* o = dynamic_cast<Occluder_Z*>(z))
        if (o->GetZoneBits().GetSize() != z->GetNbZones()) abort();
    UseSpline(z);
}

void UseGraph(Graph_Z* g)
{
    g->EndLoad();
    for (u32 i = 0; i < g->GetNbLevels() && i < 4; ++i) {
        GraphLevel_Z* l = g->GetIndLevel(i);
        for (const Vec3f& p : kProbes) l->GetNearestNode(p);
        for (u32 v = 0; v < l->GetNbVertices() && v < 64; ++v) {
            GraphVertex_Z* vertex = l->GetVertex(v);
            l->GetNearestNode(vertex->m_Position);
            for (s32 a = 0; a < vertex->GetNbArcs(); ++a) vertex->HasDirectEdgeWith(vertex->GetFarEnd(a));
        }
    }
    GraphLevel_Z* l = g->GetIndLevel(0);
    if (!l || !l->GetNbVertices()) return;
    AStar_Z search(2 * l->GetNbVertices(), 2 * l->GetNbArcs());
    if (!search.IsValid()) return;
    search.Init(l->GetVertex(0), l->GetVertex(l->GetNbVertices() - 1), nullptr, nullptr);
    u32 steps = 0;
    while (!search.Do())
        if (++steps > l->GetNbVertices() + 2) abort();   // one expansion per vertex at most
    GraphPath_Z path;
    search.FormatResult(path);
    if (u32(path.GetSize()) > l->GetNbVertices()) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine(), true);
    (void)ready;
    if (size < 1) return 0;
    ClassManager_Z& cm = *gData.m_pClassManager;
    BaseObject_ZHdl h = cm.NewObject(kClasses[data[0] % kNbClasses]);
    BaseObject_Z* o = h;
    if (!o) abort();

    std::vector<uint8_t> record(data + 1, data + size);   // exact size: ASan sees any overread
    void* cursor = record.data();
    {
        LoadBounds_Z bounds(record.data(), record.size());
        o->Load(&cursor);
        if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
    }
    // A record refused at load leaves an empty object, which must take every use as well.
    if (SplineZone_Z* z = dynamic_cast<SplineZone_Z*>(o)) UseZones(z);
    else if (Spline_Z* s = dynamic_cast<Spline_Z*>(o)) UseSpline(s);
    else if (Graph_Z* g = dynamic_cast<Graph_Z*>(o)) UseGraph(g);
    return 0;
}
