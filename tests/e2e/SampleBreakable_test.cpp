// The sample's breakable object as the program makes it: its node "SampleBreakable" gets a
// breakable agent whose breaker has prepared the four "HIDE_" pieces and left none live; the
// picture shows the whole (blue) object and none of the (red) pieces, and so does it after
// "REsetGame 1".
#include "Support/SampleProgram.h"
#include "Support/PommetRun.h"
#include "Agents/Breakable_Z.h"
#include "Geometry/Skel_Z.h"
#include "Move/ObjectsBreak_Z.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace SampleBreakable_testSuite {

namespace fs = std::filesystem;

class SampleBreakable : public SampleProgramTest {
protected:
    static Breakable_Z* Agent()
    {
        GameManager_Z* gm = gData.m_pGameManager;
        World_Z* w = gm && gm->GetNbGames() ? static_cast<World_Z*>(gm->GetGame(0)->GetWorld()) : nullptr;
        Node_Z* n = w ? static_cast<Node_Z*>(w->GetNodeByName(Name_Z("SampleBreakable"))) : nullptr;
        return n ? dynamic_cast<Breakable_Z*>(n->GetAgent().GetPtr()) : nullptr;
    }
    // The hidden flags of the skeleton's objects prefix01 .. prefix04.
    static std::vector<bool> Hidden(Skel_Z* skel, const char* prefix)
    {
        std::vector<bool> out;
        for (int k = 1; k <= 4; ++k) {
            char name[16];
            snprintf(name, sizeof(name), "%s%02d", prefix, k);
            bool hidden = false, found = false;
            for (auto& d : skel->GetOtherDatas())
                if (PointsDatas_Z* p = d; p && p->GetName() == Name_Z(name)) {
                    hidden = p->IsFlag(DATAFLAG_HIDDEN);
                    found = true;
                }
            EXPECT_TRUE(found) << name;
            out.push_back(hidden);
        }
        return out;
    }
    static void ExpectWhole(Breakable_Z* agent)
    {
        ObjectsBreak_Z* breaker = agent->GetBreaker();
        ASSERT_NE(breaker, nullptr);
        Skel_Z* skel = breaker->GetSkel();
        ASSERT_NE(skel, nullptr);
        EXPECT_EQ(breaker->GetNbSlots(), 4);
        EXPECT_EQ(breaker->GetFirstObject(), -1);
        EXPECT_EQ(Hidden(skel, "HIDE_"), std::vector<bool>(4, true));
        EXPECT_EQ(Hidden(skel, "SHOW_"), std::vector<bool>(4, false));
    }
};

// A copy of the built sample data whose start script ends with line (the scrambled copy goes,
// so the plain one is read).
fs::path SampleCopyWith(const std::string& tag, const std::string& line)
{
    const fs::path dir = testing::TempDir() + "pommet_breakable_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    if (!line.empty()) {
        EXPECT_TRUE(AppendToSampleStart(dir, line));
    }
    return dir;
}

// Pixels of the whole object's blue and of the pieces' red.
struct Colours {
    int blue = 0, red = 0;
};
Colours Count(const PommetPicture& p)
{
    Colours c;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        const int r = p.rgb[i], g = p.rgb[i + 1], b = p.rgb[i + 2];
        c.blue += b > 140 && r < 60 && g < 90;
        c.red += r > 140 && g < 70 && b < 70;
    }
    return c;
}


TEST_F(SampleBreakable, TheProgramPreparesThePiecesAndKeepsTheObjectWholeThroughAReset)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frame();
    Breakable_Z* agent = Agent();
    ASSERT_NE(agent, nullptr);
    ExpectWhole(agent);
    ASSERT_TRUE(gData.m_pConsole->InterpCommand("REsetGame 1"));
    for (int i = 0; i < 5; ++i) Frame();
    agent = Agent();
    ASSERT_NE(agent, nullptr);
    ExpectWhole(agent);
    EXPECT_FALSE(agent->GetBreaker()->IsActive());
}

TEST(PommetE2E, TheBreakableObjectShowsWholeWithItsPiecesHiddenAlsoAfterAReset)
{
    const fs::path plain = SampleCopyWith("plain", ""), reset = SampleCopyWith("reset", "REsetGame 1");
    PommetPicture pictures[2];
    int k = 0;
    for (const fs::path& dir : {plain, reset}) {
        SCOPED_TRACE(dir.string());
        const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 122 --data " + dir.string() +
                                                    " --exec 'StopMUsic SampleMusic' --screenshot 120:" +
                                                    (dir / "shot.png").string());
        EXPECT_EQ(r.code, 0) << r.out;
        ASSERT_TRUE(pictures[k++].Read(dir / "shot.png"));
    }
    const Colours whole = Count(pictures[0]), afterReset = Count(pictures[1]);
    // Past the hub's fade-in from black; the block seen from the hub's camera over the Town,
    // about a thousand pixels.
    EXPECT_GT(whole.blue, 700);
    EXPECT_EQ(whole.red, 0);
    EXPECT_GT(afterReset.blue, whole.blue * 9 / 10);
    EXPECT_EQ(afterReset.red, 0);
    for (const fs::path& dir : {plain, reset}) fs::remove_all(dir);
}

} // namespace SampleBreakable_testSuite
