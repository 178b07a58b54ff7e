#include "Services/Movie_Z.h"

Movie_Z::Movie_Z() {}
Movie_Z::~Movie_Z() {}
void Movie_Z::Init() {}
void Movie_Z::Shut() {}
