// The program on the sample data set, with the game's hooks: boot it and turn its frames
// (the stream before each frame, as the program's loop does), or run its main loop for a
// number of frames until the power-off it was asked for.
#pragma once
#include "Core/GameHooks_Z.h"
#include "Support/PommetRun.h"
#include "Support/ProgramFixture.h"
#include "Support/ReferencePicture.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Main_Z.h"
#include "Agents/Game_Z.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "HostDisc.h"
#include "Shell/MainGame_Z.h"
#include "TestPaths.h"
#include <algorithm>
#include <cmath>

// The 640 x 480 picture's pixels that a world sphere may cover, seen by viewport 0's camera
// as the renderer projects: camera space by the camera's inverse world matrix (looking along
// +z), then the perspective of the camera's field of view over 4:3. Every point of the sphere
// lies between depths z - r and z + r and within r of the centre across: the bound takes the
// widest of those. False when the sphere reaches behind the camera.
inline bool SphereOnScreen(const Mat4x4& worldToCamera, f32 fov, const Vec3f& centre, f32 r, ScreenRect& out)
{
    const Vec3f c = worldToCamera * centre;
    if (c.z - r <= 0.01f) return false;
    const f32 focal = 1.0f / std::tan(0.5f * fov / 1.3333334f);
    f32 x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (f32 z : {c.z - r, c.z + r})
        for (f32 dx : {-r, r}) {
            const f32 x = 320.0f + 320.0f * (focal / 1.3333334f) * (c.x + dx) / z;
            const f32 y = 240.0f - 240.0f * focal * (c.y + dx) / z;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    out = {std::max(0, int(std::floor(x0))), std::max(0, int(std::floor(y0))), std::min(640, int(std::ceil(x1)) + 1),
           std::min(480, int(std::ceil(y1)) + 1)};
    return out.x1 > out.x0 && out.y1 > out.y0;
}

class SampleProgramTest : public ProgramTest {
protected:
    // Points the disc at the sample data and starts the program with the game's hooks.
    static bool StartSample()
    {
        HostConfig().virtualClock = true;
        SetGameHooks(GetMainGameHooks());   // the sample's scripts run on the game's agents
        return HostDiscSetRoot(POMMET_SAMPLE_DATA) && StartProgram();
    }

    // The boot's wrist-strap screen is passed as the end-to-end runs pass it (PommetRun.h):
    // remote 0 connected and A on the frame PommetStrapArgs presses it, counted from now.
    static void PassStrapScreen()
    {
        const StrapTiming t = PommetStrapTiming(HostConfig().video == HOST_VIDEO_PAL50);
        const u32 now = HostGetFrameCount();
        std::string text;
        for (const std::string& line : {std::string("1 0 connect"), std::to_string(t.Press()) + " 0 buttons 0x800",
                                        std::to_string(t.Press() + 1) + " 0 buttons 0"}) {
            const size_t blank = line.find(' ');
            text += std::to_string(std::stoul(line.substr(0, blank)) + now) + line.substr(blank) + "\n";
        }
        HostInputScript_Z script;
        std::string error;
        EXPECT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
        HostPadSetScript(script);
    }

    // Runs the program's own loop for `frames` of the game's frames (after the boot's strap
    // screen); true when it ended with the power-off.
    static bool RunSample(int frames = 30)
    {
        HostConfig().virtualClock = true;
        // As "pommet --define HUB --define NOINTRO": the hub's launch comes after the strap
        // screen, and the hub leaves out its opening.
        const bool pal = HostConfig().video == HOST_VIDEO_PAL50;
        HostConfig().defines = {"HUB", "NOINTRO"};
        HostConfig().frames = frames + PommetStrapTiming(pal).Frames() + (pal ? kHubLaunchFrames50 : kHubLaunchFrames60);
        PassStrapScreen();
        HostSetExitHook(ThrowExit);
        SetGameHooks(GetMainGameHooks());
        if (!HostDiscSetRoot(POMMET_SAMPLE_DATA) || !InitProgram(0, nullptr)) return false;
        RegisterMainCommands();
        return RunUntilExit([] { ProgramMain(); });
    }

    // Runs `run` with exits thrown; true when it ended with the power-off.
    template <class F> static bool RunUntilExit(F run)
    {
        HostSetExitHook(ThrowExit);
        try {
            run();
        } catch (const ExitThrown& e) {
            return e.code == HOST_EXIT_POWER_OFF;
        }
        return false;
    }

    // One frame as the program's loop turns it: the stream before the frame, then the frame.
    static void Frame()
    {
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager)
            if (StreamAgent_Z* agent = dynamic_cast<StreamAgent_Z*>(runtime->GetStreamAgent().GetPtr()))
                if (StreamFile_Z* file = agent->GetStreamFile())
                    if (file->IsActive()) file->Update(0.0f);
        _CoreMainLoop();
        EXPECT_FALSE(EndFrame());
    }

    // Runs the boot script to its end: frames are turned while it waits for its strap
    // screen's big file, and the screen is passed (PassStrapScreen).
    // The sample's start script then goes straight into the hub without its opening, as
    // "pommet --define HUB --define NOINTRO".
    static void RunBootScript()
    {
        PassStrapScreen();
        gData.m_pConsole->InterpCommand("#set HUB");
        gData.m_pConsole->InterpCommand("#set NOINTRO");
        gData.m_pScriptManager->InterpBoot();
        for (int i = 0; i < 2000 && BootScriptRunning(); ++i) Frame();
        EXPECT_FALSE(BootScriptRunning());
        sBootFrames = HostGetFrameCount();
    }
    // The frames the last RunBootScript took (the strap screen's), and after RunStartScript the
    // hub launch's too: the game's frame n is the host's frame BootFrames() + n, and its sound
    // begins after them.
    static u32 BootFrames() { return sBootFrames; }
    static inline u32 sBootFrames = 0;

    // Boots and starts the scripts, then turns frames until the hub's launch has run its
    // script, its big files are in and it has made its game (at most 300 frames). As in the program's loop, the start
    // script begins once the boot script (its strap screen passed) has ended. afterBoot: a
    // console line run right after the boot script (as --exec lines run before the game's
    // first frame).
    static void RunStartScript(const char* afterBoot = nullptr)
    {
        RunBootScript();
        if (afterBoot) gData.m_pConsole->InterpCommand(afterBoot);
        // Without the game there is no level launch: the hub's script runs as it is.
        if (!GetGameHooks()) gData.m_pConsole->InterpCommand("Source Script\\Scenery\\Town.tsc");
        else {
            gData.m_pScriptManager->InterpStart();
            // The game's frame n comes after the launch's frames too (as PommetStrapArgs counts them).
            sBootFrames += HostConfig().video == HOST_VIDEO_PAL50 ? kHubLaunchFrames50 : kHubLaunchFrames60;
        }
        ClassManager_Z& cm = *gData.m_pClassManager;
        for (int i = 0; i < 300 && (cm.IsLoadingBigFile() || !gData.m_pGameManager->GetNbGames()); ++i) Frame();
    }

    static World_Z* FindWorld(const Name_Z& name)
    {
        WorldManager_Z* wm = gData.m_pWorldManager;
        for (s32 id = 0; wm && id < wm->GetNbSlots(); ++id)
            if (wm->IsWorld(id) && wm->GetWorld(id)->GetName() == name) return wm->GetWorld(id);
        return nullptr;
    }

    // The placed dog's screen rectangle in the plain run: its bounding sphere, grown by 15 % for
    // the head's nod and the tail's swing, seen by the game's camera after the start script, with
    // two pixels more for the edges' smoothing. The player's dog is the node "PLAYER01".
    static bool DogScreenRect(ScreenRect& out, const char* node = "SampleDog")
    {
        GameManager_Z* gm = gData.m_pGameManager;
        Renderer_Z* r = gData.m_pRenderer;
        if (!gm || gm->GetNbGames() < 1 || !r || !r->GetViewport(0)) return false;
        Node_Z* camera = r->GetViewport(0)->GetCamera();
        World_Z* w = gm->GetGame(0)->GetWorld();
        Node_Z* dog = nullptr;
        if (w) dog = w->GetNodeByName(Name_Z(node));
        if (!camera || !dog || !dog->GetObject() || !dog->GetWorldMatrix()) return false;
        const Mat4x4* worldToCamera = camera->GetInverseWorldMatrix();
        if (!worldToCamera) return false;
        const f32 fov = Viewport_Z::GetCameraFov(Viewport_Z::GetCameraObject(camera));
        const Sphere_Z& local = dog->GetObject()->GetBSphere();
        const Vec3f centre = *dog->GetWorldMatrix() * local.m_Center;
        if (!SphereOnScreen(*worldToCamera, fov, centre, local.m_Radius * 1.15f, out)) return false;
        out = {std::max(0, out.x0 - 2), std::max(0, out.y0 - 2), std::min(640, out.x1 + 2), std::min(480, out.y1 + 2)};
        return out.x1 > out.x0 && out.y1 > out.y0;
    }

private:
    struct ExitThrown {
        int code;
    };
    static void ThrowExit(HostExitKind_Z, int code) { throw ExitThrown{code}; }
};
