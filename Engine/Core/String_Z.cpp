#include "Core/String_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"

void StringCutMessage(int capacity, const char* text)
{
    ConsoleReport("String_Z: text cut to %d characters: \"%s\"", capacity - 1, text);
}
