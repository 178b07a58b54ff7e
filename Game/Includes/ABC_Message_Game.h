// ABC_Message_Game: the game's agent message ids, continuing the engine's (98 on). Its
// first word is one without blanks: the reader skips it (it holds "="), the compiler starts
// the game's numbers after the engine's last. Unused numbers keep a filler name.
// The symbol reader numbers the same words: one enumerator per word with its comma, no
// initialiser, a blank before every comment, braces on lines of their own.
#pragma once
#include "ABC_Message_Engine.h"

enum ABC_Message_Game
{
    MSG_GAME_BASE=MSG_GAME_RESET, // the engine's last; not a symbol of its own
    MSG_GAME_098,              //  98 (unused)
    MSG_GAME_099,              //  99 (unused)
    MSG_GAME_100,              // 100 (unused)
    MSG_GAME_101,              // 101 (unused)
    MSG_ACTION_UP,             // 102 action button (A) released
    MSG_ACTION_DOWN,           // 103 action button (A) pressed: player action, race jump, worm shot
    MSG_GAME_104,              // 104 (unused)
    MSG_GAME_105,              // 105 (unused)
    MSG_GAME_106,              // 106 (unused)
    MSG_GAME_107,              // 107 (unused)
    MSG_PLAYER_IN,             // 108 player entered a volume (player/racer collision in-message; teleport PlayerIn)
    MSG_PLAYER_OUT,            // 109 player left a volume (collision out-message)
    MSG_SHADOW_PATCH,          // 110 old man: shadow patch (to itself)
    MSG_GAME_111,              // 111 (unused)
    MSG_HOST_ANIM_END,         // 112 balloon host: end of cry / reaction animation (AnimEnd)
    MSG_GAME_113,              // 113 (unused)
    MSG_GAME_114,              // 114 (unused)
    MSG_GAME_115,              // 115 (unused)
    MSG_GAME_116,              // 116 (unused)
    MSG_GAME_117,              // 117 (unused)
    MSG_BALLOON_HIT,           // 118 balloon mover hit message (victim and thrower, SetHitMessages(118, 118)); no receiver behaviour
    MSG_GAME_119,              // 119 (unused)
    MSG_GAME_120,              // 120 (unused)
    MSG_GAIN_POPUP_END,        // 121 end of the gain pop-up animation (ObjectAcquired)
    MSG_GAME_122,              // 122 (unused)
    MSG_GAME_123,              // 123 (unused)
    MSG_GAME_124,              // 124 (unused)
    MSG_GAME_125,              // 125 (unused)
    MSG_GAME_126,              // 126 (unused)
    MSG_GAME_127,              // 127 (unused)
    MSG_GAME_128,              // 128 (unused)
    MSG_GAME_129,              // 129 (unused)
    MSG_GAME_130,              // 130 (unused)
    MSG_GAME_131,              // 131 (unused)
    MSG_GAME_132,              // 132 (unused)
    RAMDON_SND,                // 133 note-track message, no parameter; no receiver yet
    MSG_LAUNCH_LEVEL,          // 134 level agent: launch level (param 1.0 = fade first)
    MSG_RTC_DELAY_START,       // 135 level agent: start the next cut-scene (to itself)
    MSG_RTC_DYN_LOAD,          // 136 level agent: cut-scene big file loaded or failed
    MSG_RTC_WAIT_AT_END,       // 137 cut-scene agent holds at its end (to level agent)
    MSG_RTC_WAITED_END,        // 138 level agent to cut-scene agent: end the hold and finish
    MSG_GAME_139,              // 139 (unused)
    MSG_GAME_140,              // 140 (unused)
    MSG_TEST2,                 // 141 note-track message, no parameter; no receiver yet
    MSG_START_LEVEL,           // 142 train journey ended: start the destination level (StartLevel / TrainTravelEnded)
    MSG_GAME_143,              // 143 (unused)
    MSG_GAME_144,              // 144 (unused)
    MSG_GAME_145,              // 145 (unused)
    MSG_LAND_END,              // 146 racer: end of landing animation
    MSG_GAME_147,              // 147 (unused)
    MSG_GAME_148,              // 148 (unused)
    MSG_LONG_WAIT_END,         // 149 dog: end of long-wait animation
    MSG_GAME_150,              // 150 (unused)
    MSG_GAME_151,              // 151 (unused)
    MSG_GAME_152,              // 152 (unused)
    MSG_DEATH_FALL_START,      // 153 note-track message, no parameter; no receiver yet
    MSG_GAME_154,              // 154 (unused)
    MSG_MEMBER_CONTACT,        // 155 game member collision contact message (active and passive)
    MSG_VIB,                   // 156 note-track message: vibration (param = integer, name = first argument); no receiver yet
    MSG_GAME_157,              // 157 (unused)
    MSG_GAME_158,              // 158 (unused)
    MSG_GAME_159,              // 159 (unused)
    MSG_GAME_160,              // 160 (unused)
    MSG_FADE_END,              // 161 fade ended (param = fade id) to level agent
    MSG_CAMERA_CHANGE_POS,     // 162 camera position request (param = station / direction)
    MSG_GAME_163,              // 163 (unused)
    MSG_CROP_ON,               // 164 letterbox on (cut-scene "crop", not the crop game)
    MSG_CROP_OFF,              // 165 letterbox off
    MSG_GAME_166,              // 166 (unused)
    MSG_FADE_OUT,              // 167 fade out (param = integer)
    MSG_FADE_IN,               // 168 fade in (param = integer)
    MSG_BLUR_ON,               // 169 blur on (param = value x 100); no receiver yet
    MSG_BLUR_OFF,              // 170 blur off; no receiver yet
    MSG_GAME_171,              // 171 (unused)
    MSG_HIDE_PLAYER,           // 172 note-track message; no receiver yet
    MSG_HIDE,                  // 173 hide the node (cut-scene node track)
    MSG_UNHIDE,                // 174 show the node (cut-scene node track)
    MSG_CAMERA_MOVE_END,       // 175 end of a camera move (to first camera agent and logic agent)
    MSG_GAME_176,              // 176 (unused)
    MSG_BIGFILE_LOADED,        // 177 background big file loaded (to level agent and logic agent)
    MSG_GAME_178,              // 178 (unused)
    MSG_GAME_179,              // 179 (unused)
    MSG_PLAYER_MENU,           // 180 pause / menu request (B button, button index 1, in the player and race-player contexts; the racer ignores it)
    MSG_GAME_181,              // 181 (unused)
    MSG_RACE_COUNTDOWN_STEP,   // 182 race: count-down step (timed to itself)
    MSG_RACE_START,            // 183 race: start signal (mask 15)
    MSG_GAME_184,              // 184 (unused)
    MSG_GAME_185,              // 185 (unused)
    MSG_GAME_186,              // 186 (unused)
    MSG_GAME_187,              // 187 (unused)
    MSG_GAME_188,              // 188 (unused)
    MSG_GAME_189,              // 189 (unused)
    MSG_GAME_190,              // 190 (unused)
    MSG_GAME_191,              // 191 (unused)
    MSG_GAME_192,              // 192 (unused)
    MSG_GAME_193,              // 193 (unused)
    MSG_GAME_194,              // 194 (unused)
    MSG_GAME_195,              // 195 (unused)
    MSG_GAME_196,              // 196 (unused)
    MSG_COLLIDE_OFF,           // 197 note-track message; no receiver yet
    MSG_SHADOW_ON,             // 198 note-track message; no receiver yet
    MSG_SHADOW_OFF,            // 199 note-track message; no receiver yet
    MSG_MAP_OPEN,              // 200 map opened (MapOpen); also collectable kind 0 (200 + k) to the collecting agent
    MSG_MAP_CLOSED,            // 201 map closed (MapClosed)
    MSG_STAR_READY,            // 202 star ready (StarReady)
    MSG_OBJECT_ACQUIRED_END,   // 203 end of acquired-object display (EndObjectAcquired)
    MSG_ALBUM_OPEN,            // 204 album opened (AlbumOpen)
    MSG_ALBUM_CLOSED,          // 205 album closed (AlbumClosed)
    MSG_GAME_206,              // 206 (unused)
    MSG_COLLECT,               // 207 collect request from the collecting agent to the touched agent (race bonus Collected)
    MSG_GAME_208,              // 208 (unused)
    MSG_ANIM_END,              // 209 end of an animation started with a message (click on itself, search success, bonus slider)
    MSG_PARTY_DELAY_END,       // 210 hide-and-seek: party won after 3 s (DelayEnd)
    MSG_BONUS_HIDE,            // 211 race: hide the group's bonus (param = group)
    MSG_BONUS_SHOW,            // 212 race: show a random bonus of the group (param = group)
    MSG_RACE_COUNTDOWN_TICK,   // 213 race: count-down tick (mask 15)
    MSG_RACE_LAP,              // 214 race: player finished a lap other than the last (mask 15)
    MSG_VICTORY_END,           // 215 victory speech ended (VictoryEnd: cook win, crop stop spawning, seed next turn)
    MSG_DEFEAT_END,            // 216 defeat (DefeatEnd); cake burnt
    MSG_GAME_217,              // 217 (unused)
    MSG_DIE,                   // 218 balloon / worm: die (mover to agent)
    MSG_WORM_START,            // 219 worm: start (walking animation)
    MSG_LIFE_END,              // 220 object lifetime ended: crop flower wilted (param = slot); mover EndLiveTimeObject
    MSG_GAME_221,              // 221 (unused)
    MSG_BONUS_END,             // 222 race: bonus end (timed to racer)
    MSG_GAME_223,              // 223 (unused)
    MSG_REGISTER,              // 224 register with the game logic (mask 15 at PrepareGame)
    MSG_RUN_MOVEMENT,          // 225 race: left-right movement recognised
    MSG_GAME_226,              // 226 (unused)
    MSG_GAME_227,              // 227 (unused)
    MSG_GAME_228,              // 228 (unused)
    MSG_GAME_229,              // 229 (unused)
    MSG_GAME_230,              // 230 (unused)
    MSG_GAME_231,              // 231 (unused)
    MSG_GAME_232,              // 232 (unused)
    MSG_GAME_233,              // 233 (unused)
    MSG_GAME_234,              // 234 (unused)
    MSG_GAME_235,              // 235 (unused)
    MSG_GAME_236,              // 236 (unused)
    MSG_GAME_237,              // 237 (unused)
    MSG_GAME_238,              // 238 (unused)
    MSG_GAME_239,              // 239 (unused)
    MSG_GAME_240,              // 240 (unused)
    MSG_GAME_241,              // 241 (unused)
    MSG_GAME_242,              // 242 (unused)
    MSG_GAME_243,              // 243 (unused)
    MSG_GAME_244,              // 244 (unused)
    MSG_GAME_245,              // 245 (unused)
    MSG_GAME_246,              // 246 (unused)
    MSG_GAME_247,              // 247 (unused)
    MSG_GAME_248,              // 248 (unused)
    MSG_GAME_249,              // 249 (unused)
    MSG_GAME_250,              // 250 (unused)
    MSG_FIRE,                  // 251 worm: shot (Fired also answers 103 and 314); no sender yet
    MSG_GAME_252,              // 252 (unused)
    MSG_GAME_253,              // 253 (unused)
    MSG_GAME_254,              // 254 (unused)
    MSG_GAME_255,              // 255 (unused)
    MSG_GAME_256,              // 256 (unused)
    MSG_GAME_257,              // 257 (unused)
    MSG_GAME_258,              // 258 (unused)
    MSG_GAME_259,              // 259 (unused)
    MSG_CURSOR_HOVER,          // 260 cursor enters an interactive HUD element (sender = element)
    MSG_CURSOR_LEAVE,          // 261 cursor leaves an interactive HUD element
    MSG_TURN_ANIM_END,         // 262 seed host: end of turn animation (EndBaseAnim)
    MSG_GAME_263,              // 263 (unused)
    MSG_SMELL_VALIDATE,        // 264 smell game: cake validated, win (OnValidateCake)
    MSG_SMELL_DISAPPEAR,       // 265 smell game: smell lost, loss (OnDisappear)
    MSG_SMELL_WARNING,         // 266 smell game: warning speech (OnWarning)
    MSG_SMELL_INDICATED,       // 267 smell game: indicator fades out (OnIndicated)
    MSG_GAME_268,              // 268 (unused)
    MSG_JUMP_START,            // 269 race: jump started (to own agent; nobody answers)
    MSG_GAME_270,              // 270 (unused)
    MSG_FALL_END,              // 271 racer: end of fall animation
    MSG_BONUS_TAKEN_END,       // 272 racer: end of bonus-taken animation
    MSG_BONUS_END_ANIM_END,    // 273 racer: end of bonus-end animation
    MSG_OBSTACLE_CONTACT,      // 274 race obstacle contact (hedge, mud)
    MSG_GAME_275,              // 275 (unused)
    MSG_SOUND_END,             // 276 end of the current sound (OnSoundEnd, no action)
    MSG_GAME_277,              // 277 (unused)
    MSG_TIMER_END,             // 278 timer end (search games, party); also crop flower became unpickable
    MSG_TIMER_NEARLY_END,      // 279 party: timer nearly ended (60 s left)
    MSG_TIMER_WARNING_30,      // 280 search game: timer warning (30 s left)
    MSG_TIMER_WARNING_10,      // 281 search game: timer warning (10 s left)
    MSG_TIMER_WARNING_05,      // 282 search game: timer warning (5 s left)
    MSG_HELP_END,              // 283 explanation / intro speech ended (HelpEnd, IntroEnd)
    MSG_SPEAK_END,             // 284 speech ended (hub guide explanation; balloon host line)
    MSG_SEQUENCE_NEXT,         // 285 next item of a sequence: level music (NextMusic), logic-agent sound sequence (OnSequenceSoundEnd)
    MSG_RACE_EXIT,             // 286 race: end the game (param 1.0 won, 0.0 lost)
    MSG_RACE_END,              // 287 race: a racer finished the race (mask 15); balloon WaitForEnd (never runs)
    MSG_JINGLE_END,            // 288 end of the result jingle
    MSG_EXPLAIN_ADD_ANIM,      // 289 guide explanation: switch animation
    MSG_EXPLAIN_END,           // 290 guide explanation: queue the sounds again
    MSG_GIFT_EXPLAIN_ADD_ANIM, // 291 guide gift scene: switch animation
    MSG_GIFT_EXPLAIN_END,      // 292 guide gift scene ended
    MSG_GAME_293,              // 293 (unused)
    TEXTCOLOR,                 // 294 text colour of a HUD agent (0xRRGGBB); note-track name matched ignoring case
    MSG_DIG_BEGIN_END,         // 295 seed: end of dig start animation
    MSG_DIG_LOOP_END,          // 296 seed: end of one dig loop
    MSG_DIG_END,               // 297 seed: end of dig end animation
    MSG_TALK_ANIM_END,         // 298 seed host: end of talk animation
    MSG_CHECK_ANIM_END,        // 299 seed host: end of check animation
    MSG_TURN_END,              // 300 seed host: end of turn (EndTurnAnim); also cook closes the temperature pop-up
    MSG_TAKE_SEED_END,         // 301 end of the take-seed / pluck animation (EndTakeSeedAnim)
    MSG_DROP_SEED_END,         // 302 seed: end of planting (EndDropSeedAnim)
    MSG_WALK_END,              // 303 seed host: end of walk
    MSG_SPLINE_END,            // 304 seed host: end of spline (stop)
    MSG_COOK_ANIM,             // 305 baking cake: next animation step (OnCookAnim)
    MSG_HIDE_HUD_BUBBLE,       // 306 seed: hide the clod bubbles
    MSG_HIDE_HUD_SEED,         // 307 seed: hide the seed colour element
    MSG_CHECK_END,             // 308 check speech ended (CheckEnd: cook, seed)
    MSG_SPEECH_END,            // 309 speech ended (party loss line, search-game guide, music loss line)
    MSG_GUIDE_APPEAR_END,      // 310 search game: guide appearance ended
    MSG_GUIDE_LEAVE_END,       // 311 search game: guide leave ended
    MSG_GAIN_END,              // 312 search game: item animation ended (GainEnd); also worm flower eaten, game lost
    MSG_SAVE_NOTICE_END,       // 313 end of the saving notice (timed 5 s)
    MSG_CURSOR_A_DOWN,         // 314 cursor context: A pressed
    MSG_CURSOR_B_DOWN,         // 315 cursor context: B pressed
    MSG_CURSOR_A_UP,           // 316 cursor context: A released
    MSG_CURSOR_B_UP,           // 317 cursor context: B released
    MSG_GAME_318,              // 318 (unused)
    MSG_GAME_319,              // 319 (unused)
    MSG_GAME_320,              // 320 (unused)
    MSG_GAME_321,              // 321 (unused)
    MSG_PETAL_LAND,            // 322 worm flower: worm landed on / shot on petal (param = petal)
    MSG_PETAL_ARRIVE,          // 323 worm flower: climbing worm arrived on petal
    MSG_CLIMB_READY,           // 324 worm: end of climb-start animation (ClimbReady)
    MSG_SWITCH_READY,          // 325 worm: end of petal-finished animation (SwitchReady)
    MSG_EAT_READY,             // 326 worm: end of landing / arrival animation (EatReady)
    MSG_HOP_END,               // 327 worm: end of hop animation (EndJump)
    MSG_PETAL_HOP,             // 328 worm flower: worm hopped onto petal
    MSG_HIT_CYCLE,             // 329 worm: end of hit animation (HitCycle)
    MSG_BOX_OPENED,            // 330 balloon: a box opened one second ago (CryColimar1)
    MSG_BALLOON_ESCAPED,       // 331 balloon: a balloon escaped one second ago (CryColimar2)
    MSG_GAME_332,              // 332 (unused)
    MSG_GAME_333,              // 333 (unused)
    MSG_SPEAKER,               // 334 speaker message to the node agent when a sequence line starts (param = start value, e.g. 334)
    MSG_SHOOT_END,             // 335 shot animation of the cursor ended (EndShoot)
    MSG_MOVEMENT_1,            // 336 gesture message 1: recorder "LEFT", tester, seed "HShake", music "UpMove"; also party SpawnEnd
    MSG_MOVEMENT_2,            // 337 gesture message 2: recorder "RIGHT", seed "VShake", music "DownMove"
    MSG_MOVEMENT_3,            // 338 gesture message 3: recorder "UP", music "LeftMove"
    MSG_MOVEMENT_4,            // 339 gesture message 4: recorder "DOWN", music "RightMove"
    MSG_MOVEMENT_5,            // 340 gesture recorder: "LU"
    MSG_MOVEMENT_6,            // 341 gesture recorder: "LD"
    MSG_MOVEMENT_7,            // 342 gesture recorder: "RU"
    MSG_MOVEMENT_8,            // 343 gesture recorder: "RD"
    MSG_MOVEMENT_TEST,         // 344 gesture recorder: "TEST" movement
    MSG_MOVEMENT,              // 345 remote gesture recognised (to logic agent)
    MSG_MOVEMENT_TIMEOUT,      // 346 gesture time-out (hub; seed dig time limit)
    MSG_NO_MOVEMENT,           // 347 no-movement time-out (interactive object; seed shake pause)
    MSG_STAGE_START,           // 348 balloon: next stage start
    MSG_STAGE_END,             // 349 balloon: next stage end (spiral animation ended)
    MSG_DETECTOR_PULSE,        // 350 treasure detector pulse
    MSG_IO_REGISTERED,         // 351 first interactive object registered (IORegistered)
    MSG_CHECK_OBJECT,          // 352 dog: check an object (PlayerCheckObject)
    MSG_CHECK_OBJECT_END,      // 353 dog: end of object check
};
