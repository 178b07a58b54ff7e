// The debug commands as RegisterDebugCommand registers them, on a console renderer.
#include "Support/RendererTestEnv.h"
#include "Core/GlobalCommands.h"
#include "Services/InputPlatForm_Z.h"

namespace {

// Makes a renderer, registers the debug and freeze commands, and zeroes the debug flags and job.
// The destructor zeroes them again and detaches gData.m_pInput, which a test may point at a local
// object.
struct CommandEnv : RendererTestEnv {
    CommandEnv()
    {
        r = MakeRenderer();
        RegisterDebugCommand();
        gData.m_pConsole->AddCommand("DontFreezeDisplay", CmdDisplayOn, "No Comment");
        gData.m_pConsole->AddCommand("FreezeDisplay", CmdDisplayOff, "No Comment");
        gData.m_nDebugFlags = 0;
        gData.m_nJob = 0;
    }
    ~CommandEnv()
    {
        gData.m_nDebugFlags = 0;
        gData.m_nJob = 0;
        gData.m_pInput = nullptr;
    }
    bool Run(const char* line) { return gData.m_pConsole->InterpCommand(line); }
    // The count is cumulative over the scene, so a caller compares totals.
    int Helps(const char* help) { return Scene().TimesSaid(std::string("\t") + help); }
    RVLRenderer_Z* r = nullptr;
};

} // namespace

TEST(GlobalCommands, DebugBitsAndRoles)
{
    CommandEnv env;
    // Toggles: twice leaves the bit as it was.
    const bool shown = IsFrameRateShown();
    env.Run("DisplayFps");
    EXPECT_EQ(gData.m_nDebugFlags, DEBUG_FRAMERATE);
    EXPECT_NE(IsFrameRateShown(), shown);
    env.Run("DisplayFps");
    EXPECT_EQ(gData.m_nDebugFlags, 0u);
    EXPECT_EQ(IsFrameRateShown(), shown);
    // The mixed-case "DisableMenU" still matches.
    env.Run("DisableMenU");
    env.Run("DisplayFrameBar");
    EXPECT_EQ(gData.m_nDebugFlags, DEBUG_MENU_OFF | DEBUG_FRAMEBAR);
    gData.m_nDebugFlags = 0;

    // Set by a nonzero number, cleared by 0; a word changes nothing; no argument: help.
    struct Case { const char* line; u32 flags; int helps; };
    // 2.5 counts as nonzero. "yes" changes nothing and prints no help. EnableProfiler with no
    // argument prints help, while SetFullScreen with none sets its bit.
    const Case cases[] = {{"PosPersoDebug 1", DEBUG_POSITION, 0}, {"DisplayWire 2.5", DEBUG_POSITION | DEBUG_WIREFRAME, 0},
                          {"DisplayWire yes", DEBUG_POSITION | DEBUG_WIREFRAME, 0}, {"PosPersoDebug 0", DEBUG_WIREFRAME, 0},
                          {"EnableProfiler", DEBUG_WIREFRAME, 1}, {"SetFullScreen", DEBUG_WIREFRAME | DEBUG_FULLSCREEN, 0}};
    int helps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        env.Run(c.line);
        helps += c.helps;
        EXPECT_EQ(gData.m_nDebugFlags, c.flags);
        EXPECT_EQ(env.Helps("No Comment"), helps);
    }

    // graphist gives 1 and Player gives 4, in any case. An unknown job leaves 4, and no argument
    // prints the "[JobName]" help.
    EXPECT_TRUE(env.Run("SetJob graphist"));
    EXPECT_EQ(gData.m_nJob, 1);
    env.Run("SetJob Player");
    EXPECT_EQ(gData.m_nJob, 4);
    env.Run("SetJob painter");
    EXPECT_EQ(gData.m_nJob, 4);
    env.Run("SetJob");
    EXPECT_EQ(env.Helps("[JobName]"), 1);

    // The console window: both flags flip together, and the help is always printed.
    gData.m_pConsole->DisableFlag(CONSOLE_FLAG_WINDOW);
    gData.m_nDebugFlags = 0;
    env.Run("DisableConsoleWindow");
    EXPECT_TRUE(gData.m_pConsole->GetFlags() & CONSOLE_FLAG_WINDOW);
    EXPECT_EQ(gData.m_nDebugFlags, DEBUG_CONSOLE_OFF);
    env.Run("DisableConsoleWindow");
    EXPECT_FALSE(gData.m_pConsole->GetFlags() & CONSOLE_FLAG_WINDOW);
    EXPECT_EQ(gData.m_nDebugFlags, 0u);
    EXPECT_EQ(env.Helps("No Comment"), helps + 2);   // the help is printed after each
}

TEST(GlobalCommands, ScreenSettingsWithAndWithoutArguments)
{
    CommandEnv env;
    // The argument 0.25 reads back from the renderer as 0.5.
    env.Run("SetBrightness 0.25");
    EXPECT_FLOAT_EQ(env.r->GetBrightness(), 0.5f);
    env.Run("SetBrightness");   // the default: 0.0
    EXPECT_FLOAT_EQ(env.r->GetBrightness(), 0.0f);
    // A non-numeric argument prints help for each of the three commands, and SetGammaRamp with two
    // numbers prints it too. The no-argument forms restore defaults without help.
    env.Run("SetBrightness bright");
    env.Run("SetContrast dull");
    env.Run("SetGAmma x");
    EXPECT_EQ(env.Helps("No param restore default"), 3);
    env.Run("SetGammaRamp 1 2");
    EXPECT_EQ(env.Helps("No param restore default"), 4);
    env.Run("SetContrast");
    env.Run("SetGammaRamp");
    EXPECT_EQ(env.Helps("No param restore default"), 4);

    // 4:3: "STANDARD" switches nothing and resizes nothing; no word: wide, resized.
    env.Run("SwitchScreenMode STANDARD");
    EXPECT_EQ(env.r->GetScreenWidth(), 640);
    env.Run("SwitchScreenMode");
    EXPECT_EQ(env.r->GetScreenWidth(), 854);
    EXPECT_FLOAT_EQ(env.r->Renderer_Z::GetAspectRatio(), Renderer_Z::ASPECT_16_9);
    env.Run("SwitchScreenMode standard");
    EXPECT_EQ(env.r->GetScreenWidth(), 640);
    // Two words print the help.
    env.Run("SwitchScreenMode a b");
    EXPECT_EQ(env.Helps("No Comment"), 1);

    // With two viewports, no argument flips the type, and "horizontal" selects VIEWPORT_STACKED.
    env.r->InitViewport(2);
    const ViewportType type = env.r->GetVpType();
    env.Run("SwitchViewportMode");
    EXPECT_NE(env.r->GetVpType(), type);
    env.Run("SwitchViewportMode horizontal");
    EXPECT_EQ(env.r->GetVpType(), VIEWPORT_STACKED);
    env.Run("SwitchViewportSize FULL");
    EXPECT_EQ(env.r->GetVpFullSize(), 1);
    env.Run("SwitchViewportSize");
    EXPECT_EQ(env.r->GetVpFullSize(), 0);

    // FreezeDisplay sets FROZEN and DontFreezeDisplay raises UNFREEZE. CmdDisplayOnFast is the
    // call shown to clear FROZEN.
    env.Run("FreezeDisplay");
    EXPECT_TRUE(env.r->GetFlags() & RENDERER_FLAG_FROZEN);
    env.Run("DontFreezeDisplay");
    EXPECT_TRUE(env.r->GetFlags() & RENDERER_FLAG_UNFREEZE);
    CmdDisplayOnFast();
    EXPECT_FALSE(env.r->GetFlags() & RENDERER_FLAG_FROZEN);
}

TEST(GlobalCommands, SwapStartButtonOnlyOnDevicesThatExist)
{
    CommandEnv env;
    InputPlatForm_Z input;
    // With two devices, device 1's button swaps between 2 and 4, and 1.7 selects device 1. Device
    // 0 holds 7, which is neither value, so it is left alone without help.
    input.m_nNbDevice = 2;
    input.m_StartButton[1] = 2;
    input.m_StartButton[0] = 7;   // neither 2 nor 4: left alone
    gData.m_pInput = &input;
    env.Run("SwapStartButton 1");
    EXPECT_EQ(input.m_StartButton[1], 4);
    env.Run("SwapStartButton 1.7");
    EXPECT_EQ(input.m_StartButton[1], 2);
    env.Run("SwapStartButton 0");
    EXPECT_EQ(input.m_StartButton[0], 7);
    EXPECT_EQ(env.Helps("No Comment"), 0);
    // Device 2 is past the count; -1, a word and no argument are also rejected, each printing help
    // once.
    for (const char* line : {"SwapStartButton 2", "SwapStartButton -1", "SwapStartButton one", "SwapStartButton"}) {
        SCOPED_TRACE(line);
        const int before = env.Helps("No Comment");
        env.Run(line);
        EXPECT_EQ(env.Helps("No Comment"), before + 1);
    }
    EXPECT_EQ(input.m_StartButton[0], 7);
    EXPECT_EQ(input.m_StartButton[1], 2);
}
