// ABC_Message_Engine: the engine's agent message ids 0 to 97, numbered by their order here;
// the game's ids continue in ABC_Message_Game.h. Unused numbers keep a filler name.
// The symbol reader numbers the same words: one enumerator per word with its comma, no
// initialiser, a blank before every comment, braces on lines of their own.
#pragma once

enum ABC_Message_Engine
{
    MSG_NONE,                   //   0 "no message": id 0 means none everywhere (sequence steps, input contexts, volume and hit messages); the player mover sends 0 for an unrecognised collectable and the race mover answers every collect with 0
    MSG_ENGINE_001,             //   1 (unused)
    MSG_ENGINE_002,             //   2 (unused)
    MSG_ENGINE_003,             //   3 (unused)
    MSG_ENGINE_004,             //   4 (unused)
    MSG_BONE_COLLIDE_ON,        //   5 animation message: set collidable flag 0x40000 on the bone (also on the player node when the bone is "Vroot")
    MSG_BONE_COLLIDE_OFF,       //   6 animation message: clear collidable flag 0x40000 on the bone
    MSG_ENGINE_007,             //   7 (unused)
    MSG_ENGINE_008,             //   8 (unused)
    MSG_ENGINE_009,             //   9 (unused)
    MSG_ENGINE_010,             //  10 (unused)
    MSG_ENGINE_011,             //  11 (unused)
    MSG_SECTION_START,          //  12 track message: section (loop) start marker (bone TREE / cut-scene global track)
    MSG_SECTION_END,            //  13 track message: section (loop) end marker, parameter = repetition count
    MSG_SOUND_PLAY,             //  14 track message: play sound (parameter = sound handle word)
    MSG_SOUND_PLAY_TO_MARK,     //  15 track message: play sound, pause the cut-scene, message 37 when the sound ends (sound to mark)
    MSG_SOUND_PLAY_IF_NOT,      //  16 track message: play sound unless already playing for node and bone
    MSG_SOUND_STOP,             //  17 track message: stop sound
    MSG_SOUND_RANDOM,           //  18 track message: play sound with probability 1/2
    MSG_SOUND_STREAM_PLAY,      //  19 track message: play stream file (mode 0); payload carries a file name
    MSG_SOUND_STREAM_LOOP,      //  20 track message: play stream file looped (mode 2); payload carries a file name
    MSG_SOUND_STREAM_STOP,      //  21 track message: stop stream file; payload carries a file name
    MSG_SOUND_RANDOM_SET,       //  22 track message: collect sound; one of the bone's collected sounds plays at random
    MSG_BONE_HIDE,              //  23 animation message: hide bone (clear shown flag 0x2000)
    MSG_BONE_SHOW,              //  24 animation message: show bone (set shown flag 0x2000)
    MSG_MATERIAL_COLOR,         //  25 animation message: skeleton material colour 0xRRGGBB (name = material)
    MSG_ENGINE_026,             //  26 (unused)
    MSG_ENGINE_027,             //  27 (unused)
    MSG_NOTE_SET_ANIM,          //  28 object-carrying track message; world-animation note: play that animation on the node agent's player
    MSG_NOTE_ENABLE,            //  29 world-animation note: enable/disable the node's light, fog, omni or particles (param != 0); cut-scene node track: start/stop the node's world animation
    MSG_NOTE_EMITTER_NODE,      //  30 object-carrying track message; world-animation note: particle emitter node
    MSG_SKEL_CONTACT,           //  31 skeleton body contact (object driver), parameter = contact record index
    MSG_PARTICLES_START,        //  32 animation message: particle effect start (param 0..511, name = particle, nodes)
    MSG_PARTICLES_PAUSE,        //  33 animation message: particle effect pause
    MSG_PARTICLES_STOP,         //  34 animation message: particle effect stop/reset
    MSG_RTC_START,              //  35 cut-scene start (param = viewport; to level agent without param)
    MSG_RTC_END,                //  36 cut-scene end (param = viewport); also "talk ended" from a character
    MSG_RTC_SOUND_TO_MARK,      //  37 cut-scene sound finished: resume and jump to mark (param = mark name bits)
    MSG_RTC_CAMERA,             //  38 cut-scene global track: camera switch
    MSG_RTC_IMAGE,              //  39 cut-scene global track: show image (bitmap handle); object-carrying id
    MSG_RTC_IMAGE_OFF,          //  40 cut-scene global track: image off
    MSG_RTC_LABEL,              //  41 cut-scene global track: mark / label (target of Goto and of 37)
    MSG_RTC_PAUSE,              //  42 cut-scene global track: pause the player
    MSG_RTC_CHOICE,             //  43 track message with four file names; cut-scene choice with up to four answer labels
    MSG_RTC_GOTO,               //  44 cut-scene global track: jump to label
    MSG_RTC_SPEAK_POSE,         //  45 cut-scene node track: speak pose (name = "WAIT_SPEAK", "PRE_WAIT_SPEAK", ...)
    MSG_ENGINE_046,             //  46 (unused)
    MSG_ENGINE_047,             //  47 (unused)
    MSG_ENGINE_048,             //  48 (unused)
    MSG_RTC_BARS_IN,            //  49 cut-scene global track: letterbox bars in
    MSG_RTC_BARS_OUT,           //  50 cut-scene global track: letterbox bars out
    MSG_RTC_BARS_COLOR,         //  51 cut-scene global track: bar colour
    MSG_ENGINE_052,             //  52 (unused)
    MSG_ENGINE_053,             //  53 (unused)
    MSG_RTC_BOUND_STATE,        //  54 cut-scene state to bound agents (1.0 start/continue, 0.0 pause/end)
    MSG_ENGINE_055,             //  55 (unused)
    MSG_ENGINE_056,             //  56 (unused)
    MSG_ENGINE_057,             //  57 (unused)
    MSG_ENGINE_058,             //  58 (unused)
    MSG_VOLUME_ENTER,           //  59 collect sphere entered a trigger volume (default in-message)
    MSG_VOLUME_LEAVE,           //  60 collect sphere left a trigger volume (default out-message)
    MSG_VOLUME_INSIDE,          //  61 collect sphere still inside a trigger volume
    MSG_ENGINE_062,             //  62 (unused)
    MSG_ENGINE_063,             //  63 (unused)
    MSG_CARRY_TAKE,             //  64 carry: carrier picks an object up (to carrier)
    MSG_CARRY_DROP,             //  65 carry: carried object dropped (to carrier)
    MSG_CARRY_TAKEN,            //  66 carry: object is picked up (to carried object)
    MSG_CARRY_HELD,             //  67 carry: object held at the hand (after 0.3 s)
    MSG_THROW_START,            //  68 throwable thrown (starts CheckThrown)
    MSG_THROW_END,              //  69 throw / flight over; mover Abort
    MSG_TARGET_HIT,             //  70 thrown object hit its target (target agent sends); default target message; consumed by balloon box
    MSG_TARGET_HIT_MOVER,       //  71 thrown object hit its target (mover sends); default target scenery message
    MSG_HIT_AGENT,              //  72 collision contact with an agent
    MSG_HIT_SCENERY,            //  73 collision contact with scenery
    MSG_THROWER_HIT_AGENT,      //  74 thrower told: contact with an agent
    MSG_THROWER_HIT_SCENERY,    //  75 thrower told: contact with scenery
    MSG_NO_CONTACT,             //  76 object sphere touches nothing any more
    MSG_HIT_SEQUENCE,           //  77 hit node is moved by an animation sequence
    MSG_SKIN_TOUCH,             //  78 skin agent touched (starts reaction animation 5)
    MSG_SKIN_TOUCH_END,         //  79 skin agent reaction end (timed to itself)
    MSG_LINE_CONTACT,           //  80 character mover line contact with a node that has an agent
    MSG_FATHER_UNLINKED,        //  81 node's father unlinked (param = object index)
    MSG_CAM_CAPTURE_PATCH,      //  82 camera message (InterpMessage, not an agent message): start patch capture
    MSG_CAM_CAPTURE_FRAME,      //  83 camera message: start frame-rate capture
    MSG_CAM_CAPTURE_TEXTURE,    //  84 camera message: start texture capture
    MSG_CAM_CAPTURE_END,        //  85 camera message: end capture
    MSG_CAM_CAPTURE_STEP,       //  86 camera message: capture step
    MSG_CAM_CAPTURE_PATCH_MAX,  //  87 camera message: capture patch maximum
    MSG_CAM_CAPTURE_FRAME_RATE, //  88 camera message: capture frame rate
    MSG_CAM_SNAP_TARGET,        //  89 camera message: take the zone target at once
    MSG_STREAM_END,             //  90 big-file stream end (timed 1/15 s)
    MSG_STREAM_ERROR,           //  91 big-file stream error
    MSG_STREAM_RESUMED,         //  92 big-file stream resumed
    MSG_STREAM_RESUME,          //  93 big-file stream may resume (waits for agent)
    MSG_STREAM_ABORT,           //  94 big-file stream abort request
    MSG_STREAM_ABORTED,         //  95 big-file stream aborted
    MSG_GAME_ACTIVATED,         //  96 game activated (mask 15)
    MSG_GAME_RESET,             //  97 game reset (mask 15)
};
