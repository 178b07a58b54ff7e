// Sound_Symbol_Game: the game's sound symbols, continuing the engine's. No code looks a
// sound up by symbol: the set is empty. A first symbol would come after a one-word alias
// of the engine's last (as in Anim_Symbol_Game.h), or first of all while the engine's set
// is empty.
// The symbol reader numbers the same words: one enumerator per word with its comma, no
// initialiser, a blank before every comment, braces on lines of their own.
#pragma once
#include "Sound_Symbol_Engine.h"

enum Sound_Symbol_Game
{
};
