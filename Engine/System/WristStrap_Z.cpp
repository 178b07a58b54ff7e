// The wrist-strap notice screen and its three console commands.
#include "System/WristStrap_Z.h"
#include "Core/AsyncManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/Console_Z.h"
#include "Core/GameHooks_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/RVLRenderer_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Sc.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int LINE_SIZE = 256;

const char* LanguageSuffix(long language)
{
    switch (language) {
    case 2: return "%s_German";
    case 3: return "%s_French";
    case 4: return "%s_Spanish";
    case 5: return "%s_Italian";
    case 6: return "%s_Dutch";
    default: return "%s_English";
    }
}

// Runs one console line; false (with a message) when it does not fit the line buffer.
bool RunLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool RunLine(const char* format, ...)
{
    char line[LINE_SIZE];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n < 0 || n >= (int)sizeof(line)) {
        ConsoleReport("WristStrap : the line \"%.40s...\" is too long; not run", line);
        return false;
    }
    gData.m_pConsole->InterpCommand(line);
    return true;
}

// The screen's timing: f frames a second (60, 50 at 50 Hz, halved by the frame limiter).
long WristStrapFrameRate()
{
    long f = (gData.m_nFlags & FLAG_50HZ) ? 50 : 60;
    if (gData.m_nFlags & FLAG_FRAME_LIMITER) f /= 2;
    return f;
}

void UpdateInputs(f32 dt)
{
    if (!gData.m_pInput) return;
    gData.m_pInput->UpdateInput(dt);
    if (const GameHooks_Z* game = GetGameHooks(); game && game->UpdateScriptInput) game->UpdateScriptInput(dt);
}

void UpdateServices(f32 dt)
{
    if (gData.m_pHomeButtonManager) gData.m_pHomeButtonManager->Update(dt, 0);
    if (gData.m_pAsyncManager) gData.m_pAsyncManager->Update(dt);
}

bool AnyButtonPressed()
{
    static const u8 kCodes[] = {2, 1, 11, 10, 13, 15, 6, 9, 8, 7};   // A B + - 1 2 and the cross pad
    for (u8 code : kCodes)
        if (gData.m_pInput->IsButtonPressed(code)) return true;
    return false;
}

void Frame(Renderer_Z* r, Bitmap_ZHdl& picture, f32 fade)
{
    r->BeginRender();
    r->DrawImage(picture, fade);
}

// The end of one of the screen's frames. The sound streams are fed as the main loop's sound
// update would: the boot's music goes on under the notice. The frame step is measured, so
// the main loop's next step is one frame, not the whole screen.
void EndScreenFrame(Renderer_Z* r)
{
    if (CoreHooks_Z::FeedSoundStreams) CoreHooks_Z::FeedSoundStreams();
    gData.GetDeltaTime();
    r->EndRender();
    EndFrame();
}

// Shows the pictures until a button (from 1.5 s on) or the time-out; fades in and out.
void RunScreen(Renderer_Z* r, Bitmap_ZHdl& picture1, Bitmap_ZHdl& picture2)
{
    const long f = WristStrapFrameRate(), h = f / 2;
    const f32 dt = 1.0f / (f32)f;
    const bool input = gData.m_pInput != nullptr;
    HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    long n = 0;
    bool done = false;
    Bitmap_ZHdl* current = nullptr;
    for (;;) {
        if (picture1.IsValid() && current != &picture1) current = &picture1;
        else if (picture2.IsValid() && current != &picture2) current = &picture2;
        Bitmap_ZHdl none;
        Bitmap_ZHdl& shown = current ? *current : none;
        if (done) break;
        r->DisableFlag(RENDERER_FLAG_GAME_ACTIVATED);
        if (n == 0) {
            f32 a = 1.0f;
            for (long i = 0; i <= h; ++i) {
                Frame(r, shown, a);
                EndScreenFrame(r);
                a -= 1.0f / (f32)h;
            }
            n += h;
        } else {
            UpdateInputs(dt);
            Frame(r, shown, 0.0f);
            UpdateServices(dt);
            EndScreenFrame(r);
        }
        for (long i = 0; i < 5 * f; ++i) {
            UpdateInputs(dt);
            ++n;
            const bool late = (f32)n >= 1.5f * (f32)f;
            if (late && input && AnyButtonPressed()) {
                done = true;
                break;
            }
            Frame(r, shown, 0.0f);
            if (late) {
                if (home && (!home->IsMenuBarred() || home->IsWaitingHomeRelease())) home->SetMenuAvailable(0);
                UpdateServices(dt);
            }
            EndScreenFrame(r);
        }
        // The time-out, 20.5 s: the fade-in's h frames and four holds (counted in whole frames,
        // so 25 frames a second ends after four holds as 30 and 60 do).
        if (n >= h + 20 * f) done = true;
        if (done) {
            f32 a = 0.0f;
            for (long i = 0; i <= h; ++i) {
                UpdateInputs(dt);
                Frame(r, shown, a);
                UpdateServices(dt);
                EndScreenFrame(r);
                a += 1.0f / (f32)h;
            }
            if (home) home->SetMenuAvailable(1);
        }
    }
}

} // namespace

void WristStrapPictureName(char* out, unsigned long size, long language, const char* folder, const char* image,
                           bool wide)
{
    char suffixed[128];
    snprintf(suffixed, sizeof(suffixed), LanguageSuffix(language), image);
    snprintf(out, size, "%s\\%s%s", folder, suffixed, wide ? "1.77" : "1.33");
}

char CmdOpenWristStrapBF()
{
    Console_Z* console = gData.m_pConsole;
    const s32 n = console->GetNbArg();
    if (n < 4) return 0;
    // The arguments are copied: the lines run below reuse the console's argument area.
    char name[Console_Z::LINE_SIZE], joined[LINE_SIZE] = "";
    snprintf(name, sizeof(name), "%s", console->GetArgText(1));
    for (s32 i = 2; i < n; ++i) {
        const size_t used = strlen(joined);
        const int w = snprintf(joined + used, sizeof(joined) - used, i > 2 ? " %s" : "%s", console->GetArgText(i));
        if (w < 0 || (size_t)w >= sizeof(joined) - used) {
            ConsoleReport("OpenWristStrapBF : too many picture names; refused");
            return 1;
        }
    }
    const long language = SCGetLanguage();
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return 1;   // no class manager: no big file to open ("OpenBF" is its command)
    if (cm->GetWriteMode()) {
        for (long l = 1; l <= 6; ++l) {
            if (l == language) continue;
            RunLine("OpenBF DATA\\LOAD\\LANG%ld\\%s", l, name);
            RunLine("DisplayWristStrapImage %ld %s", l, joined);
            RunLine("CloseBF");
        }
    }
    RunLine("OpenBF DATA\\LOAD\\LANG%ld\\%s", language, name);
    return 1;
}

char CmdCloseWristStrapBF()
{
    if (gData.m_pClassManager) RunLine("CloseBF");
    CmdDisplayOn();
    return 1;
}

char CmdDisplayWristStrapImage()
{
    Console_Z* console = gData.m_pConsole;
    const s32 args = console->GetNbArg() - 1;
    if (args < 2) return 0;
    long language = SCGetLanguage();
    s32 first = 1;
    if (console->IsArgNumber(1)) {
        if (args < 3) return 0;   // a language and a single name: no image
        language = console->GetArgInt(1);
        first = 2;
    }
    const s32 names = args - (first - 1);
    char folder[Console_Z::LINE_SIZE], image[Console_Z::LINE_SIZE], image2[Console_Z::LINE_SIZE] = "";
    snprintf(folder, sizeof(folder), "%s", console->GetArgText(first));
    snprintf(image, sizeof(image), "%s", console->GetArgText(first + 1));
    const bool two = names == 3;
    if (two) snprintf(image2, sizeof(image2), "%s", console->GetArgText(first + 2));

    ClassManager_Z* cm = gData.m_pClassManager;
    const bool write = cm && cm->GetWriteMode();
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    auto load = [&](const char* img) {
        char name[LINE_SIZE];
        Bitmap_ZHdl picture;
        if (wide || write) {
            WristStrapPictureName(name, sizeof(name), language, folder, img, true);
            picture = LoadPicture("DisplayWristStrapImage", name);
        }
        if (!wide || write) {
            WristStrapPictureName(name, sizeof(name), language, folder, img, false);
            picture = LoadPicture("DisplayWristStrapImage", name);
        }
        return picture;
    };
    Bitmap_ZHdl picture1 = load(image);
    Bitmap_ZHdl picture2;
    if (two) picture2 = load(image2);
    if (write) return 1;

    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return 1;
    RVLRenderer_Z* rvl = dynamic_cast<RVLRenderer_Z*>(r);
    const bool open = rvl && rvl->IsInFrame();
    if (open) r->EndRender();
    RunScreen(r, picture1, picture2);
    if (open) r->BeginRender();
    return 1;
}
