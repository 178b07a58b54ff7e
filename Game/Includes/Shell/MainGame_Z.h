// MainGame_Z: the game's start-up and shutdown hooks, as the table App/main.cpp hands to
// EngineMain (and tests that start the engine with the game hand to SetGameHooks).
#pragma once
#include "Core/GameHooks_Z.h"

const GameHooks_Z* GetMainGameHooks();   // a table that lives as long as the program
