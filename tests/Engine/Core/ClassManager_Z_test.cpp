/*
 * Tests for ClassManager_Z, each run against a fresh TestEngine whose manager they take by
 * reference. They cover the registered class table and the objects its factories make, and the
 * per-row counters behind generated object names. They also cover inheritance walks over
 * registered base names and lookups of objects by name and class. The rest checks interned
 * external file names, length limits on paths and names, link ids loaded from a byte stream and
 * resolved later, the CheckHandles console command, and whole-file reads under the data root.
 * Objects are held through handles whose reference counts the manager reports, so several checks
 * count handles.
 */
#include "Core/ClassManager_Z.h"
#include "Geometry/MeshRVL_Z.h"
#include "Geometry/Particles_Z.h"
#include "Render/MaterialRVL_Z.h"
#include "Render/Node_Z.h"
#include "Core/File_Z.h"
#include "Support/TempDisc.h"
#include <cstring>
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <iterator>

TEST(ClassManager_Z, EngineTableRowsAndTheirObjects)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // The whole engine table, rows 0 to 77 in registration order. Many rows register a base
    // other than the C++ parent of their class (the registry keeps the names it is given),
    // so the names are pinned here, not derived from the classes.
    struct Row { const char* name; const char* base; bool abstract; };
    // A row is abstract exactly when its descriptor has no factory, which the loop checks as a
    // null m_pNewObject.
    const Row kRows[] = {
        {"ResourceObject", "BaseObject", true}, {"World", "ResourceObject", false},
        {"Object", "ResourceObject", true}, {"ObjectData", "ResourceObject", true}, {"Points", "Object", false},
        {"Node", "Object", false}, {"Bitmap", "Object", false}, {"MaterialAnim", "Material", false},
        {"Spline", "Object", false}, {"SplineZone", "Object", false}, {"Occluder", "SplineZone", false},
        {"CullMask", "SplineZone", false}, {"CameraZone", "SplineZone", false}, {"Light", "Object", false},
        {"HFog", "Object", false}, {"Fog", "BaseObject", false}, {"Omni", "Object", false},
        {"Emiter", "Object", false}, {"CollisionVol", "Object", false}, {"Animation", "Object", false},
        {"AnimFrame", "ResourceObject", false}, {"LipSync", "ResourceObject", false}, {"Camera", "Object", false},
        {"Game", "Object", false}, {"GameObj", "Object", false}, {"MaterialObj", "Object", false},
        {"Rtc", "ResourceObject", false}, {"Graph", "ResourceObject", false}, {"GraphDummy", "Object", false},
        {"UserDefine", "ResourceObject", false}, {"PointsData", "ObjectData", true},
        {"Txt", "ResourceObject", false}, {"Xml", "ResourceObject", false}, {"Material", "BaseObject", false},
        {"Skin", "Object", false}, {"Skel", "PointsData", false}, {"Lod", "Object", false},
        {"LodData", "ObjectData", false}, {"Mesh", "Points", false}, {"MeshData", "ObjectData", false},
        {"RotShape", "Points", false}, {"RotShapeData", "ObjectData", false}, {"Surface", "Points", false},
        {"SurfaceDatas", "PointsData", false}, {"Particles", "Object", false},
        {"ParticlesData", "ObjectData", false}, {"Warp", "BaseObject", false},
        {"InGameObjects", "Manipulator", false}, {"InGameOrthoObjects", "Manipulator", false},
        {"Sound", "ResourceObject", false}, {"Activable", "BaseObject", true}, {"Manipulator", "Activable", true},
        {"ManipulatorDraw", "Manipulator", true}, {"PlayAnim", "Manipulator", false},
        {"DynamicAnim", "Manipulator", true}, {"DynamicAnim1", "DynamicAnim", false},
        {"DynamicAnim2", "DynamicAnim", false}, {"SequenceAnim", "BaseObject", false},
        {"SequenceMixAnim", "SequenceAnim", false}, {"CameraUser", "Manipulator", false},
        {"CameraEngine", "Manipulator", true}, {"CameraEngineZone", "CameraEngine", false},
        {"ObjectMove", "Manipulator", false}, {"ObjectsMove", "ObjectMove", false},
        {"ObjectsBounce", "ObjectsMove", false}, {"ObjectsBreak", "ObjectsBounce", false},
        {"ObjectThrow", "ObjectMove", false}, {"LodMove", "ObjectThrow", false}, {"VehiculeMove", "LodMove", false},
        {"ObjectsGame", "Manipulator", false}, {"RtcPlayer", "Manipulator", false}, {"Ghost", "Manipulator", false},
        {"SelfRunning", "Manipulator", false}, {"PlayParticles", "Manipulator", true},
        {"SuperSpray", "PlayParticles", false}, {"StreamFile", "Manipulator", false},
        {"ConsoleInterp", "Manipulator", false}, {"EngineParameters", "ResourceObject", false},
    };
    // Fixing the count at compile time means a row added to or dropped from this table fails the
    // build, instead of shifting every later row out of step with the registry.
    static_assert(std::size(kRows) == 78);
    // ASSERT stops the test here, so GetClassDesc is never asked for a row the manager does not
    // have.
    ASSERT_GE(cm.GetNbClass(), 78);     // the game's rows follow row 77
    for (s32 row = 0; row < s32(std::size(kRows)); ++row) {
        const Row& r = kRows[row];
        SCOPED_TRACE(r.name);
        const ClassDesc_Z& d = cm.GetClassDesc(row);
        EXPECT_EQ(d.m_ClassName, Name_Z(r.name)) << row;
        EXPECT_EQ(d.m_BaseName, Name_Z(r.base)) << row;
        EXPECT_EQ(d.m_pNewObject == nullptr, r.abstract) << row;
        // GetClassIndex returns the first row with a name, as the "Twice" check further down
        // shows, so a later duplicate of an engine name would fail here.
        EXPECT_EQ(cm.GetClassIndex(Name_Z(r.name)), row);    // no engine name twice
    }
    // Every row with a factory creates an object recorded under that row.
    for (s32 row = 0; row < cm.GetNbClass(); ++row) {
        const ClassDesc_Z& d = cm.GetClassDesc(row);
        // An abstract row gives a null handle here, so the handle's validity must match whether
        // the row has a factory.
        BaseObject_ZHdl h = cm.NewObject(d.m_ClassName);
        EXPECT_EQ(h.IsValid(), d.m_pNewObject != nullptr) << row;
        if (h.IsValid()) {
            // GetClassName maps the live object back to the row that created it.
            EXPECT_EQ(cm.GetClassName(h), d.m_ClassName) << row;
        }
    }
}

TEST(ClassManager_Z, GenericNamesCreateTheConsoleClasses)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // The generic registered name yields the console-specific class, checked by dynamic_cast on
    // the raw object pointer.
    BaseObject_ZHdl mesh = cm.NewObject("Mesh");
    EXPECT_NE(dynamic_cast<MeshRVL_Z*>((BaseObject_Z*)mesh), nullptr);
    BaseObject_ZHdl material = cm.NewObject("Material");
    EXPECT_NE(dynamic_cast<MaterialRVL_Z*>((BaseObject_Z*)material), nullptr);
    // The returned handle converts to a Particles_Z handle whose pointer is non-null.
    Particles_ZHdl particles = cm.NewObject("Particles");
    EXPECT_NE((Particles_Z*)particles, nullptr);
    // The class name reported is the registered generic one, not that of the concrete MeshRVL_Z
    // type.
    EXPECT_EQ(cm.GetClassName(mesh), Name_Z("Mesh"));
}

TEST(ClassManager_Z, GeneratedNamesCountEveryObjectOfTheRow)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // Each step creates a PlayAnim object through one of the three NewObject overloads and names
    // the result it expects.
    struct Step { const char* explicitName; bool byText; const char* expected; };
    // The four-digit suffix is the row's creation count, so the fifth PlayAnim (count 4) gets
    // "#0004" even though the third one took an explicit name. The Name_Z overload without a name
    // uses the NEW_OBJECT prefix in place of the class name.
    const Step kSteps[] = {
        {nullptr, true, "PlayAnim#0000"},
        {nullptr, true, "PlayAnim#0001"},
        {"Mine", true, "Mine"},             // explicit name: the counter still moves
        {nullptr, true, "PlayAnim#0003"},
        {nullptr, false, "NEW_OBJECT#0004"},
    };
    // Every handle stays held, so all five objects remain referenced until the test ends.
    std::vector<BaseObject_ZHdl> keep;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.expected);
        BaseObject_ZHdl h = s.explicitName ? cm.NewObject(Name_Z("PlayAnim"), Name_Z(s.explicitName))
                          : s.byText      ? cm.NewObject("PlayAnim")
                                          : cm.NewObject(Name_Z("PlayAnim"));
        ASSERT_TRUE(h.IsValid());
        EXPECT_EQ(((BaseObject_Z*)h)->GetName(), Name_Z(s.expected));
        // The manager's name lookup by handle agrees with the name stored in the object.
        EXPECT_EQ(cm.GetHandleName(h), Name_Z(s.expected));
        keep.push_back(h);
    }
    BaseObject_ZHdl first = cm.NewObject(Name_Z("World"));
    // The counter belongs to the row, so World's first object starts at 0 even though PlayAnim's
    // count has reached 5.
    EXPECT_EQ(((BaseObject_Z*)first)->GetName(), Name_Z("NEW_OBJECT#0000"));
}

TEST(ClassManager_Z, IsObjectInheritWalksRegisteredBasesUpToRowZero)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // The result is compared as a char, 1 or 0.
    struct Case { const char* cls; const char* ancestor; char expected; };
    // Ancestors are found through registered base names, not C++ parents. For example,
    // MaterialAnim's base is Material and Material's base is BaseObject, so MaterialAnim inherits
    // BaseObject. World reaches ResourceObject, but the walk ends there, so World never matches
    // BaseObject. A class is not its own ancestor, and an unknown class matches nothing.
    const Case kCases[] = {
        {"VehiculeMove", "ObjectMove", 1}, {"VehiculeMove", "LodMove", 1}, {"VehiculeMove", "Manipulator", 1},
        {"World", "ResourceObject", 1}, {"World", "BaseObject", 0},   // row 0's base is never compared
        {"Fog", "BaseObject", 1}, {"Skel", "ObjectData", 1}, {"Mesh", "Object", 1},
        {"MaterialAnim", "BaseObject", 1}, {"InGameObjects", "Activable", 1},
        {"World", "World", 0}, {"Mesh", "Manipulator", 0}, {"Unknown", "Object", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.cls) + " / " + c.ancestor);
        EXPECT_EQ(cm.IsObjectInherit(Name_Z(c.cls), Name_Z(c.ancestor)), c.expected);
    }
    const s32 firstRow = cm.GetNbClass();
    // Registering a name twice appends two rows; neither call replaces or refuses the other.
    cm.RegisterClass("Twice", "World", nullptr);
    cm.RegisterClass("Twice", "Node", nullptr);
    EXPECT_EQ(cm.GetClassIndex(Name_Z("Twice")), firstRow);
    EXPECT_EQ(cm.GetNbClass(), firstRow + 2);
    EXPECT_EQ(cm.IsObjectInherit(Name_Z("Twice"), Name_Z("World")), 1);   // the first row wins
    EXPECT_EQ(cm.IsObjectInherit(Name_Z("Twice"), Name_Z("Node")), 0);
}

TEST(ClassManager_Z, UnknownOrAbstractClassGivesANullHandleAndNoRecord)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // These are one unknown name and three rows registered as abstract.
    for (const char* name : {"NoSuchClass", "Object", "Manipulator", "CameraEngine"}) {
        SCOPED_TRACE(name);
        // Clearing per name makes the count below cover only this one attempt.
        env.console.m_Lines.clear();
        BaseObject_ZHdl h = cm.NewObject(name);
        EXPECT_FALSE(h.IsValid());
        EXPECT_EQ(h.GetValue(), 0u);
        // The free handle count stays at 16384 after each attempt, so a refused creation takes no
        // handle slot.
        EXPECT_EQ(cm.GetFreeCount(), 16384);
        EXPECT_EQ(env.console.m_Lines.size(), 1u);
    }
    // At least one refusal message names the row as abstract.
    EXPECT_TRUE(env.Said("abstract"));
}

TEST(ClassManager_Z, GetObjectByNameComparesObjectNameAndExactClass)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // Both objects carry the same name, and Occluder's registered base is SplineZone.
    BaseObject_ZHdl spline = cm.NewObject(Name_Z("SplineZone"), Name_Z("Shared"));
    BaseObject_ZHdl occluder = cm.NewObject(Name_Z("Occluder"), Name_Z("Shared"));
    // Without a class, the lookup here returns the SplineZone object, which was created first.
    EXPECT_EQ(cm.GetObjectByName(Name_Z("Shared")), spline);
    EXPECT_EQ(cm.GetObjectByName(Name_Z("Shared"), Name_Z("Occluder")), occluder);
    // The class match is exact: asking for SplineZone does not return the Occluder, even though
    // its base is SplineZone.
    EXPECT_EQ(cm.GetObjectByName(Name_Z("Shared"), Name_Z("SplineZone")), spline);
    EXPECT_FALSE(cm.GetObjectByName(Name_Z("Shared"), Name_Z("Node")).IsValid());
    EXPECT_FALSE(cm.GetObjectByName(Name_Z("Shared"), Name_Z("NoSuchClass")).IsValid());
    // Only `spline` still references the object, because the handles returned by the lookups were
    // temporaries.
    EXPECT_EQ(cm.GetCount(spline), 1);          // the found handles were counted copies, now gone
}

TEST(ClassManager_Z, ExternalFileNamesAreInternedUpperCase)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // Ids are handed out in order from 0, and names are stored upper-cased.
    EXPECT_EQ(cm.AddExtFileNameId("Anim\\Walk.rtc"), 0);
    EXPECT_EQ(cm.AddExtFileNameId("other"), 1);
    // The same path in another case finds the stored upper-case entry and returns its id instead
    // of adding a new one.
    EXPECT_EQ(cm.AddExtFileNameId("ANIM\\WALK.RTC"), 0);
    EXPECT_STREQ(cm.GetExtFileName(0), "ANIM\\WALK.RTC");
    // An id past the last entry gives a null pointer.
    EXPECT_EQ(cm.GetExtFileName(2), nullptr);
    for (int i = 0; i < 40; ++i) cm.AddExtFileNameId(("f" + std::to_string(i)).c_str());
    // The 40 names take ids 2 to 41, so id 41 holds "f39" upper-cased.
    EXPECT_STREQ(cm.GetExtFileName(41), "F39");   // the store grew past its first 32 slots

    std::string tooLong(128, 'x');
    // 128 characters are refused with -1 and a console message, while 127 fit and take the next
    // id, 42.
    EXPECT_EQ(cm.AddExtFileNameId(tooLong.c_str()), -1);
    EXPECT_TRUE(env.Said("too long"));
    EXPECT_EQ(cm.AddExtFileNameId(std::string(127, 'y').c_str()), 42);
}

TEST(ClassManager_Z, OverlongNamesAndPathsAreRefused)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    // The second argument does not set a write path, which still reads back as null.
    cm.SetBFPath("DATA\\LEVELS\\", "ignored");
    EXPECT_STREQ(cm.GetBFPathRead(), "DATA\\LEVELS\\");
    EXPECT_EQ(cm.GetBFPathWrite(), nullptr);
    // An overlong read path is refused as a whole and leaves the previous path in place.
    cm.SetBFPath(std::string(128, 'p').c_str(), nullptr);
    EXPECT_STREQ(cm.GetBFPathRead(), "DATA\\LEVELS\\");   // kept
    EXPECT_TRUE(env.Said("too long"));
    // A null read path clears it to an empty string.
    cm.SetBFPath(nullptr, "x");
    EXPECT_STREQ(cm.GetBFPathRead(), "");

    // "%s#%04d" of a class name must fit the 128-character name buffer.
    std::string longClass(123, 'C');
    // The generated name would be 123 + 5 = 128 characters, which leaves no room for the
    // terminator, so creation fails with a message even though registration succeeded.
    cm.Register<Node_Z>(longClass.c_str(), "Object");
    env.console.m_Lines.clear();
    EXPECT_FALSE(cm.NewObject(longClass.c_str()).IsValid());
    EXPECT_TRUE(env.Said("too long"));
    longClass.pop_back();
    cm.Register<Node_Z>(longClass.c_str(), "Object");
    EXPECT_TRUE(cm.NewObject(longClass.c_str()).IsValid());   // 122 + "#0000" fits
}

TEST(ClassManager_Z, LinksHoldAnIdUntilResolved)
{
    TestEngine env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl target = cm.NewObject(Name_Z("Node"), Name_Z("Target"));
    u8 payload[8] = {};
    // Name_Z's m_ID is the value a stored link carries. The loop writes each id most significant
    // byte first into consecutive 4-byte slots.
    u32 ids[2] = {Name_Z("Target").m_ID, Name_Z("Missing").m_ID};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) payload[k * 4 + i] = u8(ids[k] >> (24 - 8 * i));
    void* cursor = payload;
    Node_ZHdl found, missing;
    // LoadLink reads one 4-byte id, advances the cursor past it, and stores the raw id as the
    // handle's value without resolving it.
    ClassManager_Z::LoadLink(found, &cursor);
    ClassManager_Z::LoadLink(missing, &cursor);
    EXPECT_EQ(cursor, payload + 8);
    EXPECT_EQ(found.GetValue(), ids[0]);
    // UpdateLink swaps the id for a handle to the object of that name. This takes a reference,
    // which is why the count below is 2 (target and found). An id naming no object leaves a null
    // value of 0.
    cm.UpdateLink(found);
    cm.UpdateLink(missing);
    EXPECT_EQ(found, target);
    EXPECT_EQ(cm.GetCount(target), 2);
    EXPECT_EQ(missing.GetValue(), 0u);
}

TEST(ClassManager_Z, CheckHandlesCommandRunsTheCollector)
{
    TestEngine env;
    // This registers the CheckHandles command on the test engine's console.
    AddCheckHandlesCommand();
    BaseObject_ZHdl local = env.Manager().NewObject("Node");   // no root reaches it
    // The extra argument does not stop the command, which collects every object that no root
    // reaches.
    EXPECT_TRUE(env.console.InterpCommand("CheckHandles extra"));
    // The collection freed the Node, so the handle held here is no longer valid.
    EXPECT_FALSE(local.IsValid());
    EXPECT_FALSE(env.Said("No Comment"));             // the handler returned 1
}

TEST(ClassManager_Z, GetFileReadsADataFileWholeOrSaysWhyNot)
{
    TestEngine env;
    TempDisc disc;
    disc.Put("data/hud/menu.txt", "menu");
    disc.Put("data/hud/empty.txt", "");
    // gData is global and outlives this test, so the data root is saved here and restored at the
    // end.
    char savedRoot[sizeof(gData.m_szDBPath)];
    memcpy(savedRoot, gData.m_szDBPath, sizeof(savedRoot));
    strcpy(gData.m_szDBPath, "\\DATA");
    ClassManager_Z& cm = env.Manager();

    File_Z file;
    // The "DB:>" prefix is replaced by the data root and '>' separates directories, so this name
    // reads data/hud/menu.txt from the temporary disc. The upper-case name still finds the
    // lower-case file.
    ASSERT_TRUE(cm.GetFile("DB:>HUD>MENU.TXT", file));
    EXPECT_EQ(std::string((char*)file.GetBuffer(), file.GetSize()), "menu");
    EXPECT_FALSE(env.Said("GetFile"));

    // Each refusal must return false, leave the file without data, and print a "GetFile : "
    // message. An empty file counts as a failure, just like a missing one.
    const struct { const char* name; std::string path; } refused[] = {
        {"missing", "DB:>HUD>NONE.TXT"},
        {"empty", "DB:>HUD>EMPTY.TXT"},
        {"too long", "DB:>" + std::string(200, 'X')},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        env.console.Clear();
        File_Z other;
        EXPECT_FALSE(cm.GetFile(c.path.c_str(), other));
        EXPECT_EQ(other.GetBuffer() != nullptr && other.GetSize() > 0, false);
        EXPECT_TRUE(env.Said("GetFile : ")) << c.path;
    }
    // A null name is refused; no message is checked for it.
    EXPECT_FALSE(cm.GetFile(nullptr, file));
    memcpy(gData.m_szDBPath, savedRoot, sizeof(savedRoot));
}
