// Random bytes as the payload of a HUD layout ("InGameFile"), loaded inside its bounds; a
// layout that loads is registered as "F.hud" with a HUD manager and built (its groups, objects,
// texts and includes, which may name the file itself), then torn down. Must never crash, hang
// or read past the record.
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Hud/InGameFile.h"
#include "Hud/InGameManager.h"
#include "Shell/MainGame_Z.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine({.scene = true, .game = GetMainGameHooks()}), true);
    (void)ready;
    ClassManager_Z& cm = *gData.m_pClassManager;
    std::vector<uint8_t> record(data, data + size);   // exact size: ASan sees any overread
    InGameFileHdl file(cm.NewObject(Name_Z("InGameFile"), Name_Z("DB:>HUD>F.hud")));
    if (!file.IsValid()) abort();
    void* cursor = record.data();
    bool failed;
    {
        LoadBounds_Z bounds(record.data(), record.size());
        file->Load(&cursor);
        failed = bounds.IsFailed();
    }
    if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();
    if (failed && (file->GetGroups().GetSize() || file->GetLights().GetSize() || file->GetIncludes().GetSize())) abort();
    if (!failed) {
        InGameManagerHdl hud(cm.NewObject(Name_Z("InGameManager")));
        if (InGameManager* m = hud) {
            m->AddHUDFile("F.hud", file);
            m->InitInGame("F", 1);
            m->Update(1.0f / 60.0f);
            m->ResetInGame();
        }
    }
    file = InGameFileHdl();
    cm.CheckHandles(0);
    return 0;
}
