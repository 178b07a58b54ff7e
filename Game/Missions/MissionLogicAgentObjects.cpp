// The mission logic's searchable objects, pointer targets and treasure detector.
#include "Missions/MissionLogicAgent_Z.h"
#include "ABC_Message_Game.h"
#include "Anim_Symbol_Game.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include <cfloat>
#include <cstring>

namespace {

constexpr float REGISTERED_PARAM = -1612.0f;

// Square root by the bit-trick inverse square root and two Newton steps, then d2 * y.
f32 FastSqrt(f32 d2)
{
    u32 bits;
    memcpy(&bits, &d2, sizeof(bits));
    bits = 0x5F3759DFu - (bits >> 1);
    f32 y;
    memcpy(&y, &bits, sizeof(y));
    y = y * (1.5f - 0.5f * d2 * y * y);
    y = y * (1.5f - 0.5f * d2 * y * y);
    return d2 * y;
}

} // namespace

void MissionLogicAgent_Z::AddInteractiveObject(const BaseObject_ZHdl& object, f32 key)
{
    // Listed once, whatever the number of registrations: a second entry would be dealt twice.
    for (const sIntObjInfo& listed : m_InteractiveObjects)
        if (listed.object.GetPtr() == object.GetPtr()) return;
    sIntObjInfo info;
    info.object = InteractiveObjectAgentHdl(object);
    info.key = key;
    info.distance = NO_DISTANCE;
    m_InteractiveObjects.Add(info);
    const s32 index = m_InteractiveObjects.GetSize() - 1;
    if (InteractiveObjectAgent* o = info.object) o->SetRegistrationIndex(index);
    if (index == 0) Send(MSG_IO_REGISTERED, this, REGISTERED_PARAM);
}

int MissionLogicAgent_Z::_SortCompareFunc(const void* a, const void* b)
{
    const f32 ka = static_cast<const sIntObjInfo*>(a)->key;
    const f32 kb = static_cast<const sIntObjInfo*>(b)->key;
    if (ka == kb) return 0;
    return ka > kb ? 1 : -1;
}

f32 MissionLogicAgent_Z::ComputeInteractiveObjectDistance()
{
    Game_Z* game = m_Game;
    if (!game || game->GetNbPlayers() < 1) return -1.0f;
    Agent_ZHdl playerHdl = game->GetPlayerAgent(0);
    Agent_Z* player = playerHdl;
    Node_Z* node = player ? (Node_Z*)player->GetNode().GetPtr() : nullptr;
    if (!node) return -1.0f;
    const Vec3f p = node->GetWorldTranslation();
    f32 best = FLT_MAX;
    for (sIntObjInfo& info : m_InteractiveObjects) {
        InteractiveObjectAgent* o = info.object;
        if (!o || o->GetObjectState() == 0) {
            info.distance = NO_DISTANCE;
            continue;
        }
        Node_Z* on = (Node_Z*)o->GetNode().GetPtr();
        if (!on) {
            info.distance = NO_DISTANCE;
            continue;
        }
        const Vec3f q = on->GetWorldTranslation();
        // Height does not count: a point straight above an object is at distance 0.
        const f32 dx = q.x - p.x, dz = q.z - p.z;
        const f32 d2 = dx * dx + dz * dz;
        info.distance = d2;
        o->SetDogDistance(d2);
        if (d2 < best) best = d2;
    }
    return FastSqrt(best);
}

InteractiveObjectAgentHdl MissionLogicAgent_Z::GetNearestInteractiveObject() const
{
    int found = -1;
    for (int i = 0; i < m_InteractiveObjects.GetSize(); ++i) {
        const sIntObjInfo& info = m_InteractiveObjects[i];
        if (info.distance == NO_DISTANCE) continue;
        if (found < 0 || info.distance < m_InteractiveObjects[found].distance) found = i;
    }
    return found < 0 ? InteractiveObjectAgentHdl() : m_InteractiveObjects[found].object;
}

InteractiveObjectAgentHdl MissionLogicAgent_Z::GetNearestActiveObject() const
{
    int found = -1;
    for (int i = 0; i < m_InteractiveObjects.GetSize(); ++i) {
        const sIntObjInfo& info = m_InteractiveObjects[i];
        if (info.distance == NO_DISTANCE) continue;
        const InteractiveObjectAgent* o = info.object;
        if (!o || o->GetObjectState() == 0 || o->GetObjectState() == 1) continue;
        if (found < 0 || info.distance < m_InteractiveObjects[found].distance) found = i;
    }
    return found < 0 ? InteractiveObjectAgentHdl() : m_InteractiveObjects[found].object;
}

void MissionLogicAgent_Z::ShowTreasureDetector(char show)
{
    if (show == char(m_bDetectorShown)) return;
    m_bDetectorShown = u8(show);
    InGameElement* detector = m_DetectorElement;
    if (show == 1) {
        if (detector) detector->SetHidden(0);
        SendTimed(MSG_DETECTOR_PULSE, this, DETECTOR_PERIOD, 0.0f);
        return;
    }
    if (detector) detector->SetHidden(1);
    // No pulse may follow a hidden detector.
    if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->FlushTimedMessagesTo(this, MSG_DETECTOR_PULSE);
    StopCodeSound(DETECTOR_BEEP, Node_ZHdl(), -1.0f);
}

void MissionLogicAgent_Z::OnDetectorPulse()
{
    InGameElement* detector = m_DetectorElement;
    Node_Z* n = detector ? (Node_Z*)detector->GetNode().GetPtr() : nullptr;
    // A detector node without an animated agent shows no pulse; the beep goes on.
    if (AnimatedAgent_Z* a = n ? dynamic_cast<AnimatedAgent_Z*>(n->GetAgent().GetPtr()) : nullptr)
        a->SetAnim(ANIM_DETECTOR_PULSE, 0);
    SendTimed(MSG_DETECTOR_PULSE, this, DETECTOR_PERIOD, 0.0f);
    PlayCodeSoundIfNot(DETECTOR_BEEP, 0, Node_ZHdl(), 0);
}

int MissionLogicAgent_Z::IORegistered(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::IORegistered, call, b, {}, MSG_IO_REGISTERED,
                           &MissionLogicAgent_Z::OnIORegistered);
}

int MissionLogicAgent_Z::DetectorPulse(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MissionLogicAgent_Z::DetectorPulse, call, b, {}, MSG_DETECTOR_PULSE,
                           &MissionLogicAgent_Z::OnDetectorPulse);
}

Agent_ZHdl MissionLogicAgent_Z::GetSelectedTarget() const
{
    if (m_SelectedObject.IsValid()) return Agent_ZHdl(m_SelectedObject);
    return m_SelectedAgent;
}

Agent_ZHdl MissionLogicAgent_Z::GetSelectedOther() const
{
    return m_SelectedCharacter.IsValid() ? m_SelectedCharacter : m_SelectedAgent;
}

void MissionLogicAgent_Z::MarkObjectHandles()
{
    // The searchable objects are agents of the game, kept by it. Marked from here, they would
    // keep a removed game's world and camera alive through their nodes; their handles read
    // null once the collector frees them.
    if (BaseObject_Z* o = m_DetectorElement) o->MarkHandles();
}
