#include "Core/MathTools_Z.h"

void MathInitTables() {}
