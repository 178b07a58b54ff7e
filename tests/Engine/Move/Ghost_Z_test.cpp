// Movement record and replay: recording a node's run, the ghost file through the program's
// file layer (written by the data kit, read, written back byte for byte; short files
// refused), replay with the short-way rotation and extrapolation, and the self-running
// timeline.
#include "Support/MoverTestEnv.h"
#include "Support/TempDisc.h"
#include "Core/File_Z.h"
#include "GhostWriter.h"
#include "Move/Ghost_Z.h"
#include "Move/SelfRunning_Z.h"
#include "Render/Node_Z.h"
#include <cmath>

namespace Ghost_Z_testSuite {

struct Ghosts {
    MoverEnv env;
    TempDisc disc;
    Ghost_ZHdl ghost;
    Ghosts() { ghost = env.New<Ghost_ZHdl>("Ghost", "Ghost"); }

    bool Load(const std::vector<uint8_t>& bytes, const char* name = "GHOST.BIN")
    {
        disc.Put(name, std::string(bytes.begin(), bytes.end()));
        File_Z f;
        if (!f.Open((std::string("\\") + name).c_str(), FILE_READ)) return false;
        return ghost->LoadFromFile(f);
    }
    // The file as written; handed: the bytes the ghost gave the file (the file layer pads
    // what it writes out with zeros to 32 bytes).
    std::string Save(const char* name = "OUT.BIN", u32* handed = nullptr)
    {
        {
            File_Z f;
            EXPECT_TRUE(f.Open((std::string("\\") + name).c_str(), FILE_WRITE));
            EXPECT_TRUE(ghost->SaveToFile(f));
            if (handed) *handed = f.GetSize();
        }
        return TempDisc::Slurp(disc.Disc() / name);
    }
    static std::string Padded(const std::vector<uint8_t>& bytes)
    {
        std::string s(bytes.begin(), bytes.end());
        s.resize((s.size() + 31) / 32 * 32, '\0');
        return s;
    }
    NodeState Sample(f32 t, const Vec3f& p, const Quat& q)
    {
        NodeState s;
        s.m_fTime = t;
        s.m_Pos = p;
        s.m_Rot = q;
        return s;
    }
};

const std::vector<GhostSampleIn> kRun = {{0.02f, {0, 1, 2}, {1, 0, 0, 0}},
                                         {0.04f, {0.5f, 1, 2.25f}, {0.9238795f, 0, 0.3826834f, 0}},
                                         {0.06f, {1, 1.5f, 2.5f}, {0.7071068f, 0, 0.7071068f, 0}}};

TEST(Ghost_Z, TheBestRunRoundTripsByteForByteThroughTheFileLayer)
{
    Ghosts g;
    const std::vector<uint8_t> bytes = GhostFileBytes(kRun);
    ASSERT_TRUE(g.Load(bytes));
    ASSERT_EQ(g.ghost->GetBestRun().GetSize(), 3);
    EXPECT_FLOAT_EQ(g.ghost->GetBestRun()[1].m_fTime, 0.04f);
    ExpectVec(g.ghost->GetBestRun()[1].m_Pos, 0.5f, 1.0f, 2.25f, 0.0f);
    EXPECT_FLOAT_EQ(g.ghost->GetBestRun()[2].m_Rot.y, 0.7071068f);
    u32 handed = 0;
    const std::string first = g.Save("FIRST.BIN", &handed);
    EXPECT_EQ(handed, bytes.size());
    EXPECT_EQ(first, Ghosts::Padded(bytes));
    // What the program wrote reads back and writes out again byte for byte.
    ASSERT_TRUE(g.Load(std::vector<uint8_t>(first.begin(), first.end()), "AGAIN.BIN"));
    EXPECT_EQ(g.Save("SECOND.BIN"), first);

    // An empty current run made the best: only the 4-byte count 0.
    g.ghost->ResetGhost();
    g.ghost->UpdateBestGhost();
    EXPECT_EQ(g.Save("EMPTY.BIN", &handed), std::string(32, '\0'));
    EXPECT_EQ(handed, 4u);
}

TEST(Ghost_Z, AGhostFileShorterThanItsCountIsRefusedAndTheBestRunKept)
{
    Ghosts g;
    ASSERT_TRUE(g.Load(GhostFileBytes(kRun)));
    const std::vector<std::vector<uint8_t>> broken = {GhostFileBytesCut({kRun[0]}, 5),
                                                      GhostFileBytesCut({}, 0xFFFFFFFFu),
                                                      GhostFileBytesCut(kRun, 4),
                                                      {0, 0}};
    for (size_t k = 0; k < broken.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(g.Load(broken[k], "BROKEN.BIN"));
        ASSERT_EQ(g.ghost->GetBestRun().GetSize(), 3);
        EXPECT_FLOAT_EQ(g.ghost->GetBestRun()[2].m_fTime, 0.06f);
    }
    // A write the file refuses is reported.
    File_Z closed;
    EXPECT_FALSE(g.ghost->SaveToFile(closed));
}

TEST(Ghost_Z, RecordingTakesTheRunningTimeAfterEachHeartbeat)
{
    Ghosts g;
    Node_ZHdl node = g.env.Place("Runner", g.env.Ball("RunnerObj"), Vec3f(1, 2, 3));
    EXPECT_EQ(g.ghost->StartSave(Node_ZHdl()), 0);
    EXPECT_FALSE(g.ghost->IsActive());
    ASSERT_EQ(g.ghost->StartSave(node), 1);
    EXPECT_TRUE(g.ghost->IsActive());
    g.ghost->Heartbeat(0.1f);
    node->SetTranslation(Vec3f(4, 2, 3));
    node->Changed();
    node->Update();
    g.ghost->Heartbeat(0.05f);
    GhostRun_Z& run = g.ghost->GetCurrentRun();
    ASSERT_EQ(run.GetSize(), 2);
    EXPECT_FLOAT_EQ(run[0].m_fTime, 0.1f);          // the first dt, not 0
    EXPECT_FLOAT_EQ(run[1].m_fTime, 0.15f);
    ExpectVec(run[0].m_Pos, 1, 2, 3, 1e-6f);
    ExpectVec(run[1].m_Pos, 4, 2, 3, 1e-6f);
    EXPECT_FLOAT_EQ(run[0].m_Rot.w, 1.0f);
    g.ghost->UpdateBestGhost();
    EXPECT_EQ(g.ghost->GetBestRun().GetSize(), 2);
    g.ghost->Reset();
    EXPECT_FALSE(g.ghost->IsActive());
    EXPECT_EQ(g.ghost->GetState(), 0);
}

TEST(Ghost_Z, ReplayTurnsTheShortWayAndRunsOnPastTheLastSample)
{
    Ghosts g;
    Node_ZHdl node = g.env.Place("GhostNode", g.env.Ball("GhostObj"));
    const f32 h = 0.7071068f;
    GhostRun_Z& best = g.ghost->GetBestRun();
    best.Add(g.Sample(0.0f, Vec3f(0, 0, 0), Quat(1, 0, 0, 0)));
    // A quarter turn about y, stored negated: the dot product with the first is negative.
    best.Add(g.Sample(1.0f, Vec3f(10, 0, 0), Quat(-h, 0, -h, 0)));
    g.ghost->SetGhostNode(node);
    g.ghost->SetState(Ghost_Z::STATE_PLAYING);
    g.ghost->SetPlayIndex(0);
    g.ghost->Activate();
    g.ghost->Heartbeat(0.5f);
    EXPECT_EQ(g.ghost->GetPlayIndex(), 1);
    node->Update();
    ExpectVec(node->GetWorldTranslation(), 5, 0, 0, 1e-5f);
    // The second rotation is turned into its own negative, and the blend is an eighth turn.
    EXPECT_GT(best[1].m_Rot.w, 0.0f);
    Quat q;
    q.SetMatrix(node->GetRotInWorld());
    const f32 sign = q.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * q.w, std::cos(0.3926991f), 1e-4f);
    EXPECT_NEAR(sign * q.y, std::sin(0.3926991f), 1e-4f);
    // Past the last sample it goes on along the line of the last two.
    g.ghost->Heartbeat(1.0f);
    node->Update();
    ExpectVec(node->GetWorldTranslation(), 15, 0, 0, 1e-4f);
    EXPECT_EQ(g.ghost->GetPlayIndex(), 1);
    // Reset takes the ghost out of its world.
    g.ghost->Reset();
    EXPECT_FALSE(node->GetFather().IsValid());
    EXPECT_FALSE(g.ghost->GetGhostNode().IsValid());
}

TEST(Ghost_Z, WithNoSampleBeforeTheCurrentTheGhostStandsOnTheNearest)
{
    struct Case {
        const char* name;
        std::vector<std::pair<f32, f32>> samples;   // time, x
        f32 time;
        f32 x;                                      // where it stands; NaN: not placed
    };
    const Case cases[] = {{"empty", {}, 0.5f, 7.0f},
                          {"one sample", {{0.2f, 3.0f}}, 0.5f, 3.0f},
                          {"before the first", {{0.5f, 1.0f}, {1.0f, 2.0f}}, 0.25f, 1.0f},
                          {"equal times", {{0.5f, 1.0f}, {0.5f, 2.0f}}, 0.75f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ghosts g;
        Node_ZHdl node = g.env.Place("GhostNode", g.env.Ball("GhostObj"), Vec3f(7, 0, 0));
        for (const auto& [t, x] : c.samples) g.ghost->GetBestRun().Add(g.Sample(t, Vec3f(x, 0, 0), Quat(1, 0, 0, 0)));
        g.ghost->SetGhostNode(node);
        g.ghost->SetState(Ghost_Z::STATE_PLAYING);
        g.ghost->SetPlayIndex(0);
        g.ghost->SetRunningTime(c.time);
        g.ghost->Update(0.0f);
        node->Update();
        EXPECT_FLOAT_EQ(node->GetWorldTranslation().x, c.x);
        EXPECT_FALSE(std::isnan(node->GetWorldTranslation().y));
    }
}

TEST(SelfRunning_Z, RecordsAKeyAFrameAndLoopsOverThemWhilePlaying)
{
    MoverEnv env;
    SelfRunning_ZHdl s = env.New<SelfRunning_ZHdl>("SelfRunning", "Timeline");
    s->Heartbeat(0.1f);
    EXPECT_EQ(s->GetKeys().GetSize(), 0);          // idle
    s->SetMode(SelfRunning_Z::MODE_RECORDING);
    for (int k = 0; k < 3; ++k) s->Heartbeat(0.1f);
    ASSERT_EQ(s->GetKeys().GetSize(), 3);
    EXPECT_FLOAT_EQ(s->GetKeys()[0].m_fTime, 0.2f);
    EXPECT_FLOAT_EQ(s->GetKeys()[2].m_fTime, 0.4f);
    s->SetMode(SelfRunning_Z::MODE_PLAYING);
    s->SetCursor(0);
    std::vector<s32> cursors;
    std::vector<f32> times;
    for (int k = 0; k < 3; ++k) {
        s->Heartbeat(0.1f);
        cursors.push_back(s->GetCursor());
        times.push_back(s->GetRunningTime());
    }
    EXPECT_EQ(cursors, (std::vector<s32>{1, 2, 0}));
    EXPECT_GT(times[1], 0.5f);
    EXPECT_FLOAT_EQ(times[2], 0.0f);                // reset on the third update
    s->Reset();
    EXPECT_EQ(s->GetMode(), SelfRunning_Z::MODE_IDLE);
    EXPECT_EQ(s->GetCursor(), 0);
}

} // namespace Ghost_Z_testSuite
