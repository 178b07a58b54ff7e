#include "Services/MovieRVL_Z.h"

MovieRVL_Z::MovieRVL_Z() {}
MovieRVL_Z::~MovieRVL_Z() {}
void MovieRVL_Z::Init() {}
void MovieRVL_Z::Shut() {}
