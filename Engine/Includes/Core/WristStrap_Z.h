// WristStrap_Z: the console commands of the wrist-strap notice screen, registered by main.
// Least form: the commands are accepted and do nothing until the screen exists.
#pragma once
#include "Types.h"

char    CmdOpenWristStrapBF();
char    CmdDisplayWristStrapImage();
char    CmdCloseWristStrapBF();
