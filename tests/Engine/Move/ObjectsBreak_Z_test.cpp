// Breaking objects: the pieces a breakable agent prepares from its skeleton's "HIDE_" bones,
// their placing in the breakable node's frame, spin, shrink and fade, removal and reset.
#include "Support/AnimTestEnv.h"
#include "Support/MoverTestEnv.h"
#include "AnimWriters.h"
#include "Agents/Breakable_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Skel_Z.h"
#include "Move/ObjectsBreak_Z.h"
#include "RecordWriters.h"
#include "Render/Node_Z.h"
#include <cmath>

namespace ObjectsBreak_Z_testSuite {

// A mesh data record named after its bone, with an empty object-data head, so every bone has an
// object of the same name.
NestedObjectRecord PieceData(const std::string& name)
{
    NestedObjectRecord p;
    p.className = "MeshData";
    p.objectName = name;
    WriteObjectDataHead(p.payload, name, {});
    return p;
}

// A skeleton with a root, a "SHOW_" part and a "HIDE_" piece for each number, each piece 0.5
// apart along x with a "DUR" and a "SHADOW" sphere.
SkelRecord BreakSkel(std::initializer_list<int> numbers)
{
    SkelRecord s;
    BoneRecord root;
    root.name = "ROOT";
    s.bones.push_back(root);
    // Adds a bone under ROOT at the given point, together with a same-named piece of data and a
    // one-bone list.
    auto add = [&s](const std::string& name, const SceneVec3& at) {
        BoneRecord b;
        b.name = name;
        b.father = "ROOT";
        b.translation = at;
        s.bones.push_back(b);
        s.otherDatas.push_back(PieceData(name));
        s.boneLists.push_back({name});
    };
    for (int k : numbers) {
        char name[16];
        // k % 100 keeps the number at two digits, so the name stays within the 16-byte buffer.
        snprintf(name, sizeof(name), "SHOW_%02d", k % 100);
        add(name, {0.5f * f32(k), 0.5f, 0.0f});
        snprintf(name, sizeof(name), "HIDE_%02d", k % 100);
        add(name, {0.5f * f32(k), 0.5f, 0.0f});
        // Both spheres are centred on the bone: radius 0.2 tagged DUR and 0.3 tagged SHADOW; the
        // placing test reads the 0.2 one back as the collision sphere.
        s.spheres[2].push_back({{{0.0f, 0.0f, 0.0f}, 0.2f}, name, "DUR"});
        s.spheres[2].push_back({{{0.0f, 0.0f, 0.0f}, 0.3f}, name, "SHADOW"});
    }
    // Links the bones by their father names once all of them have been added.
    LinkBones(s.bones);
    s.root = "ROOT";
    return s;
}

struct Breaking {
    MoverEnv env;
    Skel_ZHdl skel;
    Node_ZHdl node;
    Breakable_Z* agent = nullptr;
    ObjectsBreak_Z* breaker = nullptr;
    bool ownAnim = false;

    explicit Breaking(std::initializer_list<int> numbers, const Vec3f& at = Vec3f(10, 0, 0))
    {
        // An animation manager is made only if none is set, and the flag makes sure only that one
        // is deleted later.
        if (!gData.m_pAnimationManager) {
            gData.m_pAnimationManager = new AnimationManager_Z;
            ownAnim = true;
        }
        PayloadWriter w;
        WriteSkel(w, "BreakSkel", BreakSkel(numbers));
        skel = env.New<Skel_ZHdl>("Skel", "BreakSkel");
        const LoadResult r = LoadBytes(*static_cast<Skel_Z*>(skel), w.Data());
        // The loader must consume exactly the bytes that were written.
        EXPECT_EQ(r.read, w.Size());
        skel->EndLoad();
        node = env.Place("Breakable", env.Ball("BreakableObj"), at);
        node->SetObjectDatas(ObjectDatas_ZHdl(skel));
        // NODE_SURFACE_LINK is set on the breakable node before its agent is created.
        node->SetFlags(node->GetFlags() | NODE_SURFACE_LINK);
        agent = env.Agent<Breakable_Z>("Breakable_Z", node);
        // The breaker is null if the agent failed or if its breaker is not an ObjectsBreak_Z.
        breaker = agent ? dynamic_cast<ObjectsBreak_Z*>(agent->GetBreaker().GetPtr()) : nullptr;
    }
    // With its own manager, teardown goes in this order: agents removed, skeleton and node handles
    // released, handles checked, and only then the manager deleted and the global cleared.
    ~Breaking()
    {
        breaker = nullptr;
        if (ownAnim) {
            for (auto& a : env.agents)
                if (ABC_Agent* p = a) env.runtime->RemoveAgent(p);
            env.agents.clear();
            skel = Skel_ZHdl();
            node = Node_ZHdl();
            env.cm().CheckHandles();
            delete gData.m_pAnimationManager;
            gData.m_pAnimationManager = nullptr;
        }
    }
    // Reports the hidden flag of the skeleton data with the given name; a missing name is a test
    // failure and counts as not hidden.
    bool Hidden(const char* name)
    {
        for (auto& d : skel->GetOtherDatas())
            if (PointsDatas_Z* p = d; p && p->GetName() == Name_Z(name)) return p->IsFlag(DATAFLAG_HIDDEN);
        ADD_FAILURE() << "no object " << name;
        return false;
    }
    // A live piece of bone name with these flags (no gravity).
    s32 Release(const char* bone, const Vec3f& speed, u64 flags)
    {
        ObjectMove r;
        // The piece's node is the skeleton node found by bone name.
        r.m_Node = skel->FindNodeByName(Name_Z(bone));
        r.m_Speed = speed;
        r.m_MoveFlags = flags;
        return breaker->Add(r);
    }
};

TEST(ObjectsBreak_Z, ThePiecesAreTheHideBonesFoundEvenWithAGapInTheirNumbers)
{
    // Numbers 1, 2, 3 and 5 leave a gap at 4.
    Breaking b({1, 2, 3, 5});
    ASSERT_NE(b.breaker, nullptr);
    // Nothing has run yet, so the elapsed time starts at 0.
    EXPECT_FLOAT_EQ(b.breaker->GetElapsed(), 0.0f);
    // Four pieces prepared, none live, every "HIDE_" object hidden.
    EXPECT_EQ(b.breaker->GetNbSlots(), 4);
    EXPECT_EQ(b.breaker->GetFirstObject(), -1);
    for (const char* name : {"HIDE_01", "HIDE_02", "HIDE_03", "HIDE_05"}) EXPECT_TRUE(b.Hidden(name)) << name;
    EXPECT_FALSE(b.Hidden("SHOW_01"));
    // Made live again, each prepared slot gives the link and fade of a bone that exists.
    const char* bones[] = {"HIDE_01", "HIDE_02", "HIDE_03", "HIDE_05"};
    for (int k = 0; k < 4; ++k) {
        // Releases fill the slots in order, 0 to 3.
        EXPECT_EQ(b.Release(bones[k], Vec3f(0, 0, 0), 0), k);
        EXPECT_GE(b.breaker->GetLinkIndex(k), 0) << bones[k];
    }
    // Slot 3 links to HIDE_05's link node, so the gap at 4 did not shift the mapping.
    EXPECT_EQ(b.breaker->GetLinkIndex(3), b.skel->GetOtherDatasLinkNode(b.skel->GetNodeIndex(
                                              b.skel->FindNodeByName(Name_Z("HIDE_05")))));
    // One more than prepared: every per-piece array grows with it.
    EXPECT_EQ(b.Release("SHOW_01", Vec3f(0, 0, 0), 0), 4);
    // A slot beyond the prepared ones has no link (-1) and a start scale of 1.
    EXPECT_EQ(b.breaker->GetLinkIndex(4), -1);
    EXPECT_FLOAT_EQ(b.breaker->StartScale(4), 1.0f);
}

TEST(ObjectsBreak_Z, PiecesArePlacedInTheBreakableNodesFrame)
{
    Breaking b({1, 2});
    // Pieces go live in the order they were prepared: slot k is the k-th piece's.
    EXPECT_EQ(b.Release("HIDE_01", Vec3f(0, 0, 0), 0), 0);
    const s32 i = b.Release("HIDE_02", Vec3f(0, 0, 0), 0);
    ASSERT_EQ(i, 1);
    // The breakable node at (10, 0, 0) plus HIDE_02's bone at (1, 0.5, 0) gives the world position
    // (11, 0.5, 0).
    ExpectVec(b.breaker->GetPos(i), 11.0f, 0.5f, 0.0f, 1e-5f);
    b.breaker->SetPos(Vec3f(12, 2, 1), i);
    // The node is updated so its world position reflects the set position.
    b.breaker->GetNodeObject(i)->Update();
    ExpectVec(b.breaker->GetPos(i), 12.0f, 2.0f, 1.0f, 1e-4f);
    Sphere_Z s;
    // The collision sphere follows the piece and has the DUR radius 0.2; no strength sphere is set
    // up.
    ASSERT_TRUE(b.breaker->GetSphere(s, MOVE_SPHERE_COLLISION, i));
    ExpectVec(s.m_Center, 12.0f, 2.0f, 1.0f, 1e-4f);
    EXPECT_NEAR(s.m_Radius, 0.2f, 1e-5f);
    EXPECT_FALSE(b.breaker->GetSphere(s, MOVE_SPHERE_STRENGTH, i));
    // Removal puts it back, hidden.
    b.breaker->RemoveObjectMove(i);
    EXPECT_FALSE(b.breaker->IsObject(i));
    EXPECT_TRUE(b.Hidden("HIDE_02"));
    Node_ZHdl bone = b.skel->FindNodeByName(Name_Z("HIDE_02"));
    // Its bone translation is back at the skeleton's (2 × 0.5, 0.5, 0).
    ExpectVec(bone->GetTranslation(), 1.0f, 0.5f, 0.0f, 1e-5f);
}

TEST(ObjectsBreak_Z, APieceGoesAtTheFirstRampBelowAThousandth)
{
    struct Case {
        f32 shrink, fade;
        u64 flags;
        // Case {0.75, 1.0}: after updates t = 0.25, 0.5 and 0.75 the shrink ramp 1 - t / 0.75
        // reaches 0 at update 3, while the fade 1 - t / 1.0 is still 0.25, so the piece goes at 3;
        // with shrink 1.0 and fade 0.5 the fade reaches 0 at update 2.
        int goneAt;                     // update (from 1) that removes it, dt 0.25
    };
    const u64 both = MOVE_PIECE_SHRINK | MOVE_PIECE_FADE;
    const Case cases[] = {{1.0f, 0.5f, both, 2}, {0.5f, 1.0f, both, 2}, {0.75f, 1.0f, both, 3},
                          {0.75f, 0.0f, MOVE_PIECE_SHRINK, 3}, {0.0f, 0.5f, MOVE_PIECE_FADE, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shrink);
        SCOPED_TRACE(c.fade);
        Breaking b({1});
        const s32 i = b.Release("HIDE_01", Vec3f(0, 0, 0), c.flags);
        // The times are set after the release, directly in the live record.
        b.breaker->GetRecord(i).m_fShrinkTime = c.shrink;
        b.breaker->GetRecord(i).m_fFadeTime = c.fade;
        b.breaker->StartScale(i) = 2.0f;
        Node_Z* bone = b.breaker->GetNodeObject(i);
        // The fade value at release, which must be restored after removal.
        const f32 startFade = b.breaker->GetStartFade(i);
        int goneAt = 0;
        for (int u = 1; u <= 6 && !goneAt; ++u) {
            b.breaker->Update(0.25f);
            if (!b.breaker->IsObject(i)) goneAt = u;
            else if (u == 1) {
                if (c.flags & MOVE_PIECE_SHRINK) {
                    // After one update of 0.25 the scale is the start scale times 1 - 0.25 /
                    // shrink, for example 2 × (1 - 0.25 / 0.75) ≈ 1.333.
                    EXPECT_FLOAT_EQ(b.breaker->GetPieceScale(i), 2.0f * (1.0f - 0.25f / c.shrink));
                }
            }
        }
        EXPECT_EQ(goneAt, c.goneAt);
        // Once removed, the bone's fade is back at its value at release.
        EXPECT_FLOAT_EQ(bone->GetFadeValue(0), startFade);
        EXPECT_TRUE(b.Hidden("HIDE_01"));
    }
}

TEST(ObjectsBreak_Z, ASpinStaysARotationAndAPieceGoingStraightUpDoesNotSpin)
{
    struct Case {
        Vec3f speed;
        bool turns;
    };
    // Straight up and straight down give no spin; any horizontal speed component gives spin.
    const Case cases[] = {{Vec3f(0, 5, 0), false}, {Vec3f(0, -5, 0), false}, {Vec3f(3, 4, 0), true},
                          {Vec3f(3, 0, 4), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed.x + 10 * c.speed.y);
        Breaking b({1});
        const s32 i = b.Release("HIDE_01", c.speed, MOVE_PIECE_SPIN);
        for (int u = 0; u < 10; ++u) b.breaker->Update(0.1f);
        const Quat q = b.breaker->Spin(i);
        // After ten updates the spin is still a unit quaternion.
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-4f);
        if (c.turns) {
            // Ten steps of 0.1 s at 80 degrees a second: 80 degrees about the horizontal axis.
            EXPECT_NEAR(q.w, std::cos(1.3962634f * 0.5f), 1e-4f);
            EXPECT_NEAR(q.y, 0.0f, 1e-5f);
        } else {
            // No spin leaves the identity, with w exactly 1.
            EXPECT_FLOAT_EQ(q.w, 1.0f);
        }
    }
}

TEST(ObjectsBreak_Z, ResetRemovesThePiecesAndShowsTheWholeObject)
{
    Breaking b({1, 2, 3, 4});
    b.Release("HIDE_01", Vec3f(0, 0, 0), 0);
    b.Release("HIDE_02", Vec3f(0, 0, 0), 0);
    const s32 i = b.Release("HIDE_03", Vec3f(1, 0, 0), 0);
    // The state is disturbed before the reset: HIDE_03 shown, every SHOW_ part hidden and piece 3
    // moved.
    b.skel->UnhideObjectNamed(Name_Z("HIDE_03"), 1);
    b.skel->HideObjects("SHOW_", 1);
    b.breaker->SetPos(Vec3f(20, 3, 0), i);
    b.agent->Reset();
    EXPECT_EQ(b.breaker->GetFirstObject(), -1);
    for (const char* name : {"HIDE_01", "HIDE_02", "HIDE_03", "HIDE_04"}) EXPECT_TRUE(b.Hidden(name)) << name;
    for (const char* name : {"SHOW_01", "SHOW_02", "SHOW_03", "SHOW_04"}) EXPECT_FALSE(b.Hidden(name)) << name;
    Node_ZHdl bone = b.skel->FindNodeByName(Name_Z("HIDE_03"));
    // HIDE_03's bone is back at its skeleton translation, 0.5 × 3 = 1.5 along x.
    ExpectVec(bone->GetTranslation(), 1.5f, 0.5f, 0.0f, 1e-5f);
    // With no live pieces left, the breaker is inactive.
    EXPECT_FALSE(b.breaker->IsActive());
}

} // namespace ObjectsBreak_Z_testSuite
