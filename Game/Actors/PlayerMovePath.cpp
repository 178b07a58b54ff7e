// PlayerMove_Z: building the path to the destination and starting the walk. The graph
// search runs one step per call so that a long search never stalls a frame.
#include "Actors/PlayerMove_Z.h"
#include "Actors/ClickableObjectAgent.h"
#include "Actors/Other_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"

namespace {

constexpr u32 STATUS_BUILD = 16;
constexpr u32 STATUS_POINTS = 13;
constexpr f32 CHARACTER_STOP = 1.0f;
constexpr f32 TURN_FIRST = 0.7853982f;

void Status(u32 channel, const char* text)
{
    if (gData.m_pConsole) gData.m_pConsole->MessageStatus(channel, "%s", text);
}

f32 Length(const Vec3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

World_Z* FirstWorld()
{
    WorldManager_Z* wm = gData.m_pWorldManager;
    return (wm && wm->IsWorld(0)) ? (World_Z*)wm->GetWorld(0) : nullptr;
}

} // namespace

// A clickable object stops the player at its own size, another character at 1.0, and anything else
// at 0.
f32 PlayerMove_Z::StopDistanceOf(BaseObject_Z* agent)
{
    if (!agent) return 0.0f;
    if (ClickableObjectAgent* c = dynamic_cast<ClickableObjectAgent*>(agent)) return c->GetSizeObject();
    if (dynamic_cast<Other_Z*>(agent)) return CHARACTER_STOP;
    return 0.0f;
}

// Runs the path build as a state machine. It returns 1 once the path is finished or aborted, and 0
// when another call is needed.
char PlayerMove_Z::BuildSpline()
{
    switch (m_nSplineState) {
    case SS_Init:
        Status(STATUS_BUILD, "SState:init");
        if (m_nPlayerState != 2) m_bWalking = 0;
        m_PathPoints.Flush();
        // Both ends are raised by m_PathLift before the straight-line test.
        m_PathStart = GetPos(0) + m_PathLift;
        m_PathEnd = m_PickResult.m_Point + m_PathLift;
        m_PathPoints.Add(m_PathStart);
        m_nSplineState = SS_Coll;
        [[fallthrough]];
    case SS_Coll: {
        Status(STATUS_BUILD, "SState:coll");
        // The player's own collision is off during the test, and every exit from this case
        // restores it.
        DisableCollision(0.0f, 0);
        World_Z* world = FirstWorld();
        ColLineResult_Z hit;
        const bool blocked = world && world->GetCollisionLines(Segment_Z(m_PathStart, m_PathEnd), hit, PATH_TEST_MASK, 0,
                                                               NODE_COLLIDABLE, 0x10000);
        if (blocked) {
            // The hit point is flattened to the start's height.
            const Vec3f h(hit.m_Point.x, m_PathStart.y, hit.m_Point.z);
            Node_Z* son = hit.m_pNode ? (Node_Z*)hit.m_pNode->GetHeadSon() : nullptr;
            Object_Z* sonObject = son ? (Object_Z*)son->GetObject() : nullptr;
            GraphDummyAgent_Z* graph = (sonObject && sonObject->GetGeometryType() == OBJECT_GRAPHDUMMY)
                                           ? dynamic_cast<GraphDummyAgent_Z*>(son->GetAgent().GetPtr())
                                           : nullptr;
            if (graph) {
                m_GraphAgent = GraphDummyAgent_ZHdl(graph->GetHandle());
                // The graph search enters halfway between start and hit and exits at the
                // destination. SS_Calc then advances it one step per call.
                graph->SetEnterPoint((h + m_PathStart) / 2.0f);
                graph->SetExitPoint(m_PathEnd);
                m_nSplineState = SS_Calc;
                RestoreCollision(0);
                return 0;
            }
            const f32 whole = Length(m_PathEnd - m_PathStart);
            m_PathEnd = h;
            const f32 s = StopDistanceOf(hit.m_pNode ? hit.m_pNode->GetAgent().GetPtr() : nullptr);
            // A hit well short of the destination shortens the path by the stop distance. With a
            // length of 10, a hit at 6 and a stop distance of 1, the end moves to 5 units along. A
            // hit within half the stop distance of the destination leaves the end at the hit
            // point.
            if (std::fabs(whole - hit.m_Distance) > 0.5f * s) {
                const f32 d = Length(h - m_PathStart);
                if (d <= s) {
                    // Something other than the target stands within its stop distance: no move.
                    RestoreCollision(0);
                    m_nPlayerState = -1;
                    m_fPathLength = -1.0f;
                    m_fWalkedDist = 0.0f;
                    m_bWalking = 0;
                    m_nSplineState = SS_Over;
                    return 1;
                }
                m_PathEnd = m_PathStart + (h - m_PathStart) * ((d - s) / d);
            }
        }
        m_PathPoints.Add(m_PathEnd);
        m_nSplineState = SS_Finish;
        RestoreCollision(0);
        // Recursion finishes the path in this same call.
        return BuildSpline();
    }
    case SS_Calc: {
        Status(STATUS_BUILD, "SState:calc");
        GraphDummyAgent_Z* graph = m_GraphAgent;
        // CalcProcess returning 0 means the search is not done, so the next call asks again.
        if (graph && !graph->CalcProcess()) return 0;
        const s32 n = graph ? graph->GetNbPoints() : 0;
        if (n < 3) {
            m_PathPoints.Add(m_PathEnd);
            m_nSplineState = SS_Finish;
            return 0;
        }
        // The first and last graph points are skipped, and the others are flattened to the start
        // height.
        for (s32 i = 1; i <= n - 2; ++i) {
            Vec3f p = graph->GetPoint(i);
            p.y = m_PathStart.y;
            m_PathPoints.Add(p);
        }
        const s32 count = m_PathPoints.GetSize();
        const Vec3f& last = m_PathPoints[count - 1];
        const Vec3f& before = m_PathPoints[count - 2];
        // A new last point sends the collision test again from it to the destination. A duplicate
        // is dropped and the path finishes.
        if (last.x != before.x || last.y != before.y || last.z != before.z) {
            m_PathStart = last;
            m_nSplineState = SS_Coll;
        } else {
            m_PathPoints.Remove(count - 1);
            m_nSplineState = SS_Finish;
        }
        return 0;
    }
    case SS_Finish: {
        Status(STATUS_BUILD, "SState:finish");
        // The search may have spanned several frames, so the first point is refreshed to the
        // current position.
        m_PathPoints[0] = GetPos(0);
        if (AskSelectedTarget()) {
            const f32 s = StopDistanceOf(AskLastPickedAgent());
            const s32 count = m_PathPoints.GetSize();
            if (count >= 2 && s > 0.0f) {
                const Vec3f prev = m_PathPoints[count - 2];
                const Vec3f seg = m_PathPoints[count - 1] - prev;
                const f32 len = Length(seg);
                // A last segment no longer than the stop distance would put the last point
                // behind the one before it: that point is dropped instead.
                if (len <= s) m_PathPoints.Remove(count - 1);
                else m_PathPoints[count - 1] = prev + seg * ((len - s) / len);
            }
        }
        const s32 count = m_PathPoints.GetSize();
        m_FinalDestination = m_PathPoints[count - 1];
        DisplayClick();
        if (count >= 2) {
            // The spline object is created once and reused for later paths.
            if (!m_Track.IsValid() && gData.m_pClassManager)
                m_Track = Spline_ZHdl(gData.m_pClassManager->NewObject(Name_Z("Spline")));
            if (Spline_Z* track = m_Track) {
                track->BuildSpline(m_PathPoints);
                // A path length of -1 means there is no path to walk.
                m_fPathLength = track->GetBestLength();
            } else {
                m_fPathLength = -1.0f;
            }
        } else {
            m_fPathLength = -1.0f;
        }
        m_fWalkedDist = 0.0f;
        m_nSplineState = SS_Over;
        return 1;
    }
    default:
        Status(STATUS_BUILD, "SState:over");
        return 0;
    }
}

// Only an owner with an input id builds paths. Once BuildSpline reaches SS_Over it returns 0 until
// UpdateDestination resets it to SS_Init.
void PlayerMove_Z::UpdateSplineState()
{
    LodAgent_Z* owner = dynamic_cast<LodAgent_Z*>(GetAgent().GetPtr());
    if (!owner || owner->GetInputId() == -1) return;
    bool madeReady = false;
    if (!m_bPathReady && BuildSpline()) {
        m_bPathReady = 1;
        madeReady = true;
    }
    if (madeReady && m_fPathLength != -1.0f) {
        m_bWalking = 1;
        m_nPlayerState = 2;
        if (Spline_Z* track = m_Track) track->GetDirectionOnTrack(0.0f, m_TargetDir);
        f32 to = YawOf(m_TargetDir);
        m_fTurnAngle = GetAngleMove(YawOf(m_CurrentDir), to);
        // A start direction more than pi/4 away makes the player rotate first (state 1) and then
        // walk (queued state 2).
        if (std::fabs(m_fTurnAngle) > TURN_FIRST) {
            m_bWalking = 0;
            m_nPlayerState = 1;
            m_nNextPlayerState = 2;
        }
    } else if (!m_bPathReady || m_fPathLength == -1.0f) {
        if (m_nPlayerState != 2) m_bWalking = 0;
        m_bPathReady = 0;
    }
    if (gData.m_pConsole) gData.m_pConsole->MessageStatus(STATUS_POINTS, "SplineNbPts:%d", m_PathPoints.GetSize());
}
