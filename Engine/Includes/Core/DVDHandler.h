// DVDHandler: every blocking disc read of the program goes through it. A class of
// static operations; no object of it is made. Allocates nothing.
// Least form: the read and the wait for the drive; the error screens come later.
#pragma once
#include "Types.h"
#include "Dvd.h"

class DVDHandler {
public:
    // Reads length bytes at offset of an open disc file into buffer and waits for the
    // end (the disc's rules: length a multiple of 32, buffer 32-byte aligned). False
    // when the drive refused the read or the transfer failed.
    static bool ReadProtected(DVDFileInfo* info, void* buffer, s32 length, s32 offset);
    // Waits until the drive is idle; 0 when a fatal error was met.
    static bool WaitIOForCompletion();
};
