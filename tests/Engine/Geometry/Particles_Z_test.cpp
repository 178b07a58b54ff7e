/*
 * Exercises the particle pipeline end to end: the pool that lends particle records to instances,
 * reading a particle record, the spray emitter that fills an instance each frame, and drawing the
 * live particles into a display list. ParticleEnv installs its own pool in gData, loads systems
 * and instance data from written records, and builds spray nodes. Tests walk an entry's live list
 * through the records' m_Next links and check counts, ages, accumulator values and the big-endian
 * quad vertices the draw writes.
 */
#include "Support/GeometryTestEnv.h"
#include "Anim/MaterialAnim_Z.h"
#include "Geometry/ParticlesDataRVL_Z.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Geometry/Particles_Z.h"
#include "Geometry/SuperSpray_Z.h"
#include "ParticleWriters.h"
#include <gtest/gtest.h>
#include <cstring>

namespace Particles_Z_testSuite {

// The geometry set-up with a particle pool of its own in gData.
class ParticleEnv {
public:
    GeometryEnv env;
    ParticlesManager_Z* pool = nullptr;

    // The pool is installed in gData before anything is loaded, so particle data loaded later in
    // the test draw their entries from it.
    ParticleEnv()
    {
        pool = new ParticlesManager_Z("ParticlesManager");
        gData.m_pParticlesManager = pool;
    }
    ~ParticleEnv()
    {
        // Nodes are released and the scene collected while the pool is still installed, so objects
        // holding pool entries go away before gData is cleared and the pool deleted.
        m_Nodes.clear();
        env.Scene().Collect();
        gData.m_pParticlesManager = nullptr;
        delete pool;
    }
    // Writes the record, loads it as a particle system and keeps the handle alive for the whole
    // test; failed, when given, reports whether the load was refused.
    Particles_ZHdl System(const char* name, const ParticlesRecord& rec, bool* failed = nullptr)
    {
        PayloadWriter w;
        WriteParticles(w, name, rec);
        return env.Keep(env.Load<Particles_ZHdl>("Particles", name, w, failed));
    }
    ParticlesDataRVL_ZHdl Data(const char* name, u16 capacity)
    {
        PayloadWriter w;
        // An instance data with no name list and the given capacity; the handle is not kept here,
        // so the caller or a node must hold it.
        WriteParticlesData(w, name, {}, capacity);
        return env.Load<ParticlesDataRVL_ZHdl>("ParticlesData", name, w);
    }
    // A node at t carrying the system and an instance of the given capacity, with a spray.
    SuperSpray_ZHdl Spray(const Particles_ZHdl& system, u16 capacity, const Vec3f& t = Vec3f(0.0f, 0.0f, 5.0f))
    {
        // The node is kept in m_Nodes so it outlives the local handle; the spray is bound to it
        // and reset before the first update.
        Node_ZHdl node = env.Scene().NewNode("SprayNode");
        node->SetObject(Object_ZHdl(system->GetHandle()));
        node->SetObjectDatas(ObjectDatas_ZHdl(Data("SprayData", capacity)->GetHandle()));
        node->SetTranslation(t);
        node->InitNode();
        m_Nodes.push_back(node);
        SuperSpray_ZHdl s = env.Keep(env.Scene().New<SuperSpray_ZHdl>("SuperSpray", "Spray"));
        s->SetNode(node);
        s->Reset();
        return s;
    }
    static ParticlesData_Z* DataOf(SuperSpray_Z* s)
    {
        // Null when the node's instance data is not particle data.
        return dynamic_cast<ParticlesData_Z*>((ObjectDatas_Z*)s->GetNode()->GetObjectDatas());
    }
    // Looks the entry up through the instance's pool index on each call, so tests call it again
    // after each update rather than holding the pointer.
    ParticlesManager_Z::Entry* EntryOf(SuperSpray_Z* s) { return &pool->GetEntry(DataOf(s)->GetPoolEntry()); }

private:
    std::vector<Node_ZHdl> m_Nodes;
};

// Gravity 0 keeps positions free of falling, and the lifetime default of 10 seconds outlives every
// test's few frames.
ParticlesRecord Steady(int16_t rate, float lifetime = 10.0f)
{
    ParticlesRecord r;
    r.head.kind = 20;
    r.rate = rate;
    r.lifetime = lifetime;
    r.gravity = 0.0f;
    r.cycle = 4.0f;
    return r;
}

constexpr f32 DT = 1.0f / 60.0f;

// ---- the pool -----------------------------------------------------------------------------

TEST(ParticlesPool, ASecondInstanceWaitsUntilTheFirstIsUnusedForTwoSeconds)
{
    ParticleEnv p;
    // Two entries of 256 cannot both hold records under a cap of 300, so the second must wait for
    // the first to be taken back.
    p.pool->SetMaxRecords(300);
    const s32 a = p.pool->NewEntry(256), b = p.pool->NewEntry(256);
    // Set to 1 by UpdateObjectEntry when the entry is given new records.
    char fresh = 0;
    ASSERT_NE(p.pool->UpdateObjectEntry(a, &fresh), nullptr);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(p.pool->GetEntry(a).m_Spare.m_Count, 256);
    // Two seconds exactly is not older than the minimum age: nothing to take back.
    p.pool->Update(2.0f);
    EXPECT_EQ(p.pool->UpdateObjectEntry(b), nullptr);
    EXPECT_EQ(p.pool->GetEntry(b).m_State, u32(ParticlesManager_Z::ENTRY_WAITING));
    EXPECT_EQ(p.pool->GetEntry(a).m_State, u32(ParticlesManager_Z::ENTRY_HOLDS));
    // After 2.1 seconds entry a is past the minimum age and is taken back so b gets its records.
    p.pool->Update(0.1f);
    ASSERT_NE(p.pool->UpdateObjectEntry(b, &fresh), nullptr);
    EXPECT_EQ(fresh, 1);
    EXPECT_LE(p.pool->GetNbRecords(), 300);
    // The first was taken back: it waits again and starts empty at its next use.
    EXPECT_EQ(p.pool->GetEntry(a).m_State, u32(ParticlesManager_Z::ENTRY_WAITING));
    EXPECT_EQ(p.pool->GetEntry(a).m_Live.m_Count, 0);
    // b was used at age 0, so no entry is old enough to be taken back for a.
    EXPECT_EQ(p.pool->UpdateObjectEntry(a), nullptr);   // b is fresh: nothing old enough
}

TEST(ParticlesPool, ARequestPast32000FailsAndWhatWasTakenBackStaysTaken)
{
    ParticleEnv p;
    // 1000 plus 31500 is 32500, past the 32000 limit.
    const s32 a = p.pool->NewEntry(1000), b = p.pool->NewEntry(31500);
    ASSERT_NE(p.pool->UpdateObjectEntry(a), nullptr);
    p.pool->Update(3.0f);
    EXPECT_EQ(p.pool->UpdateObjectEntry(b), nullptr);
    EXPECT_EQ(p.pool->GetEntry(a).m_State, u32(ParticlesManager_Z::ENTRY_WAITING));
    // Every record is free: a's records were returned before b's request failed, and nothing is
    // given back to a.
    EXPECT_EQ(p.pool->GetFreeCount(), p.pool->GetNbRecords());
    EXPECT_LE(p.pool->GetNbRecords(), 32000);
    // The least recently used one: the oldest, ties to the lower index.
    const s32 c = p.pool->NewEntry(10), d = p.pool->NewEntry(10);
    ASSERT_NE(p.pool->UpdateObjectEntry(c), nullptr);
    ASSERT_NE(p.pool->UpdateObjectEntry(d), nullptr);
    // c and d were last used at the same moment, so after 5 seconds both are equally old and the
    // tie goes to the lower index.
    p.pool->Update(5.0f);
    EXPECT_EQ(p.pool->GetLRUObjectEntry(2.0f), c);
}

TEST(ParticlesPool, CloneAsksForTheObjectsCapacity)
{
    ParticleEnv p;
    ParticlesRecord rec = Steady(10);
    rec.capacity = 100;
    Particles_ZHdl system = p.System("Hundred", rec);
    // The loaded data asks for 40, the system for 100: the clone follows the object it is cloned
    // for.
    ParticlesDataRVL_ZHdl data = p.env.Keep(p.Data("Loaded", 40));
    ObjectDatas_ZHdl clone;
    Object_ZHdl object(system->GetHandle());
    data->Clone(clone, object);
    ParticlesData_Z* c = dynamic_cast<ParticlesData_Z*>(clone.GetPtr());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCapacity(), 100);
    EXPECT_EQ(p.pool->GetEntry(c->GetPoolEntry()).m_Spare.m_Count, 100);
    EXPECT_EQ(p.pool->GetEntry(data->GetPoolEntry()).m_Spare.m_Count, 40);
    clone = ObjectDatas_ZHdl();
}

// ---- the record ----------------------------------------------------------------------------

TEST(ParticlesRecordRead, FieldsTracksAndMaterialComeBackAsWritten)
{
    ParticleEnv p;
    Material_ZHdl plain = p.env.Keep(p.env.NewMaterial("PlainMat"));
    Material_ZHdl driven = p.env.Keep(p.env.NewMaterial("DrivenMat"));
    MaterialAnim_ZHdl anim = p.env.Keep(p.env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", "DrivenAnim"));
    anim->SetMaterial(driven);
    ParticlesRecord rec = Steady(15, 2.5f);
    rec.capacity = 77;
    rec.polar = 0.25f;
    rec.wobblePeriod = 0.5f;
    rec.flags = 0x2 | 0x20;
    // Frame 0 gives 1 and frame 60 gives 3, so at half the track the size is their midpoint, 2.
    rec.sizeTrack.keys = {{0, 1.0f}, {60, 3.0f}};
    // Naming a material animation gives the material that animation drives.
    rec.material = "DrivenAnim";
    Particles_ZHdl s = p.System("Read", rec);
    EXPECT_EQ(s->m_nCapacity, 77);
    EXPECT_EQ(s->m_nRate, 15);
    EXPECT_FLOAT_EQ(s->m_fPolar, 0.25f);
    EXPECT_FLOAT_EQ(s->m_fLifeTime, 2.5f);
    EXPECT_FLOAT_EQ(s->m_fWobblePeriod, 0.5f);
    EXPECT_EQ(s->m_nParticleFlags, 0x22u);
    EXPECT_FLOAT_EQ(s->Eval(Particles_Z::T_SIZE, 0.5f), 2.0f);
    EXPECT_EQ(s->GetMaterial(), (Material_Z*)driven);

    // A plain material named there serves as it is.
    rec.material = "PlainMat";
    EXPECT_EQ(p.System("Plain", rec)->GetMaterial(), (Material_Z*)plain);

    // A track without keys reads as a neutral factor, colour 255, alpha 1.
    rec.lifeAlpha.keys.clear();
    rec.birthColor.keys.clear();
    rec.rateTrack.keys.clear();
    Particles_ZHdl bare = p.System("Bare", rec);
    EXPECT_FLOAT_EQ(bare->Eval(Particles_Z::T_LIFE_ALPHA, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(bare->Eval(Particles_Z::T_RATE, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(bare->EvalColor(Particles_Z::T_BIRTH_COLOR, 0.3f).y, 255.0f);

    // A cycle of 0 is refused at load.
    rec.cycle = 0.0f;
    bool failed = false;
    p.System("NoCycle", rec, &failed);
    EXPECT_TRUE(failed);
}

// ---- the emitter ---------------------------------------------------------------------------

TEST(SuperSpray, RateFifteenEmitsItsFirstParticleOnTheFifthFrame)
{
    ParticleEnv p;
    SuperSpray_ZHdl s = p.Spray(p.System("Fifteen", Steady(15)), 64);
    // At rate 15 and 1/60 s a frame, each update adds 0.25; four frames reach exactly 1.0 without
    // emitting.
    for (int frame = 1; frame <= 4; ++frame) {
        s->Update(DT);
        EXPECT_EQ(p.EntryOf(s)->m_Live.m_Count, 0) << frame;
    }
    EXPECT_EQ(s->GetAccumulator(), 1.0f);
    // The fifth frame brings the accumulator to 1.25: one particle is emitted and 0.25 is carried
    // over.
    s->Update(DT);
    EXPECT_EQ(p.EntryOf(s)->m_Live.m_Count, 1);
    EXPECT_FLOAT_EQ(s->GetAccumulator(), 0.25f);
    // Live and spare records together always make up the instance's capacity of 64.
    EXPECT_EQ(p.EntryOf(s)->m_Live.m_Count + p.EntryOf(s)->m_Spare.m_Count, 64);
}

TEST(SuperSpray, APrimedReplayEmitsItsBurstAtAgeZero)
{
    ParticleEnv p;
    ParticlesRecord rec = Steady(30);
    rec.flags = 0x1 | 0x8;
    SuperSpray_ZHdl s = p.Spray(p.System("Burst", rec), 64);
    // Replay loads the accumulator with the whole rate, 30, so the first update emits the burst at
    // once.
    s->Replay();
    EXPECT_FLOAT_EQ(s->GetAccumulator(), 30.0f);
    s->Update(DT);
    ParticlesManager_Z::Entry* e = p.EntryOf(s);
    ASSERT_EQ(e->m_Live.m_Count, 30);
    // Every particle was born at age 0 and aged by one frame.
    for (u16 at = u16(e->m_Live.m_Head); at != DATAMANAGER_NO_LINK; at = e->m_pRecords[at].m_Next)
        EXPECT_FLOAT_EQ(e->m_pRecords[at].m_fAge, DT);
}

TEST(SuperSpray, ANonRepeatingSprayHidesItsNodeAfterItsLastParticle)
{
    ParticleEnv p;
    ParticlesRecord rec = Steady(120, 0.1f);
    rec.flags = 0;
    // Rate 120 gives 2 particles a frame; with a cycle and lifetime of 0.1 s the spray stops
    // emitting and empties within 60 frames.
    rec.cycle = 0.1f;
    SuperSpray_ZHdl s = p.Spray(p.System("Once", rec), 64);
    int emitted = 0;
    // The loop stops at the frame the spray hides itself, with a bound of 60 frames.
    for (int frame = 0; frame < 60 && !s->IsHidden(); ++frame) {
        s->Update(DT);
        emitted += p.EntryOf(s)->m_Live.m_Count > 0;
    }
    EXPECT_GT(emitted, 0);
    EXPECT_TRUE(s->IsHidden());
    EXPECT_FALSE(s->IsEmitting());
    EXPECT_NE(s->GetNode()->GetFlags() & PlayParticles_Z::NODE_HIDDEN, 0u);
    // Replay shows it again.
    s->Replay();
    EXPECT_EQ(s->GetNode()->GetFlags() & PlayParticles_Z::NODE_HIDDEN, 0u);
}

TEST(SuperSpray, GroupsOfThirtyThreeForACapacityOf256)
{
    // A capacity of 256 is split into groups of 33 records.
    EXPECT_EQ(SuperSpray_Z::GroupSize(256), 33);
    ParticleEnv p;
    // A primed burst of 99 plus the first frame's 1.65: 100 particles.
    ParticlesRecord rec = Steady(99);
    rec.flags = 0x1 | 0x8;
    SuperSpray_ZHdl s = p.Spray(p.System("Many", rec), 256);
    s->Replay();
    s->Update(DT);
    ParticlesData_Z* d = ParticleEnv::DataOf(s);
    ASSERT_EQ(p.EntryOf(s)->m_Live.m_Count, 100);
    // 100 particles fill groups 0 to 2 with 33 each and put the last one in group 3; group 4 has
    // no first record.
    EXPECT_EQ(d->GetGroups()[0].m_Count, 33);
    EXPECT_EQ(d->GetGroups()[2].m_Count, 33);
    EXPECT_EQ(d->GetGroups()[3].m_Count, 1);
    EXPECT_EQ(d->GetGroups()[4].m_First, -1);
}

TEST(SuperSpray, LifetimeAndWobblePeriodOfZeroNeverDivide)
{
    ParticleEnv p;
    // A lifetime of 0 and a wobble period of 0 are the cases that would divide by zero.
    ParticlesRecord rec = Steady(60, 0.0f);
    rec.wobbleAmplitude = 1.0f;
    rec.wobblePeriod = 0.0f;
    SuperSpray_ZHdl s = p.Spray(p.System("Zero", rec), 16);
    for (int i = 0; i < 3; ++i) s->Update(DT);
    // Each particle dies at its first update after its birth: at most one frame's worth live.
    EXPECT_LE(p.EntryOf(s)->m_Live.m_Count, 1);
    for (u16 at = u16(p.EntryOf(s)->m_Live.m_Head); at != DATAMANAGER_NO_LINK; at = p.EntryOf(s)->m_pRecords[at].m_Next) {
        const Vec3f& v = p.EntryOf(s)->m_pRecords[at].m_ShownPosition;
        // A value equal to itself is not NaN.
        EXPECT_TRUE(v.x == v.x && v.y == v.y && v.z == v.z);
    }
}

TEST(PlayParticles, AnEmitterNodeIsKeptOnlyWhenItCarriesASpline)
{
    ParticleEnv p;
    SuperSpray_ZHdl s = p.Spray(p.System("Emit", Steady(10)), 8);
    Node_ZHdl spline = p.env.Scene().NewNode("SplineNode");
    spline->SetObject(Object_ZHdl(p.env.Scene().New<BaseObject_ZHdl>("Spline", "Path")));
    Node_ZHdl mesh = p.env.Scene().NewNode("MeshNode");
    mesh->SetObject(Object_ZHdl(p.env.Scene().New<BaseObject_ZHdl>("Mesh", "Box")));
    s->SetNodeEmiter(spline);
    // The mesh node is refused, so the spline node set before stays the emitter.
    s->SetNodeEmiter(mesh);
    EXPECT_EQ(s->GetNodeEmiter().GetPtr(), spline.GetPtr());
    // Clearing the node unbinds the spray before the scene is collected.
    s->SetNode(Node_ZHdl());
}

// ---- the drawing ---------------------------------------------------------------------------

// The vertices of the n-th quad of a list: position (big-endian floats) and texture v.
struct QuadVertex {
    f32 x, y, z, u, v;
};
f32 BeFloat(const u8* b)
{
    // The four bytes are read most significant first and their bits moved unchanged into a float.
    const u32 bits = (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | b[3];
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}
std::vector<QuadVertex> Quad(const DisplayList_Z& list, int n)
{
    std::vector<QuadVertex> out;
    // The 3 bytes skipped are the list's header before its first vertex; each quad is QUAD_BYTES
    // long.
    const u8* q = (const u8*)list.m_pBuffer + size_t(n) * ParticlesDataRVL_Z::QUAD_BYTES + 3;
    // Each vertex takes 24 bytes: x, y and z at 0, 4 and 8, bytes 12 to 15 skipped, u and v at 16
    // and 20.
    for (int i = 0; i < 4; ++i, q += 24)
        out.push_back({BeFloat(q), BeFloat(q + 4), BeFloat(q + 8), BeFloat(q + 16), BeFloat(q + 20)});
    return out;
}

TEST(ParticlesDraw, AFacingQuadSpansItsSizeAndSkipsTheCameraPlane)
{
    ParticleEnv p;
    p.env.MakeRenderer();
    ParticlesRecord rec = Steady(60);
    rec.flags = 0x1 | 0x8;
    SuperSpray_ZHdl s = p.Spray(p.System("Quads", rec), 8);
    s->Replay();
    s->Update(DT);
    ParticlesManager_Z::Entry* e = p.EntryOf(s);
    ASSERT_GE(e->m_Live.m_Count, 2);
    _ParticleElement_Z& a = e->m_pRecords[u16(e->m_Live.m_Head)];
    _ParticleElement_Z& b = e->m_pRecords[a.m_Next];
    a.m_ShownPosition = Vec3f(0.0f, 0.0f, 5.0f);
    a.m_fAngle = 0.0f;
    // Width 2 and height 1 give corners at half of each: x from -1 to 1, y from -0.5 to 0.5.
    a.m_fWidth = 2.0f;
    a.m_fHeight = 1.0f;
    // The particle at z 0 is not drawn, so the list holds one quad fewer than the live count.
    b.m_ShownPosition = Vec3f(0.0f, 0.0f, 0.0f);   // in the camera plane: not drawn
    ParticlesDataRVL_Z* d = dynamic_cast<ParticlesDataRVL_Z*>(ParticleEnv::DataOf(s));
    DrawInfo_Z info;
    p.env.Context(info, s->GetNode());
    info.m_nClipFlags = 0;
    info.m_CameraSphere = Sphere_Z(Vec3f(0.0f, 0.0f, 5.0f), 1.0f);
    const s32 before = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer)->GetNbTransPrim();
    d->Draw(info);
    EXPECT_EQ(dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer)->GetNbTransPrim(), before + 1);
    const DisplayList_Z& list = d->GetDisplayList();
    EXPECT_EQ(list.m_nCapacity, ParticlesDataRVL_Z::ListSize(8));
    const u32 quads = u32(e->m_Live.m_Count - 1);
    EXPECT_LE(list.m_nSize, list.m_nCapacity);
    // Besides the quads the list holds fewer bytes than one more quad, so its size falls between
    // the two bounds.
    EXPECT_GE(list.m_nSize, quads * ParticlesDataRVL_Z::QUAD_BYTES);
    EXPECT_LT(list.m_nSize, (quads + 1) * ParticlesDataRVL_Z::QUAD_BYTES);
    const std::vector<QuadVertex> v = Quad(list, 0);
    EXPECT_NEAR(v[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(v[0].y, -0.5f, 1e-5f);
    EXPECT_NEAR(v[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].y, 0.5f, 1e-5f);
    EXPECT_NEAR(v[0].z, -5.0f, 1e-5f);      // camera space, z negated
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);          // the bottom corners
    EXPECT_FLOAT_EQ(v[1].v, 1.0f);
    EXPECT_FLOAT_EQ(v[3].v, 0.0f);
    // The list size for a capacity of 256.
    EXPECT_EQ(ParticlesDataRVL_Z::ListSize(256), 25408u);
}

TEST(ParticlesDraw, AWaitingInstanceDrawsNothingAndAsksForNothing)
{
    ParticleEnv p;
    p.env.MakeRenderer();
    SuperSpray_ZHdl s = p.Spray(p.System("Waiting", Steady(10)), 32);
    ParticlesDataRVL_Z* d = dynamic_cast<ParticlesDataRVL_Z*>(ParticleEnv::DataOf(s));
    // A group with a first record and a count, but no records lent by the pool, still draws
    // nothing.
    d->GetGroups()[0].m_First = 0;          // even with a group set, no records: nothing
    d->GetGroups()[0].m_Count = 1;
    DrawInfo_Z info;
    p.env.Context(info, s->GetNode());
    const s32 records = p.pool->GetNbRecords();
    d->Draw(info);
    EXPECT_EQ(p.EntryOf(s)->m_State, u32(ParticlesManager_Z::ENTRY_WAITING));
    // Drawing requested no records from the pool, and no display list buffer was made.
    EXPECT_EQ(p.pool->GetNbRecords(), records);
    EXPECT_EQ(d->GetDisplayList().m_pBuffer, nullptr);
}

TEST(ParticlesDraw, AFlatMotionAlignedQuadMovingUpUsesThePlainFlatAxes)
{
    ParticleEnv p;
    p.env.MakeRenderer();
    ParticlesRecord rec = Steady(60);
    rec.flags = 0x1 | 0x8 | 0x2 | 0x20;
    SuperSpray_ZHdl s = p.Spray(p.System("Flat", rec), 4);
    s->Replay();
    s->Update(DT);
    ParticlesManager_Z::Entry* e = p.EntryOf(s);
    ASSERT_GE(e->m_Live.m_Count, 1);
    for (u16 at = u16(e->m_Live.m_Head); at != DATAMANAGER_NO_LINK; at = e->m_pRecords[at].m_Next) {
        _ParticleElement_Z& a = e->m_pRecords[at];
        // Every live particle is put one unit below the node's height and moving straight up at 3
        // units a second.
        a.m_ShownPosition = Vec3f(0.0f, -1.0f, 5.0f);
        a.m_Velocity = Vec3f(0.0f, 3.0f, 0.0f);
        a.m_fAngle = 0.0f;
        a.m_fWidth = a.m_fHeight = 2.0f;
    }
    ParticlesDataRVL_Z* d = dynamic_cast<ParticlesDataRVL_Z*>(ParticleEnv::DataOf(s));
    DrawInfo_Z info;
    p.env.Context(info, s->GetNode());
    info.m_nClipFlags = 0;
    d->Draw(info);
    const std::vector<QuadVertex> v = Quad(d->GetDisplayList(), 0);
    // Flat: right along world x, up along world -z (camera space z away from the camera).
    EXPECT_NEAR(v[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(v[2].y, -1.0f, 1e-5f);
    EXPECT_NEAR(v[0].x, -1.0f, 1e-5f);
    // With width and height 2 the quad spans 5 plus or minus 1 in depth: corner 0 at 6, corner 2
    // at 4.
    EXPECT_NEAR(-v[0].z, 6.0f, 1e-5f);      // corner (-1, -1) of the quad: z + 1
    EXPECT_NEAR(-v[2].z, 4.0f, 1e-5f);
}

TEST(ParticlesDraw, TheListFollowsTheInstancesCapacityNotTheObjects)
{
    ParticleEnv p;
    p.env.MakeRenderer();
    ParticlesRecord rec = Steady(60);
    // The object asks for 4 but the instance holds 40; the burst of 60 is capped at the instance's
    // 40.
    rec.capacity = 4;
    rec.flags = 0x1 | 0x8;
    SuperSpray_ZHdl s = p.Spray(p.System("Small", rec), 40);
    s->Replay();
    s->Update(DT);
    ASSERT_EQ(p.EntryOf(s)->m_Live.m_Count, 40);
    ParticlesDataRVL_Z* d = dynamic_cast<ParticlesDataRVL_Z*>(ParticleEnv::DataOf(s));
    DrawInfo_Z info;
    p.env.Context(info, s->GetNode());
    info.m_nClipFlags = 0;
    d->Draw(info);
    EXPECT_EQ(d->GetDisplayList().m_nCapacity, ParticlesDataRVL_Z::ListSize(40));
    // All 40 live particles are written, so the list holds at least 40 quads.
    EXPECT_GE(d->GetDisplayList().m_nSize, 40u * ParticlesDataRVL_Z::QUAD_BYTES);
}

} // namespace Particles_Z_testSuite
