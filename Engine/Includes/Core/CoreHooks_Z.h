// CoreHooks_Z: the few calls that Core and the lower subsystems make into the managers built
// above them, as function pointers that those managers set when they are made (the sound
// manager, the script runtime). Each hook reads gData's slot itself, so it stays valid once
// set; a null hook means that manager was never made, and nothing is called. Main thread only.
#pragma once
#include "Types.h"

class ClassManager_Z;
class ClassNameResManager_Z;
class StreamFile_Z;
class Name_Z;
class BaseObject_ZHdl;

// What an animation message asks of its sound (CoreHooks_Z::MessageSound).
enum MessageSound_Z {
    MESSAGE_SOUND_PLAY,             // played in the mode its flags give
    MESSAGE_SOUND_PLAY_DEFAULT,     // played in the default mode, whatever its flags
    MESSAGE_SOUND_ONCE,             // played as with PLAY, unless it plays there already
    MESSAGE_SOUND_STOP,             // stopped, faded out when its flags ask for it
    MESSAGE_SOUND_STOP_FINISHING,   // stopped with a fade-out (the animation is finishing)
};

struct CoreHooks_Z {
    // Feeds the sound manager's streams between the records and blocks of a big file.
    static inline void (*FeedSoundStreams)() = nullptr;
    // The sound manager, as the table of sound names the scene readers resolve; null: none.
    static inline ClassNameResManager_Z* (*SoundResManager)() = nullptr;
    // The sound manager's sounds stopped and released (a game is being removed).
    static inline void (*CleanSounds)() = nullptr;
    // The remotes read (gData's input), as a frame does.
    static inline void (*UpdateInput)(f32 dt) = nullptr;
    // The cursors follow a new screen: centre, size and their states' scale.
    static inline void (*CursorScreenValuesChanged)() = nullptr;
    // True while gData's HOME-button menu is there and open.
    static inline bool (*HomeMenuOpen)() = nullptr;
    // The sound an animation message names by its word (a handle word), played on node and
    // heard from bone, or stopped on node; nothing when the word names no sound.
    static inline void (*MessageSound)(MessageSound_Z what, u32 word, const BaseObject_ZHdl& node,
                                       const BaseObject_ZHdl& bone) = nullptr;
    // The stream file of the runtime's stream agent; null: none.
    static inline StreamFile_Z* (*CurrentStreamFile)() = nullptr;
    // Makes the runtime's stream agent of agentClass (the plain one when that is no stream
    // agent class) open the big file at path; its stream file, null when none could start.
    static inline StreamFile_Z* (*OpenStream)(ClassManager_Z& cm, const char* path, const Name_Z& agentClass) = nullptr;
    // The object banks (gData's): a bank node and its object data handed back to bank `bank`
    // (the handles are nulled); one user of a bank fewer. Set by the object-bank manager.
    static inline void (*FreeBankObject)(long bank, BaseObject_ZHdl& node, BaseObject_ZHdl& data) = nullptr;
    static inline void (*FreeBank)(long bank) = nullptr;
};
