// pommet's entry point: reads the host options, sets up Platform, then runs the
// engine's main sequence, which leaves through power-off, menu or reboot.
#include "Host.h"
#include "Core/Main_Z.h"
#include "Shell/MainGame_Z.h"
#include "HostDisc.h"
#include "HostGx.h"
#include "Vi.h"
#include "Sc.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// True when path can be created or written; a file made for the test is removed again,
// an existing one keeps its bytes.
static bool CanWrite(const std::string& path, std::string& why)
{
    struct stat st;
    const bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        why = "it is a folder";
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        why = strerror(errno);
        return false;
    }
    close(fd);
    if (!existed) unlink(path.c_str());
    return true;
}

// The disc root and the console language come from the options; the default disc is
// the sample data set built beside the binary.
static bool ApplyHostConfig(HostConfig_Z& config)
{
    if (config.data.empty()) {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        config.data = (ec ? std::filesystem::path(".") : exe.parent_path() / "data").string();
    }
    if (!HostDiscSetRoot(config.data.c_str())) {
        fprintf(stderr, "pommet: --data %s: no readable folder\n", config.data.c_str());
        return false;
    }
    // The drive conditions of the first frame hold from the start; later ones at their frames.
    HostQueueDiscConditions(1);
    static const u8 kScLanguage[] = {SC_LANG_ENGLISH, SC_LANG_FRENCH, SC_LANG_GERMAN, SC_LANG_SPANISH,
                                     SC_LANG_ITALIAN, SC_LANG_DUTCH, SC_LANG_JAPANESE};
    SCHostSetLanguage(kScLanguage[config.language]);

    // Video: the window unless headless; the television format and cable from --video.
    VIHostSetPresenter(config.headless ? VI_HOST_HEADLESS : VI_HOST_WINDOW);
    // NOTE: a sound file that cannot be written is a bad option, refused before the engine
    // starts, as a picture's is.
    if (!config.audioOut.empty()) {
        std::string why;
        if (!CanWrite(config.audioOut, why)) {
            fprintf(stderr, "pommet: --audio-out %s cannot be written: %s\n", config.audioOut.c_str(), why.c_str());
            return false;
        }
    }
    VIHostSetAspect(config.aspect == HOST_ASPECT_16_9);
    // Progressive scan is the 60 Hz PAL format on a component cable with the user's choice.
    static const u32 kTvFormat[] = {VI_NTSC, VI_PAL, VI_EURGB60, VI_EURGB60};
    const bool progressive = config.video == HOST_VIDEO_PROGRESSIVE;
    VIHostSetTvFormat(kTvFormat[config.video]);
    VIHostSetDTVStatus(progressive ? 1 : 0);
    SCHostSetAspectRatio(config.aspect == HOST_ASPECT_16_9 ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
    SCHostSetEuRgb60Mode(config.video == HOST_VIDEO_PAL60 || progressive ? 1 : 0);
    SCHostSetProgressiveMode(progressive ? 1 : 0);
    VIHostSetVirtualRetrace(config.virtualClock);
    // Remotes: the scripted file, else the window's mouse and keys.
    if (!config.input.empty()) {
        std::string why;
        if (!HostInputLoad(config.input.c_str(), why)) {
            fprintf(stderr, "pommet: --input %s\n", why.c_str());
            return false;
        }
    } else {
        HostPadSetBackend(config.headless ? HOST_PAD_NONE : HOST_PAD_SDL);
    }
    for (const HostScreenshot_Z& shot : config.screenshots) {
        // NOTE: a picture that cannot be written was only reported when its frame came, and
        // the run still ended well: it is a bad option, refused before the engine starts.
        std::string why;
        if (!CanWrite(shot.file, why)) {
            fprintf(stderr, "pommet: --screenshot %u:%s cannot be written: %s\n", shot.frame, shot.file.c_str(),
                    why.c_str());
            return false;
        }
        if (!VIHostRequestScreenshot(shot.frame, shot.file.c_str())) {
            fprintf(stderr, "pommet: --screenshot %u:%s cannot be kept\n", shot.frame, shot.file.c_str());
            return false;
        }
    }
    // Sound: the audio device unless headless (a device that does not open falls back to the
    // null sink by itself); without a device, or when recorded, the mix follows the frames.
    // Last, once nothing else can refuse the run: the file is made here.
    if (!HostAudioStartProgram(config.headless ? HOST_AUDIO_NULL : HOST_AUDIO_SDL, config.audioOut)) {
        fprintf(stderr, "pommet: --audio-out %s cannot be written: %s\n", config.audioOut.c_str(), strerror(errno));
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    // First, so that a Ctrl-C during start-up becomes a power-off request.
    HostInstallSignals();

    std::string error;
    switch (HostParseOptions(argc, argv, HostConfig(), error)) {
    case HOST_OPTIONS_HELP:
        fputs(HostUsage(), stdout);
        return 0;
    case HOST_OPTIONS_ERROR:
        fprintf(stderr, "pommet: %s\n%s", error.c_str(), HostUsage());
        return HOST_EXIT_USAGE;
    case HOST_OPTIONS_RUN:
        break;
    }
    HostSetArgs(argc, argv);
    if (!ApplyHostConfig(HostConfig())) return HOST_EXIT_USAGE;
    return EngineMain(argc, argv, GetMainGameHooks());
}
