// Movie_Z: the movie player's portable base (gData.m_pMovie holds its console class
// MovieRVL_Z). It registers "PlayMOVie" and keeps whether A may skip the movie; playing is
// the console class's. Made once at start-up; allocates nothing itself.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class Movie_Z : public HeapObject_Z {
public:
                    Movie_Z();
    virtual         ~Movie_Z();
    virtual int     Init();                        // registers the command, skipping allowed; 1
    virtual void    Shut();                        // nothing
    // Plays the movie of that name to its end (or until skipped); 0 when one is already
    // playing, else 1. The base plays nothing.
    virtual int     PlayMovie(const char* name);
    virtual void    StopMovie();                   // nothing

    u8              m_bSkipAllowed = 1;            // 0: A does not skip (the command's "FALSE")
};

// "PlayMOVie" MovieName [FALSE]: plays the movie through gData's player; 0 without a name.
char CmdPlayMovie();
