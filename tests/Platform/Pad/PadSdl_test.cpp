// The SDL back-end of the remotes in a real window: the mouse over the picture is remote 0's
// pointer, its buttons and the keys are the remote's buttons. It moves the display's pointer,
// so it runs only on a display of its own: ctest runs it as "pad.sdl_xvfb" under xvfb-run,
// which sets POMMET_XVFB; elsewhere the suite is skipped.
#include "Host.h"
#include "HostGx.h"
#include "Pad.h"
#include "Sc.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

class PadSdl : public ::testing::Test {
protected:
    // One window for the suite: the presenter's, the only SDL window of the process.
    static void SetUpTestSuite()
    {
        if (!std::getenv("DISPLAY") || !std::getenv("POMMET_XVFB")) return;
        HostResetForTests();
        if (VIHostSetPresenter(VI_HOST_WINDOW) != VI_HOST_WINDOW) return;
        for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
    }
    static void TearDownTestSuite()
    {
        if (!std::getenv("DISPLAY") || !std::getenv("POMMET_XVFB")) return;
        window = nullptr;
        VIHostReset();
        HostResetForTests();
    }
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("POMMET_XVFB"))
            GTEST_SKIP() << "needs a display of its own (ctest's pad.sdl_xvfb runs it under xvfb-run)";
        ASSERT_NE(window, nullptr) << "no window on the display";
        HostPadSetBackend(HOST_PAD_SDL);
        KPADInit();
    }
    void TearDown() override { SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3); }

    // The newest sample of remote 0, read in a new frame.
    KPADStatus Read()
    {
        HostEndFrame();
        KPADStatus samples[KPAD_MAX_READ_BUFS] = {};
        EXPECT_EQ(KPADRead(0, samples, KPAD_MAX_READ_BUFS), 1);
        return samples[0];
    }
    // Frames until the X server has moved the pointer to (x, y) of the window and the remote
    // sees it there (or off the picture when valid is 0); at most 400 frames.
    KPADStatus PointAt(int x, int y, s8 valid = 1)
    {
        KPADStatus s{};
        for (int i = 0; i < 400; ++i) {
            // Off the window first, each time: the window only takes the mouse's focus when
            // the pointer enters it.
            SDL_WarpMouseGlobal(0, 0);
            if (valid) SDL_WarpMouseInWindow(window, x, y);
            SDL_Delay(2);
            s = Read();
            int mx = -1, my = -1;
            SDL_GetMouseState(&mx, &my);
            if (s.dpd_valid_fg == valid && (!valid || (mx == x && my == y))) return s;
        }
        int mx = -1, my = -1;
        SDL_GetMouseState(&mx, &my);
        ADD_FAILURE() << "the pointer never reached " << x << ", " << y << ": " << mx << ", " << my << " focus "
                      << (SDL_GetMouseFocus() == window) << " valid " << int(s.dpd_valid_fg) << " shown "
                      << ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0);
        return s;
    }
    void Push(Uint32 type, Uint32 code)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = Uint8(code);
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        } else {
            e.key.windowID = SDL_GetWindowID(window);
            e.key.keysym.scancode = SDL_Scancode(code);
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    static SDL_Window* window;
};

SDL_Window* PadSdl::window = nullptr;

} // namespace

TEST_F(PadSdl, ThePointerMapsThePictureToMinusOneToOne)
{
    struct Case { bool wide; int x, y; f32 px, py; };
    // The 640 x 480 window shows a 4:3 picture whole; a 16:9 one is 640 x 360 from row 60,
    // and its pointer range reaches 107 pixels of 854 beyond each side.
    const Case cases[] = {{false, 160, 120, -0.5f, -0.5f}, {false, 480, 360, 0.5f, 0.5f},
                          {false, 320, 240, 0.0f, 0.0f},   {true, 320, 150, 0.0f, -0.5f},
                          {true, 0, 240, 2.0f * 107.0f / 854.0f - 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.wide ? "16:9 " : "4:3 ") << c.x << ", " << c.y);
        SCHostSetAspectRatio(c.wide ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
        const KPADStatus s = PointAt(c.x, c.y);
        EXPECT_EQ(s.dpd_valid_fg, 1);
        EXPECT_NEAR(s.pos.x, c.px, 0.005f);
        EXPECT_NEAR(s.pos.y, c.py, 0.005f);
        EXPECT_GE(s.pos.x, -1.0f);
        EXPECT_LE(s.pos.x, 1.0f);
        EXPECT_EQ(s.hold, 0u);
    }
    // Off the window the pointer no longer sees the screen and keeps its last position.
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    PointAt(160, 120);
    const KPADStatus off = PointAt(0, 0, 0);
    EXPECT_EQ(off.dpd_valid_fg, 0);
    EXPECT_NEAR(off.pos.x, -0.5f, 0.005f);
    EXPECT_NEAR(off.pos.y, -0.5f, 0.005f);
}

TEST_F(PadSdl, MouseButtonsAndKeysAreTheRemotesButtons)
{
    PointAt(320, 240);
    // The left button held over two frames, then let go.
    Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    KPADStatus s = Read();
    EXPECT_EQ(s.hold, u32(WPAD_BUTTON_A));
    EXPECT_EQ(s.trig, u32(WPAD_BUTTON_A));
    s = Read();
    EXPECT_EQ(s.hold, u32(WPAD_BUTTON_A));
    EXPECT_EQ(s.trig, 0u);
    Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    s = Read();
    EXPECT_EQ(s.hold, 0u);
    EXPECT_EQ(s.release, u32(WPAD_BUTTON_A));

    // Keys: each its button; two keys of one button hold it until both are up.
    struct Case { Uint32 key; u32 bit; };
    const Case keys[] = {{SDL_SCANCODE_UP, WPAD_BUTTON_UP}, {SDL_SCANCODE_LEFT, WPAD_BUTTON_LEFT},
                         {SDL_SCANCODE_1, WPAD_BUTTON_1},   {SDL_SCANCODE_2, WPAD_BUTTON_2},
                         {SDL_SCANCODE_MINUS, WPAD_BUTTON_MINUS}, {SDL_SCANCODE_EQUALS, WPAD_BUTTON_PLUS}};
    for (const Case& k : keys) {
        SCOPED_TRACE(k.key);
        Push(SDL_KEYDOWN, k.key);
        EXPECT_EQ(Read().hold, k.bit);
        Push(SDL_KEYUP, k.key);
        EXPECT_EQ(Read().release, k.bit);
    }
    Push(SDL_KEYDOWN, SDL_SCANCODE_H);
    Push(SDL_KEYDOWN, SDL_SCANCODE_HOME);
    Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    EXPECT_EQ(Read().hold, u32(WPAD_BUTTON_HOME | WPAD_BUTTON_B));
    Push(SDL_KEYUP, SDL_SCANCODE_H);
    Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    EXPECT_EQ(Read().hold, u32(WPAD_BUTTON_HOME));
    Push(SDL_KEYUP, SDL_SCANCODE_HOME);
    EXPECT_EQ(Read().hold, 0u);
}

// A click shorter than a frame, pressed and let go between two reads, still shows once.
TEST_F(PadSdl, AClickWithinOneFrameIsNotLost)
{
    PointAt(320, 240);
    Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    KPADStatus s = Read();
    EXPECT_EQ(s.hold, u32(WPAD_BUTTON_A));
    EXPECT_EQ(s.trig, u32(WPAD_BUTTON_A));
    s = Read();
    EXPECT_EQ(s.hold, 0u);
    EXPECT_EQ(s.release, u32(WPAD_BUTTON_A));
}
