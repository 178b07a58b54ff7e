// A gesture file of random bytes read by the input service's movement loader, plain (".tmf")
// or scrambled (".cmf"), then every loaded movement enabled and fed strokes and directions.
// Input: a mode byte (bit 0: scrambled), the key byte, then the file's bytes.
#include "Services/InputPlatForm_Z.h"
#include "Core/RVLGlobals.h"
#include "HostDisc.h"
#include "Support/TestConsoles.h"
#include "FuzzScratch.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::filesystem::path& dir = FuzzScratchFresh("movement");
    std::filesystem::create_directories(dir / "MOVEMENT");
    HostDiscSetRoot(dir.c_str());
    const bool scrambled = data[0] & 1;
    std::ofstream(dir / "MOVEMENT" / (scrambled ? "FUZZWii.cmf" : "FUZZWii.tmf"), std::ios::binary)
        .write((const char*)data + 2, (std::streamsize)(size - 2));

    ConsoleScope<QuietConsole> scope;
    gData.m_nFlags = scrambled ? u32(FLAG_SCRAMBLED_GESTURES) : 0u;
    gData.m_pszDataKey = data[1];
    InputPlatForm_Z input;
    input.LoadMovementFile("FUZZ");
    input.SetRecognitionOn(1);
    for (long id = 0; id < input.GetNbMovement(); ++id) input.DetectMovement(id, 1);
    InputDevice device;
    const short strokes[][2] = {{-50, 0}, {50, 0}, {0, -50}, {0, 50}, {-40, -40}, {40, 40}, {0, 0}, {-32768, 32767}};
    for (const auto& s : strokes) input.MovementRecognitionInput(s[0], s[1], &device);
    for (long id = 0; id < input.GetNbMovement() && id < 64; ++id)
        for (int d = InputPlatForm_Z::LEFT; d <= InputPlatForm_Z::RD; ++d)
            input.BasicMovementChanged(id, (InputPlatForm_Z::BasicMovementEnum)d);
    delete input.GetAllMovementNames();
    input.StopMovementRecognition();
    gData.m_pszDataKey = 0;
    gData.m_nFlags = 0;
    return 0;
}
