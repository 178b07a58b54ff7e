// The font manager: glyph names of the codes, the table RegisterFont builds from a glyph
// library in the system data, the clone cache and its limits, mesh sizes and marking.
#include "Support/ShellTestEnv.h"
#include "Support/TempDisc.h"
#include "Core/LanguageManager_Z.h"
#include "Hud/FontManager.h"
#include "Geometry/Mesh_Z.h"
#include "Render/Node_Z.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace FontManager_testSuite {

namespace {

// The script manager's font manager.
struct FontEnv : ShellTestEnv {
    FontManager& font = *static_cast<FontManager*>(sm->GetFontManager().GetPtr());
};

// A library of glyph nodes, each with a mesh spanning (w, h, 0.1) from the origin; held by the
// system data as the font script's "LoadObjectLib" would.
GameObj_ZHdl AddGlyphLibrary(ShellTestEnv& env, const std::vector<std::pair<const char*, Vec3f>>& glyphs)
{
    GameObj_ZHdl lib = env.New<GameObj_ZHdl>("GameObj", "DB:>TestFont.TGAMEOBJ");
    for (const auto& [name, size] : glyphs) {
        Mesh_ZHdl mesh = env.New<Mesh_ZHdl>("Mesh", (std::string("MESH_") + name).c_str());
        mesh->GetPoints().Add(Vec3f(0.0f, 0.0f, 0.0f));
        mesh->GetPoints().Add(Vec3f(size.x, size.y, size.z));
        mesh->GetPoints().Add(Vec3f(0.5f * size.x, -0.0f, 0.5f * size.z));
        Node_ZHdl node = env.New<Node_ZHdl>("Node", name);
        node->SetObject(Object_ZHdl(mesh));
        lib->AddObject(node);
    }
    gData.m_pSystemDatas->AddObjectLib(lib);
    return lib;
}

const std::vector<std::pair<const char*, Vec3f>> kGlyphs = {
    {"FONT_UA", {0.5f, 0.7f, 0.1f}},     {"FONT_La", {0.375f, 0.525f, 0.1f}}, {"FONT_0", {0.5f, 0.7f, 0.1f}},
    {"FONT_LE_Grave", {0.4f, 0.8f, 0.1f}}, {"FONT_UE_DANS_O", {0.5f, 0.7f, 0.1f}}, {"FONT_GUILLEMET", {0.3f, 0.2f, 0.1f}},
    {"FONT_WII_A", {0.7f, 0.7f, 0.1f}},
};

TEST(FontManager, EachCodeHasTheGlyphNameOfItsKind)
{
    const struct {
        int code;
        const char* name;   // null: no glyph
    } cases[] = {
        {'A', "FONT_UA"}, {'z', "FONT_Lz"}, {'0', "FONT_0"}, {'9', "FONT_9"}, {1, "FONT_WII_1"}, {6, "FONT_WII_CROSS"},
        {12, "FONT_WII_Z"}, {33, "FONT_EXCLAMATION"}, {34, "FONT_GUILLEMET"}, {171, "FONT_GUILLEMET"},
        {187, "FONT_GUILLEMET"}, {39, "FONT_APOSTROPHE"}, {146, "FONT_APOSTROPHE"}, {150, "FONT_MOINS"},
        {176, "FONT_DEGRE"}, {186, "FONT_DEGRE"}, {140, "FONT_UE_DANS_O"}, {156, "FONT_LE_DANS_O"},
        {223, "FONT_ESSE"}, {232, "FONT_LE_GRAVE"}, {209, "FONT_UN_TILDE"}, {231, "FONT_LC_CEDILLE"},
        {192, "FONT_UA_GRAVE"}, {252, "FONT_LU_TREMA"}, {0, nullptr}, {' ', nullptr}, {'$', nullptr},
        {'&', nullptr}, {'*', nullptr}, {'@', nullptr}, {'[', nullptr}, {13, nullptr}, {199, nullptr},
        {194, nullptr}, {253, nullptr}, {255, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        char name[FontManager::NAME_SIZE];
        EXPECT_EQ(FontManager::GetCharName(u8(c.code), name), c.name != nullptr);
        if (c.name) {
            EXPECT_STREQ(name, c.name);
        }
    }
    // Names are compared as name ids: the case of a letter does not matter.
    EXPECT_EQ(Name_Z("FONT_LE_Aigu"), Name_Z("FONT_LE_AIGU"));
}

TEST(FontManager, RegisterFontFindsTheGlyphsAndTheirSizes)
{
    FontEnv env;
    AddGlyphLibrary(env, kGlyphs);
    EXPECT_EQ(env.font.GetNbRegistered(), 0);
    EXPECT_FALSE(env.font.GetUselessChar('A').IsValid());   // no table yet
    env.font.RegisterFont();
    ASSERT_EQ(env.font.GetNbRegistered(), FontManager::NB_CHARS);

    EXPECT_EQ(env.font.GetCharNode(232)->GetName(), Name_Z("FONT_LE_GRAVE"));
    EXPECT_EQ(env.font.GetCharNode(140)->GetName(), Name_Z("FONT_UE_DANS_O"));
    EXPECT_TRUE(env.font.GetCharNode(34).IsValid());
    EXPECT_EQ(env.font.GetCharNode(34), env.font.GetCharNode(171));
    EXPECT_FALSE(env.font.GetCharNode('B').IsValid());      // named, but not in the library
    const Vec3f a = env.font.GetCharSize('A');
    EXPECT_FLOAT_EQ(a.x, 0.5f);
    EXPECT_FLOAT_EQ(a.y, 0.7f);
    EXPECT_FLOAT_EQ(a.z, 0.1f);
    EXPECT_FLOAT_EQ(env.font.GetCharSize(char(232)).y, 0.8f);
    for (char c : {'B', ' ', '$', char(255)}) {
        const Vec3f none = env.font.GetCharSize(c);
        EXPECT_EQ(none.x + none.y + none.z, 0.0f) << int(u8(c));
    }
    // Pre-cached: 2 per capital, 20 per small letter, 10 per digit, none for the others.
    FontManager::CharCache& cache = env.font.GetCharCache();
    EXPECT_EQ(cache.GetNbFree('A'), 2);
    EXPECT_EQ(cache.GetNbFree('a'), 20);
    EXPECT_EQ(cache.GetNbFree('0'), 10);
    EXPECT_EQ(cache.GetNbFree(232), 0);
    EXPECT_EQ(cache.GetNbFree(3), 0);
}

TEST(FontManager, TheCacheHandsOutItsClonesThenClonesAnew)
{
    FontEnv env;
    AddGlyphLibrary(env, kGlyphs);
    env.font.RegisterFont();
    Node_Z* glyph = env.font.GetCharNode('a');
    std::vector<Node_ZHdl> taken;
    for (int i = 0; i < 21; ++i) {
        taken.push_back(env.font.GetUselessChar('a'));
        ASSERT_TRUE(taken.back().IsValid());
        EXPECT_NE(taken.back().GetPtr(), glyph);                        // never the glyph itself
        EXPECT_EQ(taken.back()->GetName(), Name_Z("FONT_La"));
        EXPECT_EQ(env.font.GetCharCache().GetNbFree('a'), i < 20 ? 19 - i : 0);
    }
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t j = i + 1; j < taken.size(); ++j) EXPECT_NE(taken[i].GetPtr(), taken[j].GetPtr());
    // The 21st is a fresh clone: the same mesh, marked changed.
    EXPECT_EQ(taken[20]->GetObject().GetPtr(), glyph->GetObject().GetPtr());

    // Given back: kept up to the limit, the rest deleted at once.
    for (Node_ZHdl& n : taken) env.font.ReleaseChar(n, 'a');
    EXPECT_EQ(env.font.GetCharCache().GetNbFree('a'), 20);
    EXPECT_FALSE(taken[20].IsValid());

    Node_ZHdl a1 = env.font.GetUselessChar('A'), a2 = env.font.GetUselessChar('A'), a3 = env.font.GetUselessChar('A');
    EXPECT_EQ(env.font.GetCharCache().GetNbFree('A'), 0);
    env.font.ReleaseChar(a1, 'A');
    env.font.ReleaseChar(a2, 'A');
    env.font.ReleaseChar(a3, 'A');
    EXPECT_EQ(env.font.GetCharCache().GetNbFree('A'), 2);
    EXPECT_TRUE(a1.IsValid());
    EXPECT_TRUE(a2.IsValid());
    EXPECT_FALSE(a3.IsValid());   // a third capital is deleted

    // Others keep nothing: an accented letter's clone is deleted when given back.
    Node_ZHdl e = env.font.GetUselessChar(char(232));
    ASSERT_TRUE(e.IsValid());
    env.font.ReleaseChar(e, char(232));
    EXPECT_FALSE(e.IsValid());
}

TEST(FontManager, CodesWithoutGlyphGiveNothingAndTakeNothing)
{
    FontEnv env;
    AddGlyphLibrary(env, kGlyphs);
    env.font.RegisterFont();
    for (char c : {' ', '$', char(255), 'B', char(0)}) EXPECT_FALSE(env.font.GetUselessChar(c).IsValid()) << int(u8(c));
    // A node given back under code 255 (which has no list) is deleted, not kept anywhere.
    Node_ZHdl stray = env.New<Node_ZHdl>("Node", "Stray");
    env.font.ReleaseChar(stray, char(255));
    EXPECT_FALSE(stray.IsValid());
    env.font.ReleaseChar(Node_ZHdl(), 'a');   // null: nothing
    EXPECT_EQ(env.font.GetCharCache().GetNbFree('a'), 20);
    // A sign-extended character is taken as its low byte.
    Node_ZHdl e = env.font.GetCharCache().GetUseLess(short(-24));   // 232 as a signed char
    ASSERT_TRUE(e.IsValid());
    EXPECT_EQ(e->GetName(), Name_Z("FONT_LE_GRAVE"));
    env.font.ReleaseChar(e, char(232));
}

TEST(FontManager, ASecondRegisterKeepsTheCachedNodes)
{
    FontEnv env;
    AddGlyphLibrary(env, kGlyphs);
    env.font.RegisterFont();
    auto takeAll = [&env] {
        std::vector<Node_ZHdl> nodes;
        for (int i = 0; i < 20; ++i) nodes.push_back(env.font.GetUselessChar('a'));
        std::vector<BaseObject_Z*> ptrs;
        for (Node_ZHdl& n : nodes) ptrs.push_back(n.GetPtr());
        for (Node_ZHdl& n : nodes) env.font.ReleaseChar(n, 'a');
        std::sort(ptrs.begin(), ptrs.end());
        return ptrs;
    };
    const std::vector<BaseObject_Z*> before = takeAll();
    env.font.RegisterFont();
    EXPECT_EQ(env.font.GetCharCache().GetNbFree('a'), 20);
    EXPECT_EQ(takeAll(), before);   // the same nodes, no new clone
}

TEST(FontManager, MeshSizesAreThePointsExtent)
{
    FontEnv env;
    Mesh_ZHdl empty = env.New<Mesh_ZHdl>("Mesh", "Empty");
    const Vec3f none = FontManager::GetSizeOfMesh(empty);
    EXPECT_FLOAT_EQ(none.x, 19999998.0f);
    EXPECT_FLOAT_EQ(none.y, 19999998.0f);
    EXPECT_FLOAT_EQ(none.z, 19999998.0f);
    Mesh_ZHdl mesh = env.New<Mesh_ZHdl>("Mesh", "Some");
    for (const Vec3f& p : {Vec3f(-1.0f, 2.0f, 0.5f), Vec3f(3.0f, -2.0f, 0.5f), Vec3f(0.0f, 0.0f, 1.0f)})
        mesh->GetPoints().Add(p);
    const Vec3f size = FontManager::GetSizeOfMesh(mesh);
    EXPECT_FLOAT_EQ(size.x, 4.0f);
    EXPECT_FLOAT_EQ(size.y, 4.0f);
    EXPECT_FLOAT_EQ(size.z, 0.5f);
}

TEST(FontManager, TheCollectorKeepsTheGlyphsAndTheCachedClones)
{
    FontEnv env;
    AddGlyphLibrary(env, kGlyphs);
    env.font.RegisterFont();
    // A clone in the cache is held only by the cache: the font manager's marking keeps it.
    Node_ZHdl e = env.font.GetUselessChar('a');
    Node_Z* cached = e;
    env.font.ReleaseChar(e, 'a');
    e = Node_ZHdl();
    env.cm().CheckHandles();
    Node_ZHdl again = env.font.GetUselessChar('a');
    EXPECT_EQ(again.GetPtr(), cached);
    ASSERT_TRUE(again.IsValid());
    EXPECT_TRUE(env.font.GetCharNode('A').IsValid());
    EXPECT_EQ(env.font.GetCharCache().GetNbFree('0'), 10);
}


// The font scripts run through the console: the current language's, or, in generation mode,
// each other available language's font then its "NoFont" script, the current one's last.
TEST(FontManager, FontScriptsRunPerLanguage)
{
    TempDisc disc;
    FontEnv env;
    for (int id = 1; id <= 7; ++id) {
        char stem[16];
        snprintf(stem, sizeof(stem), "%02d", id);
        disc.Put(std::string("Script/Font/Font") + stem + ".tsc", std::string("FontMark") + stem + "\n");
        disc.Put(std::string("Script/Font/NoFont") + stem + ".tsc", std::string("NoFontMark") + stem + "\n");
    }
    LanguageManager_Z* saved = gData.m_pLanguageManager;
    LanguageManager_Z languages;
    for (int id : {1, 2, 3, 5}) languages.m_bAvailable[id] = 1;
    languages.SetCurLanguageId(2);
    gData.m_pLanguageManager = &languages;
    auto marks = [&env] {
        std::string out;
        for (const std::string& line : env.console.m_Lines)
            if (line.rfind("> ", 0) == 0 && line.find("Mark") != std::string::npos) out += line.substr(2, line.find_first_of("\r\n") - 2) + " ";
        env.console.Clear();
        return out;
    };
    env.console.Clear();
    env.font.FontLocalizedLoad();
    EXPECT_EQ(marks(), "FontMark02 ");
    env.font.FontLocalizedGenerateAll();
    EXPECT_EQ(marks(), "FontMark01 NoFontMark01 FontMark03 NoFontMark03 FontMark05 NoFontMark05 FontMark02 ");
    gData.m_pLanguageManager = saved;
}

} // namespace

} // namespace FontManager_testSuite
