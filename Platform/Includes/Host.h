// Host.h: host-side configuration of the console stand-ins and the seams tests use.
// Not a console library: nothing here has a console counterpart. App/ fills the
// configuration from the command line before the engine starts; tests change it
// directly and restore it (HostResetForTests).
#pragma once
#include "Types.h"
#include <string>
#include <vector>

// Exit codes of pommet.
enum : int {
    HOST_EXIT_POWER_OFF       = 0,    // power-off, or the end of --frames
    HOST_EXIT_USAGE           = 2,    // bad host options (usage on stderr)
    HOST_EXIT_MENU            = 3,    // return to the console's menu
    HOST_EXIT_DATA_MANAGER    = 4,    // to the console's data management screen
    HOST_EXIT_CONSOLE_FAILURE = 20,   // the console could not start
    HOST_EXIT_OUT_OF_MEMORY   = 21,   // a start-up manager could not be allocated
};

enum HostLanguage_Z : u8 { HOST_LANG_EN, HOST_LANG_FR, HOST_LANG_DE, HOST_LANG_ES, HOST_LANG_IT, HOST_LANG_NL, HOST_LANG_JA };
enum HostAspect_Z   : u8 { HOST_ASPECT_4_3, HOST_ASPECT_16_9 };
enum HostVideo_Z    : u8 { HOST_VIDEO_NTSC, HOST_VIDEO_PAL50, HOST_VIDEO_PAL60, HOST_VIDEO_PROGRESSIVE };

// Built-in key word of the scrambled text files (--data-key); only its low byte is used.
constexpr u32 HOST_DEFAULT_DATA_KEY = 0x5A;

struct HostScreenshot_Z {
    u32         frame;          // frame number, the first shown picture being 1
    std::string file;           // PNG path
};

// A drive condition of --disc-condition: the drive held in a state (a DVD_STATE_* value of
// Dvd.h) for some seconds (< 0: for good) from the start of a frame on (HostDisc.h).
struct HostDiscCondition_Z {
    s32         state;
    u32         frame;          // the first shown picture being 1
    f32         seconds;
};

struct HostConfig_Z {
    std::string data;                   // disc root (--data); default: the sample data beside the binary
    std::string nand;                   // flash root (--nand)
    bool        headless = false;       // no window, no audio device
    u32         frames = 0;             // power-off after this many frames; 0: never
    bool        virtualClock = false;   // each frame advances the clock by exactly one frame, and
                                        // ends once the disc has ended the reads started in it
    std::string input;                  // scripted input file (--input)
    std::vector<HostScreenshot_Z> screenshots;
    std::vector<std::string> exec;      // console lines run after the boot scripts, in order
    std::vector<std::string> defines;   // script symbols set ("#set NAME") before the boot scripts
    HostLanguage_Z language = HOST_LANG_EN;
    HostAspect_Z   aspect = HOST_ASPECT_4_3;
    HostVideo_Z    video = HOST_VIDEO_NTSC;
    bool        console = false;        // console output on
    u32         dataKey = HOST_DEFAULT_DATA_KEY;
    std::string audioOut;               // WAV file of the whole run's mix (--audio-out)
    std::vector<HostDiscCondition_Z> discConditions;    // --disc-condition, queued at their frames
    u64         mem1Size = 64ull << 20; // arena sizes: read once, at the first arena call
    u64         mem2Size = 256ull << 20;
};

// --- Configuration -------------------------------------------------------------------
HostConfig_Z&       HostConfig();               // the one configuration (mutable before start)
void                HostSetArgs(int argc, char** argv);   // kept for OSRestart's re-execution

enum HostOptionsResult_Z { HOST_OPTIONS_RUN, HOST_OPTIONS_HELP, HOST_OPTIONS_ERROR };
// Parses pommet's options into config (defaults filled first). On HOST_OPTIONS_ERROR,
// error names the offending option. Never prints.
HostOptionsResult_Z HostParseOptions(int argc, char** argv, HostConfig_Z& config, std::string& error);
const char*         HostUsage();                // the synopsis plus one line per option

// Installs the SIGINT/SIGTERM handlers (power button). App calls it first thing so that
// a signal arriving during start-up is kept for the power callback.
void                HostInstallSignals();

// Queues the drive conditions of --disc-condition that start with frame `frame`.
void                HostQueueDiscConditions(u32 frame);

// --- Clock and frames ------------------------------------------------------------------
// Called once by the engine at the end of every frame (main loop and inner loops):
// counts the frame, advances the virtual clock by one frame time and, when the
// --frames count is reached, presses the power button.
void                HostEndFrame();
u32                 HostGetFrameCount();
u64                 HostGetFrameTicks();        // one frame: 1/60 s, 1/50 s with --video pal50
void                HostSetTime(u64 ticks);     // virtual clock only: places the time base

// --- Real clock ------------------------------------------------------------------------
// Without the virtual clock, OSGetTime and the retrace pacing read the host's steady clock
// (nanoseconds since the program started) and the pacing sleeps on it. A test may install
// a clock of its own that moves only when it says, so that pacing is checked without the
// wall clock; a null function puts the steady clock back (both go together).
typedef s64  (*HostClockNow_Z)();
typedef void (*HostClockSleepUntil_Z)(s64 ns);
void                HostSetClock(HostClockNow_Z now, HostClockSleepUntil_Z sleepUntil);
s64                 HostClockNow();
void                HostClockSleepUntil(s64 ns);

// --- Buttons and exits ------------------------------------------------------------------
void                HostPressReset();           // as the console's reset button
void                HostPressPower();           // as the power button (SIGINT/SIGTERM)
// The person running the host asks the program to end (SIGINT/SIGTERM, the window's close,
// the end of --frames): besides pressing the power button, it is kept, so that the next
// frame's end powers off even while the game has the power button doing nothing (the fatal
// disc-error screen). Cleared by HostResetForTests.
void                HostRequestQuit();
bool                HostQuitRequested();

// Every way out of the program (power-off, menu, restart, start-up failures) ends in
// HostExit. With a hook set, the hook receives the request instead; when it returns,
// the OS call returns to its caller (tests observe exits without losing the process).
enum HostExitKind_Z { HOST_EXIT_KIND_EXIT, HOST_EXIT_KIND_RESTART };
typedef void (*HostExitHook_Z)(HostExitKind_Z kind, int code);
void                HostSetExitHook(HostExitHook_Z hook);   // null: really exit / re-execute
void                HostExit(int code);

// --- Video and home-menu stand-ins, as far as they are recorded -----------------------
BOOL                HostVIIsBlack();            // last VISetBlack value made visible by VIFlush
u32                 HostVIGetRetraceCount();
u32                 HostHBMGetBlackOutCount();

// --- Alarms --------------------------------------------------------------------------------
struct OSAlarm;
bool                HostAlarmIsSet(const OSAlarm* alarm);   // waiting to fire
// Fires, on the calling thread, every alarm due at the present time (as the alarm thread
// would). With the thread off (tests), alarms fire only here.
void                HostAlarmsRunDue();
void                HostAlarmSetThread(bool on);            // on by default

// --- Remotes ---------------------------------------------------------------------------------
// The scripted input of --input: events by frame (the first shown picture being frame 1)
// and channel, applied at the first remote probe or read of their frame, in file order.
// The state they set holds until another event changes it. Text, one event a line:
//   <frame> <channel> connect | disconnect
//   <frame> <channel> probe <result>            forced probe result of a connected remote
//   <frame> <channel> extension <type>          extension callback (and probe type)
//   <frame> <channel> pointer <x> <y> [valid]   -1..1 each; valid 1 by default
//   <frame> <channel> buttons <word>            held buttons (0x... or decimal)
//   <frame> <channel> accel <x> <y> <z>         acceleration in g
//   <frame> <channel> speaker <result>          result of the speaker commands that follow
// '#' starts a comment; blank lines are skipped.
enum HostInputKind_Z : u8 {
    HOST_INPUT_CONNECT, HOST_INPUT_DISCONNECT, HOST_INPUT_PROBE, HOST_INPUT_EXTENSION,
    HOST_INPUT_POINTER, HOST_INPUT_BUTTONS, HOST_INPUT_ACCEL, HOST_INPUT_SPEAKER,
};
struct HostInputEvent_Z {
    u32             frame = 1;
    u8              channel = 0;        // 0..3
    HostInputKind_Z kind = HOST_INPUT_CONNECT;
    s32             value = 0;          // probe result, extension type, button word, speaker
                                        // result; pointer: valid flag
    f32             x = 0.0f, y = 0.0f, z = 0.0f;
};
struct HostInputScript_Z {
    std::vector<HostInputEvent_Z> events;
};
constexpr u32 HOST_INPUT_MAX_EVENTS = 1u << 20;   // longer scripts are refused
constexpr u32 HOST_INPUT_MAX_FRAME = 100000000u;
// Reads the text; on failure error names the line and script is left empty.
bool                HostInputParse(const char* text, size_t size, HostInputScript_Z& script, std::string& error);
// Reads the file of --input and makes it the remotes' back-end.
bool                HostInputLoad(const char* path, std::string& error);

enum HostPadBackend_Z : u8 {
    HOST_PAD_NONE,      // no remote answers
    HOST_PAD_SDL,       // the window's mouse and keys as remote 0 (none without a window)
    HOST_PAD_SCRIPT,    // the scripted input
};
void                HostPadSetBackend(HostPadBackend_Z backend);
void                HostPadSetScript(const HostInputScript_Z& script);   // and the script back-end
// The driver answers "not set up" to this many WPADGetStatus calls (~0u: never set up).
void                HostPadSetNotReadyCalls(u32 calls);
bool                HostPadIsConnected(s32 chan);
bool                HostPadAcceptsConnections();
u32                 HostPadStreamBytes(s32 chan);      // speaker data sent so far
u32                 HostPadStreamPackets(s32 chan);
s32                 HostPadMotor(s32 chan);            // last motor command, -1 none

// --- Audio ----------------------------------------------------------------------------
// Where the mixer's output goes. The null sink hears nothing and mixes only when asked
// (HostAudioRender); the SDL sink mixes on the audio device's thread. A device that does not
// open falls back to the null sink with a line on stderr (the answer is then false).
enum HostAudioSink_Z { HOST_AUDIO_NULL, HOST_AUDIO_SDL };
bool                HostAudioSetSink(HostAudioSink_Z sink);
HostAudioSink_Z     HostAudioGetSink();
// Mixes `frames` audio frames now, on the calling thread, as the device would (the frame
// callback first, then 96 stereo samples at 32 kHz each, L R interleaved), appending them to
// out. False (nothing mixed) while the SDL sink is in use.
bool                HostAudioRender(u32 frames, std::vector<s16>& out);
// The same, written as a 16-bit stereo RIFF WAVE file at 32 kHz.
bool                HostAudioRenderWav(u32 frames, const std::string& path);
// The program's sound (App, before the engine starts): the sink, and the WAV file of
// --audio-out (empty: none). With the SDL sink and no file, the device mixes on its own
// thread as it plays. Otherwise the mix follows the frames: each HostEndFrame mixes the audio
// frames the clock says are due since this call, so voices end without a device too, and with
// the virtual clock the file repeats byte for byte; the device, when one opens, plays that
// same mix. The file is a whole 16-bit stereo 32 kHz RIFF WAVE file after every frame. False
// when the file cannot be created. HostAudioRender answers false while the mix follows the frames.
bool                HostAudioStartProgram(HostAudioSink_Z sink, const std::string& wavPath);
// The run ends (every exit and restart calls it): the file is closed and the mix no longer
// follows the frames.
void                HostAudioFinish();

// --- Flash (NAND) ----------------------------------------------------------------------
// The flash root is HostConfig().nand, read by every NANDInit. Faults for tests: the next
// calls of one kind answer a chosen result without doing anything (after `skip` calls of
// that kind went through); a short count makes the next NANDRead or NANDWrite move at most
// that many bytes and answer the count. Cleared by HostResetForTests.
enum HostNandCall_Z : u8 {
    HOST_NAND_INIT, HOST_NAND_GET_HOME_DIR, HOST_NAND_GET_CURRENT_DIR, HOST_NAND_CREATE,
    HOST_NAND_OPEN, HOST_NAND_READ, HOST_NAND_WRITE, HOST_NAND_CLOSE, HOST_NAND_MOVE,
    HOST_NAND_DELETE, HOST_NAND_CHECK, HOST_NAND_CALL_COUNT
};
void                HostNandFail(HostNandCall_Z call, s32 result, u32 skip = 0, u32 times = 1);
void                HostNandShort(HostNandCall_Z call, u32 bytes, u32 skip = 0);
u32                 HostNandCallCount(HostNandCall_Z call);     // calls made since the reset
// NANDCheck's quota: the blocks and file entries the title's home may hold (what it holds
// counts against them), and those still free on the flash as a whole (defaults: 2,048
// and 32; 8,192 and 1,024).
void                HostNandSetQuota(u32 homeBlocks, u32 homeEntries, u32 freeBlocks, u32 freeEntries);
void                HostNandGetLastCheck(u32* blocks, u32* entries);   // arguments of the last NANDCheck
// Called with a step name before each host step that changes the flash (create, each
// write, sync, rename, unlink): a test's child process ends itself there to cut the power.
typedef void (*HostNandStepHook_Z)(const char* step);
void                HostNandSetStepHook(HostNandStepHook_Z hook);

// Back to a fresh host: default configuration, no hook, clock at 0, no pending button,
// no callbacks, counters cleared, audio on the null sink with every voice freed.
// Tests call it in SetUp and TearDown.
void                HostResetForTests();
