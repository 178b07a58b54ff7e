// HUD layout files: written by the data kit, read back field by field (sizes, unaligned
// records, defaults), and refused whole when shorter than their counts claim.
#include "Support/ShellTestEnv.h"
#include "Support/FuzzCorpus.h"
#include "HudWriters.h"
#include "Core/LoadBounds_Z.h"
#include "Hud/InGameFile.h"
#include <gtest/gtest.h>
#include <cstring>

namespace InGameFile_testSuite {

// Sample builds the one record shape that the offsets below assume: one light, one group of two
// objects and two texts, and two includes. The round trip, the inflated counts and the fuzz seeds
// all depend on these counts.
HudFileRecord Sample()
{
    HudFileRecord f;
    HudLightRecord l;
    l.name = "KEY";
    l.diffuse = {255, 128, 0};
    l.ambient = {10, 20, 30};
    // The round trip reads m_Direction.y back as -0.5, the third of these four values, so the
    // written order is not x, y, z, w.
    l.direction = {0.5f, 0.5f, -0.5f, 0.5f};
    f.lights.push_back(l);
    HudGroupRecord g;
    g.name = "BUTTONS";
    g.scale = {2.0f, 1.0f, 1.0f};
    g.position = {0.25f, 0.75f, 0.5f};
    g.viewport = {0.25f, 0.5f, 0.5f, 0.25f};
    g.light = "KEY";
    HudObjectRecord a;
    a.object = "FRAME";
    a.element = "F1";
    a.hidden = 1;
    a.hAlign = 0;
    // These raw values read back as HALIGN_LEFT for 0 and VALIGN_BOTTOM for 5.
    a.vAlign = 5;
    // The copy keeps object "FRAME", hidden 1 and both alignments, so the round trip can check
    // those fields on the second object.
    HudObjectRecord b = a;
    b.element = "F2";
    b.position = {0.1f, 0.2f, 0.3f};
    b.className = "InGameInteractiveObject";
    g.objects = {a, b};
    HudTextRecord t;
    t.element = "T1";
    t.textId = 42;
    // u copies t, so it keeps textId 42, which the round trip checks on the second text.
    HudTextRecord u = t;
    u.element = "T2";
    u.fontPrefix = "BIG_";
    u.pitchChar = 'W';
    u.color = {0.5f, 0.25f, 1.0f};
    g.texts = {t, u};
    f.groups.push_back(g);
    // Each include pairs a file name with a hidden flag; "CONFIRM" is written hidden.
    f.includes = {{"CONFIRM", 1}, {"OTHER", 0}};
    return f;
}

// Loads a payload inside bounds of its exact size; false when the load failed.
bool Load(InGameFile* file, const std::vector<uint8_t>& bytes)
{
    // The loader reads a private copy. The bounds span exactly that copy, so any read past its
    // last byte counts as a failure.
    std::vector<uint8_t> copy(bytes);
    void* cursor = copy.data();
    LoadBounds_Z bounds(copy.data(), copy.size());
    file->Load(&cursor);
    // This runs for refused loads too, so even a refused payload must leave the cursor exactly at
    // its end.
    EXPECT_EQ((uint8_t*)cursor, copy.data() + copy.size());
    return !bounds.IsFailed();
}

struct FileEnv : ShellTestEnv {
    // Each FileEnv creates a fresh file under this name, so every case starts with empty lists.
    InGameFileHdl file = New<InGameFileHdl>("InGameFile", "DB:>HUD>TEST.hud");
};

TEST(InGameFile, EmptyFileIsSixteenBytesAndAnEmptyGroupFiftySix)
{
    FileEnv env;
    PayloadWriter empty;
    // An empty record is the 4-byte name plus the light, group and include counts, 4 bytes each:
    // 16 in all.
    WriteHudFile(empty, "DB:>HUD>TEST.hud", {});
    EXPECT_EQ(empty.Size(), 16u);
    ASSERT_TRUE(Load(env.file, empty.Data()));
    EXPECT_EQ(env.file->GetGroups().GetSize(), 0);

    HudFileRecord one;
    one.groups.push_back({});
    PayloadWriter w;
    WriteHudFile(w, "DB:>HUD>TEST.hud", one);
    // An empty group adds its 48-byte head plus its object and text counts, 4 bytes each: 48 + 4 +
    // 4 = 56.
    EXPECT_EQ(w.Size(), 16u + 56u);
}

TEST(InGameFile, RecordsFollowEachOtherUnalignedAndRoundTrip)
{
    FileEnv env;
    const HudFileRecord rec = Sample();
    PayloadWriter w;
    WriteHudFile(w, "DB:>HUD>TEST.hud", rec);
    // name, 1 light, group head, 2 objects, 2 texts, 2 includes and the four counts.
    EXPECT_EQ(w.Size(), 4u + 4 + 44 + 4 + 48 + 4 + 2 * 61 + 4 + 2 * 137 + 4 + 2 * 33);
    // The second object starts 61 bytes after the first: its element name id is there.
    const size_t firstObject = 4 + 4 + 44 + 4 + 48 + 4;
    // The four bytes are put together most significant first, so names are stored as big-endian
    // ids. The extra 4 bytes skip the field that comes before the element name in an object
    // record.
    const uint32_t id = NameId("F2");
    const uint8_t* p = w.Data().data() + firstObject + 61 + 4;
    EXPECT_EQ((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3], id);

    ASSERT_TRUE(Load(env.file, w.Data()));
    // The handle is cast to reach the concrete getters.
    InGameFile& f = *(InGameFile*)env.file;
    ASSERT_EQ(f.GetLights().GetSize(), 1);
    EXPECT_EQ(f.GetLights()[0].m_Name, Name_Z("KEY"));
    EXPECT_EQ(f.GetLights()[0].m_Diffuse[1], 128);
    EXPECT_EQ(f.GetLights()[0].m_Ambiant[2], 30);
    EXPECT_EQ(f.GetLights()[0].m_Direction.y, -0.5f);
    ASSERT_EQ(f.GetGroups().GetSize(), 1);
    HUDGroup& g = f.GetGroups()[0];
    EXPECT_EQ(g.m_Name, Name_Z("BUTTONS"));
    EXPECT_EQ(g.m_Pivot.m_Scale.x, 2.0f);
    EXPECT_EQ(g.m_Pivot.m_Translation.y, 0.75f);
    EXPECT_EQ(g.m_ViewportW, 0.5f);
    EXPECT_EQ(g.m_Light, Name_Z("KEY"));
    ASSERT_EQ(g.m_Objects.GetSize(), 2);
    EXPECT_EQ(g.m_Objects[1].m_ElementName, Name_Z("F2"));
    EXPECT_EQ(g.m_Objects[1].m_Object, Name_Z("FRAME"));
    EXPECT_EQ(g.m_Objects[1].m_Translation.z, 0.3f);
    EXPECT_EQ(g.m_Objects[1].m_Hidden, 1);
    // The raw alignments 0 and 5 written by Sample come back as these enum values.
    EXPECT_EQ(g.m_Objects[1].m_HAlign, HALIGN_LEFT);
    EXPECT_EQ(g.m_Objects[1].m_VAlign, VALIGN_BOTTOM);
    EXPECT_EQ(g.m_Objects[1].m_ClassName, Name_Z("InGameInteractiveObject"));
    ASSERT_EQ(g.m_Texts.GetSize(), 2);
    EXPECT_EQ(g.m_Texts[1].m_ElementName, Name_Z("T2"));
    EXPECT_EQ(g.m_Texts[1].m_TextId, 42);
    // FontPrefix and m_FileName are fixed char arrays, so they are compared by content.
    EXPECT_STREQ(g.m_Texts[1].m_FontPrefix, "BIG_");
    EXPECT_EQ(g.m_Texts[1].m_PitchChar, 'W');
    EXPECT_EQ(g.m_Texts[1].m_TextColor.y, 0.25f);
    ASSERT_EQ(f.GetIncludes().GetSize(), 2);
    EXPECT_STREQ(f.GetIncludes()[1].m_FileName, "OTHER");
    EXPECT_EQ(f.GetIncludes()[0].m_Hidden, 1);
}

TEST(InGameFile, RecordsStartFromTheirDefaults)
{
    // A text defaults to left alignment and an object to centred, so the two record types do not
    // share defaults.
    const HUDText t;
    EXPECT_EQ(t.m_Length, 3);
    EXPECT_EQ(t.m_PitchChar, 'o');
    EXPECT_EQ(t.m_HAlign, HALIGN_LEFT);
    EXPECT_EQ(t.m_VAlign, VALIGN_CENTER);
    EXPECT_EQ(t.m_ParentName, Name_Z("NONE"));
    EXPECT_STREQ(t.m_FontPrefix, "FONT_");
    EXPECT_EQ(t.m_ScrollDir.x, -1.0f);
    EXPECT_EQ(t.m_ScrollDir.y, 0.0f);
    EXPECT_EQ(t.m_ScrollSpan.x, 1.0f);
    EXPECT_EQ(t.m_ClassName, Name_Z("InGameHUDText"));
    const HUDObject o;
    EXPECT_EQ(o.m_HAlign, HALIGN_CENTER);
    EXPECT_EQ(o.m_VAlign, VALIGN_CENTER);
    EXPECT_EQ(o.m_Scale.x, 1.0f);
    EXPECT_EQ(o.m_Rotation.w, 1.0f);
    EXPECT_EQ(o.m_ClassName, Name_Z("InGameHUDObject"));
    const HUDLight l;
    EXPECT_EQ(l.m_Name, Name_Z());
    EXPECT_EQ(l.m_Direction.w, 1.0f);
    const HUDGroupPivot p;
    EXPECT_EQ(p.m_Scale.z, 1.0f);
}

TEST(InGameFile, FullThirtyTwoByteTextsKeepThirtyOneCharacters)
{
    FileEnv env;
    HudFileRecord rec;
    HudGroupRecord g;
    HudTextRecord t;
    // Both strings fill their 32-byte fields completely, leaving no room for a terminator. The
    // loader keeps 31 characters and ends the string itself.
    t.fontPrefix = std::string(32, 'P');
    g.texts.push_back(t);
    rec.groups.push_back(g);
    rec.includes.push_back({std::string(32, 'I'), 0});
    PayloadWriter w;
    WriteHudFile(w, "DB:>HUD>TEST.hud", rec);
    ASSERT_TRUE(Load(env.file, w.Data()));
    EXPECT_EQ(std::string(env.file->GetGroups()[0].m_Texts[0].m_FontPrefix), std::string(31, 'P'));
    EXPECT_EQ(std::string(env.file->GetIncludes()[0].m_FileName), std::string(31, 'I'));
}

// Counts larger than what follows: the whole file is refused, nothing kept, nothing read past.
TEST(InGameFile, CountsPastThePayloadAreRefusedWhole)
{
    struct Case {
        const char* what;
        size_t countAt;     // offset of the count to inflate; 0: cut the payload instead
        size_t cutTo;
    };
    // These are the byte offsets of each count in the Sample payload: groups = 4 + 4 + 44 = 52,
    // objects = 104, texts = 230, includes = 508. A count is big-endian, so 0x10 in its first byte
    // adds 0x10000000 records.
    const size_t lights = 4, groups = 4 + 4 + 44, objects = groups + 4 + 48, texts = objects + 4 + 2 * 61;
    const size_t includes = texts + 4 + 2 * 137;
    // The cut-in-a-text case stops 20 bytes into the second 137-byte text. The cut-before-includes
    // case keeps the include count's offset but drops the count itself.
    const Case cases[] = {
        {"lights", lights, 0},   {"groups", groups, 0},    {"objects", objects, 0},
        {"texts", texts, 0},     {"includes", includes, 0}, {"cut in a text", 0, texts + 4 + 137 + 20},
        {"cut before includes", 0, includes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileEnv env;
        PayloadWriter w;
        WriteHudFile(w, "DB:>HUD>TEST.hud", Sample());
        std::vector<uint8_t> bytes = w.Data();
        if (c.countAt) bytes[c.countAt] = 0x10;   // + 0x10000000 records
        else bytes.resize(c.cutTo);
        EXPECT_FALSE(Load(env.file, bytes));
        // Refusal is total: even when only the include count is bad, the lights and groups that
        // were read before it are not kept.
        EXPECT_EQ(env.file->GetLights().GetSize(), 0);
        EXPECT_EQ(env.file->GetGroups().GetSize(), 0);
        EXPECT_EQ(env.file->GetIncludes().GetSize(), 0);
        // The refusal is logged under one of these two messages.
        EXPECT_TRUE(env.Said("InGameFile : ") || env.Said("shorter than its counts"));
    }
    // Negative counts read nothing.
    FileEnv env;
    PayloadWriter w;
    w.Name("DB:>HUD>TEST.hud");
    // Counts of -3 lights and -1 groups and 0 includes read no records, so the 16-byte payload
    // loads and the cursor still lands at its end.
    w.S32(-3);
    w.S32(-1);
    w.S32(0);
    ASSERT_TRUE(Load(env.file, w.Data()));
    EXPECT_EQ(env.file->GetLights().GetSize(), 0);
}

// The seeds of the "hud" fuzz target: one layout payload each.
std::vector<uint8_t> Seed(const HudFileRecord& rec)
{
    // Every seed is written under the same SEED file name, whatever its content.
    PayloadWriter w;
    WriteHudFile(w, "DB:>HUD>SEED.hud", rec);
    return w.Data();
}

TEST(InGameFile, FuzzSeedsAreWhatTheDataKitWrites)
{
    HudFileRecord cut = Sample();
    std::vector<uint8_t> truncated = Seed(cut);
    // Dropping 40 bytes cuts into the two 33-byte include records, so this seed is one the loader
    // refuses.
    truncated.resize(truncated.size() - 40);
    // The "hud" corpus must hold exactly these three named payloads.
    ExpectCorpusIsWritten("hud", {{"empty", Seed({})}, {"layout", Seed(Sample())}, {"truncated", truncated}});
}

} // namespace InGameFile_testSuite
