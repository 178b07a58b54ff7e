/*
 * Adds a console command that plays a named movie through the movie service, whose play call here
 * does nothing but return 1 and whose stop call does nothing. The command can forbid skipping for
 * one play and allows it again afterwards.
 */
#include "Services/Movie_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/String_Z.h"

Movie_Z::Movie_Z() {}
Movie_Z::~Movie_Z() {}

int Movie_Z::Init()
{
    if (Console_Z* console = gData.m_pConsole) console->AddCommand("PlayMOVie", CmdPlayMovie, " MovieName");
    m_bSkipAllowed = 1;
    return 1;
}

void Movie_Z::Shut() {}
int Movie_Z::PlayMovie(const char*) { return 1; }
void Movie_Z::StopMovie() {}

char CmdPlayMovie()
{
    Console_Z* console = gData.m_pConsole;
    Movie_Z* movie = gData.m_pMovie;
    // A data-build pass ("EnableBF Write") plays no movie.
    if (!console || !movie || console->GetNbArg() < 2) return 0;
    if (gData.m_pClassManager && gData.m_pClassManager->GetWriteMode()) return 0;
    // A third argument equal to FALSE in any letter case forbids skipping for this play only; the
    // flag is set back to 1 once the movie is stopped.
    if (console->GetNbArg() >= 3 && StrICmp(console->GetArgText(2), "FALSE") == 0) movie->m_bSkipAllowed = 0;
    movie->PlayMovie(console->GetArgText(1));
    movie->StopMovie();
    movie->m_bSkipAllowed = 1;
    return 1;
}
