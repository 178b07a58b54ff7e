// The HUD digit cache and the number elements built on it: counters, timers and percent
// gauges swap borrowed digit meshes between fixed places, blank leading zeros and give every
// digit back.
#include "Support/ShellTestEnv.h"
#include "HudWriters.h"
#include "Agents/GameObj_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Mesh_Z.h"
#include "Hud/DigitNodeSA.h"
#include "Hud/FontManager.h"
#include "Hud/InGameCounter.h"
#include "Hud/InGameManager.h"
#include "Hud/InGamePercent.h"
#include "Hud/InGameTimer.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace InGameCounter_testSuite {

namespace {

// Widths of the test glyph meshes for a digit, the colon and the percent sign, used to check where
// places stand and how wide an element is.
constexpr f32 kDigitW = 0.5f, kColonW = 0.2f, kPercentW = 0.6f;

// Builds a font library with ten digits, the colon, the percent sign and FONT_Lo, registers it,
// initialises the digit cache from it and makes a root node for the elements under test.
struct CounterEnv : ShellTestEnv {
    CounterEnv()
    {
        gData.m_nFlags = 0;
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", "DB:>DigitFont.TGAMEOBJ");
        // Each glyph is a node holding a mesh of two points, the origin and the glyph's size; the
        // mesh pointer is mapped to the character it shows so Shown can read the places back.
        auto glyph = [&](const std::string& name, Vec3f size, char shows) {
            Mesh_ZHdl mesh = New<Mesh_ZHdl>("Mesh", ("MESH_" + name).c_str());
            mesh->GetPoints().Add(Vec3f(0.0f, 0.0f, 0.0f));
            mesh->GetPoints().Add(size);
            Node_ZHdl node = New<Node_ZHdl>("Node", name.c_str());
            node->SetObject(Object_ZHdl(mesh));
            lib->AddObject(node);
            shows_[(Object_Z*)Object_ZHdl(mesh)] = shows;
        };
        for (char d = '0'; d <= '9'; ++d) glyph(std::string("FONT_") + d, {kDigitW, 0.7f, 0.1f}, d);
        glyph("FONT_DEUX_POINT", {kColonW, 0.7f, 0.1f}, ':');
        glyph("FONT_POURCENT", {kPercentW, 0.7f, 0.1f}, '%');
        glyph("FONT_Lo", {0.4f, 0.5f, 0.1f}, 'o');
        gData.m_pSystemDatas->AddObjectLib(lib);
        static_cast<FontManager*>(sm->GetFontManager().GetPtr())->RegisterFont();
        hud().GetDigitNodes().InitDigits();
        root = New<Node_ZHdl>("Node", "HudRoot");
        root->InitNode();
    }
    ~CounterEnv()
    {
        // Every element still alive is destroyed so its digits go back to the cache; empty handles
        // are skipped.
        for (InGameHUDTextHdl& t : made)
            if (InGameHUDText* p = t) p->Destroy();
    }
    InGameManager& hud() { return *(InGameManager*)sm->m_InGameManager; }
    DigitNodeSA& cache() { return hud().GetDigitNodes(); }

    // Makes an element through the HUD manager from a layout record with the given class, element
    // name NUMBER and font prefix FONT_, adds it to the element list and keeps its handle for the
    // destructor.
    template <class T> T& Make(const char* cls, HUDText rec = HUDText())
    {
        rec.m_ClassName = Name_Z(cls);
        rec.m_ElementName = Name_Z("NUMBER");
        std::strcpy(rec.m_FontPrefix, "FONT_");
        InGameHUDTextHdl t = hud().CreateText(root, rec, Name_Z("G"), Name_Z(""));
        hud().GetElements().Add(InGameElementHdl(t));
        made.push_back(t);
        return *dynamic_cast<T*>((InGameHUDText*)t);
    }
    // What the places show, left to right: the glyph's character, ' ' for a hidden place.
    std::string Shown(InGameHUDText& t)
    {
        std::string out;
        Node_Z* outer = t.GetNode();
        if (!outer) return out;
        NodeArray_Z sons;
        outer->GetAllSons(sons);
        // Sons are walked from last to first because the first son is the rightmost place, e.g. a
        // right-aligned three-place counter showing 40 reads " 40".
        for (int i = sons.GetSize() - 1; i >= 0; --i) {
            Node_Z* s = sons[i];
            const auto it = shows_.find((Object_Z*)s->GetObject());
            // A hidden place reads as a space, and a son whose object is no known glyph as '?'.
            out += (s->GetFlags() & NODE_NOT_DRAWN) ? ' ' : (it == shows_.end() ? '?' : it->second);
        }
        return out;
    }
    // Sum of nodes lent across the ten digit pools; the colon and percent sign come from no pool
    // and are not counted.
    s32 Lent()
    {
        s32 n = 0;
        for (int d = 0; d < 10; ++d) n += cache().GetNbUsed(d);
        return n;
    }

    Node_ZHdl root;
    std::vector<InGameHUDTextHdl> made;
    std::map<Object_Z*, char> shows_;
};

// Builds a layout record with just the place count, the horizontal alignment and the leading-zero
// flag set.
HUDText Record(s32 length, HAlign align, u8 zeros)
{
    HUDText rec;
    rec.m_Length = length;
    rec.m_HAlign = align;
    rec.m_ShowLeadingZeros = zeros;
    return rec;
}

} // namespace

// ------------------------------------------------------------------ digit cache

TEST(DigitNodeSA, PoolsStartWithTwoNodesGrowWhenDryAndAreFreedByALaterInit)
{
    CounterEnv env;
    DigitNodeSA& cache = env.cache();
    ASSERT_EQ(cache.GetNbPools(), 10);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(cache.GetPoolSize(d), 2) << d;
    // A third seven is asked for after the pool's two are both lent.
    Node_ZHdl sevens[3] = {cache.GetDigit(7), cache.GetDigit(7), cache.GetDigit(7)};
    for (Node_ZHdl& n : sevens) ASSERT_TRUE(n.IsValid());
    EXPECT_NE(sevens[0], sevens[1]);
    EXPECT_EQ(sevens[0]->GetObject(), sevens[2]->GetObject());   // clones share the mesh
    // The dry pool grew by exactly one node.
    EXPECT_EQ(cache.GetPoolSize(7), 3);
    EXPECT_EQ(cache.GetNbUsed(7), 3);

    // A later InitDigits marks every pooled node unused but keeps the grown pool.
    cache.InitDigits();
    EXPECT_EQ(cache.GetPoolSize(7), 3);
    EXPECT_EQ(env.Lent(), 0);
    // The collector keeps every pooled node: the HUD manager marks them.
    env.cm().CheckHandles();
    EXPECT_TRUE(sevens[2].IsValid());
}

TEST(DigitNodeSA, AGivenBackNodeIsFoundByItsGlyphAndDigitsOutsideTheRangeAreRefused)
{
    CounterEnv env;
    DigitNodeSA& cache = env.cache();
    Node_ZHdl five = cache.GetDigit(5);
    // Giving back under the wrong digit still succeeds: the node is found by its glyph, so digit
    // 5's lent count drops.
    EXPECT_TRUE(cache.SetDigitUnusedByNode(2, five));   // under the wrong digit
    EXPECT_EQ(cache.GetNbUsed(5), 0);
    // The node is no longer lent, so a second give-back fails.
    EXPECT_FALSE(cache.SetDigitUnusedByNode(5, five));  // nothing lent any more
    Node_ZHdl colon = env.hud().CloneLetter("FONT_", ':');
    // The colon glyph is in no digit pool, so it is refused.
    EXPECT_FALSE(cache.SetDigitUnusedByNode(0, colon));

    // Each of -1, 10 and 255 lies outside the digits 0 to 9.
    for (long bad : {-1L, 10L, 255L}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cache.GetDigit(bad).IsValid());
        Node_ZHdl n = cache.GetDigit(3);
        EXPECT_FALSE(cache.SetDigitUnusedByNode(bad, n));
        // The refused give-back left the lent three in place.
        EXPECT_EQ(cache.GetNbUsed(3), 1);
        // The three is given back so each pass starts with nothing lent.
        cache.SetDigitUnusedByNode(3, n);
    }
}

// Every node of a pool shows the same mesh: giving back both nodes of a digit must free both,
// or each such churn leaves one node "lent" and the pool grows for ever.
TEST(DigitNodeSA, GivingBackEveryLentNodeFreesThemAllAndThePoolDoesNotGrow)
{
    CounterEnv env;
    DigitNodeSA& cache = env.cache();
    for (int turn = 0; turn < 5; ++turn) {
        // Both nodes of pool 4 are lent, emptying the pool.
        Node_ZHdl a = cache.GetDigit(4), b = cache.GetDigit(4);
        EXPECT_TRUE(cache.SetDigitUnusedByNode(4, a));
        EXPECT_TRUE(cache.SetDigitUnusedByNode(4, b));
        EXPECT_EQ(cache.GetNbUsed(4), 0) << turn;
    }
    // Five rounds of lending and giving back both nodes leave the pool at its starting two.
    EXPECT_EQ(cache.GetPoolSize(4), 2);
}

// ------------------------------------------------------------------ counters

TEST(InGameCounter, ShowsTheValueInItsPlacesWithBlankLeadingZeros)
{
    // Per case: alignment, leading-zero flag, value, the three places' text and the value kept.
    // Worked: 1234 shows only its last three digits "234" while GetValue keeps 1234, and -5
    // becomes 0; leading zeros appear only right or centre aligned.
    const struct {
        HAlign align;
        u8 zeros;
        s32 value;
        const char* shown;
        s32 after;
    } cases[] = {
        {HALIGN_RIGHT, 0, 0, "  0", 0},    {HALIGN_LEFT, 0, 0, "0  ", 0},
        {HALIGN_RIGHT, 1, 7, "007", 7},    {HALIGN_CENTER, 1, 7, "007", 7},
        {HALIGN_LEFT, 1, 7, "7  ", 7},     {HALIGN_LEFT, 0, 7, "7  ", 7},
        {HALIGN_RIGHT, 0, 1234, "234", 1234}, {HALIGN_RIGHT, 0, 40, " 40", 40},
        {HALIGN_RIGHT, 0, -5, "  0", 0},   {HALIGN_LEFT, 0, 305, "305", 305},
    };
    CounterEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " " + std::to_string(c.zeros) + " " + std::to_string(c.value));
        // A new counter per case; all stay alive until the environment destroys them.
        InGameCounter& counter = env.Make<InGameCounter>("InGameCounter", Record(3, c.align, c.zeros));
        EXPECT_EQ(counter.GetLength(), 3);
        counter.SetValue(c.value);
        // Update puts the new value on the places.
        counter.Update(0.016f, 0);
        EXPECT_EQ(env.Shown(counter), c.shown);
        EXPECT_EQ(counter.GetValue(), c.after);
        EXPECT_EQ(counter.GetOldValue(), c.after);
    }
}

TEST(InGameCounter, ChangingNumbersSwapsOnlyBorrowedDigitsAndGivesThemAllBack)
{
    CounterEnv env;
    InGameCounter& right = env.Make<InGameCounter>("InGameCounter", Record(3, HALIGN_RIGHT, 0));
    InGameCounter& left = env.Make<InGameCounter>("InGameCounter", Record(3, HALIGN_LEFT, 0));
    EXPECT_EQ(env.Shown(right), "  0");
    // Two counters of three places each hold one digit per place, a blanked 0 included, so six are
    // lent.
    EXPECT_EQ(env.Lent(), 6);   // every place borrows a digit, blanks a 0
    const s32 values[] = {12, 907, 5, 5, 640, 0, 99};
    for (s32 v : values) {
        SCOPED_TRACE(v);
        right.SetValue(v);
        // Worked: 907 * 3 % 1000 gives 721 for the left counter.
        left.SetValue(v * 3 % 1000);
        right.Update(0.016f, 0);
        left.Update(0.016f, 0);
        char r[8], l[8];
        // The printf widths give the expected text: %3d pads on the left, %-3d on the right.
        snprintf(r, sizeof(r), "%3d", v);
        snprintf(l, sizeof(l), "%-3d", v * 3 % 1000);
        EXPECT_EQ(env.Shown(right), r);
        EXPECT_EQ(env.Shown(left), l);
        // Lent stays at six: changing numbers swaps digits between places and never holds extra
        // ones.
        EXPECT_EQ(env.Lent(), 6);
    }
    // A new alignment re-arranges the digits at once, the old ones read in the old arrangement.
    right.SetHorizontalAlign(HALIGN_LEFT);
    // The 99 shown last is re-laid left-aligned at once, without an Update.
    EXPECT_EQ(env.Shown(right), "99 ");
    EXPECT_EQ(env.Lent(), 6);
    right.Destroy();
    left.Destroy();
    EXPECT_EQ(env.Lent(), 0);
    EXPECT_FALSE(right.GetNode().IsValid());
    // No pool grew past the six places that were ever lent at once.
    for (int d = 0; d < 10; ++d) EXPECT_LE(env.cache().GetPoolSize(d), 6) << d;
}

TEST(InGameCounter, SetLengthRebuildsShowingZero)
{
    CounterEnv env;
    InGameCounter& counter = env.Make<InGameCounter>("InGameCounter", Record(3, HALIGN_RIGHT, 0));
    counter.SetValue(12);
    counter.Update(0.016f, 0);
    ASSERT_EQ(env.Shown(counter), " 12");
    // Asking for the same length or for zero leaves the places and value as they were.
    counter.SetLength(3);
    counter.SetLength(0);
    EXPECT_EQ(env.Shown(counter), " 12");
    // A new length rebuilds the places and resets the value to 0.
    counter.SetLength(4);
    EXPECT_EQ(counter.GetLength(), 4);
    EXPECT_EQ(env.Shown(counter), "   0");
    EXPECT_EQ(counter.GetValue(), 0);
    EXPECT_EQ(env.Lent(), 4);
    // A layout asking for more places than an s32 has digits gets ten.
    InGameCounter& huge = env.Make<InGameCounter>("InGameCounter", Record(100000, HALIGN_RIGHT, 1));
    // The huge record is capped at ten places and, with leading zeros on, shows ten zeros.
    EXPECT_EQ(huge.GetLength(), 10);
    EXPECT_EQ(env.Shown(huge), "0000000000");
}

// The text's alignment and scrolling move an inner node; a counter has none: its places stay
// where Create put them and the counter moves as a whole.
TEST(InGameCounter, PlacesKeepTheirPositionsWhateverTheAlignmentAndScrolling)
{
    CounterEnv env;
    HUDText rec = Record(3, HALIGN_LEFT, 1);
    rec.m_Scrolling = 1;
    rec.m_ScrollSpeed = 2.0f;
    InGameCounter& counter = env.Make<InGameCounter>("InGameCounter", rec);
    Node_Z* outer = counter.GetNode();
    NodeArray_Z sons;
    outer->GetAllSons(sons);
    ASSERT_EQ(sons.GetSize(), 3);
    for (int i = 0; i < 3; ++i)   // the first son is the rightmost place
        EXPECT_NEAR(sons[i]->GetTranslation().x, (2 - i) * 1.2f * kDigitW, 1e-5f) << i;
    const Vec3f before = outer->GetTranslation();
    // The base class's alignment setters are called directly, skipping the counter's own
    // SetHorizontalAlign.
    counter.InGameHUDText::SetHorizontalAlign(HALIGN_RIGHT, 1);
    counter.InGameHUDText::SetVerticalAlign(VALIGN_TOP, 1);
    // Thirty updates of 0.1 s with scrolling on would move an inner node if the counter had one.
    for (int f = 0; f < 30; ++f) counter.Update(0.1f, 0);
    counter.SetTranslation(Vec3f(0.2f, 0.1f, 0.0f), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sons[i]->GetTranslation().x, (2 - i) * 1.2f * kDigitW, 1e-5f) << i;
        EXPECT_NEAR(sons[i]->GetTranslation().y, 0.0f, 1e-6f) << i;
    }
    // The outer node moved, so the counter moves as a whole.
    EXPECT_NE(outer->GetTranslation().x, before.x);
    // Worked: three places of 1.2 * 0.5 give a width of 1.8.
    EXPECT_EQ(counter.GetSize().x, 3 * 1.2f * kDigitW);
}

TEST(InGameCounter, AHiddenCounterStaysHiddenWhenItsNumberChanges)
{
    CounterEnv env;
    InGameCounter& counter = env.Make<InGameCounter>("InGameCounter", Record(3, HALIGN_RIGHT, 0));
    counter.SetHidden(1);
    counter.SetValue(42);
    counter.Update(0.016f, 0);
    // The update after a value change keeps every place hidden.
    EXPECT_EQ(env.Shown(counter), "   ");
    counter.SetHidden(0);
    // Unhiding shows the number set while hidden.
    EXPECT_EQ(env.Shown(counter), " 42");
}

TEST(InGameCounter, RecolorLightsEveryPlaceWithTheTextColour)
{
    CounterEnv env;
    HUDText rec = Record(2, HALIGN_RIGHT, 0);
    rec.m_TextColor = Vec3f(1.0f, 0.5f, 0.0f);
    InGameCounter& counter = env.Make<InGameCounter>("InGameCounter", rec);
    // The counter's letter light starts with the record's text colour, green 0.5 here.
    Light_Z* light = counter.GetLetterLight();
    EXPECT_FLOAT_EQ(light->GetAmbiant().y, 0.5f);
    counter.SetTextColor(Vec3f(0.0f, 0.0f, 1.0f), 1, 0);
    EXPECT_FLOAT_EQ(light->GetAmbiant().z, 1.0f);
    // Every place is lit by the counter's one letter light, so recolouring it recolours them all.
    for (Node_Z* s = counter.GetNode()->GetHeadSon(); s; s = s->GetNextBrother()) EXPECT_EQ(s->GetLight(), light);
}

// ------------------------------------------------------------------ timers

TEST(InGameTimer, ShowsMinutesAndSecondsAndCountsWithTheFrames)
{
    CounterEnv env;
    InGameTimer& timer = env.Make<InGameTimer>("InGameTimer", Record(3, HALIGN_LEFT, 0));
    // A timer always has five places, two digits, the colon and two digits; the record's length is
    // overridden.
    EXPECT_EQ(timer.GetLength(), 5);
    timer.SetLength(3);
    EXPECT_EQ(timer.GetLength(), 5);
    // A timer at 0 shows a single 0 in the last place, even from a left-aligned record.
    EXPECT_EQ(env.Shown(timer), "    0");
    // Letters keep the construction ambient until RecolorText.
    EXPECT_FLOAT_EQ(timer.GetLetterLight()->GetAmbiant().x, 0.5f);

    timer.SetTimer(90.0f, TIMER_DOWN);
    EXPECT_EQ(env.Shown(timer), " 1:30");
    // Before Start, 61 half-second updates leave the timer at 90.
    for (int f = 0; f < 61; ++f) timer.Update(0.5f, 0);   // not running: the clock stands
    EXPECT_EQ(timer.GetValue(), 90);
    timer.Start();
    // Worked: 61 * 0.5 = 30.5 s pass, leaving 59.5, shown and read as 59 whole seconds.
    for (int f = 0; f < 61; ++f) timer.Update(0.5f, 0);
    EXPECT_EQ(timer.GetValue(), 59);
    EXPECT_EQ(env.Shown(timer), "   59");
    // A further 100 s would pass below zero.
    for (int f = 0; f < 200; ++f) timer.Update(0.5f, 0);
    EXPECT_EQ(timer.GetTime(), 0.0f);   // a countdown stops at 0 and keeps running
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(env.Shown(timer), "    0");
    timer.Stop();

    // Per case: start time, direction, leading-zero flag and expected five places. Worked: 754 s
    // is 12 min 34 s; 6000 s is 100 minutes, capped at 99:59; 0.4 s and 59.9 s drop their
    // fractions.
    const struct {
        f32 time;
        TimerDir dir;
        u8 zeros;
        const char* shown;
    } cases[] = {
        {754.0f, TIMER_UP, 0, "12:34"}, {60.0f, TIMER_UP, 1, "01:00"}, {60.0f, TIMER_UP, 0, " 1:00"},
        {5.0f, TIMER_UP, 1, "00:05"},   {0.4f, TIMER_UP, 0, "    0"},  {59.9f, TIMER_DOWN, 0, "   59"},
        // Outside the five places: at most 99:59, a negative count-up 0.
        {6000.0f, TIMER_UP, 0, "99:59"}, {1.0e30f, TIMER_UP, 1, "99:59"}, {-5.0f, TIMER_UP, 0, "    0"},
        {-5.0f, TIMER_UP, 1, "00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        InGameTimer& t = env.Make<InGameTimer>("InGameTimer", Record(5, HALIGN_RIGHT, c.zeros));
        t.SetTimer(c.time, c.dir);
        EXPECT_EQ(env.Shown(t), c.shown);
    }
    InGameTimer& up = env.Make<InGameTimer>("InGameTimer", Record(5, HALIGN_RIGHT, 0));
    up.SetTimer(-1.5f, TIMER_UP);
    up.Start();
    // Worked: -1.5 + 5 * 0.5 = 1.0 s, shown as "    1".
    for (int f = 0; f < 5; ++f) up.Update(0.5f, 0);   // -1.5 + 2.5
    EXPECT_EQ(env.Shown(up), "    1");
}

TEST(InGameTimer, GivesEveryDigitBackWhenDestroyed)
{
    CounterEnv env;
    InGameTimer& timer = env.Make<InGameTimer>("InGameTimer", Record(5, HALIGN_RIGHT, 1));
    timer.SetTimer(0.0f, TIMER_UP);
    timer.Start();
    // Worked: 800 s is 13 min 20 s.
    for (int f = 0; f < 800; ++f) timer.Update(1.0f, 0);
    EXPECT_EQ(env.Shown(timer), "13:20");
    // Four digits are lent; the colon is not from the digit cache.
    EXPECT_EQ(env.Lent(), 4);
    timer.Destroy();
    EXPECT_EQ(env.Lent(), 0);
}

// ------------------------------------------------------------------ gauges

TEST(InGamePercent, ShowsThreeDigitsAndThePercentSignRightAligned)
{
    const struct {
        u8 zeros;
        s32 value;
        const char* shown;
    } cases[] = {
        {0, 5, "  5%"}, {1, 5, "005%"}, {0, 100, "100%"}, {0, 1234, "234%"}, {0, -3, "  0%"},
    };
    CounterEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Whatever length and alignment the record asks, a gauge is right-aligned with four
        // places, three digits and the percent sign.
        InGamePercent& gauge = env.Make<InGamePercent>("InGamePercent", Record(7, HALIGN_LEFT, c.zeros));
        EXPECT_EQ(gauge.GetHorizontalAlign(), HALIGN_RIGHT);
        EXPECT_EQ(gauge.GetLength(), 4);
        // SetLength leaves the four places as they are.
        gauge.SetLength(5);
        EXPECT_EQ(gauge.GetLength(), 4);
        gauge.SetValue(c.value);
        gauge.Update(0.016f, 0);
        EXPECT_EQ(env.Shown(gauge), c.shown);
    }
    // No 1.2 factor: each place advances by its own mesh width.
    InGamePercent& gauge = env.Make<InGamePercent>("InGamePercent", Record(3, HALIGN_RIGHT, 0));
    // Worked: 3 * 0.5 + 0.6 = 2.1, with no 1.2 spacing factor.
    EXPECT_NEAR(gauge.GetSize().x, 3 * kDigitW + kPercentW, 1e-5f);
    // Every element is destroyed and the list cleared, so the environment's destructor does not
    // destroy them again.
    for (InGameHUDTextHdl& t : env.made)
        if (InGameHUDText* p = t) p->Destroy();
    env.made.clear();
    EXPECT_EQ(env.Lent(), 0);
}

// ------------------------------------------------------------------ from a layout file

// The HUD manager makes each number element of a layout by its class; the project's test
// commands set a counter and start a timer found by group and element.
TEST(InGameCounter, LayoutRecordsMakeNumbersThatTheTestCommandsDrive)
{
    CounterEnv env;
    HudFileRecord f;
    HudGroupRecord g;
    g.name = "NUMBERS";
    // One text record per number class, each with four places; the class name doubles as the
    // element name used to find it.
    for (const char* cls : {"InGameCounter", "InGameTimer", "InGamePercent"}) {
        HudTextRecord t;
        t.element = cls;
        t.className = cls;
        t.length = 4;
        t.hAlign = 2;
        g.texts.push_back(t);
    }
    f.groups.push_back(g);
    InGameFileHdl file = env.New<InGameFileHdl>("InGameFile", "DB:>HUD>Numbers.hud");
    PayloadWriter w;
    WriteHudFile(w, "DB:>HUD>Numbers.hud", f);
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    {
        // The bounds are scoped to the Load call, limiting its reads to the serialised buffer.
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        file->Load(&cursor);
    }
    InGameManager& hud = env.hud();
    hud.AddHUDFile("Numbers.hud", file);
    // Building the in-game HUD makes each element by its record's class under the group NUMBERS.
    hud.InitInGame("Numbers", 1);
    auto find = [&](const char* e) { return hud.FindNodeElementByName(Name_Z("NUMBERS"), Name_Z(e), Name_Z()).GetPtr(); };
    InGameCounter* counter = dynamic_cast<InGameCounter*>(find("InGameCounter"));
    InGameTimer* timer = dynamic_cast<InGameTimer*>(find("InGameTimer"));
    InGamePercent* gauge = dynamic_cast<InGamePercent*>(find("InGamePercent"));
    ASSERT_TRUE(counter && timer && gauge);
    EXPECT_EQ(counter->GetLength(), 4);
    // The counter keeps its four places; the timer has five and the gauge three digits plus the
    // sign whatever the record asked.
    EXPECT_EQ(env.Shown(*counter), "   0");
    EXPECT_EQ(env.Shown(*timer), "    0");
    EXPECT_EQ(env.Shown(*gauge), "  0%");

    Console_Z& console = *gData.m_pConsole;
    EXPECT_TRUE(console.InterpCommand("HudSetValue NUMBERS InGameCounter 1234"));
    EXPECT_TRUE(console.InterpCommand("HudSetValue NUMBERS InGamePercent 42"));
    // After the half-second update the timer reads 1:39, 99.5 s shown in whole seconds.
    EXPECT_TRUE(console.InterpCommand("HudStartTimer NUMBERS InGameTimer 100 1"));
    hud.Update(0.5f);
    EXPECT_EQ(env.Shown(*counter), "1234");
    EXPECT_EQ(env.Shown(*gauge), " 42%");
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(env.Shown(*timer), " 1:39");
    // Unknown elements and elements of another kind are reported, nothing is changed.
    EXPECT_TRUE(console.InterpCommand("HudSetValue NUMBERS NOTHERE 5"));
    EXPECT_TRUE(console.InterpCommand("HudStartTimer NUMBERS InGameCounter 5 0"));
    // The result is not checked; only the unchanged counter after the update matters.
    console.InterpCommand("HudSetValue NUMBERS");   // too few arguments: its usage
    hud.Update(0.5f);
    EXPECT_EQ(env.Shown(*counter), "1234");
    // A second build frees the cache's nodes again and lends the new places theirs.
    hud.ResetInGame();
    hud.InitInGame("Numbers", 1);
    // Worked: four counter digits, four timer digits and three gauge digits make 11; the colon and
    // percent sign are not pooled.
    EXPECT_EQ(env.Lent(), 4 + 4 + 3);
    // The HUD is reset before the environment is torn down.
    hud.ResetInGame();
}

} // namespace InGameCounter_testSuite
