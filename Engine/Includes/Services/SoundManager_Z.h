// SoundManager_Z: the sound service (gData.m_pSoundManager holds its console class
// RVLSoundManager_Z).
// Least form: silent; only the effects' pause state and, from its base, the sound tables of
// skinned and level-of-detail objects.
#pragma once
#include "Types.h"
#include "Core/ClassNameResManager_Z.h"
#include "Render/Node_ZHdl.h"
#include "Services/Sound_Z.h"

class SoundManager_Z : public ClassNameResManager_Z {
public:
                    SoundManager_Z();
    virtual         ~SoundManager_Z();
    virtual void    Init();
    virtual void    Update(f32 dt);
    void            Shut() override;               // before a reboot or power-off, and at shutdown
    virtual void    PauseSfx();                    // every playing effect and the remote speakers
    virtual void    UnPauseSfx();
    virtual void    Clean()                         {}   // stops and drops the sounds (none yet)
    // The sound-streaming thread, fed between big-file records; here no stream plays.
    virtual bool    IsAnyStreamPlaying();          // false
    virtual void    StreamUpdate();                // nothing
    // Positional sounds of a node and one of its bones (a null sound plays nothing). The
    // voice index, or -1; here no voice plays.
    virtual s32     PlaySound(Sound_ZHdl& sound, unsigned long mode, const Node_ZHdl& node, Node_ZHdl bone);
    virtual bool    IsSoundPlaying(Sound_ZHdl& sound, const Node_ZHdl& node, Node_ZHdl bone);
    // fade >= 0 fades the voice out over fade seconds, < 0 stops it at once.
    virtual s32     StopSound(Sound_ZHdl& sound, const Node_ZHdl& node, float fade);
    u8              m_bSfxPaused = 0;
};

// Feeds the sound-streaming thread of gData's sound service when a stream plays.
void FeedSoundStreams();
