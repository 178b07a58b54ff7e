/*
 * Prints printf-style diagnostic text to standard error, unbuffered by the program.
 */
#include "Os.h"
#include <cstdarg>
#include <cstdio>

extern "C" void OSReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
