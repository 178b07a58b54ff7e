/*
 * Registers the engine's console commands and implements the ones defined here: memory and sound
 * reports, display freezing, debug-flag switches, renderer settings, input and screen or viewport
 * modes. Each command reads its arguments from the global console, acts through objects reached by
 * gData (renderer, input, auxiliary memory manager, handle table, sound manager) and returns 1
 * when done; most return 0 when their arguments are refused. RegisterGlobalCommands and
 * RegisterDebugCommand dereference gData.m_pConsole without a check, so the console must exist
 * before either runs. The debug switches share their state through the bits of
 * gData.m_nDebugFlags.
 */
#include "Core/GlobalCommands.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/Console_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/File_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "System/SystemDatas_Z.h"
#include "Core/String_Z.h"
#include "Render/Renderer_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/RVLSoundManager_Z.h"
#include "Core/AramManager_Z.h"
#include "Core/MemStatus_Z.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

void RegisterGlobalCommands()
{
    // Used without a null check: registration assumes the console already exists.
    Console_Z* console = gData.m_pConsole;
    console->AddCommand("SouRCe", CmdSource, "No Comment");
    console->AddCommand("CLeaR", CmdClear, "No Comment");
    console->AddCommand("Help", CmdHelp, "No Comment");
    console->AddCommand("Pause", CmdPause, "No Comment");
    console->AddCommand("SetDBPath", CmdSetDBPath, "No Comment");
    console->AddCommand("SetDFPath", CmdSetDFPath, "No Comment");
    console->AddCommand("SetMainDBPath", CmdSetMainDBPath, "No Comment");
    console->AddCommand("SetDBPathAlias", CmdSetDBPathAlias, "No Comment");
    console->AddCommand("DontFreezeDisplay", CmdDisplayOn, "No Comment");
    console->AddCommand("FreezeDisplay", CmdDisplayOff, "No Comment");
    console->AddCommand("LoadObjectLib", CmdLoadObjectLib, "No Comment");
    console->AddCommand("RemoveObjectLib", CmdRemoveObjectLib, "No Comment");
    AddCheckHandlesCommand();
    console->AddCommand("LoadMaterialLib", CmdLoadMaterialLib, "No Comment");
    console->AddCommand("InitRandomSeed", InitRandomSeed, "No Comment");
    console->AddCommand("SetBFPath", CmdSetBFPath, " [Target] [Source]");
    console->AddCommand("EnableBF", CmdEnableBF, " [Read/Write]");
    console->AddCommand("InitConsoleLanguage", CmdInitConsoleLanguage, "No Comment");
    console->AddCommand("SetLanguageAndVoicePath", CmdSetLanguageAndVoicePath, "No Comment");
    console->AddCommand("SetCurrentLanguage", CmdSetCurrentLanguage, "No Comment");
    RegisterGameMgrCommand();
    RegisterDebugCommand();
    RegisterScriptCommands();
    // The hook table and its RegisterGameCommands entry are both optional, so game-specific
    // commands are added last and only when a game supplies them.
    if (const GameHooks_Z* game = GetGameHooks(); game && game->RegisterGameCommands) game->RegisterGameCommands();
}

// The memory and sound commands print what a long run needs watched: each heap's use, its
// blocks by size, the auxiliary memory's blocks, the tracks and voices of the sound service.
namespace {

// Pairs a bank label with the heap reported under it; the pointer refers to a manager held
// elsewhere.
struct HeapRef { const char* bank; const MemoryManager_Z* heap; };

// Fills out in a fixed order, MEM2 then MEM1, and adds ARAM only when the auxiliary memory manager
// exists and has an expandable heap. It returns the count, so callers must loop over the first n
// entries only; the array size of 3 is the largest count possible.
int Heaps(HeapRef (&out)[3])
{
    int n = 0;
    out[n++] = {"MEM2", &GetMemManager()};
    out[n++] = {"MEM1", &GetMem1Manager()};
    if (gData.m_pAramManager && gData.m_pAramManager->GetExpHeap()) out[n++] = {"ARAM", gData.m_pAramManager->GetExpHeap()};
    return n;
}

// Blocks by size: up to 64 bytes, 256, 1K ... 1M, and above.
constexpr int NB_SIZE_CLASSES = 9;
// Labels are indexed by the value SizeClass returns, so both must keep NB_SIZE_CLASSES entries.
const char* const kSizeClass[NB_SIZE_CLASSES] = {"64", "256", "1K", "4K", "16K", "64K", "256K", "1M", "more"};
// Both arrays start at zero, so a block walk only has to increment them.
struct SizeCounts { u32 used[NB_SIZE_CLASSES] = {}; u32 free[NB_SIZE_CLASSES] = {}; };

int SizeClass(u32 size)
{
    int k = 0;
    // The limit starts at 64 and is multiplied by 4 each step, so class k holds sizes up to
    // 64·4^k, and the loop stops at the last class. Example: 300 is above 64 (k=1, limit 256) and
    // above 256 (k=2, limit 1024) but not above 1024, so it lands in class 2, "1K". A size exactly
    // equal to a limit stays in the lower class.
    for (u64 limit = 64; k < NB_SIZE_CLASSES - 1 && size > limit; limit *= 4) ++k;
    return k;
}

void PrintSizeLine(Console_Z* console, const char* bank, const char* kind, const u32 (&counts)[NB_SIZE_CLASSES])
{
    char line[256];
    // snprintf returns the length it would have written, so at can exceed the buffer, or be
    // negative on error.
    int at = snprintf(line, sizeof(line), "PrintMemBlocs : %s %s", bank, kind);
    bool any = false;
    // The at checks stop appending once an earlier write has filled the buffer or failed, so line
    // + at never points past the end.
    for (int k = 0; k < NB_SIZE_CLASSES && at > 0 && at < (int)sizeof(line); ++k) {
        // Empty classes are skipped, so the line lists only nonzero counts.
        if (!counts[k]) continue;
        at += snprintf(line + at, sizeof(line) - at, " %s:%u", kSizeClass[k], counts[k]);
        any = true;
    }
    // " none" is appended when every class count was zero.
    console->Message("%s%s", line, any ? "" : " none");
}

// State handed to WalkBlocks through its void* user: the address searched for, a copy of the block
// found, and whether one was found.
struct FindBlock { const u8* address; MemBlockInfo_Z found; bool hit; };

} // namespace

// Prints one line per heap. Heaps that pass their requests to malloc only report used bytes and
// blocks; the others also report free bytes, free blocks and the largest free region. Always
// returns 1.
char CmdPrintMemStatus()
{
    Console_Z* console = gData.m_pConsole;
    HeapRef heaps[3];
    const int n = Heaps(heaps);
    for (int i = 0; i < n; ++i) {
        const MemStatus_Z st = GetMemStatus(*heaps[i].heap);
        if (st.passThrough)
            console->Message("PrintMemStatus : %s %llu bytes used in %u blocks (passed to malloc)", heaps[i].bank,
                             (unsigned long long)st.usedBytes, st.usedBlocks);
        else
            console->Message("PrintMemStatus : %s %llu bytes used in %u blocks, %llu free in %u blocks, largest free %llu",
                             heaps[i].bank, (unsigned long long)st.usedBytes, st.usedBlocks,
                             (unsigned long long)st.freeBytes, st.freeBlocks, (unsigned long long)st.largestFree);
    }
    return 1;
}

// For each walkable heap, counts used and free blocks per size class and prints two lines, one per
// kind.
char CmdPrintMemBlocs()
{
    Console_Z* console = gData.m_pConsole;
    HeapRef heaps[3];
    const int n = Heaps(heaps);
    for (int i = 0; i < n; ++i) {
        const MemStatus_Z st = GetMemStatus(*heaps[i].heap);
        // Pass-through heaps are not walked; only their used block count is printed.
        if (st.passThrough) {
            console->Message("PrintMemBlocs : %s %u blocks passed to malloc", heaps[i].bank, st.usedBlocks);
            continue;
        }
        SizeCounts counts;
        // The callback is a captureless lambda, so it converts to a plain function pointer; its
        // state travels through the user pointer &counts.
        heaps[i].heap->WalkBlocks(
            [](const MemBlockInfo_Z& b, void* user) {
                // The free flag selects the used or free array, and SizeClass selects the slot
                // within it.
                SizeCounts& c = *(SizeCounts*)user;
                (b.free ? c.free : c.used)[SizeClass(b.size)]++;
            },
            &counts);
        PrintSizeLine(console, heaps[i].bank, "used", counts.used);
        PrintSizeLine(console, heaps[i].bank, "free", counts.free);
    }
    return 1;
}

// InfoBloc: the auxiliary memory's blocks; InfoBloc ADDRESS (hexadecimal with 0x): the heap
// block that holds that address.
char CmdInfoBloc()
{
    Console_Z* console = gData.m_pConsole;
    // Argument 0 is the command name, so at most one parameter is accepted.
    if (console->GetNbArg() > 2) return 0;
    if (console->GetNbArg() == 2) {
        const char* text = console->GetArgText(1);
        char* end = nullptr;
        // Base 0 lets strtoull read 0x-prefixed hexadecimal, a leading 0 as octal, or plain
        // decimal.
        const unsigned long long value = strtoull(text, &end, 0);
        // Refuses empty text and any trailing characters, e.g. "0x10g".
        if (!*text || !end || *end) {
            console->MessageBold("InfoBloc : %s is no address", text);
            return 0;
        }
        HeapRef heaps[3];
        const int n = Heaps(heaps);
        // Heaps are searched in the order Heaps gives; the first heap with a containing block is
        // reported and the command returns.
        for (int i = 0; i < n; ++i) {
            FindBlock find{(const u8*)(uintptr_t)value, {}, false};
            heaps[i].heap->WalkBlocks(
                [](const MemBlockInfo_Z& b, void* user) {
                    FindBlock& f = *(FindBlock*)user;
                    const u8* start = (const u8*)b.ptr;
                    // Containment is half-open: a block at 0x1000 of 0x100 bytes holds 0x10FF but
                    // not 0x1100. The !f.hit test keeps the first match, since the walk always
                    // runs to the end.
                    if (!f.hit && f.address >= start && f.address < start + b.size) {
                        f.found = b;
                        f.hit = true;
                    }
                },
                &find);
            if (!find.hit) continue;
            if (find.found.free)
                console->Message("InfoBloc : 0x%llx lies in a free region of %s at %p, %u bytes", value, heaps[i].bank,
                                 find.found.ptr, find.found.size);
            else
                console->Message("InfoBloc : 0x%llx lies in a block of %s at %p, %u bytes aligned to %u", value,
                                 heaps[i].bank, find.found.ptr, find.found.size, find.found.align);
            return 1;
        }
        // Reached when no heap had a containing block; the argument was valid, so the command
        // still returns 1.
        console->Message("InfoBloc : 0x%llx lies in no block of a heap that can be walked", value);
        return 1;
    }
    // Without a parameter the command lists the records of the auxiliary memory manager instead.
    AramManager_Z* aram = gData.m_pAramManager;
    if (!aram) {
        console->Message("InfoBloc : no auxiliary memory");
        return 1;
    }
    // Record sizes are summed in 64 bits and shown against the manager's total size in the closing
    // line.
    unsigned long long bytes = 0;
    for (s32 i = 0; i < aram->GetNbRecords(); ++i) {
        const AramManager_Z::Record& r = aram->GetRecord(i);
        bytes += r.m_nSize;
        console->Message("InfoBloc : ARAM block 0x%lx, %lu bytes, name 0x%08X, %u users", r.m_nAddress, r.m_nSize,
                         (unsigned)r.m_ID, r.m_nUsers);
    }
    console->Message("InfoBloc : ARAM %d blocks, %llu bytes of %u", aram->GetNbRecords(), bytes, aram->GetTotalSize());
    return 1;
}

char CmdPrintSoundStats()
{
    Console_Z* console = gData.m_pConsole;
    // dynamic_cast gives null both when no sound manager exists and when it is of another type, so
    // stats print only for this sound service.
    RVLSoundManager_Z* sound = dynamic_cast<RVLSoundManager_Z*>(gData.m_pSoundManager);
    if (!sound) {
        console->Message("PrintSoundStats : no sound service");
        return 1;
    }
    sound->PrintStats();
    return 1;
}

void RegisterDebugCommand()
{
    Console_Z* console = gData.m_pConsole;
    console->AddCommand("SetFullScreen", CmdSetFullScreen, "No Comment");
    console->AddCommand("DisplayWire", CmdDisplayWire, "No Comment");
    console->AddCommand("PosPersoDebug", CmdPosPersoDebug, "No Comment");
    console->AddCommand("MakeRenderDebug", CmdMakeRenderDebug, "No Comment");
    console->AddCommand("ScreenShot", CmdScreenShot, "No Comment");
    // The help text matches OneValueOrDefault: with no parameter, the default value is applied.
    console->AddCommand("SetGammaRamp", CmdSetGammaRamp, "No param restore default");
    console->AddCommand("SetBrightness", CmdSetBrightness, "No param restore default");
    console->AddCommand("SetContrast", CmdSetContrast, "No param restore default");
    console->AddCommand("SetGAmma", CmdSetGamma, "No param restore default");
    console->AddCommand("SwapStartButton", CmdSwapStartButton, "No Comment");
    console->AddCommand("CleanTempPic", CmdCleanTempPic, "No Comment");
    console->AddCommand("EnableProfiler", CmdEnableProfiler, "No Comment");
    console->AddCommand("SetJob", CmdSetJob, "[JobName]");
    console->AddCommand("SwitchScreenMode", CmdSwitchScreenMode, "No Comment");
    console->AddCommand("SwitchViewportMode", CmdSwitchViewportMode, "No Comment");
    console->AddCommand("SwitchViewportSize", CmdSwitchViewportSize, "No Comment");
    console->AddCommand("DisplayFps", CmdDisplayFps, "No Comment");
    console->AddCommand("DisplayFrameBar", CmdDisplayFrameBar, "No Comment");
    console->AddCommand("DisableConsole", CmdDisableConsole, "No Comment");
    console->AddCommand("DisableMenU", CmdDisableMenu, "No Comment");
    console->AddCommand("DisableConsoleWindow", CmdDisableConsoleWindow, "No Comment");
    console->AddCommand("NbHandle", CmdNbHandle, "No Comment");
}

// ---------------------------------------------------------------- frozen picture

char CmdDisplayOn()
{
    // Sets a separate unfreeze flag, whereas CmdDisplayOnFast clears the frozen flag directly.
    if (Renderer_Z* r = gData.m_pRenderer) r->EnableFlag(RENDERER_FLAG_UNFREEZE);
    return 1;
}

char CmdDisplayOff()
{
    if (Renderer_Z* r = gData.m_pRenderer) {
        r->EnableFlag(RENDERER_FLAG_FROZEN);
        // The screen copy is requested right after the frozen flag is set.
        r->ScreenCopy_DoCopy();
    }
    return 1;
}

char CmdDisplayOnFast()
{
    if (Renderer_Z* r = gData.m_pRenderer) r->DisableFlag(RENDERER_FLAG_FROZEN);
    return 1;
}

// ---------------------------------------------------------------- debug tools

namespace {

// n = 2 with a number: bit set by a nonzero value, cleared by 0; a word changes nothing.
char SetDebugBitFromArg(u32 bit)
{
    Console_Z* console = gData.m_pConsole;
    // Exactly one parameter is required; otherwise the command is refused.
    if (console->GetNbArg() != 2) return 0;
    if (console->IsArgNumber(1)) {
        // Compared against 0.0f: "DisplayWire 0" clears the bit, "DisplayWire 2" sets it, and a
        // word leaves it unchanged but still returns 1.
        if (console->GetArgValue(1) == 0.0f) gData.m_nDebugFlags &= ~bit;
        else gData.m_nDebugFlags |= bit;
    }
    return 1;
}

char ToggleDebugBit(u32 bit)
{
    // XOR flips the bit, so two calls restore the previous state.
    gData.m_nDebugFlags ^= bit;
    return 1;
}

// None: the default; n = 2 with a number: that value; anything else refused.
char OneValueOrDefault(void (Renderer_Z::*set)(f32), f32 defaultValue)
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    const s32 n = console->GetNbArg();
    f32 value;
    // n == 1 means only the command name was given.
    if (n == 1) value = defaultValue;
    else if (n == 2 && console->IsArgNumber(1)) value = console->GetArgValue(1);
    else return 0;
    // Arguments are checked before the renderer, so without a renderer a valid call does nothing
    // and still returns 1.
    if (r) (r->*set)(value);
    return 1;
}

} // namespace

char CmdSetFullScreen()
{
    // The fullscreen bit is set even when no renderer exists, and no code in this file clears it.
    if (Renderer_Z* r = gData.m_pRenderer) r->SetFullScreen();
    gData.m_nDebugFlags |= DEBUG_FULLSCREEN;
    return 1;
}

char CmdDisplayWire() { return SetDebugBitFromArg(DEBUG_WIREFRAME); }
char CmdEnableProfiler() { return SetDebugBitFromArg(DEBUG_PROFILER); }
char CmdPosPersoDebug() { return SetDebugBitFromArg(DEBUG_POSITION); }
namespace {
// File-scope state read through IsFrameRateShown; only CmdDisplayFps changes it.
bool sFrameRateShown = false;
}

bool IsFrameRateShown() { return sFrameRateShown; }

// NOTE: start-up sets debug bit 16 and nothing reads it; the frame rate drawn on the screen
// follows the command alone, so that a run shows it only when asked.
char CmdDisplayFps()
{
    // The flag and the debug bit are flipped together, so repeated calls keep them in step.
    sFrameRateShown = !sFrameRateShown;
    return ToggleDebugBit(DEBUG_FRAMERATE);
}
char CmdDisplayFrameBar() { return ToggleDebugBit(DEBUG_FRAMEBAR); }
char CmdDisableConsole() { return ToggleDebugBit(DEBUG_CONSOLE_OFF); }
char CmdDisableMenu() { return ToggleDebugBit(DEBUG_MENU_OFF); }
char CmdCleanTempPic() { return 1; }
char CmdNbHandle()
{
    ClassManager_Z* handles = gData.m_pClassManager;
    if (!handles) {
        gData.m_pConsole->Message("NbHandle : no handle table");
        return 1;
    }
    // Handles in use are the table size minus the free count: with 512 records and 500 free, 12
    // are reported. The object count comes from the table separately.
    gData.m_pConsole->Message("NbHandle : %d handles in use of %d, %d objects", handles->GetTableSize() - handles->GetFreeCount(),
                              handles->GetTableSize(), handles->GetNbLiveObjects());
    return 1;
}

char CmdDisableConsoleWindow()
{
    Console_Z* console = gData.m_pConsole;
    // Flips the window flag and keeps DEBUG_CONSOLE_OFF in step with it: turning the window on
    // sets the bit, turning it off clears it.
    if (console->GetFlags() & CONSOLE_FLAG_WINDOW) {
        gData.m_nDebugFlags &= ~DEBUG_CONSOLE_OFF;
        console->DisableFlag(CONSOLE_FLAG_WINDOW);
    } else {
        gData.m_nDebugFlags |= DEBUG_CONSOLE_OFF;
        console->EnableFlag(CONSOLE_FLAG_WINDOW);
    }
    return 0;   // the help text is printed as well
}

char CmdMakeRenderDebug()
{
    Console_Z* console = gData.m_pConsole;
    // Needs two numeric parameters; they become the second and third arguments of MakeRenderWorld,
    // after a fixed 0.
    if (console->GetNbArg() != 3 || !console->IsArgNumber(1) || !console->IsArgNumber(2)) return 0;
    if (Renderer_Z* r = gData.m_pRenderer) r->MakeRenderWorld(0, console->GetArgInt(1), console->GetArgInt(2));
    return 1;
}

char CmdScreenShot()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    char name[256];
    if (console->GetNbArg() == 2) {
        // The %s copy truncates names longer than 255 characters rather than overflowing the
        // buffer.
        snprintf(name, sizeof(name), "%s", console->GetArgText(1));
    } else {
        // NOTE: the search stops at 999 names (the original looked further without end).
        for (int i = 1; i <= 999; ++i) {
            // Tries /ENGINE_001.TGA, /ENGINE_002.TGA and so on, stopping at the first name not
            // found. If all 999 exist, name keeps the last one tried.
            snprintf(name, sizeof(name), "%sENGINE_%03d.TGA", "/", i);
            if (!File_Z::DoFileExists(name)) break;
        }
    }
    if (r) r->MakeScreenShot(name);
    return 1;
}

char CmdSetGammaRamp()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    const s32 n = console->GetNbArg();
    // Three numeric parameters are passed through in order; any other count except none is
    // refused.
    if (n == 4 && console->IsArgNumber(1) && console->IsArgNumber(2) && console->IsArgNumber(3)) {
        if (r) r->SetGammaRamp(console->GetArgValue(1), console->GetArgValue(2), console->GetArgValue(3));
        return 1;
    }
    if (n == 1) {
        // With no parameters the ramp returns to 0, 1, 1.
        if (r) r->SetGammaRamp(0.0f, 1.0f, 1.0f);
        return 1;
    }
    return 0;
}

// Defaults: brightness 0, contrast 1, gamma 1.
char CmdSetBrightness() { return OneValueOrDefault(&Renderer_Z::SetBrightness, 0.0f); }
char CmdSetContrast() { return OneValueOrDefault(&Renderer_Z::SetContrast, 1.0f); }
char CmdSetGamma() { return OneValueOrDefault(&Renderer_Z::SetGamma, 1.0f); }

char CmdSwapStartButton()
{
    Console_Z* console = gData.m_pConsole;
    InputPlatForm_Z* input = gData.m_pInput;
    // Refused when no input service exists, as well as for a wrong count or a non-number.
    if (console->GetNbArg() != 2 || !console->IsArgNumber(1) || !input) return 0;
    const f32 x = console->GetArgValue(1);
    // NOTE: a negative index is refused like one at or above the device count.
    if (!(x >= 0.0f) || x >= (f32)input->GetNbDevice()) return 0;
    const long k = (long)x;
    const u8 code = input->GetStartButton(k);
    // Only the codes 2 and 4 are swapped with each other; any other code is left unchanged.
    if (code == 2) input->SetStartButton(k, 4);
    else if (code == 4) input->SetStartButton(k, 2);
    return 1;
}

char CmdSetJob()
{
    static const char* const kJobs[] = {"PROGRAMER", "GRAPHIST", "SCRIPTER", "MUSICIAN", "PLAYER"};
    Console_Z* console = gData.m_pConsole;
    if (console->GetNbArg() != 2) return 0;
    // The match is case-insensitive and stores the index 0 to 4. An unknown name leaves m_nJob
    // unchanged but still returns 1; the bound 5 must match kJobs.
    for (u8 i = 0; i < 5; ++i)
        if (StrICmp(console->GetArgText(1), kJobs[i]) == 0) gData.m_nJob = i;
    return 1;
}

char CmdSwitchScreenMode()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    const s32 n = console->GetNbArg();
    if (n > 2) return 0;
    if (!r) return 1;
    // The renderer's own shape, which SwitchScreen sets (the console class's GetAspectRatio
    // reports the television's setting instead).
    const f32 aspect = r->Renderer_Z::GetAspectRatio();
    bool switched = false;
    if (n == 1) {
        // Only an exact 4:3 or 16:9 ratio toggles; any other ratio leaves the screen as it is.
        if (aspect == Renderer_Z::ASPECT_4_3) {
            r->SwitchScreen(SCREEN_TYPE_16_9);
            switched = true;
        } else if (aspect == Renderer_Z::ASPECT_16_9) {
            r->SwitchScreen(SCREEN_TYPE_4_3);
            switched = true;
        }
    } else if (StrICmp(console->GetArgText(1), "WIDESCREEN") == 0) {
        // SwitchScreen is called either way, but a resize follows only when the ratio actually
        // changes.
        switched = aspect == Renderer_Z::ASPECT_4_3;
        r->SwitchScreen(SCREEN_TYPE_16_9);
    } else if (StrICmp(console->GetArgText(1), "STANDARD") == 0) {
        switched = aspect == Renderer_Z::ASPECT_16_9;
        r->SwitchScreen(SCREEN_TYPE_4_3);
    }
    if (switched) {
        const long h = r->GetScreenHeight();
        // The width is the height times the new ratio, rounded up: a height of 480 at a ratio of
        // 16/9 gives 853.3, so 854.
        r->ResizeScreen((long)std::ceil((f32)h * r->Renderer_Z::GetAspectRatio()), h);
    }
    return 1;
}

char CmdSwitchViewportMode()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    const s32 n = console->GetNbArg();
    if (n > 2) return 0;
    if (!r) return 1;
    // With no parameter, stacked becomes side by side and any other type becomes stacked. Unknown
    // words are ignored and still return 1.
    if (n == 1) r->SetVpType(r->GetVpType() == VIEWPORT_STACKED ? VIEWPORT_SIDE_BY_SIDE : VIEWPORT_STACKED);
    else if (StrICmp(console->GetArgText(1), "HORIZONTAL") == 0) r->SetVpType(VIEWPORT_STACKED);
    else if (StrICmp(console->GetArgText(1), "VERTICAL") == 0) r->SetVpType(VIEWPORT_SIDE_BY_SIDE);
    return 1;
}

char CmdSwitchViewportSize()
{
    Console_Z* console = gData.m_pConsole;
    Renderer_Z* r = gData.m_pRenderer;
    const s32 n = console->GetNbArg();
    if (n > 2) return 0;
    if (!r) return 1;
    // With no parameter the size toggles between full and half; unknown words change nothing.
    if (n == 1) r->SetVpFullSize(r->GetVpFullSize() ? 0 : 1);
    else if (StrICmp(console->GetArgText(1), "FULL") == 0) r->SetVpFullSize(1);
    else if (StrICmp(console->GetArgText(1), "HALF") == 0) r->SetVpFullSize(0);
    return 1;
}
