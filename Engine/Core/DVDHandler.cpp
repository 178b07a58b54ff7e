#include "Core/DVDHandler.h"

bool DVDHandler::ReadProtected(DVDFileInfo* info, void* buffer, s32 length, s32 offset)
{
    if (!DVDReadAsyncPrio(info, buffer, length, offset, nullptr, 2)) return false;
    if (!WaitIOForCompletion()) return false;
    // NOTE: the host drive ends a failed transfer with an error state on its block
    // while the drive itself stays well; the block tells whether the bytes arrived.
    return DVDGetCommandBlockStatus(&info->cb) == DVD_STATE_END;
}

bool DVDHandler::WaitIOForCompletion()
{
    // DVDGetDriveStatus yields while the drive is busy.
    for (;;) {
        s32 state = DVDGetDriveStatus();
        if (state == DVD_STATE_END) return true;
        if (state == DVD_STATE_FATAL_ERROR) return false;
    }
}
