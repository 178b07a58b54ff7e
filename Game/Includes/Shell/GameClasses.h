// The game's class rows: the 56 game classes (the engine's RegisterClasses ends with them,
// through the game hook RegisterGameClasses) and the 137 agent classes (the script
// manager's constructor declares and registers them; its destructor frees their
// behaviour declarations).
#pragma once

constexpr int NB_GAME_CLASSES = 56;
constexpr int NB_GAME_AGENT_CLASSES = 137;

void RegisterGameClassRows();
void InitGameScriptClasses();
void CleanGameScriptClasses();
