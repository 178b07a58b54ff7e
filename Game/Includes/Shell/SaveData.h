// SaveData: the game's whole persistent state (options, screen size, level in play, chosen
// profile and four profile slots). Kept as the save file's own image: 8,244 big-endian
// bytes, so that writing and reading the file is a plain copy; every field is read and
// written through the accessors below. The level agent holds the loaded and the current
// record; the menu manager writes the current one as "save" behind a status word.
#pragma once
#include "Types.h"

// A view of one 1,984-byte profile slot inside a record. Offsets are the slot's own.
class SaveSlot {
public:
    static constexpr int NB_MODES = 6;
    static constexpr int NB_GAMES = 12;
    static constexpr int NB_ZONES = 7;
    static constexpr int NB_ZONE_OBJECTS = 20;
    static constexpr int NB_OBJECTIVES = 33;
    static constexpr int NB_HIDDEN = 5;
    static constexpr int NB_ARTWORKS = 14;
    static constexpr int NB_VIDEOS = 13;
    enum Mode : s32 { MODE_STORY = 0, MODE_FREE = 2, MODE_HIDE = 3, MODE_ARTWORK = 4, MODE_MOVIE = 5 };

    explicit        SaveSlot(u8* bytes) : m_pBytes(bytes) {}

    u8              IsStarted() const               { return Get8(0); }
    void            SetStarted(u8 v)                { Set8(0, v); }
    // Train: 0 never talked to, 1 broken, 2 repaired; the old man: 0 never met, 1 met, 2
    // story told. A value from a corrupt save outside these reads as 0.
    u8              GetTrainState() const;
    void            SetTrainState(u8 v)             { Set8(5, v); }
    u8              GetOldManState() const;
    void            SetOldManState(u8 v)            { Set8(6, v); }
    u8              GetStars() const                { return Get8(7); }
    u8              GetGears() const                { return Get8(8); }
    u8              GetPresents() const             { return Get8(9); }
    u8              GetKeys() const                 { return Get8(10); }
    s32             GetMode() const                 { return Get32(12); }
    void            SetMode(s32 mode)               { Set32(12, mode); }
    u8              IsModeAvailable(int mode) const;
    void            SetModeAvailable(int mode, u8 v);
    s32             GetZone() const                 { return Get32(24); }
    void            SetZone(s32 zone)               { Set32(24, zone); }
    s32             GetGame() const                 { return Get32(28); }
    void            SetGame(s32 game)               { Set32(28, game); }
    u8              GetGameSuccess(int game) const;
    void            SetGameSuccess(int game, u8 v);
    // Search objectives: zone 0 to 6 and object 0 to 19, else -1 (a value out of range
    // from a corrupt save reads as -1).
    s32             GetObjectiveZone(int i) const;
    s32             GetObjectiveObject(int i) const;
    u8              IsObjectiveFound(int i) const;
    // The 20 object states of each zone, in story and free play and in the party.
    s32             GetObjectState(int zone, int object) const;
    void            SetObjectState(int zone, int object, s32 state);
    s32             GetPartyObjectState(int zone, int object) const;
    void            SetPartyObjectState(int zone, int object, s32 state);
    // The five hidden characters of the party: zone 0 to 6, object 0 to 19, else -1.
    s32             GetHiddenZone(int i) const;
    s32             GetHiddenObject(int i) const;
    u8              IsHiddenFound(int i) const;
    f32             GetHiddenTime(int i) const;
    u8              IsPartySuspended() const        { return Get8(1944); }
    void            SetPartySuspended(u8 v)         { Set8(1944, v); }
    f32             GetPartyTime() const            { return GetF(1948); }
    void            SetPartyTime(f32 t)             { SetF(1948, t); }
    s32             GetPartyCounter() const         { return Get32(1952); }
    u8              IsArtworkUnlocked(int i) const;
    u8              IsVideoUnlocked(int i) const;

    // Raw access by slot offset (checked: outside the slot reads 0 and writes nothing).
    u8              Get8(u32 offset) const;
    void            Set8(u32 offset, u8 v);
    s32             Get32(u32 offset) const;
    void            Set32(u32 offset, s32 v);
    f32             GetF(u32 offset) const;
    void            SetF(u32 offset, f32 v);

private:
    u8*             m_pBytes;
};

class SaveData {
public:
    // The file's words: big-endian, at any byte offset.
    static s32      ReadBE32(const u8* p)           { return s32(u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3])); }
    static void     WriteBE32(u8* p, s32 v)
    {
        const u32 u = u32(v);
        p[0] = u8(u >> 24), p[1] = u8(u >> 16), p[2] = u8(u >> 8), p[3] = u8(u);
    }
    static constexpr u32 SIZE = 8244;
    static constexpr u32 VERSION = 0x08101501;
    static constexpr int NB_SLOTS = 4;
    static constexpr u32 SLOT_OFFSET = 76;
    static constexpr u32 SLOT_SIZE = 1984;
    static constexpr s32 NO_PROFILE = 3;            // slot index when no profile is chosen

    // The defaults; every slot cleaned, its artworks locked and only the credits video open.
    // NOTE: the fields the record leaves "not set" are zeroed, so no stale memory is saved.
                    SaveData();
    // Resets a slot's progress (not its unlocks nor its search objectives). A slot outside
    // 0 to 3 is refused with a message.
    void            Clean(long slot);

    u8*             GetBytes()                      { return m_Bytes; }
    const u8*       GetBytes() const                { return m_Bytes; }

    u32             GetVersion() const              { return u32(Get32(4)); }
    void            SetVersion(u32 v)               { Set32(4, s32(v)); }
    s32             GetNbWatchedRemotes() const     { return Get32(8); }
    void            SetNbWatchedRemotes(s32 n)      { Set32(8, n); }
    s32             GetNbPlayers() const            { return Get32(12); }
    void            SetNbPlayers(s32 n)             { Set32(12, n); }
    s32             GetCurrentPlayer() const        { return Get32(16); }
    void            SetCurrentPlayer(s32 i)         { Set32(16, i); }
    f32             GetMusicVol() const             { return GetF(20); }
    void            SetMusicVol(f32 v)              { SetF(20, v); }
    f32             GetSfxVol() const               { return GetF(24); }
    void            SetSfxVol(f32 v)                { SetF(24, v); }
    f32             GetBrightness() const           { return GetF(28); }
    void            SetBrightness(f32 v)            { SetF(28, v); }
    u8              GetOption() const               { return m_Bytes[32]; }
    void            SetOption(u8 v)                 { m_Bytes[32] = v; }
    s32             GetScreenWidth() const          { return Get32(44); }
    s32             GetScreenHeight() const         { return Get32(48); }
    void            SetScreenSize(s32 w, s32 h)     { Set32(44, w); Set32(48, h); }
    s32             GetCurrentLevel() const         { return Get32(52); }
    void            SetCurrentLevel(s32 level)      { Set32(52, level); }
    s32             GetLevelFlags() const           { return Get32(56); }
    void            SetLevelFlags(s32 flags)        { Set32(56, flags); }
    s32             GetLastResult() const           { return Get32(60); }
    void            SetLastResult(s32 r)            { Set32(60, r); }
    s32             GetProfileVisits() const        { return Get32(64); }
    void            SetProfileVisits(s32 n)         { Set32(64, n); }
    s32             GetCurrentSlotIndex() const     { return Get32(72); }
    void            SetCurrentSlotIndex(s32 i)      { Set32(72, i); }

    // Slot i (0 to 3). NOTE: an index out of range (a corrupt save) is reported and slot 3,
    // the no-profile slot, stands for it.
    SaveSlot        GetSlot(long i);
    SaveSlot        GetCurrentSlot()                { return GetSlot(GetCurrentSlotIndex()); }

    // Raw big-endian access by record offset (outside the record reads 0, writes nothing).
    s32             Get32(u32 offset) const;
    void            Set32(u32 offset, s32 v);
    f32             GetF(u32 offset) const;
    void            SetF(u32 offset, f32 v);

private:
    u8              m_Bytes[SIZE];
};
