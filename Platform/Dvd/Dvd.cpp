#include "Dvd.h"

extern "C" void DVDInit(void) {}
