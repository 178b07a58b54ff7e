/*
 * Three command handlers that do nothing and return 1.
 */
#include "Core/WristStrap_Z.h"

char CmdOpenWristStrapBF() { return 1; }
char CmdDisplayWristStrapImage() { return 1; }
char CmdCloseWristStrapBF() { return 1; }
