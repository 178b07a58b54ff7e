// Movie_Z: the movie player (gData.m_pMovie holds its console class MovieRVL_Z).
// Least form: plays nothing.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class Movie_Z : public HeapObject_Z {
public:
                    Movie_Z();
    virtual         ~Movie_Z();
    virtual void    Init();
    virtual void    Shut();
};
