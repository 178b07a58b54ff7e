// Sound_Symbol_Engine: the engine's sound symbols, numbered by their order here; the game's
// continue in Sound_Symbol_Game.h. No code looks a sound up by symbol: the set is empty.
// The symbol reader numbers the same words: one enumerator per word with its comma, no
// initialiser, a blank before every comment, braces on lines of their own.
#pragma once

enum Sound_Symbol_Engine
{
};
