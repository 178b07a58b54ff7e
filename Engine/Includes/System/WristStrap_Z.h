// WristStrap_Z: the wrist-strap notice: the console commands that open the big file of the
// pictures for the console's language, show the notice full screen in its own frame loop
// (fade-in, hold until a button from 1.5 s on or a 20.5 s time-out, fade-out) and close the
// big file. In big-file write mode they request every language's pictures instead of showing
// anything. Registered by main; main thread only; allocates nothing of its own.
#pragma once
#include "Types.h"

// "OpenWristStrapBF" name folder image [image2 ...]: the big file of the console's language.
char    CmdOpenWristStrapBF();
// "DisplayWristStrapImage" [language] folder image [image2]: the notice screen. NOTE: with a
// language number and fewer than two names after it the command is refused.
char    CmdDisplayWristStrapImage();
char    CmdCloseWristStrapBF();             // "CloseBF", then the frozen picture released

// The picture's name after "DB:>": folder\image + language suffix + shape ("1.77" wide,
// "1.33" standard), e.g. "F\W_Spanish1.77". Language ids outside 1 to 6 take English.
void    WristStrapPictureName(char* out, unsigned long size, long language, const char* folder, const char* image,
                              bool wide);
