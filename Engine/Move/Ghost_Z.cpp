/*
 * Records a node's world position and rotation once per update into a current run, keeps a best
 * run that drives a ghost node by interpolating between timed samples, and saves or loads that
 * best run as big-endian binary. StartSave clears the current run and sets the recording flag;
 * Update then calls Save and Play according to the state flags, both timed by the running time
 * rather than by the frame's dt. UpdateBestGhost copies the current run into the best one, and
 * LoadFromFile replaces the best run only after a complete read. Reset takes a playing ghost node
 * out of its world and clears the state and both node handles.
 */
#include "Move/Ghost_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/WorldManager_Z.h"
#include "Render/World_Z.h"
#include <cmath>
#include <cstring>

namespace {

// Writes the most significant byte first; GetU32 reads the same order back.
void PutU32(u8* p, u32 v)
{
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}
u32 GetU32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
// The float's bit pattern is copied, not converted, so the value round-trips exactly through
// GetF32.
void PutF32(u8* p, f32 v)
{
    u32 bits;
    std::memcpy(&bits, &v, 4);
    PutU32(p, bits);
}
f32 GetF32(const u8* p)
{
    const u32 bits = GetU32(p);
    f32 v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Fills 32 bytes in the order Unpack reads them: time, position x, y, z, then rotation w, x, y, z.
void Pack(const NodeState& s, u8* p)
{
    const f32 v[8] = {s.m_fTime, s.m_Pos.x, s.m_Pos.y, s.m_Pos.z, s.m_Rot.w, s.m_Rot.x, s.m_Rot.y, s.m_Rot.z};
    for (int k = 0; k < 8; ++k) PutF32(p + 4 * k, v[k]);
}
NodeState Unpack(const u8* p)
{
    NodeState s;
    s.m_fTime = GetF32(p);
    s.m_Pos = Vec3f(GetF32(p + 4), GetF32(p + 8), GetF32(p + 12));
    s.m_Rot = Quat(GetF32(p + 16), GetF32(p + 20), GetF32(p + 24), GetF32(p + 28));
    return s;
}

// Nothing is printed while no console exists.
void Say(const char* text, unsigned long a, unsigned long b)
{
    if (gData.m_pConsole) gData.m_pConsole->Message(text, a, b);
}

} // namespace

Ghost_Z::Ghost_Z()
{
    // Without a class manager no PlayAnim object is made and the handle keeps its default value.
    if (gData.m_pClassManager) m_PlayAnim = gData.m_pClassManager->NewObject(Name_Z("PlayAnim"), Name_Z("Ghost_PlayAnim"));
}

Ghost_Z::~Ghost_Z()
{
    m_RecordedNode = Node_ZHdl();
    m_GhostNode = Node_ZHdl();
    m_PlayAnim = BaseObject_ZHdl();
    m_Current.Flush();
    m_Best.Flush();
}

void Ghost_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

int Ghost_Z::MarkHandles()
{
    // When the base returns 0, the PlayAnim object is not marked and 0 is passed on.
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (BaseObject_Z* p = m_PlayAnim) p->MarkHandles();
    return 1;
}

void Ghost_Z::Reset()
{
    if ((m_State & STATE_PLAYING) && m_GhostNode.IsValid()) {
        Node_Z* g = m_GhostNode;
        // The world id is read before Remove, and the world is looked up only while the manager
        // still holds it.
        const s32 worldId = g->GetWorldId();
        g->Remove(1);
        WorldManager_Z* wm = gData.m_pWorldManager;
        if (worldId != -1 && wm && wm->IsWorld(worldId))
            if (World_Z* w = wm->GetWorld(worldId)) w->GetAllNodes();
    }
    m_State = 0;
    m_GhostNode = Node_ZHdl();
    m_RecordedNode = Node_ZHdl();
    Deactivate();
}

void Ghost_Z::Update(f32 dt)
{
    // Recording and playing may both be set; the sample is saved before the ghost moves.
    if (m_State & STATE_RECORDING) Save(dt);
    if (m_State & STATE_PLAYING) Play(dt);
}

void Ghost_Z::ResetGhost() { m_Current.Flush(); }

void Ghost_Z::UpdateBestGhost()
{
    m_Best.Flush();
    m_Best.SetReserve(m_Current.GetSize());
    for (const NodeState& s : m_Current) m_Best.Add(s);
}

u8 Ghost_Z::StartSave(const Node_ZHdl& node)
{
    // The handle is stored even when invalid, but recording starts only with a valid node, and it
    // is added to any playing flag.
    m_RecordedNode = node;
    if (!m_RecordedNode.IsValid()) return 0;
    ResetGhost();
    // Sample times of the new run count from 0.
    SetRunningTime(0.0f);
    m_State |= STATE_RECORDING;
    Activate();
    return 1;
}

// dt is not used: each call adds one sample stamped with the running time.
void Ghost_Z::Save(f32)
{
    Node_Z* n = m_RecordedNode;
    if (!n) return;
    NodeState s;
    s.m_fTime = GetRunningTime();
    s.m_Pos = n->GetWorldTranslation();
    s.m_Rot.SetMatrix(n->GetRotInWorld());
    m_Current.Add(s);
}

void Ghost_Z::Play(f32)
{
    const s32 n = m_Best.GetSize();
    if (n == 0) return;
    const f32 t0 = GetRunningTime();
    // The search resumes at the last index and only moves forward, stopping at the first sample
    // not earlier than the running time, clamped to the last. With samples at 0, 0.1 and 0.2 and
    // time 0.15, k is 2 and a is the sample at 0.1.
    s32 k = m_nPlayIndex < 0 ? 0 : m_nPlayIndex;
    while (k < n && t0 > m_Best[k].m_fTime) ++k;
    if (k >= n) k = n - 1;
    m_nPlayIndex = k;
    Vec3f pos;
    Quat rot;
    const NodeState* a = k > 0 ? &m_Best[k - 1] : nullptr;
    NodeState& b = m_Best[k];
    // NOTE: with no sample before the current one (one sample, or the time not yet past the
    // first) or two samples of the same time, the ghost stands on the current sample instead
    // of reading before the run or dividing by zero.
    if (!a || b.m_fTime == a->m_fTime) {
        pos = b.m_Pos;
        rot = b.m_Rot;
    } else {
        // u is the fraction of the way from a to b; in the example (0.15 - 0.1) / 0.1 = 0.5.
        const f32 u = (t0 - a->m_fTime) / (b.m_fTime - a->m_fTime);
        pos = a->m_Pos + (b.m_Pos - a->m_Pos) * u;
        f32 c = a->m_Rot.w * b.m_Rot.w + a->m_Rot.x * b.m_Rot.x + a->m_Rot.y * b.m_Rot.y + a->m_Rot.z * b.m_Rot.z;
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        // A negative dot product flips b to the same rotation on a's hemisphere; b is a reference,
        // so the stored sample itself is rewritten.
        if (c < 0.0f) {
            b.m_Rot = Quat(-b.m_Rot.w, -b.m_Rot.x, -b.m_Rot.y, -b.m_Rot.z);
            c = -c;
        }
        // Identical rotations give theta 0 and sin(theta) 0, so b is taken instead of dividing.
        const double theta = std::acos(double(c));
        if (theta == 0.0) {
            rot = b.m_Rot;
        } else {
            const f32 sa = f32(std::sin((1.0 - double(u)) * theta)), sb = f32(std::sin(double(u) * theta));
            const f32 st = f32(std::sin(theta));
            rot = Quat((a->m_Rot.w * sa + b.m_Rot.w * sb) / st, (a->m_Rot.x * sa + b.m_Rot.x * sb) / st,
                       (a->m_Rot.y * sa + b.m_Rot.y * sb) / st, (a->m_Rot.z * sa + b.m_Rot.z * sb) / st);
        }
        rot.Normalize();
    }
    if (Node_Z* g = m_GhostNode) g->SetFromWorldTransRot(pos, rot);
    const u8 s = GetPlayerState(t0);
    // Only the last player state is stored; nothing here reacts to a change.
    if (s != m_LastPlayerState) m_LastPlayerState = s;
}

bool Ghost_Z::SaveToFile(File_Z& file)
{
    u8 head[4];
    // Format: a 4-byte count, then each sample as Pack writes it, all big-endian.
    PutU32(head, u32(m_Best.GetSize()));
    bool ok = file.Write(head, 4);
    u8 sample[SAMPLE_BYTES];
    // Writing stops at the first failed write, and whatever was already written stays in the file.
    for (s32 k = 0; ok && k < m_Best.GetSize(); ++k) {
        Pack(m_Best[k], sample);
        ok = file.Write(sample, SAMPLE_BYTES);
    }
    if (!ok && gData.m_pConsole) gData.m_pConsole->Message("Ghost : the ghost file could not be written");
    return ok;
}

bool Ghost_Z::LoadFromFile(File_Z& file)
{
    const u32 size = file.GetSize(), pos = file.GetPos();
    // Counts bytes from the current position to the end; a position past the end counts as 0.
    const u32 left = size > pos ? size - pos : 0;
    if (left < 4) {
        Say("Ghost : ghost file of %lu bytes refused (%lu samples)", (unsigned long)left, 0ul);
        return false;
    }
    u8 head[4];
    if (!file.Read(head, 4)) return false;
    // A file holding only the 4 count bytes passes just a count of 0, since (4 - 4) / SAMPLE_BYTES
    // is 0; dividing also keeps n times SAMPLE_BYTES from overflowing.
    const u32 n = GetU32(head);
    // NOTE: the count is bounded by the bytes the file holds; a short file is refused and the
    // best run kept, instead of a run sized by the count and left half read.
    if (n > (left - 4) / SAMPLE_BYTES) {
        Say("Ghost : ghost file of %lu bytes refused (%lu samples)", (unsigned long)left, (unsigned long)n);
        return false;
    }
    // Samples are read into a local run first, so a failed read returns false and leaves the best
    // run untouched.
    GhostRun_Z run;
    run.SetReserve(s32(n));
    u8 sample[SAMPLE_BYTES];
    for (u32 k = 0; k < n; ++k) {
        if (!file.Read(sample, SAMPLE_BYTES)) return false;
        run.Add(Unpack(sample));
    }
    m_Best.Flush();
    m_Best.SetReserve(s32(n));
    for (const NodeState& s : run) m_Best.Add(s);
    return true;
}
