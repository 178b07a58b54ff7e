// The game's script manager: note-track messages, material keywords, symbol numbering,
// world preparation, the lap box, the interaction cameras and the logic agent.
#include "Support/ShellTestEnv.h"
#include "Support/TempDisc.h"
#include "Actors/InteractiveObjectAgent.h"
#include "Agents/Param_Z.h"
#include "Anim/KeyframerMessage_Z.h"
#include "Core/UserDefine_Z.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>
#include <sstream>

namespace ScriptManager_Z_testSuite {

// Tests the game's ScriptManager_Z on a shell environment: note-track lines turned into a
// message's id, parameter and name, material keywords into collision flags, symbols numbered from
// enum headers on a temporary disc, and InitWorld picking up camera and lap splines, Optim
// commands and interaction camera settings. Each test builds its own ShellTestEnv and reaches the
// manager through env.sm, with worlds, nodes and splines made by its helpers. NONE is the
// parameter expected from keywords that set no value of their own, kept as the same u32 the
// message holds.
constexpr u32 NONE = u32(-1612);

// Splits a line on whitespace into one Param_Z per word, in the fixed array of 16 that
// NoteTrackInterpMessage takes.
StaticArray_Z<Param_Z, 16> Words(const std::string& line)
{
    StaticArray_Z<Param_Z, 16> params;
    std::istringstream in(line);
    std::string w;
    while (in >> w) params.Add(Param_Z(w.c_str()));
    return params;
}

TEST(ScriptManager_Z, NoteTrackLinesBecomeMessages)
{
    ShellTestEnv env;
    struct Case {
        const char* line;
        u32 id, param;
        const char* name;    // the name field's text; null: left as it was
    };
    // TEXTCOLOR packs the low 8 bits of its first, second and third numbers into bits 0-7, 8-15
    // and 16-23, so 1 2 3 gives 0x030201; MSG_BLUR_ON scales by 100 and truncates, 0.5 to 50 and
    // 0.257 to 25; MSG_VIB also copies its word into the name.
    const Case cases[] = {
        {"textcolor 255 128 0", 294, 33023, nullptr},      // 0 x 65,536 + 128 x 256 + 255
        {"TEXTCOLOR 1 2 3", 294, 0x030201, nullptr},
        {"TextColor 511 256 257", 294, 0x0100FF, nullptr},  // low 8 bits of each
        {"MSG_BLUR_ON 0.5", 169, 50, nullptr},
        {"MSG_BLUR_ON 0.257", 169, 25, nullptr},           // truncated
        {"MSG_FADE_IN", 168, 0, nullptr},
        {"MSG_FADE_OUT 3", 167, 3, nullptr},
        {"MSG_VIB 2", 156, 2, "2"},
        {"RAMDON_SND", 133, NONE, nullptr},
        {"MSG_DEATH_FALL_START", 153, NONE, nullptr},
        {"MSG_TEST2", 141, NONE, nullptr},
        {"MSG_HIDE", 173, NONE, nullptr},
        {"MSG_UNHIDE", 174, NONE, nullptr},
        {"MSG_COLLIDE_OFF", 197, NONE, nullptr},
        {"MSG_CROP_ON", 164, NONE, nullptr},
        {"MSG_CROP_OFF 1", 165, NONE, nullptr},
        {"MSG_BLUR_OFF", 170, NONE, nullptr},
        {"MSG_HIDE_PLAYER", 172, NONE, nullptr},
        {"MSG_SHADOW_ON", 198, NONE, nullptr},
        {"MSG_SHADOW_OFF", 199, NONE, nullptr},
        {"msg_hide", 7, 77, nullptr},                      // only TEXTCOLOR ignores case: untouched
        {"MSG_SOMETHING 4", 7, 77, nullptr},               // unknown: untouched
    };
    // Each case starts from id 7, parameter 77 and name Before, so an untouched message shows
    // exactly those values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StaticArray_Z<Param_Z, 16> params = Words(c.line);
        Message_Z m;
        m.m_Id = 7;
        m.m_Param = 77;
        m.m_Name = Name_Z("Before");
        env.sm->NoteTrackInterpMessage(params, m);
        EXPECT_EQ(m.m_Id, c.id);
        EXPECT_EQ(m.m_Param, c.param);
        EXPECT_EQ(m.m_Name, Name_Z(c.name ? c.name : "Before"));
    }
}

TEST(ScriptManager_Z, MaterialKeywordsGiveCollisionFlags)
{
    ShellTestEnv env;
    // Matching is case-sensitive: only the exact upper-case words give a flag, and unknown or
    // empty words give 0.
    const struct { const char* word; u32 flag; } cases[] = {
        {"CURSOR_OUT", 0x1000}, {"RAYCAST_BLOCK", 0x800}, {"SLOW", 0x2000},
        {"slow", 0}, {"FAST", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(env.sm->MateriaInterpColFlag(c.word), c.flag) << c.word;
}

TEST(ScriptManager_Z, TheGameSymbolsContinueTheEnginesAndAMissingHeaderIsReported)
{
    ShellTestEnv env;
    TempDisc disc;
    // The engine message header lists NONE, START and END, so END is 2 and the game's messages
    // carry on from 3.
    disc.Put("Enum/Engine/ABC_Message_Engine.h", "enum E {\n NONE,\n START,\n END,\n};\n");
    disc.Put("Enum/Engine/Anim_Symbol_Engine.h", "enum A {\n IDLE,\n};\n");
    disc.Put("Enum/Engine/Sound_Symbol_Engine.h", "enum S {\n};\n");
    // The game header sits on one line with a comment inside; the x in the comment is not
    // numbered, as the x case checks.
    disc.Put("Enum/Game/ABC_Message_Game.h", "enum G { a, b, /* x */ c }");
    disc.Put("Includes/Anim_Symbol_Game.h", "enum G {\n WALK,\n};\n");    // its second place
    env.console.Clear();
    // A fresh manager reads the disc, keeping env.sm's own tables out of it.
    ScriptManager_Z fresh;
    fresh.ReadEnumFromFiles();
    // WALK is 1 because the engine anim header ends with IDLE at 0.
    const struct { HashTable_Z& table; const char* name; s32 number; } cases[] = {
        {fresh.GetMessageSymbols(), "END", 2}, {fresh.GetMessageSymbols(), "a", 3},
        {fresh.GetMessageSymbols(), "b", 4},   {fresh.GetMessageSymbols(), "c", 5},
        {fresh.GetMessageSymbols(), "x", -1},  {fresh.GetAnimSymbols(), "WALK", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ABC_ScriptManager::GetSymbol(c.table, c.name), c.number) << c.name;
    // The game sound header is not on the disc and is logged with a backslash path; the game
    // message and anim headers were found, the anim one in Includes.
    EXPECT_TRUE(env.Said("ReadEnumFromFiles : header not found: .\\Enum\\Game\\Sound_Symbol_Game.h"));
    EXPECT_FALSE(env.Said("header not found: .\\Enum\\Game\\ABC_Message_Game.h"));
    EXPECT_FALSE(env.Said("header not found: .\\Enum\\Game\\Anim_Symbol_Game.h"));
}

TEST(ScriptManager_Z, TheCameraSplineIsTakenFromEachWorld)
{
    ShellTestEnv env;
    World_ZHdl with = env.NewWorld("With");
    Spline_ZHdl line = env.Line("Line", Vec3f(0, 0, 0), Vec3f(0, 0, 50));
    Node_ZHdl node = env.AddNode(with, "CAMERA_SPLINE", line);
    // The node is moved so the test can show the spline's values follow its node once it is in the
    // world.
    node->SetTranslation(Vec3f(10, 0, 0));
    node->Changed();
    with->GetRoot()->Update();
    env.sm->InitWorld(with);
    ASSERT_EQ(env.sm->GetCameraSpline().GetPtr(), line.GetPtr());
    // The line runs from (0,0,0) to (0,0,50), so its length is 50.
    EXPECT_NEAR(env.sm->GetCameraSplineLength(), 50.0f, 1e-3f);
    EXPECT_TRUE(line->IsInWorld());
    Vec3f start(0, 0, 0);
    line->GetValueOnTrack(0.0f, start);
    EXPECT_NEAR(start.x, 10.0f, 1e-4f);   // carried by its node

    World_ZHdl without = env.NewWorld("Without");
    // Unlike the lap data, the camera spline and its length are cleared when a world has none.
    env.sm->InitWorld(without);
    EXPECT_FALSE(env.sm->GetCameraSpline().IsValid());
    EXPECT_EQ(env.sm->GetCameraSplineLength(), 0.0f);
}

TEST(ScriptManager_Z, TheLapSplineIsLookedUpFromLevelOneOn)
{
    ShellTestEnv env;
    World_ZHdl w = env.NewWorld("Lap");
    Spline_ZHdl lap = env.Line("Lap", Vec3f(0, 0, 0), Vec3f(100, 0, 0));
    env.AddNode(w, "LAP_SPLINE", lap);
    ASSERT_EQ(env.sm->GetLevelAgent()->GetCurrentLevel(), 0);

    env.sm->InitWorld(w);   // level 0 (start-up): no lookup
    EXPECT_FALSE(env.sm->GetLapSpline().IsValid());
    EXPECT_FALSE(lap->IsInWorld());
    // Before any lookup the lap box runs from -1 to 1 on x.
    EXPECT_EQ(env.sm->GetLapBBoxMin().x, -1.0f);
    EXPECT_EQ(env.sm->GetLapBBoxMax().x, 1.0f);

    env.sm->GetLevelAgent()->SetCurrentLevel(3);
    env.sm->InitWorld(w);
    ASSERT_EQ(env.sm->GetLapSpline().GetPtr(), lap.GetPtr());
    // One sample per 10 units while t < 1: the last lies short of the end, within 10 units.
    const Vec3f min = env.sm->GetLapBBoxMin(), max = env.sm->GetLapBBoxMax(), size = env.sm->GetLapBBoxSize();
    EXPECT_EQ(min.x, 0.0f);
    // For the 100-unit line t steps by 0.1, so the samples run from 0 to about 90 and size.x
    // equals max.x because min.x is 0.
    EXPECT_GT(max.x, 89.0f);
    EXPECT_LT(max.x, 99.0f);
    EXPECT_EQ(min.y, 0.0f);
    EXPECT_EQ(max.y, 0.0f);
    EXPECT_EQ(min.z, 0.0f);
    EXPECT_EQ(max.z, 0.0f);
    EXPECT_EQ(size.x, max.x);
    EXPECT_EQ(size.y, 0.0f);

    // A lap spline without length is sampled once, at its start.
    World_ZHdl dot = env.NewWorld("Dot");
    env.AddNode(dot, "LAP_SPLINE", env.Line("Dot", Vec3f(5, 6, 7), Vec3f(5, 6, 7)));
    env.sm->InitWorld(dot);
    EXPECT_EQ(env.sm->GetLapBBoxMin().x, 5.0f);
    EXPECT_EQ(env.sm->GetLapBBoxMax().z, 7.0f);
    // Back to w so the lap spline and its box are lap's again for the last checks.
    env.sm->InitWorld(w);

    // A world without one keeps the lap data.
    env.sm->InitWorld(env.NewWorld("NoLap"));
    EXPECT_EQ(env.sm->GetLapSpline().GetPtr(), lap.GetPtr());
    EXPECT_EQ(env.sm->GetLapBBoxMax().x, max.x);
}

// Builds a UserDefine by writing name and text into a payload and loading it through Load, which
// moves the cursor over the bytes; bytes must stay alive until Load returns.
UserDefine_ZHdl Commands(ShellTestEnv& env, const char* name, const std::string& text)
{
    UserDefine_ZHdl u = env.New<UserDefine_ZHdl>("UserDefine", name);
    PayloadWriter w;
    WriteUserDefine(w, name, text);
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    u->Load(&cursor);
    return u;
}

TEST(ScriptManager_Z, OptimCommandsFreezeTheirNodes)
{
    ShellTestEnv env;
    World_ZHdl w = env.NewWorld("Optims");
    // The word Optim counts in any case and in any ';'-separated entry inside the brackets;
    // Optimize does not, and a node without text stays unfrozen.
    const struct { const char* node; const char* text; bool frozen; } cases[] = {
        {"A", "[Optim]", true}, {"B", "[Shadow;optim]", true}, {"C", "[Shadow]", false}, {"D", "[Optimize]", false},
        {"E", nullptr, false},
    };
    std::vector<Node_ZHdl> nodes;
    for (const auto& c : cases) {
        nodes.push_back(env.AddNode(w, c.node, Object_ZHdl()));
        if (c.text) nodes.back()->SetUserDefine(Commands(env, c.node, c.text));
    }
    env.sm->InitWorld(w);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ((nodes[i]->GetFlags() & NODE_FROZEN) != 0, cases[i].frozen) << cases[i].node;
}

TEST(ScriptManager_Z, SearchableObjectsTakeTheirCameraFromTheirSpline)
{
    ShellTestEnv env;
    World_ZHdl w = env.NewWorld("Search");
    Node_ZHdl oven = env.AddNode(w, "Oven", Object_ZHdl());
    Node_ZHdl other = env.AddNode(w, "Other", Object_ZHdl());
    ABC_AgentHdl ovenAgent = env.sm->NewAgent(Name_Z("INT_Oven"), nullptr);
    ABC_AgentHdl otherAgent = env.sm->NewAgent(Name_Z("ClickableObjectAgent"), nullptr);
    oven->GetAgent() = ovenAgent;
    other->GetAgent() = otherAgent;
    // Each object gets a child spline named Cam carrying FOV, FAR and NEAR plus an extra OTHER
    // entry.
    for (Node_Z* father : {(Node_Z*)oven, (Node_Z*)other}) {
        Node_ZHdl s = env.AddNode(w, "Cam", env.Line("CamLine", Vec3f(0, 0, 0), Vec3f(1, 0, 0)), father);
        s->SetUserDefine(Commands(env, "CamText", "[FOV 60;FAR 500;NEAR 2.5;OTHER 1]"));
    }
    env.sm->GetCameraInfosFromSpline(w);
    // Only the oven's agent is checked; it is the interactive object type the camera values are
    // read back from.
    InteractiveObjectAgent* a = dynamic_cast<InteractiveObjectAgent*>(ovenAgent.GetPtr());
    ASSERT_NE(a, nullptr);
    // FOV is given in degrees and stored in radians: 60 × 0.017453292 ≈ 1.047.
    EXPECT_FLOAT_EQ(a->GetInteractionCamFov(), 60.0f * 0.017453292f);
    EXPECT_EQ(a->GetInteractionCamFar(), 500.0f);
    EXPECT_EQ(a->GetInteractionCamNear(), 2.5f);
    // The nodes' agent handles are reset so the nodes no longer hold the agents at teardown.
    oven->GetAgent() = BaseObject_ZHdl();
    other->GetAgent() = BaseObject_ZHdl();
}

TEST(ScriptManager_Z, TheLogicAgentGetsTheMainGame)
{
    ShellTestEnv env;
    EXPECT_FALSE(env.sm->GetMainGame().IsValid());
    EXPECT_EQ(env.sm->GetNbPlayer(), 0);   // no logic agent: guarded
    EXPECT_TRUE(env.Said("ScriptManager : no logic agent to count the players of"));

    World_ZHdl w = env.NewWorld("Main");
    ASSERT_TRUE(env.gm().AddGame(w, "Main", 1, 1, Name_Z("CameraAgent_Z")));
    BaseLogicAgent_ZHdl logic(env.sm->NewAgent(Name_Z("MenuLogicAgent"), nullptr));
    ASSERT_TRUE(logic.IsValid());
    // SetLogicAgent also hands the logic agent the game manager's first game, which GetMainGame
    // then returns.
    env.sm->SetLogicAgent(logic);
    EXPECT_EQ(env.sm->GetLogicAgent().GetPtr(), logic.GetPtr());
    EXPECT_EQ(logic->GetGame().GetPtr(), env.gm().GetGame(0).GetPtr());
    EXPECT_EQ(env.sm->GetMainGame().GetPtr(), env.gm().GetGame(0).GetPtr());
    env.console.Clear();
    EXPECT_EQ(env.sm->GetNbPlayer(), 0);   // the base logic agent counts none
    EXPECT_FALSE(env.Said("no logic agent"));

    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl());   // cleared, nothing called
    EXPECT_FALSE(env.sm->GetLogicAgent().IsValid());
    // RemoveAgent takes a raw ABC_Agent pointer, hence the cast.
    env.sm->RemoveAgent(static_cast<ABC_Agent*>(logic.GetPtr()));
}

TEST(ScriptManager_Z, SentencesAreReloadedInTheCurrentLanguage)
{
    ShellTestEnv env;
    // The global language manager is swapped for a local one and restored at the end.
    LanguageManager_Z* saved = gData.m_pLanguageManager;
    LanguageManager_Z languages;
    languages.SetCurLanguageId(3);
    gData.m_pLanguageManager = &languages;
    // With a manager the sentences are reloaded in its language 3; with none nothing loads, so the
    // load count stays at 1.
    env.sm->UpdateIndependentResources(World_ZHdl());
    EXPECT_EQ(env.sm->GetSentenceManager()->GetLanguage(), 3);
    gData.m_pLanguageManager = nullptr;
    env.sm->UpdateIndependentResources(World_ZHdl());
    EXPECT_EQ(env.sm->GetSentenceManager()->GetNbLoads(), 1);   // no language manager: none
    gData.m_pLanguageManager = saved;
}

} // namespace ScriptManager_Z_testSuite
