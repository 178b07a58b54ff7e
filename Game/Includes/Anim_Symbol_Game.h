// Anim_Symbol_Game: the game's animation symbols, continuing the engine's (8 on). Its first
// word is one without blanks: the reader skips it (it holds "="), the compiler starts the
// game's numbers after the engine's last. Unused numbers keep a filler name.
// The symbol reader numbers the same words: one enumerator per word with its comma, no
// initialiser, a blank before every comment, braces on lines of their own.
#pragma once
#include "Anim_Symbol_Engine.h"

enum Anim_Symbol_Game
{
    ANIM_GAME_BASE=ANIM_MOUTH_CLOSED, // the engine's last; not a symbol of its own
    ANIM_GAME_008,         //   8 (unused)
    ANIM_CURSOR_WALK,      //   9 cursor: walk / pointer over a button
    ANIM_CURSOR_NOWALK,    //  10 cursor: cannot walk
    ANIM_CURSOR_TALK,      //  11 cursor: talk to a character
    ANIM_CURSOR_LOOK,      //  12 cursor: look / default pointer
    ANIM_GAME_013,         //  13 (unused)
    ANIM_CURSOR_PICK,      //  14 cursor: pickable crop flower
    ANIM_CURSOR_DIG,       //  15 cursor: dig (seed)
    ANIM_CURSOR_TAKE,      //  16 cursor: take from a seed bag
    ANIM_CURSOR_PLANT,     //  17 cursor: plant (seed)
    ANIM_CURSOR_TARGET,    //  18 cursor: target under the pointer (balloon, worm)
    ANIM_CURSOR_SHOOT,     //  19 cursor: shot (message 335 after it)
    ANIM_CURSOR_OVER,      //  20 cursor (cook): over an ingredient
    ANIM_CURSOR_DRAG,      //  21 cursor (cook): dragging
    ANIM_CURSOR_DROP,      //  22 cursor (cook): dragging over the dropping area
    ANIM_CURSOR_POINTER,   //  23 cursor (cook): plain pointer
    ANIM_GAME_024,         //  24 (unused)
    ANIM_GAME_025,         //  25 (unused)
    ANIM_GAME_026,         //  26 (unused)
    ANIM_LONG_IDLE_1,      //  27 long idle 1 (dog, characters, balloon host)
    ANIM_LONG_IDLE_2,      //  28 long idle 2 (dog, characters)
    ANIM_WALK,             //  29 walk (dog, racers, seed host)
    ANIM_GAME_030,         //  30 (unused)
    ANIM_SPEAK,            //  31 speaking pose (characters)
    ANIM_FALL,             //  32 racer fall after a hedge (message 271); hedge that tripped a racer
    ANIM_RUN,              //  33 run (dog, racers)
    ANIM_JUMP_START,       //  34 racer jump take-off
    ANIM_JUMP,             //  35 racer jump flight (queued after 34)
    ANIM_LAND,             //  36 racer landing (message 146)
    ANIM_BONUS_TAKEN,      //  37 racer bonus taken (message 272)
    ANIM_RUN_BONUS,        //  38 racer run with a speed bonus
    ANIM_JUMP_START_BONUS, //  39 racer jump take-off with a bonus
    ANIM_JUMP_BONUS,       //  40 racer jump flight with a bonus
    ANIM_LAND_BONUS,       //  41 racer landing with a bonus (message 146)
    ANIM_FALL_BONUS,       //  42 racer fall with a bonus (message 271)
    ANIM_BONUS_END,        //  43 racer bonus end (message 273)
    ANIM_START_SIGNAL,     //  44 race starter: start signal
    ANIM_GAME_045,         //  45 (unused)
    ANIM_GAME_046,         //  46 (unused)
    ANIM_CHEER,            //  47 race spectators: lap completed
    ANIM_HUD_RELEASE,      //  48 interactive HUD element: action button up
    ANIM_HUD_HOVER,        //  49 interactive HUD element: hover; profile marked for wiping
    ANIM_HUD_PRESS,        //  50 interactive HUD element: action button down
    ANIM_HUD_LEAVE,        //  51 interactive HUD element: leave
    ANIM_ICON_IDLE,        //  52 music gesture icon idle
    ANIM_GAME_053,         //  53 (unused)
    ANIM_GAME_054,         //  54 (unused)
    ANIM_GAME_055,         //  55 (unused)
    ANIM_STOP_A,           //  56 seed host stop (angle test true); balloon host walking (target > 0)
    ANIM_STOP_B,           //  57 seed host stop (angle test false); balloon host walking (target <= 0)
    ANIM_TURN_A,           //  58 turn, positive angle (dog, seed host, message 262); cook "too hot" pop-up
    ANIM_TURN_B,           //  59 turn, negative angle (dog, seed host); cook "too cold" pop-up
    ANIM_GAME_060,         //  60 (unused)
    ANIM_GAME_061,         //  61 (unused)
    ANIM_GAME_062,         //  62 (unused)
    ANIM_GAME_063,         //  63 (unused)
    ANIM_SIT_DOWN,         //  64 character sits down
    ANIM_SEATED,           //  65 character seated loop
    ANIM_VICTORY,          //  66 victory wait (dog, racers)
    ANIM_VICTORY_LOOP,     //  67 AI racer: queued after victory wait
    ANIM_DEFEAT,           //  68 defeat wait (dog, racers)
    ANIM_GAME_069,         //  69 (unused)
    ANIM_GAME_070,         //  70 (unused)
    ANIM_GAME_071,         //  71 (unused)
    ANIM_GAME_072,         //  72 (unused)
    ANIM_GAME_073,         //  73 (unused)
    ANIM_GAME_074,         //  74 (unused)
    ANIM_GAME_075,         //  75 (unused)
    ANIM_GAME_076,         //  76 (unused)
    ANIM_GAME_077,         //  77 (unused)
    ANIM_GAME_078,         //  78 (unused)
    ANIM_GAME_079,         //  79 (unused)
    ANIM_GAME_080,         //  80 (unused)
    ANIM_GAME_081,         //  81 (unused)
    ANIM_GAME_082,         //  82 (unused)
    ANIM_GAME_083,         //  83 (unused)
    ANIM_GAME_084,         //  84 (unused)
    ANIM_GAME_085,         //  85 (unused)
    ANIM_GAME_086,         //  86 (unused)
    ANIM_GAME_087,         //  87 (unused)
    ANIM_GAME_088,         //  88 (unused)
    ANIM_GAME_089,         //  89 (unused)
    ANIM_GAME_090,         //  90 (unused)
    ANIM_GAME_091,         //  91 (unused)
    ANIM_GAME_092,         //  92 (unused)
    ANIM_GAME_093,         //  93 (unused)
    ANIM_GAME_094,         //  94 (unused)
    ANIM_GAME_095,         //  95 (unused)
    ANIM_GAME_096,         //  96 (unused)
    ANIM_GAME_097,         //  97 (unused)
    ANIM_GAME_098,         //  98 (unused)
    ANIM_GAME_099,         //  99 (unused)
    ANIM_GAME_100,         // 100 (unused)
    ANIM_GAME_101,         // 101 (unused)
    ANIM_GAME_102,         // 102 (unused)
    ANIM_GAME_103,         // 103 (unused)
    ANIM_GAME_104,         // 104 (unused)
    ANIM_GAME_105,         // 105 (unused)
    ANIM_GAME_106,         // 106 (unused)
    ANIM_GAME_107,         // 107 (unused)
    ANIM_GAME_108,         // 108 (unused)
    ANIM_GAME_109,         // 109 (unused)
    ANIM_GAME_110,         // 110 (unused)
    ANIM_GAME_111,         // 111 (unused)
    ANIM_GAME_112,         // 112 (unused)
    ANIM_GAME_113,         // 113 (unused)
    ANIM_GAME_114,         // 114 (unused)
    ANIM_GAME_115,         // 115 (unused)
    ANIM_GAME_116,         // 116 (unused)
    ANIM_GAME_117,         // 117 (unused)
    ANIM_GAME_118,         // 118 (unused)
    ANIM_GAME_119,         // 119 (unused)
    ANIM_GAME_120,         // 120 (unused)
    ANIM_GAME_121,         // 121 (unused)
    ANIM_GAME_122,         // 122 (unused)
    ANIM_FLOWER_GROW,      // 123 seed flower grows (check tour)
    ANIM_DIG_START,        // 124 dog dig start (message 295 after)
    ANIM_DIG_LOOP,         // 125 dog dig loop (message 296); clod last shake
    ANIM_DIG_END,          // 126 dog dig end (message 297)
    ANIM_TALK,             // 127 seed host talk (message 298); cook order bubble open, glass empty
    ANIM_CLOSE,            // 128 cook order bubble close
    ANIM_CHECK,            // 129 seed host check (message 299)
    ANIM_TAKE,             // 130 dog take seed / pluck flower (message 301)
    ANIM_PLANT,            // 131 dog plant (message 302); base of the HUD step block (131 + n)
    ANIM_HUD_STEP_00,      // 132 HUD step 0: balloon lost icon (1 escaped); music miss icon (0 misses); crop flower counter (0 flowers); smell HUD cake shown; seed colour 0 show; cook icon kind 0 x1; cook glass 1
    ANIM_HUD_STEP_01,      // 133 HUD step 1: balloon lost icon (2 escaped); music miss icon (1 misses); crop flower counter (1 flowers); smell HUD cake spot 0; cook icon kind 0 x2; cook glass 2
    ANIM_HUD_STEP_02,      // 134 HUD step 2: balloon lost icon (3 escaped); music miss icon (2 misses); crop flower counter (2 flowers); smell HUD cake spot 1; seed colour 0 hide (message 306/307 after); cook icon kind 0 x3; cook glass 3
    ANIM_HUD_STEP_03,      // 135 HUD step 3: balloon lost icon (4 escaped); music miss icon (3 misses); crop flower counter (3 flowers); smell HUD cake spot 2; seed colour 1 show; cook icon kind 1 x1; cook glass 4
    ANIM_HUD_STEP_04,      // 136 HUD step 4: balloon lost icon (5 escaped); music miss icon (4 misses); crop flower counter (4 flowers); smell HUD cake spot 3; cook icon kind 1 x2; cook glass 5
    ANIM_HUD_STEP_05,      // 137 HUD step 5: balloon lost icon (6 escaped); music miss icon (5 misses); crop flower counter (5 flowers); smell HUD cake spot 4; seed colour 1 hide (message 306/307 after); cook icon kind 1 x3; cook glass 6
    ANIM_HUD_STEP_06,      // 138 HUD step 6: crop flower counter (6 flowers); smell HUD cake spot 5; seed colour 2 show; cook icon kind 2 x1; cook glass 7
    ANIM_HUD_STEP_07,      // 139 HUD step 7: crop flower counter (7 flowers); smell HUD cake spot 6; cook icon kind 2 x2; cook glass 8
    ANIM_HUD_STEP_08,      // 140 HUD step 8: crop flower counter (8 flowers); seed colour 2 hide (message 306/307 after); cook icon kind 2 x3; cook glass 9
    ANIM_HUD_STEP_09,      // 141 HUD step 9: crop flower counter (9 flowers); seed colour 3 show; cook icon kind 3 x1; cook glass 10
    ANIM_HUD_STEP_10,      // 142 HUD step 10: crop flower counter (10 flowers); cook icon kind 3 x2; cook glass 11
    ANIM_HUD_STEP_11,      // 143 HUD step 11: crop flower counter (11 flowers); seed colour 3 hide (message 306/307 after); cook icon kind 3 x3; cook glass 12
    ANIM_HUD_STEP_12,      // 144 HUD step 12: crop flower counter (12 flowers); cook icon kind 4 x1; cook glass 13
    ANIM_HUD_STEP_13,      // 145 HUD step 13: crop flower counter (13 flowers); cook icon kind 4 x2; cook glass 14
    ANIM_HUD_STEP_14,      // 146 HUD step 14: crop flower counter (14 flowers); cook icon kind 4 x3; cook glass 15
    ANIM_HUD_STEP_15,      // 147 HUD step 15: crop flower counter (15 flowers); cook icon kind 5 x1; cook glass 16
    ANIM_HUD_STEP_16,      // 148 HUD step 16: crop flower counter (16 flowers); cook icon kind 5 x2; cook glass 17
    ANIM_HUD_STEP_17,      // 149 HUD step 17: crop flower counter (17 flowers); cook icon kind 5 x3; cook glass 18
    ANIM_HUD_STEP_18,      // 150 HUD step 18: crop flower counter (18 flowers); cook icon kind 6 x1; cook glass 19
    ANIM_HUD_STEP_19,      // 151 HUD step 19: crop flower counter (19 flowers); cook icon kind 6 x2; cook glass 20
    ANIM_HUD_STEP_20,      // 152 HUD step 20: crop flower counter (20 flowers); cook icon kind 6 x3; cook glass 21
    ANIM_HUD_STEP_21,      // 153 HUD step 21: cook icon kind 7 x1; cook glass 22
    ANIM_HUD_STEP_22,      // 154 HUD step 22: cook icon kind 7 x2; cook glass 23
    ANIM_HUD_STEP_23,      // 155 HUD step 23: cook icon kind 7 x3; cook glass 24
    ANIM_CAKE_0,           // 156 baking cake: raw
    ANIM_CAKE_RISE_1,      // 157 baking cake: rise 0->1
    ANIM_CAKE_RISE_2,      // 158 baking cake: rise 1->2
    ANIM_CAKE_RISE_3,      // 159 baking cake: rise 2->3
    ANIM_CAKE_BURNT,       // 160 baking cake: burnt
    ANIM_CAKE_FALL_3,      // 161 baking cake: fall 3->2
    ANIM_CAKE_FALL_2,      // 162 baking cake: fall 2->1
    ANIM_CAKE_FALL_1,      // 163 baking cake: fall 1->0
    ANIM_OVEN_BURN,        // 164 oven: cake burns (message 216 after)
    ANIM_FLOWER_PHASE_1,   // 165 crop flower phase 1
    ANIM_FLOWER_PHASE_2,   // 166 crop flower phase 2
    ANIM_FLOWER_PHASE_3,   // 167 crop flower phase 3
    ANIM_GAME_168,         // 168 (unused)
    ANIM_PETAL_LAND_0,     // 169 worm flower petal 0: worm lands / is shot there
    ANIM_PETAL_LAND_1,     // 170 worm flower petal 1: worm lands / is shot there
    ANIM_PETAL_LAND_2,     // 171 worm flower petal 2: worm lands / is shot there
    ANIM_PETAL_LAND_3,     // 172 worm flower petal 3: worm lands / is shot there
    ANIM_PETAL_ARRIVE_0,   // 173 worm flower petal 0: climbing worm arrives
    ANIM_PETAL_ARRIVE_1,   // 174 worm flower petal 1: climbing worm arrives
    ANIM_PETAL_ARRIVE_2,   // 175 worm flower petal 2: climbing worm arrives
    ANIM_PETAL_ARRIVE_3,   // 176 worm flower petal 3: climbing worm arrives
    ANIM_PETAL_HOP_0,      // 177 worm flower petal 0: worm hops onto it
    ANIM_PETAL_HOP_1,      // 178 worm flower petal 1: worm hops onto it
    ANIM_PETAL_HOP_2,      // 179 worm flower petal 2: worm hops onto it
    ANIM_PETAL_HOP_3,      // 180 worm flower petal 3: worm hops onto it
    ANIM_WORM_WALK,        // 181 worm walking (Start)
    ANIM_WORM_CLIMB_START, // 182 worm climb start (message 324)
    ANIM_WORM_CLIMB,       // 183 worm climbing
    ANIM_WORM_EAT,         // 184 worm eating
    ANIM_WORM_DROP,        // 185 worm dropping
    ANIM_WORM_LAND,        // 186 worm landing after a drop (message 326)
    ANIM_WORM_ARRIVE,      // 187 worm arriving at the top (message 326)
    ANIM_WORM_HOP_PREV,    // 188 worm hop to the previous petal (message 327)
    ANIM_WORM_HOP_NEXT,    // 189 worm hop to the next petal (message 327)
    ANIM_WORM_SWITCH,      // 190 worm petal finished / no free neighbour (message 325 or 327)
    ANIM_WORM_FALL,        // 191 worm falling cycle
    ANIM_WORM_HIT,         // 192 worm hit (message 329)
    ANIM_BALLOON_WOUNDED,  // 193 purple balloon wounded
    ANIM_BALLOON_BURST,    // 194 balloon burst
    ANIM_GAME_195,         // 195 (unused)
    ANIM_BALLOON_FLY,      // 196 balloon launched / flying
    ANIM_BOX_CLOSED,       // 197 balloon box closed
    ANIM_BOX_OPEN,         // 198 balloon box opening
    ANIM_BOX_CLOSE,        // 199 balloon box closing
    ANIM_GAME_200,         // 200 (unused)
    ANIM_GAME_201,         // 201 (unused)
    ANIM_CRY_A,            // 202 balloon host cry / reaction, target > 0 (message 112)
    ANIM_CRY_B,            // 203 balloon host cry / reaction, target <= 0 (message 112)
    ANIM_SEARCH_FAIL,      // 204 interactive object: search failure / rest
    ANIM_SEARCH_1,         // 205 interactive object: search progress, first third
    ANIM_SEARCH_2,         // 206 interactive object: search progress, second third
    ANIM_SEARCH_3,         // 207 interactive object: search progress, last third
    ANIM_GAME_208,         // 208 (unused)
    ANIM_GAME_209,         // 209 (unused)
    ANIM_SEARCH_SUCCESS,   // 210 interactive object: search success (message 209)
    ANIM_EMPTIED,          // 211 interactive object: emptied pose
    ANIM_MOOD_NEUTRAL,     // 212 mood 1 (neutral)
    ANIM_MOOD_HAPPY,       // 213 mood 3 (happy)
    ANIM_MOOD_SAD,         // 214 mood 2 (sad)
    ANIM_NOTE,             // 215 music note assigned
    ANIM_NOTE_HIT,         // 216 music note hit
    ANIM_GAME_217,         // 217 (unused)
    ANIM_NOTE_MISSED,      // 218 music note missed / broken
    ANIM_MUSICIAN_JOIN,    // 219 musician joins the band
    ANIM_GAME_220,         // 220 (unused)
    ANIM_BAR_COUNT_0,      // 221 main bar icon Keys/Presents/Gears = 0; book game gain count 0
    ANIM_BAR_COUNT_1,      // 222 main bar icon Keys/Presents/Gears = 1; book game gain count 1
    ANIM_BAR_COUNT_2,      // 223 main bar icon Keys/Presents/Gears = 2; book game gain count 2
    ANIM_BAR_COUNT_3,      // 224 main bar icon Keys/Presents/Gears = 3; book game gain count 3
    ANIM_BAR_COUNT_4,      // 225 book game gain count 4
    ANIM_GAIN_COUNT_0,     // 226 gain icon base (count 0, not reached)
    ANIM_GAIN_COUNT_1,     // 227 gain icon, new count 1 (gear, present, key); book game item 1 found
    ANIM_GAIN_COUNT_2,     // 228 gain icon, new count 2 (gear, present, key); book game item 2 found
    ANIM_GAIN_COUNT_3,     // 229 gain icon, new count 3 (gear, present, key); book game item 3 found
    ANIM_GAIN_COUNT_4,     // 230 book game item 4 found
    ANIM_GAIN_COUNT_5,     // 231 book game item 5 found
    ANIM_GAME_232,         // 232 (unused)
    ANIM_GAME_233,         // 233 (unused)
    ANIM_STAR_GAUGE,       // 234 star gauge (time frozen at the star fraction)
    ANIM_STAR_READY,       // 235 star ready (game icon)
    ANIM_PANEL_OPEN,       // 236 map / album panel opens
    ANIM_PANEL_CLOSE,      // 237 map / album panel closes
    ANIM_GAME_238,         // 238 (unused)
    ANIM_POPUP,            // 239 gain pop-up; book game item shown (messages 121 / 312 after)
    ANIM_TIMER,            // 240 timer gauge (party, book game, balloon and worm heat gauges)
    ANIM_GAME_241,         // 241 (unused)
    ANIM_GIFT_SHOW,        // 242 guide's gift object shown
    ANIM_SPIRAL,           // 243 balloon stage spiral (message 349 after)
    ANIM_HINT_TWIST_RIGHT, // 244 remote hint "HUD_WiiMOV_TwistDroit"; cook "too cold" remote hint
    ANIM_HINT_TWIST_LEFT,  // 245 remote hint "HUD_WiiMOV_TwistGauche"; cook "too hot" remote hint
    ANIM_HINT_LEFT_RIGHT,  // 246 remote hint "HUD_WiiMOV_GaucheDroite"; seed clod "HShake" hint; race "ACTION_ICON" icon 1
    ANIM_HINT_UP,          // 247 remote hint "HUD_WiiMOV_Haut"
    ANIM_HINT_RIGHT,       // 248 remote hint "HUD_WiiMOV_Droite"
    ANIM_HINT_LEFT,        // 249 remote hint "HUD_WiiMOV_Gauche"
    ANIM_HINT_ROTATE,      // 250 remote hint "HUD_WiiMOV_RotationAxe"
    ANIM_HINT_UP_DOWN,     // 251 remote hint "HUD_WiiMOV_HautBas"; seed clod "VShake" hint
    ANIM_HINT_DOWN,        // 252 remote hint "HUD_WiiMOV_Bas"
    ANIM_APPEAR,           // 253 hide-and-seek: found character appears (message 336 after)
    ANIM_GAME_254,         // 254 (unused)
    ANIM_BAR_SHOW,         // 255 gift text bar and background shown; book-game guide appears (message 310)
    ANIM_BAR_HIDE,         // 256 gift text bar and background closing
    ANIM_GUIDE_EXPLAIN_2,  // 257 guide: second explanation animation (after 289 / 291)
    ANIM_GUIDE_EXPLAIN,    // 258 guide: first explanation / gift animation
    ANIM_FOUND_NEW,        // 259 hide-and-seek HUD: character just found
    ANIM_FOUND,            // 260 hide-and-seek HUD: character found
    ANIM_SLIDE_NEXT,       // 261 bonus gallery slider: next
    ANIM_SLIDE_PREV,       // 262 bonus gallery slider: previous
    ANIM_CHECK_OBJECT,     // 263 dog checks an object (message 353 after)
    ANIM_CLICK_SELF,       // 264 dog clicked on itself (message 209 after)
    ANIM_GUIDE_SPEAK,      // 265 book-game guide speaking
    ANIM_GUIDE_LEAVE,      // 266 guide leaving (book game; gift scene end)
    ANIM_ICON_HIT,         // 267 music gesture icon hit
    ANIM_FACE_0,           // 268 music "HUD_FACES" initial
    ANIM_FACE_1,           // 269 music "HUD_FACES" after musician 0 joined
    ANIM_FACE_2,           // 270 music "HUD_FACES" after musician 1 joined
    ANIM_FACE_3,           // 271 music "HUD_FACES" after musician 2 joined
    ANIM_DETECTOR_PULSE,   // 272 treasure detector pulse
};
