/*
 * Runs the picture console commands against a renderer stub that records each shown picture with
 * its fade, plus counts of waited and begun frames. PictureEnv loads three picture resources
 * before each test. The tests check frame counts and fades at 50 and 60 Hz, the held time and
 * input polling of an exit screen. They also check that missing names, or names that leave the
 * data root, show nothing and print a message.
 */
#include "Support/PictureTestEnv.h"

namespace {

struct PictureEnv : RendererTestEnv {
    PictureEnv()
    {
        r = MakeRenderer<PictureRenderer>(false);
        LoadPictures(Scene().Manager(), {"DB:>Pic.TGA", "DB:>Menu>Exit.TGA", "DB:>NotAPicture.TGA"});
    }
    PictureRenderer* r = nullptr;
};

} // namespace

TEST(PictureCommands, DisplayImageFadesInThenShowsThePictureOnce)
{
    PictureEnv env;
    gData.m_nFlags |= FLAG_50HZ;
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayImage Pic"));
    ASSERT_EQ(env.r->shown.size(), 26u);   // 25 fading frames at 50 Hz, then full strength
    const u32 id = Name_Z("DB:>Pic.TGA").m_ID;
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(env.r->shown[i].picture, id);
        // At 50 Hz frame i fades to 1 - (i+1)/25, so frame 0 is 0.96 and frame 24 reaches 0.
        EXPECT_NEAR(env.r->shown[i].fade, 1.0f - f32(i + 1) / 25.0f, 1e-5f) << i;
    }
    EXPECT_EQ(env.r->shown[25].fade, 0.0f);
    EXPECT_FALSE(env.r->GetFlags() & RENDERER_FLAG_GAME_ACTIVATED);
}

TEST(PictureCommands, DisplayImage2AndExitScreenTimings)
{
    PictureEnv env;
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayImage2 Pic"));
    // 60 Hz: 31 frames fading in, 1.5 s held, 31 frames fading out.
    ASSERT_EQ(env.r->shown.size(), 62u);
    // The 60 Hz fade-in starts at 1 and reaches 0 on frame 30, a step of 1/30 per frame.
    EXPECT_EQ(env.r->shown[0].fade, 1.0f);
    EXPECT_NEAR(env.r->shown[30].fade, 0.0f, 1e-5f);
    EXPECT_EQ(env.r->shown[31].fade, 0.0f);
    EXPECT_NEAR(env.r->shown[61].fade, 1.0f, 1e-5f);
    EXPECT_EQ(env.r->waited, 90);
    EXPECT_EQ(env.r->begun, 62);

    env.r->shown.clear();
    env.r->waited = 0;
    HeldRemote remote;
    gData.m_pInput = &remote;
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("DisplayExitScreen Menu\\Exit 2"));
    gData.m_pInput = nullptr;
    EXPECT_EQ(env.r->shown.size(), 60u);   // 30 in, 30 out
    EXPECT_EQ(env.r->waited, 120);         // 2 s at 60 Hz
    // 120 held frames plus the one update before the hold give 121.
    EXPECT_EQ(remote.updates, 121);        // once before the hold, then every held frame
}

TEST(PictureCommands, MissingOrRefusedPicturesShowNothing)
{
    PictureEnv env;
    struct Case { const char* line; const char* said; };
    const Case cases[] = {{"DisplayImage", "\t [DB ImageName]"},
                          {"DisplayImage Nowhere", "\t [DB ImageName]"},
                          {"DisplayImage2 ..\\..\\Pic", "leaves the data root"},
                          {"DisplayExitScreen /etc/Pic", "leaves the data root"},
                          {"DisplayImage C:Pic", "leaves the data root"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(gData.m_pConsole->InterpCommand(c.line));
        EXPECT_TRUE(env.Scene().Said(c.said));
        EXPECT_TRUE(env.r->shown.empty());
    }
    // Only a whole .. component is refused, so a..b passes; > works as a separator like the
    // backslash.
    const char* names[] = {"Pic", "Menu\\Exit", "a..b", "Menu>Exit"};
    for (const char* n : names) EXPECT_TRUE(IsDataRootName(n)) << n;
    const char* refused[] = {"", "..", "Menu\\..\\..\\x", "../x", "\\x", "/x", "D:x", "x\\.."};
    for (const char* n : refused) EXPECT_FALSE(IsDataRootName(n)) << n;
}
