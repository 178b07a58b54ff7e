// The HUD manager building screens from layout files: which file a name loads, the layers'
// rectangles and draw orders, object placement, hiding, the cursor pass of interactive
// elements, the HUD agents, and the limits on names.
#include <algorithm>
#include "Support/ShellTestEnv.h"
#include "HudWriters.h"
#include "Agents/GameObj_Z.h"
#include "Core/ActivableManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Hud/InGameAgent.h"
#include "Hud/InGameAnimatedObject.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Hud/InGameParticlesAgent.h"
#include "Anim/PlayAnim_Z.h"
#include "Render/Viewport_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace InGameManager_testSuite {

// A mesh (kind 6) whose box runs from min to min + size.
class HudBox_Z : public Object_Z {
    // HudBox_Z is a box object whose geometry size comes straight from its fields, so placement
    // and hit boxes can be computed by hand.
    REGISTRY_CLASS_Z(HudBox_Z, Object_Z)
public:
    HudBox_Z() { m_Type = OBJECT_MESH; }
    // Changing the kind lets a model pose as a camera, which the manager must drop.
    void SetKind(u16 k) { m_Type = k; }
    Vec3f GetGeometrySize(Vec3f& lo, Vec3f& hi) override
    {
        lo = m_Min;
        hi = m_Min + m_Size;
        return m_Size;
    }
    // The default box is 0.2 × 0.1, centred on the origin in x and y. Left alignment therefore
    // shifts it by −min.x = 0.1, and right alignment by −0.1.
    Vec3f m_Min{-0.1f, -0.05f, 0.0f};
    Vec3f m_Size{0.2f, 0.1f, 0.0f};
};
HANDLE_CLASS_Z(HudBox_Z)

// Four remotes, each serving its cursor while connected.
class HudInput : public InputPlatForm_Z {
public:
    HudInput()
    {
        for (int i = 0; i < 4; ++i) AppendDevice(InputDevice());
    }
    // Pointer p is served by device p only while connected. Any other p, or a disconnected one,
    // gets −1, and the manager then ignores that cursor.
    long GetPointerInputId(long p) override { return p >= 0 && p < 4 && connected[p] ? p : -1; }
    bool connected[4] = {true, true, true, true};
};

struct HudEnv : ShellTestEnv {
    HudEnv()
    {
        // The box class has to be registered before Model can create HudBox objects.
        cm().Register<HudBox_Z>("HudBox", "Object");
        World_ZHdl w = NewWorld("Main");
        EXPECT_TRUE(gm().AddGame(w, "Main", 1, 1, Name_Z("CameraAgent_Z")));
        lib = New<GameObj_ZHdl>("GameObj", "HudModels");
        // BUTTON and HAND are added to a library that is already in the system data, so the layout
        // files and the cursors can find them by name.
        gData.m_pSystemDatas->AddObjectLib(lib);
        Model("BUTTON");
        Model("HAND");
        hud = sm->m_InGameManager;
    }
    ~HudEnv()
    {
        // The HUD is reset while the cursor manager and input are still installed; only then are
        // the globals cleared and their objects deleted.
        if (hud) hud->ResetInGame();
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
    }
    // Model makes a node and a box with the same name, adds any extra node flags, initialises the
    // node and puts it in the model library. It returns the box so a test can change its kind.
    HudBox_Z* Model(const char* name, u32 nodeFlags = 0)
    {
        Node_ZHdl n = New<Node_ZHdl>("Node", name);
        HudBox_ZHdl box = New<HudBox_ZHdl>("HudBox", name);
        n->SetObject(box);
        n->SetFlags(n->GetFlags() | nodeFlags);
        n->InitNode();
        lib->AddObject(n);
        return box;
    }
    // The file is parsed within bounds that end before it is registered under its bare name. The
    // handle is kept in files so the registered file stays alive.
    void Register(const char* file, const HudFileRecord& rec)
    {
        InGameFileHdl f = New<InGameFileHdl>("InGameFile", (std::string("DB:>HUD>") + file).c_str());
        PayloadWriter w;
        WriteHudFile(w, std::string("DB:>HUD>") + file, rec);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            f->Load(&cursor);
        }
        hud->AddHUDFile(file, f);
        files.push_back(f);
    }
    // Cursors installs four-remote input and a cursor manager as globals. Each of the four
    // pointers gets a "Hand" state showing model HAND at size 48, and that state is made current.
    void Cursors()
    {
        input = new HudInput;
        gData.m_pInput = input;
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        for (long p = 0; p < 4; ++p) {
            ASSERT_TRUE(cursors->AddState(Name_Z("Hand"), Name_Z("HAND"), 48.0f, p));
            cursors->ChangeState(Name_Z("Hand"), p);
        }
    }
    Renderer_Z& renderer() { return *gData.m_pRenderer; }
    Viewport_Z& vp(long i) { return *gData.m_pRenderer->GetViewport(i); }
    // The pointer's position is written directly, so an Update sees it without any input.
    void PointerAt(long p, f32 x, f32 y) { cursors->GetPointerData(p)->m_Position = Vec2f(x, y); }
    InGameElement* Find(const char* group, const char* element, const char* include = "")
    {
        return hud->FindNodeElementByName(Name_Z(group), Name_Z(element), Name_Z(include));
    }

    GameObj_ZHdl lib;
    InGameManager* hud = nullptr;
    std::vector<InGameFileHdl> files;
    HudInput* input = nullptr;
    CursorManager_Z* cursors = nullptr;
};

// A file of one group holding one object record.
HudFileRecord OneGroup(const char* group, const char* element, const char* cls = "InGameHUDObject")
{
    HudFileRecord f;
    HudGroupRecord g;
    g.name = group;
    HudObjectRecord o;
    o.object = "BUTTON";
    o.element = element;
    o.position = {0.5f, 0.5f, 0.0f};
    o.className = cls;
    g.objects.push_back(o);
    f.groups.push_back(g);
    return f;
}

// ---------------------------------------------------------------- names

TEST(InGameManager, TheAspectVariantComesFirstAndPlayerVariantsNeverFallBack)
{
    // The order of lookup: on 16:9 the "1.77" file comes before the plain one, and a trailing
    // aspect suffix in the name is replaced. Two players add "-2P", and then never fall back to
    // the one-player file.
    struct Case {
        const char* what;
        ScreenType screen;
        std::vector<const char*> registered;
        const char* name;
        long players;
        const char* loadedGroup;   // the group of the file expected; "" for none
    };
    const Case cases[] = {
        {"16:9 both", SCREEN_TYPE_16_9, {"Menu1.77.hud", "Menu.hud"}, "Menu", 1, "Menu1.77.hud"},
        {"16:9 plain only", SCREEN_TYPE_16_9, {"Menu.hud"}, "Menu", 1, "Menu.hud"},
        {"4:3 skips 1.77", SCREEN_TYPE_4_3, {"Menu1.77.hud", "Menu.hud"}, "Menu", 1, "Menu.hud"},
        {"name with suffix cut", SCREEN_TYPE_16_9, {"Menu1.77.hud", "Menu.hud"}, "Menu1.33", 1, "Menu1.77.hud"},
        {"2P aspect", SCREEN_TYPE_16_9, {"Race-2P1.77.hud", "Race-2P.hud", "Race.hud"}, "Race", 2, "Race-2P1.77.hud"},
        {"2P plain", SCREEN_TYPE_16_9, {"Race-2P.hud", "Race.hud"}, "Race", 2, "Race-2P.hud"},
        {"2P never plain", SCREEN_TYPE_16_9, {"Race.hud"}, "Race", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudEnv env;
        env.renderer().SwitchScreen(c.screen);
        // Each file's single group is named after the file, so the loaded layer's group shows
        // which file was chosen.
        for (const char* file : c.registered) env.Register(file, OneGroup(file, "B"));
        env.hud->InitInGame(c.name, c.players);
        EXPECT_EQ(env.hud->GetPlayerCount(), c.players);
        // An empty loadedGroup means no file fits, so no include is loaded at all.
        if (!*c.loadedGroup) {
            EXPECT_EQ(env.hud->GetIncludes().GetSize(), 0);
            continue;
        }
        ASSERT_EQ(env.hud->GetIncludes().GetSize(), 1);
        ASSERT_EQ(env.hud->GetLayers().GetSize(), 1);
        EXPECT_EQ(env.hud->GetLayers()[0].m_Group, Name_Z(c.loadedGroup));
        // The main include answers the empty name.
        EXPECT_TRUE(env.hud->FindGroupByName(Name_Z(c.loadedGroup), Name_Z()).IsValid());
        EXPECT_NE(env.Find(c.loadedGroup, "B"), nullptr);
    }
}

TEST(InGameManager, IncludesLoadOnceKeepTheirNameUpperCasedAndShareLights)
{
    HudEnv env;
    HudFileRecord menu = OneGroup("MAIN", "B");
    // Menu includes itself and Other, and Other includes Menu back; each file must still load only
    // once.
    menu.includes = {{"Menu", 0}, {"Other", 1}};
    HudLightRecord red{"KEY", {255, 0, 0}, {0, 0, 0}, {1, 0, 0, 0}};
    menu.lights = {red};
    menu.groups[0].light = "KEY";
    HudFileRecord other = OneGroup("SIDE", "C");
    other.includes = {{"Menu", 0}};   // back to the first file
    HudLightRecord blue{"KEY", {0, 0, 255}, {0, 0, 0}, {1, 0, 0, 0}};
    other.lights = {blue};
    other.groups[0].light = "KEY";
    env.Register("Menu.hud", menu);
    env.Register("Other.hud", other);
    env.hud->InitInGame("Menu", 1);

    ASSERT_EQ(env.hud->GetIncludes().GetSize(), 2);
    // Include names are upper-cased, so "Menu" becomes "MENU".
    EXPECT_STREQ(env.hud->GetIncludes()[0]->GetFileName(), "MENU");
    EXPECT_STREQ(env.hud->GetIncludes()[1]->GetFileName(), "OTHER");
    EXPECT_EQ(env.hud->GetIncludes()[1]->IsHidden(), 1);
    // DEFAULT, then the first KEY only: red.
    ASSERT_EQ(env.hud->GetLights().GetSize(), 2);
    Light_Z* key = env.hud->GetLights()[1].m_Light;
    EXPECT_EQ(key->GetColor().x, 1.0f);
    EXPECT_EQ(key->GetColor().z, 0.0f);
    // The empty include is the main one; another include is named.
    EXPECT_NE(env.Find("MAIN", "B"), nullptr);
    // Without an include name only the main include is searched, so SIDE is found only under
    // "OTHER".
    EXPECT_EQ(env.Find("SIDE", "C"), nullptr);
    EXPECT_NE(env.Find("SIDE", "C", "OTHER"), nullptr);
    EXPECT_FALSE(env.hud->FindIncludeByName(Name_Z()).IsValid());

    env.hud->ResetInGame();
    EXPECT_EQ(env.hud->GetIncludes().GetSize(), 0);
    EXPECT_EQ(env.hud->GetElements().GetSize(), 0);
    // ResetInGame clears includes and elements but keeps the registered files, so InitInGame can
    // run again.
    EXPECT_EQ(env.hud->GetNbHUDFiles(), 2);   // still registered
    EXPECT_EQ(env.Find("MAIN", "B"), nullptr);   // no include: null
    env.hud->InitInGame("Menu", 1);
    EXPECT_EQ(env.hud->GetIncludes().GetSize(), 2);
}

TEST(InGameManager, DefaultLightAndDeadFilesPurged)
{
    HudEnv env;
    env.Register("Menu.hud", OneGroup("MAIN", "B"));
    // A null handle still counts as a registered file.
    env.hud->AddHUDFile("Gone.hud", InGameFileHdl());
    EXPECT_EQ(env.hud->GetNbHUDFiles(), 2);
    // Adding another file purges the dead entry first, so the count stays at 2.
    env.hud->AddHUDFile("Next.hud", InGameFileHdl());   // the dead one goes first
    EXPECT_EQ(env.hud->GetNbHUDFiles(), 2);
    env.hud->InitInGame("Menu", 1);
    // After InitInGame the manager sits in the pause group and is active.
    EXPECT_EQ(env.hud->GetGroup(), ACTIVABLE_GROUP_PAUSE);
    EXPECT_TRUE(env.hud->IsActive());
    ASSERT_GE(env.hud->GetLights().GetSize(), 1);
    Node_Z* n = env.hud->GetLights()[0].m_Node;
    EXPECT_EQ(n->GetName(), Name_Z("DEFAULT"));
    // The default light turns about y: w and y are the cosine and sine of the same angle.
    EXPECT_FLOAT_EQ(n->GetRotation().w, cosf(1.9634954f));
    EXPECT_FLOAT_EQ(n->GetRotation().y, sinf(1.9634954f));
    EXPECT_FLOAT_EQ(env.hud->GetLights()[0].m_Light->GetColor().x, 0.4f);
}

// ---------------------------------------------------------------- layout

TEST(InGameManager, LayerRectanglesAndDrawOrders)
{
    HudEnv env;
    HudFileRecord f;
    HudGroupRecord a, b, c;
    a.name = "A";
    a.viewport = {0.25f, 0.5f, 0.5f, 0.25f};
    b.name = "B";
    // The viewport is x, y, w, h as fractions of the screen, and a zero width falls back to the
    // whole 640 × 480 screen.
    b.viewport = {0.25f, 0.5f, 0.0f, 0.25f};   // w = 0: the whole screen
    c.name = "C";
    f.groups = {a, b, c};
    env.Register("Menu.hud", f);
    env.hud->InitInGame("Menu", 1);
    ASSERT_EQ(env.hud->GetLayers().GetSize(), 3);
    long x0, y0, x1, y1;
    env.hud->GetLayers()[0].m_Layer->GetPosAndSize(x0, y0, x1, y1);
    // On 640 × 480: x0 = 0.25 × 640 = 160, y0 = 0.5 × 480 = 240, x1 = 160 + 0.5 × 640 = 480, y1 =
    // 240 + 0.25 × 480 = 360.
    EXPECT_EQ(std::vector<long>({x0, y0, x1, y1}), std::vector<long>({160, 240, 480, 360}));
    env.hud->GetLayers()[1].m_Layer->GetPosAndSize(x0, y0, x1, y1);
    EXPECT_EQ(std::vector<long>({x0, y0, x1, y1}), std::vector<long>({0, 0, 640, 480}));
    std::vector<s32> orders;
    Viewport_Z& vp = env.vp(Renderer_Z::OVERLAY_VIEWPORT);
    for (s32 i = 0; i < vp.GetNbManip(); ++i)
        if (vp.GetManip(i).GetPtr()) orders.push_back(vp.GetManip(i)->GetDrawOrder());
    // The overlay also holds the shell's fade (the menu manager), drawn before the HUD.
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
    ASSERT_GE(orders.size(), 4u);
    // Draw orders in the overlay are ascending, and the last four are 50, 52, 54 and 100.
    EXPECT_EQ(std::vector<s32>(orders.end() - 4, orders.end()), std::vector<s32>({50, 52, 54, 100}));
}

TEST(InGameManager, ObjectScaleAndAlignmentFollowTheScreen)
{
    for (ScreenType screen : {SCREEN_TYPE_4_3, SCREEN_TYPE_16_9}) {
        SCOPED_TRACE(screen);
        HudEnv env;
        env.renderer().SwitchScreen(screen);
        env.Register("Menu.hud", OneGroup("MAIN", "B"));
        env.hud->InitInGame("Menu", 1);
        auto* o = dynamic_cast<InGameHUDObject*>(env.Find("MAIN", "B"));
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->GetNode().IsValid());
        // On 16:9 the same scale is shrunk to 0.75.
        const f32 k = screen == SCREEN_TYPE_4_3 ? 1.0f : 0.75f;
        o->SetScale(Vec3f(1.0f, 1.0f, 1.0f), 1);
        // SetScale also negates x, so a unit scale gives (−k, k, k).
        EXPECT_FLOAT_EQ(o->GetNode()->GetScale().x, -k);
        EXPECT_FLOAT_EQ(o->GetNode()->GetScale().y, k);
        EXPECT_FLOAT_EQ(o->GetNode()->GetScale().z, k);
        if (screen == SCREEN_TYPE_4_3) {
            o->SetHorizontalAlign(HALIGN_LEFT, 1);
            // The alignment offset follows the box minimum: 0.1 on the left and −0.1 on the right.
            EXPECT_NEAR(o->GetAlignmentOffset().x, 0.1f, 1e-5f);
            o->SetHorizontalAlign(HALIGN_RIGHT, 1);
            EXPECT_NEAR(o->GetAlignmentOffset().x, -0.1f, 1e-5f);
        }
    }
}

TEST(InGameManager, RecordHiddenElementsStayHidden)
{
    HudEnv env;
    HudFileRecord f = OneGroup("MAIN", "SHOWN");
    HudObjectRecord hidden = f.groups[0].objects[0];
    hidden.element = "HIDDEN";
    hidden.hidden = 1;
    f.groups[0].objects.push_back(hidden);
    env.Register("Menu.hud", f);
    env.hud->InitInGame("Menu", 1);
    InGameElement* shown = env.Find("MAIN", "SHOWN");
    InGameElement* kept = env.Find("MAIN", "HIDDEN");
    ASSERT_TRUE(shown && kept);
    // Here hiding shows up as NODE_NOT_DRAWN on the element's node.
    auto notDrawn = [](InGameElement* e) { return (e->GetNode()->GetFlags() & NODE_NOT_DRAWN) != 0; };
    EXPECT_FALSE(notDrawn(shown));
    EXPECT_TRUE(notDrawn(kept));
    env.hud->HideInGame();
    EXPECT_TRUE(notDrawn(shown));
    EXPECT_FALSE(env.hud->IsActive());
    // UnHideInGame redraws only what was visible before, so a record-hidden element stays hidden.
    env.hud->UnHideInGame();
    EXPECT_FALSE(notDrawn(shown));
    EXPECT_TRUE(notDrawn(kept));
    // An include is hidden by its upper-cased file name, and hiding it deactivates its layer.
    env.hud->HideIncludeByName(Name_Z("MENU"), 1);
    EXPECT_FALSE(env.hud->GetLayers()[0].m_Layer->IsActive());
    env.hud->HideIncludeByName(Name_Z("MENU"), 0);
    EXPECT_TRUE(env.hud->GetLayers()[0].m_Layer->IsActive());
    EXPECT_TRUE(notDrawn(kept));
    env.hud->HideGroupByName(Name_Z("MAIN"), 1, Name_Z());
    EXPECT_TRUE(notDrawn(shown));
}

TEST(InGameManager, InvalidObjectsAreDroppedAndMissingOnesHaveNoNode)
{
    HudEnv env;
    env.Model("CAMERA")->SetKind(OBJECT_CAMERA);
    HudFileRecord f = OneGroup("MAIN", "GOOD");
    HudObjectRecord bad = f.groups[0].objects[0];
    bad.element = "BAD";
    bad.object = "CAMERA";
    HudObjectRecord missing = bad;
    missing.element = "MISSING";
    missing.object = "NOSUCH";
    missing.className = "InGameHUDText";   // not an object class: replaced
    f.groups[0].objects.push_back(bad);
    f.groups[0].objects.push_back(missing);
    env.Register("Menu.hud", f);
    env.hud->InitInGame("Menu", 1);
    EXPECT_NE(env.Find("MAIN", "GOOD"), nullptr);
    // A model that is a camera is dropped, so no element exists under its name.
    EXPECT_EQ(env.Find("MAIN", "BAD"), nullptr);
    InGameElement* m = env.Find("MAIN", "MISSING");
    ASSERT_NE(m, nullptr);
    // A missing model still gives an element, but without a node.
    EXPECT_FALSE(m->GetNode().IsValid());
    // A text class asked for on an object record is replaced by InGameHUDObject.
    EXPECT_EQ(m->GetClassName(), Name_Z("InGameHUDObject"));
    EXPECT_TRUE(ObjectIsOfClass(m, Name_Z("InGameElement")));
    EXPECT_FALSE(ObjectIsOfClass(m, Name_Z("InGameHUDText")));
}

// ---------------------------------------------------------------- interactive

TEST(InGameManager, CursorsHoverOnTheEdgeAndLeave)
{
    HudEnv env;
    env.Cursors();
    env.Register("Menu.hud", OneGroup("MAIN", "B", "InGameInteractiveObject"));
    env.hud->InitInGame("Menu", 1);
    auto* b = dynamic_cast<InGameInteractiveObject*>(env.Find("MAIN", "B"));
    ASSERT_NE(b, nullptr);
    ASSERT_LT(b->GetBoxLeft(), b->GetBoxRight());
    Agent_ZHdl receiver(env.sm->NewAgent(Name_Z("Agent_Z"), nullptr));
    b->SetMsgAgent(receiver);
    b->m_EventMessages[0] = 260;
    b->m_EventMessages[1] = 261;
    // All four pointers are parked far off the box first, so only the pointers set later can
    // hover.
    for (long p = 0; p < 4; ++p) env.PointerAt(p, 1000.0f, 1000.0f);
    // The corner itself counts as inside, so the box edges are inclusive.
    env.PointerAt(2, b->GetBoxLeft(), b->GetBoxTop());   // exactly on the corner
    env.hud->Update(0.0f);
    EXPECT_EQ(b->GetCursorState(2), 1u);
    EXPECT_EQ(b->GetCursorState(0), 0u);
    ABC_Message* m = receiver->GetFirstMessage(ABC_Agent::MSGLIST_INBOX);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nId, 260);
    // The enter message carries the pointer index as its float parameter.
    EXPECT_EQ(m->m_fParam, 2.0f);
    EXPECT_EQ(env.cursors->FlattenStack(2), CursorManager_Z::POINTER_HOVER);
    const s32 hovered = env.cursors->GetStackSize(2);

    env.PointerAt(2, b->GetBoxLeft() - 1.0f, b->GetBoxTop());
    env.hud->Update(0.0f);
    EXPECT_EQ(b->GetCursorState(2), 0u);
    // Leaving pushes one more entry that cancels the hover, so the flattened stack is back to
    // none.
    EXPECT_EQ(env.cursors->GetStackSize(2), hovered + 1);   // the leave, which cancels the hover
    EXPECT_EQ(env.cursors->FlattenStack(2), CursorManager_Z::POINTER_NONE);

    // A hidden or unserved cursor does nothing.
    env.input->connected[1] = false;
    // Pointer 1 is on the corner, but its remote is disconnected, so it is never tested.
    env.PointerAt(1, b->GetBoxLeft(), b->GetBoxTop());
    env.hud->Update(0.0f);
    EXPECT_EQ(b->GetCursorState(1), 0u);
    env.sm->RemoveAgent(static_cast<ABC_Agent*>(receiver.GetPtr()));
}

TEST(InGameManager, LeavingWhileHeldGivesNoActionUp)
{
    HudEnv env;
    env.Cursors();
    env.Register("Menu.hud", OneGroup("MAIN", "B", "InGameInteractiveObject"));
    env.hud->InitInGame("Menu", 1);
    auto* b = dynamic_cast<InGameInteractiveObject*>(env.Find("MAIN", "B"));
    ASSERT_NE(b, nullptr);
    Agent_ZHdl receiver(env.sm->NewAgent(Name_Z("Agent_Z"), nullptr));
    b->SetMsgAgent(receiver);
    b->m_EventMessages[5] = 77;   // action up of button 0
    for (long p = 0; p < 4; ++p) env.PointerAt(p, 1000.0f, 1000.0f);
    const f32 cx = (b->GetBoxLeft() + b->GetBoxRight()) / 2, cy = (b->GetBoxTop() + b->GetBoxBottom()) / 2;
    env.PointerAt(0, cx, cy);
    // Arming slot 2 and setting all flags of device 0's slot 2 make button 0 held; the state then
    // reads 1 | 4, over plus held.
    env.cursors->GetPointerData(0)->m_Armed[2] = 1;
    env.input->GetDevice(0)->m_Flags[2] = 0xFF;
    env.hud->Update(0.0f);
    EXPECT_EQ(b->GetCursorState(0), 1u | 4u);   // over, button 0 held
    env.PointerAt(0, 1000.0f, 1000.0f);
    env.hud->Update(0.0f);
    EXPECT_EQ(b->GetCursorState(0), 0u);
    // Disarming before the return means the pointer comes back held but not armed, so no new press
    // starts.
    env.cursors->GetPointerData(0)->m_Armed[2] = 0;
    env.PointerAt(0, cx, cy);
    env.hud->Update(0.0f);                 // back, still held, not armed: no new down
    env.input->GetDevice(0)->m_Flags[2] = 0;
    env.hud->Update(0.0f);                 // released over it: no action up
    // Only "over" is left, and no message 77 may have been sent: a release after leaving is not an
    // action up.
    EXPECT_EQ(b->GetCursorState(0), 1u);
    for (ABC_Message* m = receiver->GetFirstMessage(ABC_Agent::MSGLIST_INBOX); m;
         m = receiver->GetNextMessage(ABC_Agent::MSGLIST_INBOX))
        EXPECT_NE(m->m_nId, 77);
    env.sm->RemoveAgent(static_cast<ABC_Agent*>(receiver.GetPtr()));
}

TEST(InGameManager, DeactivatingEndsHoversOnce)
{
    HudEnv env;
    env.Cursors();
    env.Register("Menu.hud", OneGroup("MAIN", "B", "InGameInteractiveObject"));
    env.hud->InitInGame("Menu", 1);
    auto* b = dynamic_cast<InGameInteractiveObject*>(env.Find("MAIN", "B"));
    ASSERT_NE(b, nullptr);
    for (long p = 0; p < 4; ++p) env.PointerAt(p, 1000.0f, 1000.0f);
    // Pointers 1 and 3 sit on opposite corners, and both count as inside.
    env.PointerAt(1, b->GetBoxLeft(), b->GetBoxTop());
    env.PointerAt(3, b->GetBoxRight(), b->GetBoxBottom());
    env.hud->Update(0.0f);
    // The stacks are flattened first, so only the entries pushed by deactivation are counted.
    for (long p = 0; p < 4; ++p) env.cursors->FlattenStack(p);
    const s32 before1 = env.cursors->GetStackSize(1), before3 = env.cursors->GetStackSize(3);
    // Deactivating the group ends each hover with one stack entry. Pointer 0 never hovered and
    // gets none.
    env.hud->SetActiveGroupByName(Name_Z("MAIN"), 0, 0, Name_Z());
    EXPECT_EQ(b->GetCursorState(1), 0u);
    EXPECT_EQ(b->GetCursorState(3), 0u);
    EXPECT_EQ(env.cursors->GetStackSize(1), before1 + 1);
    EXPECT_EQ(env.cursors->GetStackSize(3), before3 + 1);
    EXPECT_EQ(env.cursors->GetStackSize(0), 0);
    env.hud->Update(0.0f);   // inactive: no cursor tested
    EXPECT_EQ(b->GetCursorState(1), 0u);
    const s32 after = env.cursors->GetStackSize(3);
    b->SetActive(1, 0);
    // Reactivating the object pushes nothing, so the leave happens once.
    EXPECT_EQ(env.cursors->GetStackSize(3), after);
}

// ---------------------------------------------------------------- agents and objects

TEST(InGameManager, TextColourReachesTheTextsOfInteractiveOwnersOnly)
{
    HudEnv env;
    struct Case {
        const char* recordedClass;
        bool recoloured;
    };
    for (const Case& c : {Case{"InGameInteractiveObject", true}, Case{"InGameHUDObject", false}}) {
        SCOPED_TRACE(c.recordedClass);
        InGameElementHdl owner(env.cm().NewObject(Name_Z("InGameInteractiveObject"), Name_Z("OWNER")));
        auto* io = dynamic_cast<InGameInteractiveObject*>(owner.GetPtr());
        ASSERT_NE(io, nullptr);
        // Only the recorded class name changes, so the real object stays interactive in both
        // cases.
        io->SetClassName(Name_Z(c.recordedClass));
        InGameHUDTextHdl text(env.cm().NewObject(Name_Z("InGameHUDText"), Name_Z("LABEL")));
        // A text keeps a colour only once built.
        Node_ZHdl root = env.New<Node_ZHdl>("Node", "LabelRoot");
        // The text is built before it is attached, because an unbuilt text keeps no colour.
        text->Create(root, HUDText());
        io->SetAttachedText(text, 1);
        // Attaching the same text twice keeps one entry.
        io->SetAttachedText(text, 1);   // once only
        EXPECT_EQ(io->GetAttachedTexts().GetSize(), 1);
        InGameAgentHdl agent(env.sm->NewAgent(Name_Z("InGameAgent"), nullptr));
        ASSERT_TRUE(agent.IsValid());
        EXPECT_TRUE(agent->HasFlags(0x20000));
        EXPECT_FALSE(agent->HasFlags(0x4000));
        agent->SetOwnerElement(owner);
        // 0xFF8000 splits into bytes over 255: red 1.0, green 128/255 ≈ 0.502, blue 0.
        agent->ChangeTextColor(0xFF8000);
        const Vec3f col = text->GetTextColor();
        if (c.recoloured) {
            EXPECT_FLOAT_EQ(col.x, 1.0f);
            EXPECT_NEAR(col.y, 0.502f, 0.001f);
            EXPECT_FLOAT_EQ(col.z, 0.0f);
        } else {
            // When the recorded class is not interactive, the text keeps its default colour, whose
            // y is 1.
            EXPECT_EQ(col.y, 1.0f);
        }
        io->SetAttachedText(text, 0);
        EXPECT_EQ(io->GetAttachedTexts().GetSize(), 0);
        agent->SetOwnerElement(InGameElementHdl());
        env.sm->RemoveAgent(static_cast<ABC_Agent*>(agent.GetPtr()));
    }
}

TEST(InGameManager, HudAnimationsPlayInPauseAndSuspension)
{
    HudEnv env;
    // The node flag 0x800 makes the element's agent get an animation player.
    env.Model("ANIMATED", 0x800);   // a node whose object animates: its agent gets a player
    HudFileRecord f = OneGroup("MAIN", "A");
    f.groups[0].objects[0].object = "ANIMATED";
    env.Register("Menu.hud", f);
    env.hud->InitInGame("Menu", 1);
    InGameElement* e = env.Find("MAIN", "A");
    ASSERT_TRUE(e && e->GetNode().IsValid());
    auto* agent = dynamic_cast<InGameAgent*>(e->GetNode()->GetAgent().GetPtr());
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetOwnerElement().GetPtr(), e);
    PlayAnim_Z* player = agent->GetPlayAnim();
    ASSERT_NE(player, nullptr);
    // The player runs in the pause group.
    EXPECT_EQ(player->GetGroup(), ACTIVABLE_GROUP_PAUSE);
    env.gm().GetGame(0)->Suspend();
    agent->Suspend();
    // Suspending both the game and the agent still leaves the player active.
    EXPECT_TRUE(player->IsActive());
}

TEST(InGameManager, HudParticlesSitAtTheLayerDepth)
{
    HudEnv env;
    InGameParticlesAgentHdl p(env.sm->NewAgent(Name_Z("InGameParticlesAgent"), nullptr));
    ASSERT_TRUE(p.IsValid());
    Node_ZHdl layerRoot = env.New<Node_ZHdl>("Node", "LAYER");
    Node_ZHdl own = env.New<Node_ZHdl>("Node", "SPARK");
    // The particle node hangs under a layer root, so its depth is set from that layer.
    layerRoot->AddSon(own, 0);
    layerRoot->InitNode();
    p->UseNode(own);
    Node_ZHdl followed = env.New<Node_ZHdl>("Node", "AT");
    followed->SetTranslation(Vec3f(10.0f, 20.0f, 5.0f));
    followed->SetScale(Vec3f(2.0f, 2.0f, 2.0f));
    followed->InitNode();
    p->SetPosRotScale(followed, nullptr);
    const Vec3f t = own->GetWorldTranslation();
    EXPECT_FLOAT_EQ(t.x, 10.0f);
    EXPECT_FLOAT_EQ(t.y, 20.0f);
    // x and y follow the followed node, but z is 1.075 rather than the followed node's 5.
    EXPECT_FLOAT_EQ(t.z, 1.075f);
    env.sm->RemoveAgent(static_cast<ABC_Agent*>(p.GetPtr()));
}

TEST(InGameManager, StatesOutsideTheHandlersAreIgnored)
{
    HudEnv env;
    InGameAnimatedObjectHdl o(env.cm().NewObject(Name_Z("InGameAnimatedObject"), Name_Z("ANIM")));
    o->SetState(ANIMSTATE_SHOW, 0.0f);
    EXPECT_EQ(o->GetState(), ANIMSTATE_SHOW);
    // States 3 and −1 have no handler, so the state stays SHOW.
    o->SetState(AnimState(3), 0.0f);
    o->SetState(AnimState(-1), 0.0f);
    EXPECT_EQ(o->GetState(), ANIMSTATE_SHOW);
}

// ---------------------------------------------------------------- name limits

TEST(InGameManager, OverlongNamesAreRefusedNeverWrittenPast)
{
    HudEnv env;
    char name[InGameManager::GLYPH_NAME_SIZE];
    // A glyph name is the prefix, a case letter and the character's own name; character 0xE9 gives
    // "LE_Aigu" and 'a' gives "La".
    EXPECT_TRUE(InGameManager::GlyphName("FONT_", char(0xE9), name, sizeof(name)));
    EXPECT_STREQ(name, "FONT_LE_Aigu");
    EXPECT_TRUE(InGameManager::GlyphName("F", 'a', name, sizeof(name)));
    EXPECT_STREQ(name, "FLa");
    // A space has no glyph name, so it is refused, and CloneLetter makes no glyph for it.
    EXPECT_FALSE(InGameManager::GlyphName("FONT_", ' ', name, sizeof(name)));
    EXPECT_FALSE(env.hud->CloneLetter("FONT_", ' ').IsValid());
    // A 20-character prefix plus the glyph part does not fit, so the clone is refused and logged.
    EXPECT_FALSE(env.hud->CloneLetter(std::string(20, 'P').c_str(), char(0xEA)).IsValid());
    EXPECT_TRUE(env.Said("InGameManager : the glyph name of"));

    const std::string long60(60, 'R');
    // The name is 61 characters, and "-2P" makes 64, one past 63.
    env.hud->InitInGame((long60 + "R").c_str(), 2);   // "%s-%dP" past 63
    EXPECT_TRUE(env.Said("for 2 players is longer than 63 characters; refused"));
    // Sixty characters plus ".hud" is 64, also past 63, so the lookup is refused.
    EXPECT_FALSE(env.hud->GetHUDFile(long60.c_str()).IsValid());
    EXPECT_TRUE(env.Said("InGameManager : the HUD file name"));
    env.hud->ResetInGame();
    const std::string long130(130, 'M');
    // Descriptor names are limited to 127 characters, so 130 is refused.
    EXPECT_FALSE(env.hud->LoadInGameDesc(long130.c_str()).IsValid());
    EXPECT_TRUE(env.Said("longer than 127 characters; refused"));
}

} // namespace InGameManager_testSuite
