// HUD texts: the layout of a sentence into glyph lines, the two lights, scrolling, rebuilding
// and the glyphs going back to the font cache.
#include "Support/ShellTestEnv.h"
#include "Support/TempDisc.h"
#include "Agents/GameObj_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Mesh_Z.h"
#include "Hud/FontManager.h"
#include "Hud/InGameHUDText.h"
#include "Hud/InGameManager.h"
#include "Hud/SentenceManager.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace InGameHUDText_testSuite {

namespace {

// Glyph meshes spanning (w, h, 0.1) from the origin; 'o' (the pitch character) is 0.4 x 0.5,
// so the pitch is 0.48 and the line step 1.0.
const std::vector<std::pair<const char*, Vec3f>> kGlyphs = {
    {"FONT_UA", {0.5f, 0.7f, 0.1f}}, {"FONT_UB", {0.6f, 0.7f, 0.1f}}, {"FONT_La", {0.3f, 0.5f, 0.1f}},
    {"FONT_Lo", {0.4f, 0.5f, 0.1f}}, {"FONT_WII_1", {0.7f, 0.7f, 0.1f}},
};
// Each advance is the glyph width times 1.2. For example, 'A' is 0.5 wide, giving kA 0.6; 'B'
// gives 0.72; the 0.7-wide icon gives 0.84; and 'o' gives the pitch, 0.48.
constexpr f32 kPitch = 0.48f, kStep = 1.0f, kA = 0.6f, kB = 0.72f, kIcon = 0.84f;

struct TextEnv : ShellTestEnv {
    TextEnv()
    {
        gData.m_nFlags = 0;
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", "DB:>TextFont.TGAMEOBJ");
        // Each glyph is a mesh of two points, the origin and its size, so its box spans exactly
        // that size. The mesh hangs on a node named after the glyph in the font library.
        for (const auto& [name, size] : kGlyphs) {
            Mesh_ZHdl mesh = New<Mesh_ZHdl>("Mesh", (std::string("MESH_") + name).c_str());
            mesh->GetPoints().Add(Vec3f(0.0f, 0.0f, 0.0f));
            mesh->GetPoints().Add(size);
            Node_ZHdl node = New<Node_ZHdl>("Node", name);
            node->SetObject(Object_ZHdl(mesh));
            lib->AddObject(node);
        }
        gData.m_pSystemDatas->AddObjectLib(lib);
        // The font is registered once the glyph library is already in the system data; the cache
        // test below then finds 20 free 'a' glyphs.
        font().RegisterFont();
        // Every text in these tests is created under this initialised root.
        root = New<Node_ZHdl>("Node", "HudRoot");
        root->InitNode();
    }
    ~TextEnv()
    {
        // Each text still alive is destroyed, so its glyphs go back to the font cache before the
        // environment is torn down.
        for (InGameHUDTextHdl& t : texts)
            if (InGameHUDText* p = t) p->Destroy();
    }
    FontManager& font() { return *static_cast<FontManager*>(sm->GetFontManager().GetPtr()); }
    SentenceManager& sentences() { return *static_cast<SentenceManager*>(sm->GetSentenceManager().GetPtr()); }
    void Sentences(const std::string& file)
    {
        // A sentence file is a "%id" line followed by its sentence. LoadLanguage(1) reads
        // SENTENCE/1.txt from the temporary disc.
        disc.Put("SENTENCE/1.txt", file);
        sentences().LoadLanguage(1);
    }
    // The record is taken by value, given the id and the element name "TITLE", and built in group
    // "G" of the main include. It is also added to the manager's elements, and its handle is kept
    // for the destructor.
    InGameHUDText& Text(s32 id, HUDText rec = HUDText())
    {
        rec.m_TextId = id;
        rec.m_ElementName = Name_Z("TITLE");
        InGameManager* hud = sm->m_InGameManager;
        InGameHUDTextHdl t = hud->CreateText(root, rec, Name_Z("G"), Name_Z(""));
        hud->GetElements().Add(InGameElementHdl(t));
        texts.push_back(t);
        return *(InGameHUDText*)t;
    }
    // The glyph nodes in reading order (the inner node lists them newest first).
    static std::vector<Node_Z*> Glyphs(InGameHUDText& t)
    {
        std::vector<Node_Z*> out;
        Node_Z* in = t.GetInnerNode();
        if (!in) return out;
        NodeArray_Z sons;
        in->GetAllSons(sons);
        // The loop walks the sons backwards to turn newest-first into reading order.
        for (int i = sons.GetSize() - 1; i >= 0; --i) out.push_back(sons[i]);
        return out;
    }

    TempDisc disc;
    Node_ZHdl root;
    std::vector<InGameHUDTextHdl> texts;
};

} // namespace

TEST(InGameHUDText, SentencesAreLaidOutInLinesOfGlyphs)
{
    // The cases show the layout rules. "#N" breaks a line, leading breaks are dropped and repeated
    // breaks act as one. An unknown "#x" is skipped. A space or 0xA0 advances by the pitch, and
    // fixed pitch advances every character by kPitch. A centred short line starts at (widest −
    // own) / 2: (1.32 − 0.6) / 2 = 0.36.
    const struct {
        const char* sentence;
        u8 fixed;
        HAlign align;
        const char* shown;
        int lines;
        std::vector<Vec3f> at;   // each glyph's place, in reading order
    } cases[] = {
        {"A#NB", 0, HALIGN_LEFT, "AB", 2, {{0, 0, 0}, {0, -kStep, 0}}},
        {"#N#NA", 0, HALIGN_LEFT, "A", 1, {{0, 0, 0}}},
        {"A#N#NB", 0, HALIGN_LEFT, "AB", 2, {{0, 0, 0}, {0, -kStep, 0}}},
        {"A#xB", 0, HALIGN_LEFT, "AB", 1, {{0, 0, 0}, {kA, 0, 0}}},
        {"A$B#", 0, HALIGN_LEFT, "AB", 1, {{0, 0, 0}, {kA, 0, 0}}},   // no glyph for '$'; a last '#' dropped
        {"A#N", 0, HALIGN_LEFT, "A", 2, {{0, 0, 0}}},                   // an empty last line kept
        {"A B", 0, HALIGN_LEFT, "AB", 1, {{0, 0, 0}, {kA + kPitch, 0, 0}}},
        {"A\xA0" "B", 0, HALIGN_LEFT, "AB", 1, {{0, 0, 0}, {kA + kPitch, 0, 0}}},
        {"A B", 1, HALIGN_LEFT, "AB", 1, {{0, 0, 0}, {2 * kPitch, 0, 0}}},
        {"\x01" "A", 0, HALIGN_LEFT, "\x01" "A", 1, {{0, 0, 0}, {kIcon, 0, 0}}},
        {"AB#NA", 0, HALIGN_CENTER, "ABA", 2, {{0, 0, 0}, {kA, 0, 0}, {(kA + kB - kA) * 0.5f, -kStep, 0}}},
        {"AB#NA", 0, HALIGN_RIGHT, "ABA", 2, {{0, 0, 0}, {kA, 0, 0}, {kB, -kStep, 0}}},
    };
    TextEnv env;
    std::string file;
    // Sentence i + 1 is case i, so each case reads its own id.
    for (size_t i = 0; i < std::size(cases); ++i) file += "%" + std::to_string(i + 1) + "\n" + cases[i].sentence + "\n";
    env.Sentences(file);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.sentence);
        HUDText rec;
        rec.m_FixedPitch = c.fixed;
        rec.m_HAlign = c.align;
        InGameHUDText& t = env.Text(s32(i + 1), rec);
        // Only characters that got a glyph are listed, which is why '$' is missing and the icon
        // code is kept.
        EXPECT_STREQ(t.GetShownChars(), c.shown);
        EXPECT_EQ(t.GetNbLines(), c.lines);
        const std::vector<Node_Z*> glyphs = TextEnv::Glyphs(t);
        ASSERT_EQ(glyphs.size(), c.at.size());
        for (size_t g = 0; g < glyphs.size(); ++g) {
            EXPECT_NEAR(glyphs[g]->GetTranslation().x, c.at[g].x, 1e-5f) << g;
            EXPECT_NEAR(glyphs[g]->GetTranslation().y, c.at[g].y, 1e-5f) << g;
        }
    }
}

TEST(InGameHUDText, TheBoxSpansTheWidestLineAndEveryLine)
{
    TextEnv env;
    env.Sentences("%1\nA#N\n%2\nAB#NA\n%3\nA#NB\n");
    InGameHUDText& trailing = env.Text(1);
    // The empty last line sits one step lower and gives the box its bottom.
    EXPECT_NEAR(trailing.GetMin().y, -kStep, 1e-5f);
    // 0.7 is the height of glyph 'A'; the top of the box comes from the first line.
    EXPECT_NEAR(trailing.GetMax().y, 0.7f, 1e-5f);
    EXPECT_NEAR(trailing.GetSize().x, kA, 1e-5f);
    InGameHUDText& two = env.Text(2);
    EXPECT_NEAR(two.GetSize().x, kA + kB, 1e-5f);
    // Two lines reach from the bottom line's origin at −1 to the top of 'A' at 0.7, so 1.0 + 0.7.
    EXPECT_NEAR(two.GetSize().y, kStep + 0.7f, 1e-5f);
    // The widest line gives the x extent, the last line the bottom.
    InGameHUDText& ab = env.Text(3);
    EXPECT_NEAR(ab.GetMax().x, kB, 1e-5f);
    EXPECT_NEAR(ab.GetMin().y, -kStep, 1e-5f);
}

TEST(InGameHUDText, AnUnknownIdShowsOneSpaceAndAZeroBox)
{
    TextEnv env;
    env.Sentences("%1\nA\n");
    InGameHUDText& t = env.Text(999);
    // An unknown id still builds a node, so the text can later be rebuilt in place.
    EXPECT_TRUE(t.GetNode().IsValid());
    EXPECT_EQ(t.GetNbLines(), 1);
    EXPECT_EQ(t.GetNbShownChars(), 0);
    EXPECT_TRUE(TextEnv::Glyphs(t).empty());
    EXPECT_EQ(t.GetSize().x, 0.0f);
    EXPECT_EQ(t.GetSize().y, 0.0f);
}

TEST(InGameHUDText, RecolouringLeavesTheIconsTheirOwnColours)
{
    TextEnv env;
    env.Sentences("%1\n\x01" "A\n");
    HUDText rec;
    rec.m_TextColor = Vec3f(1.0f, 0.0f, 0.0f);
    InGameHUDText& t = env.Text(1, rec);
    const std::vector<Node_Z*> glyphs = TextEnv::Glyphs(t);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0]->GetLight(), t.GetIconLight());
    EXPECT_EQ(glyphs[1]->GetLight(), t.GetLetterLight());
    // The letter light's ambient takes the record's colour; red gives x = 1.
    EXPECT_EQ(t.GetLetterLight()->GetAmbiant().x, 1.0f);
    t.SetTextColor(Vec3f(0.0f, 1.0f, 0.0f), 1, 0);
    EXPECT_EQ(t.GetLetterLight()->GetAmbiant().y, 1.0f);
    EXPECT_EQ(t.GetLetterLight()->GetAmbiant().x, 0.0f);
    // The icon light keeps its 0.5 grey after recolouring, so icons are never tinted with the
    // text.
    const Vec3f icon = t.GetIconLight()->GetAmbiant();
    EXPECT_EQ(icon.x, 0.5f);
    EXPECT_EQ(icon.y, 0.5f);
    EXPECT_EQ(icon.z, 0.5f);
}

// The collector deletes what nobody marks: a text without icons must keep its icon light for
// a later rebuild that shows one.
TEST(InGameHUDText, TheCollectorKeepsBothLights)
{
    TextEnv env;
    env.Sentences("%1\nA\n");
    InGameHUDText& t = env.Text(1);
    // CheckHandles runs the collector; an unmarked light would be deleted here.
    env.cm().CheckHandles();
    EXPECT_TRUE(t.GetLetterLight().IsValid());
    EXPECT_TRUE(t.GetIconLight().IsValid());
}

TEST(InGameHUDText, ScrollingSpeedIsCappedAndFitsTheScreen)
{
    TextEnv env;
    env.Sentences("%1\na\n%2\nABABAB\n");
    HUDText rec;
    rec.m_Scrolling = 1;
    InGameHUDText& narrow = env.Text(1, rec);
    narrow.SetScrollingSpeed(9.0f);
    // The speed is capped at 8; values below the cap are kept as given.
    EXPECT_EQ(narrow.GetAllProperties().m_ScrollSpeed, 8.0f);
    narrow.SetScrollingSpeed(3.0f);
    EXPECT_EQ(narrow.GetAllProperties().m_ScrollSpeed, 3.0f);
    // Scrolling starts a span to the side; a text narrower than 0.422 is put back in place.
    const Vec3f aligned(-narrow.GetMin().x, -narrow.GetMin().y - 0.5f * narrow.GetSize().y, 0.0f);
    EXPECT_NEAR(narrow.GetInnerNode()->GetTranslation().x, aligned.x + narrow.GetSize().x, 1e-5f);
    // The width of 'a' is 0.36, under 0.422, so scrolling is switched off and the text goes back
    // to its aligned place.
    narrow.FitScrollOnScreen(10.0f);
    EXPECT_EQ(narrow.GetAllProperties().m_Scrolling, 0);
    EXPECT_NEAR(narrow.GetInnerNode()->GetTranslation().x, aligned.x, 1e-5f);
    EXPECT_NEAR(narrow.GetInnerNode()->GetTranslation().y, aligned.y, 1e-5f);

    InGameHUDText& wide = env.Text(2);
    const f32 w = wide.GetSize().x;
    wide.FitScrollOnScreen(10.0f);
    EXPECT_EQ(wide.GetAllProperties().m_Scrolling, 1);
    // The span is 0.5 + 1 / (2w), and the speed covers 2·w·span in the given seconds. For ABABAB,
    // w = 3 × 1.32 = 3.96, span ≈ 0.626, and the speed for 10 s ≈ 0.496.
    const f32 span = 0.5f + 1.0f / (2.0f * w);
    EXPECT_NEAR(wide.GetAllProperties().m_ScrollSpan.x, span, 1e-5f);
    EXPECT_NEAR(wide.GetAllProperties().m_ScrollSpeed, 2.0f * w * span / 10.0f, 1e-5f);
    wide.SetScrollingSpeed(5.0f);
    // A negative time leaves the speed already set.
    wide.FitScrollOnScreen(-1.0f);
    EXPECT_EQ(wide.GetAllProperties().m_ScrollSpeed, 5.0f);
    // The largest float as a time switches scrolling off.
    wide.FitScrollOnScreen(3.4028235e38f);
    EXPECT_EQ(wide.GetAllProperties().m_Scrolling, 0);

    // A pass runs right to left and jumps back once strictly beyond 2 x span x width.
    wide.FitScrollOnScreen(2.0f);
    const f32 start = wide.GetScrollStart().x;
    wide.Update(1.0f, 0);
    EXPECT_NEAR(wide.GetInnerNode()->GetTranslation().x, start - 2.0f * w * span * 0.5f, 1e-4f);
    wide.Update(1.0f, 0);
    EXPECT_NEAR(wide.GetInnerNode()->GetTranslation().x, start - 2.0f * w * span, 1e-4f);
    wide.Update(0.1f, 0);
    EXPECT_NEAR(wide.GetInnerNode()->GetTranslation().x, start, 1e-5f);
}

TEST(InGameHUDText, GlyphsGoBackToTheCacheAndRebuildsFollowTheSentence)
{
    TextEnv env;
    env.Sentences("%1\naaa\n%2\nAa\n");
    FontManager::CharCache& cache = env.font().GetCharCache();
    // "aaa" takes three 'a' (20 to 17). Switching to "Aa" gives those back and takes one (19), and
    // Destroy returns the last one (20).
    ASSERT_EQ(cache.GetNbFree('a'), 20);
    InGameHUDText& t = env.Text(1);
    EXPECT_EQ(cache.GetNbFree('a'), 17);
    Node_Z* father = env.root;
    t.ChangeTextID(2);
    EXPECT_EQ(cache.GetNbFree('a'), 19);
    EXPECT_STREQ(t.GetShownChars(), "Aa");
    EXPECT_EQ(t.GetTextID(), 2);
    ASSERT_TRUE(t.GetNode().IsValid());
    // ChangeTextID rebuilds under the same father, so the text keeps its place in the tree.
    EXPECT_EQ(t.GetNode()->GetFather().GetPtr(), father);
    // A changed sentence shows after a rebuild.
    env.sentences().ChangeSentence(2, String_Z<SentenceManager::TEXT_SIZE>("aB"));
    // RebuildText re-reads the sentence, so the changed text "aB" is shown.
    t.RebuildText(1);
    EXPECT_STREQ(t.GetShownChars(), "aB");
    t.Destroy();
    EXPECT_EQ(cache.GetNbFree('a'), 20);
    EXPECT_FALSE(t.GetNode().IsValid());
    EXPECT_EQ(t.GetTextID(), 0);
    // Without a node, the text is rebuilt under its layer's root, or not at all.
    t.ChangeTextID(1);
    EXPECT_FALSE(t.GetNode().IsValid());
}

TEST(InGameHUDText, AParentThatIsNoInteractiveObjectBecomesNone)
{
    TextEnv env;
    env.Sentences("%1\nA\n");
    HUDText rec;
    rec.m_ParentName = Name_Z("NOBUTTON");
    InGameHUDText& t = env.Text(1, rec);
    // A parent name that matches no interactive object is replaced by "NONE", and no parent
    // element is kept.
    EXPECT_EQ(t.GetAllProperties().m_ParentName, Name_Z("NONE"));
    EXPECT_FALSE(t.GetParentElement().IsValid());
    // Hidden before Create is not remembered; the record's own flag is.
    HUDText hidden;
    hidden.m_Hidden = 1;
    // The same sentence id can back two texts; here the hidden flag comes from the record itself.
    InGameHUDText& h = env.Text(1, hidden);
    EXPECT_EQ(h.IsHidden(), 1);
    t.ChangeGroup(Name_Z("G"), Name_Z(""));   // the same group: nothing
    EXPECT_EQ(t.GetGroup(), Name_Z("G"));
}

} // namespace InGameHUDText_testSuite
