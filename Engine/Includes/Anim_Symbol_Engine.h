// Anim_Symbol_Engine: the engine's animation symbols 0 to 7 (keys of the animation tables
// of skins and level-of-detail objects), numbered by their order here; the game's continue
// in Anim_Symbol_Game.h. Unused numbers keep a filler name.
// The symbol reader numbers the same words: one enumerator per word with its comma, no
// initialiser, a blank before every comment, braces on lines of their own.
#pragma once

enum Anim_Symbol_Engine
{
    ANIM_REST,         //   0 rest / idle state: started by UseNode and Reset; cursor idle; HUD element reset and hidden state
    ANIM_IDLE,         //   1 idle loop (dog wait, characters, hosts, racers, spectators)
    ANIM_SHOW,         //   2 smell-game direction indicator shown
    ANIM_ENGINE_003,   //   3 (unused)
    ANIM_ENGINE_004,   //   4 (unused)
    ANIM_REACTION,     //   5 skin agent touch reaction; race "JUMP_ICON" icon 2; spectators at race end
    ANIM_MOUTH_OPEN,   //   6 mouth open (lip-sync, channel 1..3)
    ANIM_MOUTH_CLOSED, //   7 mouth closed (lip-sync)
};
