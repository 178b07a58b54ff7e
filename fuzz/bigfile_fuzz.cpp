// Random bytes as a big file: the header check, then each block through the class
// manager's block reader and record loading (the engine's classes, plus a probe with a
// link and a nested object), then the end-of-load passes or the abort, then "CloseBF".
// Inputs shorter than a header go in as one block. Must never crash, hang or read past
// a block.
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/ResourceObject_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class FuzzProbe_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(FuzzProbe_Z, ResourceObject_Z)
public:
    void Load(void** ppData) override
    {
        ResourceObject_Z::Load(ppData);
        ClassManager_Z::LoadLink(m_Link, ppData);
        gData.m_pClassManager->LoadObject(m_Nested, ppData);
    }
    void EndLoad() override { gData.m_pClassManager->UpdateLink(m_Link); }
    BaseObject_ZHdl m_Link, m_Nested;
};

void SetUp()
{
    StartQuietEngine();
    gData.m_pClassManager->Register<FuzzProbe_Z>("FuzzProbe", "ResourceObject");
}

bool LoadBlock(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);   // exact size: ASan sees any overread
    return gData.m_pClassManager->LoadBlock(block.data(), (u32)block.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    ClassManager_Z& cm = *gData.m_pClassManager;
    if (!cm.BeginLoadBigFile("FUZZ.DBR")) abort();
    bool ok = true;
    if (size < BigFile_Z::SECTOR_SIZE) {
        ok = LoadBlock(data, size);
    } else {
        u32 blockSize;
        if (BigFile_Z::CheckHeader(data, blockSize, nullptr)) {
            const s32 blocks = BigFile_Z::GetNbBlocks(s32(size / BigFile_Z::SECTOR_SIZE), blockSize);
            for (s32 i = 0; ok && i < blocks; ++i)
                ok = LoadBlock(data + BigFile_Z::SECTOR_SIZE + (size_t)i * blockSize, blockSize);
        }
    }
    if (ok) cm.EndLoadBigFile();
    else cm.AbortedBigFile();
    if (cm.IsLoadingBigFile()) abort();
    cm.CloseBigFile();
    cm.CheckHandles();                          // links may make cycles: the collector takes them
    if (cm.GetNbLiveObjects() != 0) abort();   // everything the file made is gone again
    return 0;
}
