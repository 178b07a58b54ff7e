// The players' cursors: their layers, states added by command, scale, the pointer that moves
// and hides them (through the host's scripted remotes) and the pointer-state stack.
#include "Support/RendererTestEnv.h"
#include "Services/CursorManager_Z.h"
#include "Services/RVLInput_Z.h"
#include "Agents/GameObj_Z.h"
#include "System/SystemDatas_Z.h"
#include "Render/InGameOrthoObjectsRVL_Z.h"
#include "Render/Viewport_Z.h"
#include "Host.h"
#include "Pad.h"
#include <cmath>
#include <string>

namespace {

// A model two units wide.
class SizedObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(SizedObject_Z, Object_Z)
public:
    // Reports a box from -1 to 1 on each axis, so the model is 2 units wide; the scale given to a
    // state's node divides by this width, which is why the expected scale ends in "/ 2".
    Vec3f GetGeometrySize(Vec3f& lo, Vec3f& hi) override
    {
        lo = Vec3f(-1.0f, -1.0f, -1.0f);
        hi = Vec3f(1.0f, 1.0f, 1.0f);
        return Vec3f(2.0f, 2.0f, 2.0f);
    }
};
HANDLE_CLASS_Z(SizedObject_Z)

using PS = CursorManager_Z::PointerState;

// Sets up a renderer, the remotes and the cursor manager, puts the services in gData, and fills an
// object library named Cursors with the models Hand and Dig, the names AddCursorState looks up.
struct CursorEnv : RendererTestEnv {
    CursorEnv()
    {
        r = MakeRenderer();
        // With the virtual clock and no alarm thread, time moves by the dt values the tests pass
        // and the frames they end, so timings come out the same on every run.
        HostConfig().virtualClock = true;
        HostAlarmSetThread(false);
        Scene().Manager().Register<SizedObject_Z>("SizedObject", "Object");
        input = new RVLInput_Z;
        gData.m_pInput = input;
        input->Init();
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        // The library is added to the system data so that AddCursorState can find Hand and Dig in
        // it.
        lib = Scene().New<GameObj_ZHdl>("GameObj", "Cursors");
        gData.m_pSystemDatas->AddObjectLib(lib);
        Model("Hand");
        Model("Dig");
    }
    ~CursorEnv()
    {
        // Each gData pointer is cleared before its service is deleted, so nothing reached through
        // gData is left pointing at a freed object.
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
    }
    void Model(const char* name)
    {
        // Each model is a node holding a SizedObject_Z of the same name, initialised before it
        // goes into the library.
        Node_ZHdl n = Scene().NewNode(name);
        n->SetObject(Scene().New<SizedObject_ZHdl>("SizedObject", name));
        n->InitNode();
        lib->AddObject(n);
    }
    // Returns whether the console accepted the line; the error cases in
    // AddCursorStateGoesToOnePlayerOrToAll ignore it and check the console text instead.
    bool Run(const std::string& line) { return gData.m_pConsole->InterpCommand(line.c_str()); }
    // Player 0's remote on channel 0, its pointer at (x, y) in -1..1 from this frame on.
    void Pointer(f32 x, f32 y, u32 buttons = 0)
    {
        // Script events are keyed by frame number, so HostGetFrameCount() + 1 is the frame the
        // next Frame() call reads; each call replaces the whole script, so the connect at frame 1
        // is written again every time.
        const u32 frame = HostGetFrameCount() + 1;
        HostInputScript_Z script;
        std::string error;
        // For x 0.5 and y -0.5 at frame 3 the lines are "1 0 connect", "3 0 pointer 0.500000
        // -0.500000" and "3 0 buttons 0", std::to_string printing six decimals.
        const std::string text = "1 0 connect\n" + std::to_string(frame) + " 0 pointer " + std::to_string(x) + " " +
                                 std::to_string(y) + "\n" + std::to_string(frame) + " 0 buttons " +
                                 std::to_string(buttons) + "\n";
        ASSERT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
        HostPadSetScript(script);
    }
    void Frame(f32 dt = 1.0f / 60.0f)
    {
        // Input is read before the cursors update, so the cursor works from this frame's pointer;
        // HostEndFrame then moves the frame count on by one.
        input->UpdateInput(dt);
        cursors->Update(dt);
        HostEndFrame();
    }
    // Remote, state "Hand" shown on player 0, pointer in the middle.
    void Ready()
    {
        // AddInputDevice 0 gives player 0 a remote; with no player named, the state goes to all
        // four players, but only player 0 is switched to it, and one frame at the centre shows it.
        ASSERT_TRUE(Run("AddInputDevice 0"));
        ASSERT_TRUE(Run("AddCursorState Hand Hand 64.0"));
        cursors->ChangeState(Name_Z("Hand"), 0);
        Pointer(0.0f, 0.0f);
        Frame();
    }
    CursorManager_Z::PointerData& Data(long p) { return *cursors->GetPointerData(p); }
    // Needs a current state: before any ChangeState m_nCurrent is -1.
    Node_Z* Shown(long p) { return Data(p).m_States[Data(p).m_nCurrent].m_Node; }
    // A node counts as hidden when its NODE_NOT_DRAWN flag is set.
    bool Hidden(Node_Z* n) { return (n->GetFlags() & NODE_NOT_DRAWN) != 0; }

    RVLRenderer_Z* r = nullptr;
    RVLInput_Z* input = nullptr;
    CursorManager_Z* cursors = nullptr;
    GameObj_ZHdl lib;
};

} // namespace

TEST(CursorManager_Z, InitMakesOneOverlayLayerPerPlayer)
{
    CursorEnv env;
    // Layer and root names count players from 1, so player 0 owns CursorManager1 and
    // ROOTCursorManager1.
    for (long p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        InGameOrthoObjects_Z* w = env.Data(p).m_World;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetName(), Name_Z(("CursorManager" + std::to_string(p + 1)).c_str()));
        EXPECT_EQ(w->GetDrawOrder(), CursorManager_Z::DRAW_ORDER);
        EXPECT_TRUE(w->IsActive());
        EXPECT_EQ(w->GetViewportIndex(), Renderer_Z::OVERLAY_VIEWPORT);
        EXPECT_EQ(w->GetClearZ(), 1);
        ASSERT_NE(w->GetRoot().GetPtr(), nullptr);
        EXPECT_EQ(w->GetRoot()->GetName(), Name_Z(("ROOTCursorManager" + std::to_string(p + 1)).c_str()));
        EXPECT_EQ(env.Data(p).m_nCurrent, -1);
        // No state yet: hidden, and hiding stores nothing.
        env.cursors->HideCursor(1, p);
        EXPECT_EQ(env.Data(p).m_bHidden, 0);
        EXPECT_EQ(env.cursors->IsCursorHidden(p), 1);
    }
    // The four layers are the overlay viewport's manipulators, one per player.
    EXPECT_EQ(env.r->GetViewport(Renderer_Z::OVERLAY_VIEWPORT)->GetNbManip(), 4);
    // The centre is half of a 640 by 480 screen, the width the scale test divides by.
    EXPECT_EQ(env.cursors->GetCenterX(), 320);
    EXPECT_EQ(env.cursors->GetCenterY(), 240);
}

TEST(CursorManager_Z, AddCursorStateGoesToOnePlayerOrToAll)
{
    // counts holds the expected number of states per player; said is the console message the line
    // must print, or null when none is checked.
    struct Case { const char* line; const char* said; int counts[4]; };
    const Case kCases[] = {
        {"AddCursorState S Hand 1.0 2", nullptr, {0, 1, 0, 0}},
        {"AddCursorState S Hand 1.0", nullptr, {1, 1, 1, 1}},
        {"AddCursorState S", "StateName ObjectName ObjectSize", {0, 0, 0, 0}},
        {"AddCursorState S Nothing 1.0", "AddCursorState : no object Nothing", {0, 0, 0, 0}},
        {"AddCursorState S Hand 1.0 5", "AddCursorState : no player 5", {0, 0, 0, 0}},
    };
    // The player word counts from 1, so 2 gives player index 1 and 5 is past the four players; too
    // few words print the usage and add nothing.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        // A fresh environment per case, so each case's counts start from zero.
        CursorEnv env;
        env.Run(c.line);
        if (c.said) {
            EXPECT_TRUE(env.Scene().Said(c.said)) << KeptText(env.Scene().console);
        }
        for (long p = 0; p < 4; ++p) {
            ASSERT_EQ(env.Data(p).m_States.GetSize(), c.counts[p]) << "player " << p;
            if (!c.counts[p]) continue;
            const Cursor_Z& s = env.Data(p).m_States[0];
            EXPECT_EQ(s.m_Name, Name_Z("S"));
            EXPECT_FLOAT_EQ(s.m_fSize, 1.0f);
            // A new state's node starts hidden and hangs under the root of that player's layer.
            EXPECT_TRUE(env.Hidden(s.m_Node));
            EXPECT_EQ(s.m_Node->GetFather().GetPtr(), env.Data(p).m_World->GetRoot().GetPtr());
        }
    }
}

TEST(CursorManager_Z, ScaleFollowsSizeWidthAndAspect)
{
    CursorEnv env;
    // The trailing 1 is player index 0, as the player word counts from 1.
    ASSERT_TRUE(env.Run("AddCursorState Hand Hand 64.0 1"));
    InGameOrthoObjects_Z* w = env.Data(0).m_World;
    Node_ZHdl node = env.Data(0).m_States[0].m_Node;
    const f32 at43 = w->GetScale(node).x;
    EXPECT_NEAR(at43, 64.0f / 640.0f / 2.0f, 1e-6f);   // size / width / model width
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);   // the console renderer's screen shape
    env.cursors->UpdateScreenValues();
    // 1.3333 is 16/9 divided by 4/3, the ratio of the two screen shapes, by which the x scale
    // grows.
    EXPECT_NEAR(w->GetScale(node).x / at43, 1.3333f, 1e-3f);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    // The aspect is set back first so only the width changes: 64 / 320 / 2 = 0.1, twice the 0.05
    // at 640 pixels.
    env.r->ResizeScreen(320, 240);   // the renderer tells the cursors
    EXPECT_EQ(env.cursors->GetVpWidth(), 320);
    EXPECT_EQ(env.cursors->GetCenterX(), 160);
    EXPECT_NEAR(w->GetScale(node).x, 2.0f * at43, 1e-6f);
}

TEST(CursorManager_Z, ThePointerMovesTheCursorAndZeroHidesIt)
{
    CursorEnv env;
    env.Ready();
    Node_Z* hand = env.Shown(0);
    EXPECT_FALSE(env.Hidden(hand));
    env.Pointer(0.5f, -0.5f);   // pixel (480, 120)
    env.Frame();
    EXPECT_FALSE(env.Hidden(hand));
    const Vec3f& t = env.Data(0).m_World->GetRoot()->GetTranslation();
    // From pixel (480, 120), x is 480 - 320 = 160 and y is 240 - 120 = 120 with up positive, both
    // divided by the 640-pixel width.
    EXPECT_FLOAT_EQ(t.x, 160.0f / 640.0f);
    EXPECT_FLOAT_EQ(t.y, 120.0f / 640.0f);
    EXPECT_FLOAT_EQ(t.z, 1.0f);
    env.Pointer(-1.0f, -1.0f);   // pixel (0, 0): no pointer
    env.Frame();
    EXPECT_TRUE(env.Hidden(hand));
    // A pointer off the (0, 0) pixel shows the cursor again.
    env.Pointer(0.0f, 0.1f);
    env.Frame();
    EXPECT_FALSE(env.Hidden(hand));
    // HideCursor hides it even with the pointer on screen, and the next frame keeps it hidden.
    env.cursors->HideCursor(1, 0);
    env.Frame();
    EXPECT_TRUE(env.Hidden(hand));
    EXPECT_EQ(env.cursors->IsCursorHidden(0), 1);
    // Players without a remote are left alone.
    EXPECT_EQ(env.Data(1).m_nPointerState, 0);
}

TEST(CursorManager_Z, HoverClickAndLeave)
{
    CursorEnv env;
    env.Ready();
    // A hover and a leave pushed before the same frame cancel, so the state stays none and the
    // stack empties.
    env.cursors->PushPointerState(CursorManager_Z::POINTER_HOVER, 0);
    env.cursors->PushPointerState(CursorManager_Z::POINTER_LEAVE, 0);
    env.Frame();
    EXPECT_EQ(env.Data(0).m_nPointerState, CursorManager_Z::POINTER_NONE);
    EXPECT_EQ(env.cursors->GetStackSize(0), 0);

    env.cursors->PushPointerState(CursorManager_Z::POINTER_HOVER, 0);
    env.Frame();
    EXPECT_EQ(env.Data(0).m_nPointerState, CursorManager_Z::POINTER_HOVER);
    env.Frame();
    EXPECT_EQ(env.Data(0).m_Armed[INPUT_BUTTON_A], 1);   // seen up while hovering
    env.cursors->PushPointerState(CursorManager_Z::POINTER_ACTIONDOWN, 0);
    // Pushing the down disarms A at once, before any frame runs.
    EXPECT_EQ(env.Data(0).m_Armed[INPUT_BUTTON_A], 0);
    env.Frame(0.05f);
    EXPECT_EQ(env.Data(0).m_nPointerState, CursorManager_Z::POINTER_ACTIONDOWN);
    env.Frame(0.1f);
    EXPECT_EQ(env.Data(0).m_nPointerState, CursorManager_Z::POINTER_ACTIONDOWN);
    env.Frame(0.1f);   // 0.15 s are over: the end cancels the down, the hover is back
    EXPECT_EQ(env.Data(0).m_nPointerState, CursorManager_Z::POINTER_HOVER);
    // The down and its end cancel on the stack, leaving only the hover.
    EXPECT_EQ(env.cursors->GetStackSize(0), 1);
    // The leave cancels the hover, dropping the state to none.
    env.cursors->PushPointerState(CursorManager_Z::POINTER_LEAVE, 0);
    env.Frame();
    EXPECT_EQ(env.Data(0).m_nPointerState, CursorManager_Z::POINTER_NONE);
    env.Frame();   // out of the hover, nothing stays armed
    EXPECT_EQ(env.Data(0).m_Armed[INPUT_BUTTON_A], 0);
}

TEST(CursorManager_Z, FlattenStackCancelsPairsAndReportsTheStrongest)
{
    // Each case gives the states pushed, what FlattenStack returns and how many entries stay on
    // the stack.
    struct Case { const char* name; std::vector<PS> pushed; PS result; int left; };
    const Case kCases[] = {
        {"empty", {}, CursorManager_Z::POINTER_NONE, 0},
        {"hover", {CursorManager_Z::POINTER_HOVER}, CursorManager_Z::POINTER_HOVER, 1},
        {"leave alone", {CursorManager_Z::POINTER_LEAVE}, CursorManager_Z::POINTER_LEAVE, 1},
        {"leave beats down", {CursorManager_Z::POINTER_ACTIONDOWN, CursorManager_Z::POINTER_LEAVE},
         CursorManager_Z::POINTER_LEAVE, 2},
        {"down beats hover", {CursorManager_Z::POINTER_HOVER, CursorManager_Z::POINTER_ACTIONDOWN},
         CursorManager_Z::POINTER_ACTIONDOWN, 2},
        {"end alone", {CursorManager_Z::POINTER_ACTIONEND}, CursorManager_Z::POINTER_ACTIONEND, 1},
        {"two hovers one leave",
         {CursorManager_Z::POINTER_HOVER, CursorManager_Z::POINTER_HOVER, CursorManager_Z::POINTER_LEAVE},
         CursorManager_Z::POINTER_HOVER, 1},
        {"down end pair", {CursorManager_Z::POINTER_ACTIONDOWN, CursorManager_Z::POINTER_ACTIONEND},
         CursorManager_Z::POINTER_NONE, 0},
    };
    CursorEnv env;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // ResetCursor(2) empties player 2's stack, so one environment serves every case.
        env.cursors->ResetCursor(2);
        for (PS s : c.pushed) env.cursors->PushPointerState(s, 2);
        // Hover with leave and down with end cancel in pairs; of what is left, leave outranks down
        // and down outranks hover, and entries without a partner stay on the stack.
        EXPECT_EQ(env.cursors->FlattenStack(2), c.result);
        EXPECT_EQ(env.cursors->GetStackSize(2), c.left);
    }
}

TEST(CursorManager_Z, ChangeAndDeleteStates)
{
    CursorEnv env;
    // Both states go to player 0 only; Default is index 0 and Dig index 1.
    ASSERT_TRUE(env.Run("AddCursorState Default Hand 32.0 1"));
    ASSERT_TRUE(env.Run("AddCursorState Dig Dig 32.0 1"));
    env.cursors->ChangeState(Name_Z("Dig"), 0);
    EXPECT_TRUE(env.cursors->IsCursorState(Name_Z("Dig"), 0));
    Node_Z* def = env.Data(0).m_States[0].m_Node;
    Node_Z* dig = env.Data(0).m_States[1].m_Node;
    // Showing one state hides the others.
    EXPECT_TRUE(env.Hidden(def));
    EXPECT_FALSE(env.Hidden(dig));
    // An unknown name hides every look and keeps the current index.
    env.cursors->ChangeState(Name_Z("Nope"), 0);
    EXPECT_TRUE(env.Hidden(dig));
    EXPECT_EQ(env.Data(0).m_nCurrent, 1);
    // The first state is never deleted; another one is.
    env.cursors->DeleteState(Name_Z("Default"), 0);
    EXPECT_EQ(env.Data(0).m_States.GetSize(), 2);
    env.cursors->ChangeState(Name_Z("Default"), 0);
    // Dig can be deleted once Default is current.
    env.cursors->DeleteState(Name_Z("Dig"), 0);
    ASSERT_EQ(env.Data(0).m_States.GetSize(), 1);
    // Default's node is the head son of the layer's root afterwards.
    EXPECT_EQ(env.Data(0).m_World->GetRoot()->GetHeadSon().GetPtr(), def);
    EXPECT_TRUE(env.cursors->IsCursorState(Name_Z("Default"), 0));
    // Deleting another state leaves the current one shown.
    EXPECT_FALSE(env.Hidden(def));
}

// Only a layer that draws this frame clears the depth under it: the shown cursor of player 0
// while its pointer is on screen; the other players' layers, with no cursor shown, never.
TEST(CursorManager_Z, OnlyALayerThatDrawsClearsDepth)
{
    CursorEnv env;
    env.Ready();
    // GetClearZ reads whether the layer clears depth under it this frame.
    auto clears = [&](long p) { return env.Data(p).m_World->GetClearZ(); };
    EXPECT_EQ(clears(0), 1);
    // Players 1 to 3 hold the state but show none, so their layers do not clear.
    for (long p = 1; p < CursorManager_Z::NB_PLAYERS; ++p) EXPECT_EQ(clears(p), 0) << p;
    env.Pointer(-1.0f, -1.0f);   // no pointer: the cursor is hidden
    env.Frame();
    EXPECT_EQ(clears(0), 0);
    env.Pointer(0.2f, 0.2f);
    env.Frame();
    EXPECT_EQ(clears(0), 1);
    // Hiding by call stops the clear just as hiding by pointer does.
    env.cursors->HideCursor(1, 0);
    env.Frame();
    EXPECT_EQ(clears(0), 0);
}
