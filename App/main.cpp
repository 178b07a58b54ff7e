// pommet's entry point: reads the host options, sets up Platform, then runs the
// engine's main sequence, which leaves through power-off, menu or reboot.
#include "Host.h"
#include "Core/Main_Z.h"
#include <cstdio>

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
    return EngineMain(argc, argv);
}
