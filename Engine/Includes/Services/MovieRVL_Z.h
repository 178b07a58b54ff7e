// MovieRVL_Z: the console movie player (gData.m_pMovie).
// Least form: plays nothing.
#pragma once
#include "Types.h"
#include "Services/Movie_Z.h"

class MovieRVL_Z : public Movie_Z {
public:
                    MovieRVL_Z();
                    ~MovieRVL_Z() override;
    void            Init() override;
    void            Shut() override;
};
