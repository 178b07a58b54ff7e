// Random bytes as a big file on the host disc, streamed through StreamFile_Z as "OpenBF"
// does, while the drive goes through injected conditions: the header check, the sector
// and block arithmetic, the reads, their failures and retries. The first bytes choose
// the conditions:
//   byte 0: bits 0-1 the number of drive conditions, bits 2-3 transfers that fail;
//   then per condition a state (busy, no disc, wrong disc, retry) and its length in ms;
//   the rest is the file.
// The agent's part is played here: it always lets a stopped read resume. The load must
// end (loaded, aborted or refused) once the drive is well, never crash or hang, and
// leave no object behind.
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/StreamFile_Z.h"
#include "Dvd.h"
#include "Host.h"
#include "HostDisc.h"
#include "Support/TempDisc.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char kPath[] = "FUZZ.DBR";

TempDisc* gDisc = nullptr;

void RemoveDisc() { delete gDisc; }

void SetUp()
{
    HostConfig().virtualClock = true;   // a timed drive condition ends by polling
    gDisc = new TempDisc;
    std::atexit(RemoveDisc);
    DVDInit();
    StartQuietEngine();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    static const s32 kStates[] = {DVD_STATE_BUSY, DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY};
    size_t at = 0;
    const u8 control = size > at ? data[at++] : 0;
    for (int i = 0; i < (control & 3) && at + 2 <= size; ++i, at += 2)
        HostDiscQueueCondition(kStates[data[at] & 3], (1 + data[at + 1]) / 1000.0f);
    HostDiscFailTransfers((control >> 2) & 3);
    gDisc->Put(kPath, std::string((const char*)data + at, size - at));

    ClassManager_Z& cm = *gData.m_pClassManager;
    if (!cm.BeginLoadBigFile(kPath)) abort();
    StreamFile_ZHdl handle = cm.NewObject(Name_Z("StreamFile"), Name_Z(kPath));
    StreamFile_Z* file = handle;
    if (!file) abort();
    file->Start(kPath, StreamAgent_ZHdl());
    // The conditions last at most 3 x 256 polls of a millisecond; then each block takes
    // at most a few updates.
    const s32 limit = 2000 + 8 * file->GetNbBlocks();
    for (s32 i = 0; file->IsStreaming(); ++i) {
        if (i == limit) abort();        // the load hangs
        while (file->GetStream().IsTransferring()) DVDGetDriveStatus();   // on the virtual clock, asking runs it
        file->SetResume();
        file->Update(1.0f / 60.0f);
    }
    HostDiscClearConditions();
    HostDiscFailTransfers(0);
    if (cm.IsLoadingBigFile()) abort(); // ended or aborted, never left half done
    cm.CloseBigFile();
    file = nullptr;
    handle = StreamFile_ZHdl();
    cm.CheckHandles();
    if (cm.GetNbLiveObjects() != 0) abort();
    return 0;
}
