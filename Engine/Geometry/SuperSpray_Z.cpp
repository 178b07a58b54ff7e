/*
 * Runs a particle spray emitter on a node's pool entry. Update ages and moves each live particle,
 * retires expired ones to the spare list and splits the survivors into bounding groups. Before
 * that walk, Update calls DoEmit. DoEmit builds up a fractional particle count from the rate
 * curve, then moves records from the spare list's head to the live list's tail and gives each one
 * a direction, size, colour and wobble. Both lists are doubly linked through record indices:
 * DATAMANAGER_NO_LINK ends a chain, and -1 marks an empty head or tail. Reset, Replay and Resume
 * restart the cycle timer and the accumulator, and Prime preloads the accumulator.
 */
#include "Geometry/SuperSpray_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/ParticlesData_Z.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Geometry/Particles_Z.h"
#include "Render/Node_Z.h"
#include <cmath>
#include <cstdlib>

namespace {

constexpr f32 TWO_PI = 6.2831855f;

f32 Length(const Vec3f& v) { return Sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A zero vector comes back unchanged instead of being divided by zero; any other vector is scaled
// by InvSqrtFast, so its length is close to 1 but not exact.
Vec3f Unit(const Vec3f& v)
{
    const f32 d = v.x * v.x + v.y * v.y + v.z * v.z;
    return d > 0.0f ? v * InvSqrtFast(d) : v;
}

// Gives the fraction of the current cycle already run, in [0, 1): cycleTime 2.5 with cycle 2 gives
// 0.5 / 2 = 0.25. A cycle of 0 or less gives 0, which avoids the division.
f32 CyclePos(f32 cycleTime, f32 cycle) { return cycle > 0.0f ? std::fmod(cycleTime, cycle) / cycle : 0.0f; }

// One draw of (rand() & 0x3FF) - 512.
f32 Draw512() { return f32((std::rand() & 0x3FF) - 512); }

// The running axis-aligned box of the shown positions in one particle group.
struct GroupBox {
    Vec3f           m_Min, m_Max;
};

// Sets the sphere that encloses the box: its centre is the middle of the box and its radius is
// half the diagonal. For min (0,0,0) and max (2,2,1), the centre is (1,1,0.5) and the radius is
// 1.5.
void CloseGroup(ParticleGroup_Z& g, const GroupBox& b)
{
    g.m_Sphere.m_Center = (b.m_Min + b.m_Max) * 0.5f;
    g.m_Sphere.m_Radius = 0.5f * Length(b.m_Max - b.m_Min);
}

} // namespace

SuperSpray_Z::SuperSpray_Z() = default;

void SuperSpray_Z::Load(void** ppData) { PlayParticles_Z::Load(ppData); }

// Gives the number of particles per group, with 0.5 added before the ceiling. Capacity 100 over 8
// groups gives ceil(13.0) = 13, and 96 over 8 gives ceil(12.5) = 13. So G times the group count
// always covers the capacity.
s32 SuperSpray_Z::GroupSize(u32 capacity)
{
    return s32(std::ceil(0.5f + f32(capacity) / f32(ParticlesData_Z::NB_GROUPS)));
}

// Replaces the accumulator, rather than adding to it, with the rate at cycle start times m_nRate.
// The next DoEmit then releases that many particles at once.
void SuperSpray_Z::Prime(Particles_Z* object)
{
    if (object && (object->m_nParticleFlags & PARTICLE_PRIME))
        m_fAccumulator = object->Eval(Particles_Z::T_RATE, 0.0f) * f32(object->m_nRate);
}

// Gives null for a null node and for an object that is not a Particles_Z.
static Particles_Z* ObjectOf(Node_Z* node)
{
    return node ? dynamic_cast<Particles_Z*>((Object_Z*)node->GetObject()) : nullptr;
}

void SuperSpray_Z::Reset()
{
    PlayParticles_Z::Reset();
    m_fAccumulator = m_fCycleTime = 0.0f;
    Particles_Z* object = ObjectOf(m_Node);
    // A start-hidden spray stops emitting and is hidden, so Update returns at once until it is
    // shown.
    if (object && (object->m_nParticleFlags & PARTICLE_START_HIDDEN)) {
        m_bEmitting = 0;
        Hide();
    }
}

void SuperSpray_Z::Replay()
{
    PlayParticles_Z::Replay();
    m_fAccumulator = m_fCycleTime = 0.0f;
    // Priming comes after the clear, so the clear cannot wipe out the preloaded count.
    Prime(ObjectOf(m_Node));
}

void SuperSpray_Z::Resume()
{
    PlayParticles_Z::Resume();
    if (m_fCycleTime == 0.0f) {
        Prime(ObjectOf(m_Node));
        m_fCycleTime = 0.0f;
    }
}

void SuperSpray_Z::Update(f32 dt)
{
    // A hidden spray neither ages its particles nor emits new ones.
    if (m_bHidden) return;
    Node_Z* node = m_Node;
    Particles_Z* object = ObjectOf(node);
    ParticlesData_Z* data = node ? dynamic_cast<ParticlesData_Z*>((ObjectDatas_Z*)node->GetObjectDatas()) : nullptr;
    ParticlesManager_Z* pool = gData.m_pParticlesManager;
    if (!object || !data || !pool) return;
    // The entry is fetched before the cycle check because the non-repeating branch needs the live
    // count.
    ParticlesManager_Z::Entry* entry = pool->UpdateObjectEntry(data->GetPoolEntry());

    // At the end of a cycle, a repeating spray primes itself and restarts. Any other spray stops
    // emitting but keeps updating until its last particle has died, and then it hides.
    if (m_fCycleTime > object->m_fCycle) {
        if (object->m_nParticleFlags & PARTICLE_REPEAT) {
            Prime(object);
            m_fCycleTime = 0.0f;
        } else {
            m_bEmitting = 0;
            if (entry && entry->m_Live.m_Count == 0) {
                Hide();
                return;
            }
        }
    }
    if (!entry) return;

    DoEmit(dt, node, object);
    // DoEmit reached the entry again; the record array may have moved.
    entry = pool->UpdateObjectEntry(data->GetPoolEntry());
    if (!entry) return;
    _ParticleElement_Z* r = entry->m_pRecords;

    DynArray_Z<ParticleGroup_Z, 8>& groups = data->GetGroups();
    const s32 nbGroups = groups.GetSize();
    const s32 G = GroupSize(data->GetCapacity());
    // The group index starts at -1 and the count at G, so the first live particle opens group 0.
    s32 group = -1, inGroup = G;
    GroupBox box{};
    auto close = [&]() {
        // A sphere is written only for a group that received particles.
        if (group >= 0 && group < nbGroups && groups[group].m_Count > 0) CloseGroup(groups[group], box);
    };

    u16 at = u16(entry->m_Live.m_Head);
    while (at != DATAMANAGER_NO_LINK) {
        _ParticleElement_Z& p = r[at];
        // Next is saved first because retiring the particle relinks p.
        const u16 next = p.m_Next;
        // NOTE: a lifetime of 0 or less ends the particle at once (age / lifetime divides by it).
        if (p.m_fAge > p.m_fLifeTime || !(p.m_fLifeTime > 0.0f)) {
            // Unlinks the particle from the live list, patching either its neighbour or the list's
            // head and tail; an emptied list gets -1. The record is then pushed onto the head of
            // the spare list.
            if (p.m_Prev != DATAMANAGER_NO_LINK) r[p.m_Prev].m_Next = p.m_Next;
            else entry->m_Live.m_Head = s16(p.m_Next == DATAMANAGER_NO_LINK ? -1 : p.m_Next);
            if (p.m_Next != DATAMANAGER_NO_LINK) r[p.m_Next].m_Prev = p.m_Prev;
            else entry->m_Live.m_Tail = s16(p.m_Prev == DATAMANAGER_NO_LINK ? -1 : p.m_Prev);
            p.m_Prev = DATAMANAGER_NO_LINK;
            p.m_Next = entry->m_Spare.m_Head < 0 ? DATAMANAGER_NO_LINK : u16(entry->m_Spare.m_Head);
            if (entry->m_Spare.m_Head >= 0) r[u16(entry->m_Spare.m_Head)].m_Prev = at;
            else entry->m_Spare.m_Tail = s16(at);
            entry->m_Spare.m_Head = s16(at);
            --entry->m_Live.m_Count;
            ++entry->m_Spare.m_Count;
            at = next;
            continue;
        }
        // Normalised age in [0, 1], used to read every life curve.
        const f32 t = p.m_fAge / p.m_fLifeTime;
        p.m_Position = p.m_Position + p.m_Velocity * (dt * object->Eval(Particles_Z::T_LIFE_SPEED, t));
        // Gravity builds up the fall speed, and the fall speed is taken off y each frame. So the
        // drop grows with the square of the time, on top of the velocity scaled by the speed
        // curve.
        p.m_fFallSpeed += object->Eval(Particles_Z::T_LIFE_GRAVITY, t) * p.m_fGravity * dt;
        p.m_Position.y -= p.m_fFallSpeed * dt;
        p.m_fAngle += object->Eval(Particles_Z::T_LIFE_SPIN, t) * p.m_fSpin * dt;
        // The wobble is added only to the shown position, so it never builds up in m_Position.
        p.m_ShownPosition = p.m_Position;
        // NOTE: no wobble with a period of 0 or less (the phase divides by it).
        if (p.m_fWobbleAmplitude > 0.001f && p.m_fWobblePeriod > 0.0f) {
            // Age 0.25 with period 1 gives sin(pi/2) = 1: the full amplitude along the sum of the
            // two axes.
            const f32 w = p.m_fWobbleAmplitude * Sin(TWO_PI * p.m_fAge / p.m_fWobblePeriod);
            p.m_ShownPosition = p.m_ShownPosition + (p.m_WobbleAxis1 + p.m_WobbleAxis2) * w;
        }
        // A new group opens when the current one holds G particles and another group is free. Once
        // all groups are open, the remaining particles keep joining the last one. The ±65536
        // bounds make the first point set the box.
        if (inGroup >= G && group + 1 < nbGroups) {
            close();
            ++group;
            inGroup = 0;
            groups[group].m_First = s16(at);
            groups[group].m_Count = 0;
            box.m_Min = Vec3f(65536.0f, 65536.0f, 65536.0f);
            box.m_Max = Vec3f(-65536.0f, -65536.0f, -65536.0f);
        }
        // The group index is still -1 here only when there are no groups.
        if (group >= 0) {
            ++groups[group].m_Count;
            ++inGroup;
            const Vec3f& s = p.m_ShownPosition;
            box.m_Min = Vec3f(Min(box.m_Min.x, s.x), Min(box.m_Min.y, s.y), Min(box.m_Min.z, s.z));
            box.m_Max = Vec3f(Max(box.m_Max.x, s.x), Max(box.m_Max.y, s.y), Max(box.m_Max.z, s.z));
        }
        const Vec3f c = object->EvalColor(Particles_Z::T_LIFE_COLOR, t);
        // The birth colour, already scaled to 0..1, is multiplied by the curve colour scaled from
        // 0..255 down to 0..1.
        p.m_Color = Vec3f(p.m_BirthColor.x * c.x / 255.0f, p.m_BirthColor.y * c.y / 255.0f, p.m_BirthColor.z * c.z / 255.0f);
        p.m_fAlpha = object->Eval(Particles_Z::T_LIFE_ALPHA, t);
        const f32 size = object->Eval(Particles_Z::T_LIFE_SIZE, t);
        p.m_fWidth = p.m_fBirthWidth * size;
        p.m_fHeight = p.m_fBirthHeight * size;
        // Age advances after the curves are read, so a particle is drawn first at the age it was
        // born with.
        p.m_fAge += dt;
        at = next;
    }
    m_fCycleTime += dt;
    close();
    // Marks the first unused group as empty with m_First -1. With no live particles at all, this
    // is group 0.
    if (group + 1 < nbGroups) {
        groups[group + 1].m_First = -1;
        groups[group + 1].m_Count = 0;
    }
    node->Changed(16);
}

// Adds rate × dt × m_nRate to the accumulator and emits its whole part n only once it is above 1.
// For example, 0.2 left over plus 0.5 × 0.05 × 60 = 1.5 gives 1.7, so n = 1 and 0.7 is kept.
void SuperSpray_Z::DoEmit(f32 dt, Node_Z* node, Particles_Z* object)
{
    if (!m_bEmitting || !node || !object) return;
    ParticlesData_Z* data = dynamic_cast<ParticlesData_Z*>((ObjectDatas_Z*)node->GetObjectDatas());
    ParticlesManager_Z* pool = gData.m_pParticlesManager;
    ParticlesManager_Z::Entry* entry = (data && pool) ? pool->UpdateObjectEntry(data->GetPoolEntry()) : nullptr;
    if (!entry) return;
    const f32 u = CyclePos(m_fCycleTime, object->m_fCycle);
    const f32 rate = object->Eval(Particles_Z::T_RATE, u);
    m_fAccumulator += rate * (dt * f32(object->m_nRate));
    if (!(m_fAccumulator > 1.0f)) return;
    const s32 n = s32(m_fAccumulator);
    m_fAccumulator -= f32(n);

    if (FollowAgent) FollowAgent(node->GetAgent().GetPtr());
    Mat4x4 F;
    F.SetIdentity();
    const Mat4x4* world = node->GetWorldMatrix();
    // Without PARTICLE_WORLD_FRAME, the node's world matrix supplies the spawn origin and the
    // direction axes. With it, F stays the identity.
    if (!(object->m_nParticleFlags & PARTICLE_WORLD_FRAME) && world) F = *world;
    // The length of the world matrix's first column is its x scale. It scales widths, heights,
    // gravity and wobble amplitude, even when PARTICLE_WORLD_FRAME is set.
    const f32 s = world ? Length(Vec3f(world->m[0][0], world->m[1][0], world->m[2][0])) : 1.0f;

    f32 points = 1.0f;
    const f32 L = GetEmiterLength();
    const bool spline = L != 0.0f;
    // A non-zero emitter length spreads the emission along a spline, with n particles at each
    // point. L 10, emitter scale 1 and density 0.5 give 5 points, at lengths 0, 2, 4, 6 and 8.
    if (spline) {
        Node_Z* e = m_NodeEmiter;
        const Mat4x4* em = e ? e->GetWorldMatrix() : nullptr;
        const f32 es = em ? Length(Vec3f(em->m[0][0], em->m[1][0], em->m[2][0])) : 1.0f;
        points = L * es * object->m_fSplineDensity;
    }

    const f32 speed = object->Eval(Particles_Z::T_SPEED, u) * object->m_fSpeed;
    const f32 life = object->Eval(Particles_Z::T_LIFETIME, u) * object->m_fLifeTime;
    const f32 size = object->Eval(Particles_Z::T_SIZE, u);
    const f32 width = s * size * object->m_fWidth, height = s * size * object->m_fHeight;
    const f32 spin = object->Eval(Particles_Z::T_SPIN, u) * object->m_fSpin;
    const f32 gravity = s * object->Eval(Particles_Z::T_GRAVITY, u) * object->m_fGravity;
    const Vec3f birth = object->EvalColor(Particles_Z::T_BIRTH_COLOR, u) * (1.0f / 255.0f);

    // There is one draw per call, so every particle of this emission shares the wobble factor f,
    // which lies in [1 − v, 1]. A variation of 30 gives f between 0.7 and 1.
    const f32 q = Draw512();
    const f32 v = object->m_fWobbleVariation / 100.0f;
    const f32 f = (1.0f - v) + v * std::fabs(q / 512.0f);
    // Staggers the birth ages by j × dt / n, so the batch looks spread over the frame. A primed
    // burst at cycle start is born all at age 0.
    const f32 ageStep = ((object->m_nParticleFlags & PARTICLE_PRIME) && u == 0.0f) ? 0.0f : dt / f32(n);

    _ParticleElement_Z* r = entry->m_pRecords;
    long segment = -1;
    f32 segmentStart = 0.0f;
    const Vec3f origin(F.m[3][0], F.m[3][1], F.m[3][2]);
    const Vec3f row0(F.m[0][0], F.m[0][1], F.m[0][2]), row1(F.m[1][0], F.m[1][1], F.m[1][2]),
        row2(F.m[2][0], F.m[2][1], F.m[2][2]);
    for (s32 k = 0; f32(k) < points; ++k) {
        const Vec3f at = spline ? GetEmiterPos(segment, segmentStart, L * f32(k) / points) : origin;
        for (s32 j = 0; j < n; ++j) {
            // An empty spare list ends the whole emission. The accumulator has already dropped n,
            // so the particles not placed are not carried over.
            if (entry->m_Spare.m_Count <= 0 || entry->m_Spare.m_Head < 0) return;
            const u16 i = u16(entry->m_Spare.m_Head);
            _ParticleElement_Z& p = r[i];
            const u16 spareNext = p.m_Next;
            // Pops the head of the spare list and appends the record to the tail of the live list.
            entry->m_Spare.m_Head = s16(spareNext == DATAMANAGER_NO_LINK ? -1 : spareNext);
            if (spareNext != DATAMANAGER_NO_LINK) r[spareNext].m_Prev = DATAMANAGER_NO_LINK;
            else entry->m_Spare.m_Tail = -1;
            p.m_Prev = entry->m_Live.m_Tail < 0 ? DATAMANAGER_NO_LINK : u16(entry->m_Live.m_Tail);
            p.m_Next = DATAMANAGER_NO_LINK;
            if (entry->m_Live.m_Tail >= 0) r[u16(entry->m_Live.m_Tail)].m_Next = i;
            else entry->m_Live.m_Head = s16(i);
            entry->m_Live.m_Tail = s16(i);
            ++entry->m_Live.m_Count;
            --entry->m_Spare.m_Count;

            const f32 q1 = Draw512(), q2 = Draw512();
            // The polar angle a and the azimuth b are each spread by a draw in [-1, 1). The local
            // direction has y = cos a, and its horizontal part is split by cos b and sin b, so a
            // polar angle of 0 points straight up. The rows of F then carry this direction into
            // the frame.
            const f32 a = object->m_fPolar + (q1 / 512.0f) * object->m_fPolarSpread;
            const f32 b = object->m_fAzimuth + (q2 / 512.0f) * object->m_fAzimuthSpread;
            const Vec3f l(Cos(b) * Sin(-a), Cos(-a), Sin(b) * Sin(-a));
            const Vec3f d = row0 * l.x + row1 * l.y + row2 * l.z;
            p.m_Velocity = d * speed;
            const Vec3f e = Unit(d);
            // The first wobble axis is horizontal and perpendicular to the direction; a vertical
            // direction falls back to the x axis. The second axis is axis1 × e, so both axes are
            // perpendicular to the flight direction.
            p.m_WobbleAxis1 = (e.x == 0.0f && e.z == 0.0f) ? Vec3f(1.0f, 0.0f, 0.0f) : Unit(Vec3f(e.z, 0.0f, -e.x));
            const Vec3f& w1 = p.m_WobbleAxis1;
            p.m_WobbleAxis2 = Unit(Vec3f(w1.y * e.z - w1.z * e.y, w1.z * e.x - w1.x * e.z, w1.x * e.y - w1.y * e.x));
            p.m_Position = at;
            p.m_ShownPosition = at;
            p.m_fGravity = gravity;
            p.m_fSpin = spin;
            p.m_BirthColor = birth;
            p.m_Color = birth;
            p.m_fAlpha = 1.0f;
            p.m_fLifeTime = life;
            p.m_fBirthWidth = p.m_fWidth = width;
            p.m_fBirthHeight = p.m_fHeight = height;
            // Records are reused, so the fall speed and angle must be cleared.
            p.m_fFallSpeed = p.m_fAngle = 0.0f;
            p.m_fAge = f32(j) * ageStep;
            p.m_fWobbleAmplitude = s * f * object->m_fWobbleAmplitude;
            p.m_fWobblePeriod = f * object->m_fWobblePeriod;
        }
    }
}
