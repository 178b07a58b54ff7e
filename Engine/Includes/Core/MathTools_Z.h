// Math tools: table trigonometry, random numbers and small helpers.
#pragma once
#include "Types.h"

void MathInitTables();   // fills the cosine table; called once at start-up
