/*
 * Keeps a fixed table of tracks, each pairing a sound handle with an emitter node and an optional
 * reference node. The constructor hooks the manager into the engine, so animation sound messages,
 * the music console commands, handle marking and agents' sound-class lookups all come here through
 * gData.m_pSoundManager. PlaySound refuses an emitter that no camera in its world can hear. For a
 * sound already on a track with the same emitter and reference it returns that track; otherwise it
 * takes a free track, or steals the oldest, and starts lip-sync for a speaking agent. StopSound
 * and IsSoundPlaying search the same table, while the volume, fade and stream methods do nothing
 * or return fixed values.
 */
#include "Services/SoundManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Agent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Services/LipSyncManager_Z.h"
#include <cctype>
#include <cstdio>

namespace {

// The modes of the sounds of animation messages.
constexpr u32 SOUND_MODE_DEFAULT = 15;

// The sound object a handle word names; null for any other.
Sound_ZHdl SoundOfWord(u32 word)
{
    // The handle stays null when word is zero, when there is no class manager, or when the word
    // resolves to an object that is not a Sound_Z.
    Sound_ZHdl sound;
    if (!word || !gData.m_pClassManager) return sound;
    BaseObject_ZHdl h = gData.m_pClassManager->U32ToHandle(word);
    if (Sound_Z* s = dynamic_cast<Sound_Z*>((BaseObject_Z*)h)) sound = s->GetHandle();
    return sound;
}

// The animation players' hook (CoreHooks_Z::MessageSound).
void MessageSound(MessageSound_Z what, u32 word, const BaseObject_ZHdl& node, const BaseObject_ZHdl& bone)
{
    SoundManager_Z* sm = gData.m_pSoundManager;
    Sound_ZHdl sound = SoundOfWord(word);
    Sound_Z* s = sound;
    // Nothing happens without a sound manager or when the word names no sound.
    if (!sm || !s) return;
    const Node_ZHdl emitter(node);
    switch (what) {
    case MESSAGE_SOUND_ONCE:
        // MESSAGE_SOUND_ONCE plays only if this sound is not already on a track with the same
        // emitter and bone; otherwise it falls through to the play case.
        if (sm->IsSoundPlaying(sound, emitter, Node_ZHdl(bone))) return;
        [[fallthrough]];
    case MESSAGE_SOUND_PLAY:
    case MESSAGE_SOUND_PLAY_DEFAULT: {
        // A sound flagged FLAG_MODE_0 plays with mode 0, except for MESSAGE_SOUND_PLAY_DEFAULT,
        // which always uses SOUND_MODE_DEFAULT (15).
        const bool flagged = what != MESSAGE_SOUND_PLAY_DEFAULT && (s->GetFlags() & Sound_Z::FLAG_MODE_0);
        sm->PlaySound(sound, flagged ? 0 : SOUND_MODE_DEFAULT, emitter, Node_ZHdl(bone));
        return;
    }
    case MESSAGE_SOUND_STOP:
    case MESSAGE_SOUND_STOP_FINISHING: {
        // A fade of 1.0 is passed for MESSAGE_SOUND_STOP_FINISHING or a sound flagged
        // FLAG_FADE_OUT, and -1.0 otherwise.
        const bool fadeOut = what == MESSAGE_SOUND_STOP_FINISHING || (s->GetFlags() & Sound_Z::FLAG_FADE_OUT);
        sm->StopSound(sound, emitter, fadeOut ? 1.0f : -1.0f);
        return;
    }
    }
}

// "NAME.WAV" of the command's first argument (token 1: token 0 is the command word),
// upper-cased; false without an argument.
bool MusicPath(char (&path)[128])
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 2) return false;
    // snprintf cuts the name so the path fits in 127 characters plus the terminator; the argument
    // "theme" becomes "THEME.WAV".
    snprintf(path, sizeof(path), "%s.WAV", console->GetArgText(1));
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char* c = path; *c; ++c) *c = char(toupper((unsigned char)*c));
    return true;
}

// Returns 0 only when no name was given; it returns 1 even when there is no sound manager to play
// the stream.
char CmdPlayMusic()
{
    char path[128];
    if (!MusicPath(path)) return 0;
    if (gData.m_pSoundManager) gData.m_pSoundManager->PlayStreamSound(path, 2, Node_ZHdl(), Node_ZHdl());
    return 1;
}

// Same argument handling as CmdPlayMusic; the stop call uses the same upper-cased path.
char CmdStopMusic()
{
    char path[128];
    if (!MusicPath(path)) return 0;
    if (gData.m_pSoundManager) gData.m_pSoundManager->StopStreamSound(path);
    return 1;
}

// The sound class of an agent's object (Agent_Z::UseNode with flag 0x4000).
bool LookupSoundClass(const Name_Z& objectName, const Name_Z& registeredName, long& id)
{
    // id is set to -1 first, so it holds -1 whenever there is no sound manager.
    id = -1;
    return gData.m_pSoundManager && gData.m_pSoundManager->GetClassID(objectName, registeredName, id, 0);
}

bool SameTrack(const Track_Z& t, Sound_Z* sound, Node_Z* emitter)
{
    // Compares the resolved pointers, so a track matches only when both its sound and its emitter
    // resolve to the same objects.
    return (Sound_Z*)t.m_Sound == sound && (Node_Z*)t.m_Emitter == emitter;
}

Vec3f WorldPosition(Node_Z* n)
{
    const Mat4x4* m = n->GetWorldMatrix();
    // Uses the translation row of the world matrix when there is one, and the node's own
    // translation otherwise.
    return m ? Vec3f{m->m[3][0], m->m[3][1], m->m[3][2]} : n->GetTranslation();
}

f32 WorldScale(Node_Z* n)
{
    const Mat4x4* m = n->GetWorldMatrix();
    if (!m) return 1.0f;
    // Length of the matrix's first column, taken as the node's scale: a uniform scale of 2 gives
    // 2. Without a world matrix the scale is 1.0.
    return Sqrt(m->m[0][0] * m->m[0][0] + m->m[1][0] * m->m[1][0] + m->m[2][0] * m->m[2][0]);
}

} // namespace

SoundManager_Z::SoundManager_Z()
{
    // Each hook reaches the manager through gData.m_pSoundManager, so the hooks do nothing while
    // that global is null.
    CoreHooks_Z::FeedSoundStreams = FeedSoundStreams;
    CoreHooks_Z::SoundResManager = []() -> ClassNameResManager_Z* { return gData.m_pSoundManager; };
    CoreHooks_Z::MessageSound = MessageSound;
    CoreHooks_Z::CleanSounds = [] {
        if (gData.m_pSoundManager) gData.m_pSoundManager->Clean();
    };
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SOUND_MANAGER, [] {
        if (gData.m_pSoundManager) gData.m_pSoundManager->MarkHandles();
    });
    Agent_Z::soundClassLookup = LookupSoundClass;
    if (Console_Z* console = gData.m_pConsole) {
        console->AddCommand("PlayMUsic", CmdPlayMusic, " MusicName");
        console->AddCommand("StopMUsic", CmdStopMusic, " MusicName");
    }
}

SoundManager_Z::~SoundManager_Z()
{
    // Clears the agent lookup only if it still points to this file's function, so a lookup
    // installed since is kept.
    if (Agent_Z::soundClassLookup == LookupSoundClass) Agent_Z::soundClassLookup = nullptr;
    // Resetting each track drops its sound, emitter and reference handles.
    for (Track_Z& t : m_Tracks) t = Track_Z();
}

void SoundManager_Z::Shut() { ClassNameResManager_Z::Shut(); }
int SoundManager_Z::Init() { return 1; }
void SoundManager_Z::Update(f32) {}
void SoundManager_Z::StreamUpdate() {}
void SoundManager_Z::CheckTrack(long) {}
void SoundManager_Z::Reset() {}
void SoundManager_Z::Clean() {}
void SoundManager_Z::SetMuteState(unsigned long) {}
void SoundManager_Z::PauseSfx() { m_bSfxPaused = 1; }
void SoundManager_Z::UnPauseSfx() { m_bSfxPaused = 0; }
void SoundManager_Z::SetSfxVol(float) {}
float SoundManager_Z::GetSfxVol() { return 1.0f; }
void SoundManager_Z::PauseMusic() {}
void SoundManager_Z::UnPauseMusic() {}
void SoundManager_Z::SetMusicVol(float) {}
float SoundManager_Z::GetMusicVol() { return 1.0f; }
void SoundManager_Z::StartFade(char, float, float) {}
void SoundManager_Z::FadeUpdate(float) {}
// The stream and per-track controls below take no action here: stream plays return -1, stream
// queries return false, and volume and position return 0.
s32 SoundManager_Z::PlayStreamSoundFromPack(long, const char*, unsigned long, const Node_ZHdl&, Node_ZHdl) { return -1; }
s32 SoundManager_Z::PlayStreamSound(const char*, unsigned long, const Node_ZHdl&, Node_ZHdl) { return -1; }
void SoundManager_Z::StopStreamSound(const char*) {}
bool SoundManager_Z::IsStreamPlaying(const char*) { return false; }
bool SoundManager_Z::IsAnyStreamPlaying() { return false; }
void SoundManager_Z::PauseSound(long) {}
void SoundManager_Z::UnPauseSound(long) {}
void SoundManager_Z::SetVolume(long, float) {}
float SoundManager_Z::GetVolume(long) { return 0.0f; }
float SoundManager_Z::GetPos(long) { return 0.0f; }
s32 SoundManager_Z::CreateSound(Sound_ZHdl&) { return 0; }
void SoundManager_Z::FreeSound(void*) {}

// Scans from m_nFirstTrack and returns the first unused track. When every track is in use, it
// steals the one with the greatest m_fAge: ages 0.5, 2.0 and 1.2 steal the second. It records the
// stolen index in m_nStolenTrack, which is reset to -1 on each call, so PlaySound can stop that
// track's lip-sync.
s32 SoundManager_Z::GetFreeTrack()
{
    s32 oldest = -1;
    f32 age = 0.0f;
    m_nStolenTrack = -1;
    for (s32 i = m_nFirstTrack; i < NB_TRACKS; ++i) {
        if (!m_Tracks[i].m_bInUse) return i;
        if (m_Tracks[i].m_fAge > age) {
            age = m_Tracks[i].m_fAge;
            oldest = i;
        }
    }
    // When every track in use still has age 0.0, none is older than the starting value, so nothing
    // is stolen and -1 is returned.
    if (oldest < 0) return -1;
    m_Tracks[oldest].m_bInUse = 0;
    m_nStolenTrack = oldest;
    return oldest;
}

void SoundManager_Z::FreeTrack(long track)
{
    if (track < 0 || track >= NB_TRACKS) return;
    Track_Z& t = m_Tracks[track];
    t.m_bInUse = 0;
    t.m_fAge = 0.0f;
    t.m_Sound = Sound_ZHdl();
    t.m_Emitter = Node_ZHdl();
    t.m_Reference = Node_ZHdl();
}

bool SoundManager_Z::IsTrackFree(long track) const
{
    // Out-of-range indices count as free.
    return track < 0 || track >= NB_TRACKS || !m_Tracks[track].m_bInUse;
}

// Returns -1 for a bad index, an empty track or a sound whose length is -1. Otherwise it returns
// the track's age (byAge) or GetPos, capped at the sound's length.
f32 SoundManager_Z::GetTrackPosition(long track, char byAge)
{
    if (track < 0 || track >= NB_TRACKS) return -1.0f;
    Sound_Z* s = m_Tracks[track].m_Sound;
    if (!s || s->GetLength() == -1.0f) return -1.0f;
    const f32 t = byAge ? m_Tracks[track].m_fAge : GetPos(track);
    return t > s->GetLength() ? s->GetLength() : t;
}

void SoundManager_Z::GetSoundDistances(f32& nearDistance, f32& farDistance)
{
    // The defaults stay for a missing script manager or missing engine parameters, and each one is
    // replaced only if its own parameter is set.
    nearDistance = DEFAULT_NEAR;
    farDistance = DEFAULT_FAR;
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    EngineParameters* params = sm ? sm->GetCurrentEngineParameters() : nullptr;
    if (!params) return;
    if (params->IsSet(NEAR_PARAM)) nearDistance = params->GetParam(NEAR_PARAM);
    if (params->IsSet(FAR_PARAM)) farDistance = params->GetParam(FAR_PARAM);
}

void SoundManager_Z::GetSoundPosition(Node_Z* emitter, Node_Z* reference, Vec3f& position, f32& scale)
{
    // With a reference, the emitter's position is offset by the reference's world position: an
    // emitter at (1,0,0) with a reference at (10,0,5) gives (11,0,5). The scale then comes from
    // the reference.
    position = WorldPosition(emitter);
    if (reference) {
        const Vec3f r = WorldPosition(reference);
        position = Vec3f{position.x + r.x, position.y + r.y, position.z + r.z};
    }
    scale = WorldScale(reference ? reference : emitter);
}

bool SoundManager_Z::IsOutOfRange(Node_Z* emitter, Node_Z* reference)
{
    f32 nearD, farD;
    GetSoundDistances(nearD, farD);
    Vec3f p;
    f32 scale;
    GetSoundPosition(emitter, reference, p, scale);
    f32 n, f;
    // When both of the emitter's ranges are zero, the global distances are used; otherwise the
    // square roots of its ranges times its scale are used. Both are widened by 1.5, so ranges 4
    // and 100 at scale 1 give n = 3 and f = 15.
    if (emitter->GetSoundRangeIn() == 0.0f && emitter->GetSoundRangeOut() == 0.0f) {
        n = 1.5f * nearD;
        f = 1.5f * farD;
    } else {
        n = 1.5f * scale * Sqrt(emitter->GetSoundRangeIn());
        f = 1.5f * scale * Sqrt(emitter->GetSoundRangeOut());
    }
    Renderer_Z* r = gData.m_pRenderer;
    const long count = r ? r->GetNbViewport() : 0;
    // Only cameras in the emitter's world count, and one camera that hears the sound is enough.
    // With no renderer or no viewport, the sound counts as out of range.
    for (long i = 0; i < count; ++i) {
        Viewport_Z* vp = r->GetViewport(i);
        Node_Z* camera = vp ? (Node_Z*)vp->GetCamera() : nullptr;
        if (!camera || camera->GetWorldId() != emitter->GetWorldId()) continue;
        const Vec3f c = WorldPosition(camera);
        const f32 dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
        const f32 d = Sqrt(dx * dx + dy * dy + dz * dz);
        // NOTE: equal near and far distances would divide by zero: the sound is heard up to them.
        const bool heard = f != n ? 1.0f - (d - n) / (f - n) >= 0.0f : d <= f;
        // With n = 3 and f = 15, a camera at distance 9 gives 0.5 and hears the sound, while one
        // at 16 gives a negative value and does not.
        if (heard) return false;
    }
    return true;
}

// Returns the track index, i + ALREADY_PLAYING when the same sound, emitter and reference are
// already on track i, or -1 when the sound is out of range or no track can be had. The range test
// is skipped without an emitter or for sounds flagged SOUND_NO_RANGE or SOUND_START_OUT_OF_RANGE.
s32 SoundManager_Z::PlaySound(Sound_ZHdl& sound, unsigned long playFlags, const Node_ZHdl& emitterHdl, Node_ZHdl reference)
{
    Sound_Z* s = sound;
    Node_Z* emitter = (Node_Z*)emitterHdl;
    if (emitter) {
        const u32 flags = s ? s->GetFlags() : 0;
        if (!(flags & (SOUND_NO_RANGE | SOUND_START_OUT_OF_RANGE)) && IsOutOfRange(emitter, reference))
            return -1;
        for (s32 i = 0; i < NB_TRACKS; ++i) {
            const Track_Z& t = m_Tracks[i];
            if (t.m_bInUse && SameTrack(t, s, emitter) && (Node_Z*)t.m_Reference == (Node_Z*)reference)
                return i + ALREADY_PLAYING;
        }
    }
    // Without an emitter there is no duplicate check, so each such call takes another track.
    const s32 track = GetFreeTrack();
    if (track < 0) return -1;
    Track_Z& t = m_Tracks[track];
    // NOTE: the sound taken off a stolen track stops its lip-sync first (the mouth closes).
    if (track == m_nStolenTrack && gData.m_pLipSyncManager) gData.m_pLipSyncManager->StopLipSync(track);
    t.m_bInUse = 1;
    t.m_Sound = sound;
    t.m_Emitter = emitterHdl;
    t.m_Reference = reference;
    t.m_nPlayFlags = u32(playFlags);
    if (emitter && s && (s->GetFlags() & SOUND_HAS_LIPSYNC) && gData.m_pLipSyncManager) {
        Node_Z* n = emitter;
        BaseObject_ZHdl agent = n->GetAgent();
        // Walks up the father chain to the first node with a valid agent. The speaker stays null
        // if that object is not an Agent_Z, and lip-sync is started anyway.
        while (!agent.IsValid() && n->GetFather().IsValid()) {
            n = n->GetFather();
            agent = n->GetAgent();
        }
        Agent_ZHdl speaker;
        if (Agent_Z* a = dynamic_cast<Agent_Z*>((BaseObject_Z*)agent)) speaker = a->GetHandle();
        gData.m_pLipSyncManager->PlayLipSync(track, s->GetLipSync(), speaker);
    }
    return track;
}

// Returns the first in-use track with this sound and emitter, whatever its reference, and stops
// that track's lip-sync for a sound with one; -1 if there is none.
s32 SoundManager_Z::StopSound(Sound_ZHdl& sound, const Node_ZHdl& emitterHdl, float)
{
    Sound_Z* s = sound;
    Node_Z* emitter = (Node_Z*)emitterHdl;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        if (!m_Tracks[i].m_bInUse || !SameTrack(m_Tracks[i], s, emitter)) continue;
        if (emitter && s && (s->GetFlags() & SOUND_HAS_LIPSYNC) && gData.m_pLipSyncManager)
            gData.m_pLipSyncManager->StopLipSync(i);
        return i;
    }
    return -1;
}

// Unlike StopSound, the reference must match too.
bool SoundManager_Z::IsSoundPlaying(Sound_ZHdl& sound, const Node_ZHdl& emitter, Node_ZHdl reference)
{
    for (const Track_Z& t : m_Tracks)
        if (t.m_bInUse && SameTrack(t, sound, emitter) && (Node_Z*)t.m_Reference == (Node_Z*)reference) return true;
    return false;
}

// Hook that feeds streams only while one plays; with IsAnyStreamPlaying returning false above, it
// never calls StreamUpdate.
void FeedSoundStreams()
{
    SoundManager_Z* sound = gData.m_pSoundManager;
    if (sound && sound->IsAnyStreamPlaying()) sound->StreamUpdate();
}
