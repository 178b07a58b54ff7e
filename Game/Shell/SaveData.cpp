/*
 * Keeps the whole save record as one byte array and gives typed access to it. SaveData reads and
 * writes words at fixed offsets through ReadBE32 and WriteBE32; SaveSlot wraps a pointer to one
 * profile slot inside that array and reads the same way, bounded by SLOT_SIZE. Accessors check
 * their index and offset, returning 0 or -1 when out of range and ignoring out-of-range writes.
 * The constructor builds default settings and empty slots, and Clean resets a single slot.
 */
#include "Shell/SaveData.h"
#include "Core/Console_Z.h"
#include <cstring>

namespace {

f32 WordToFloat(s32 w)
{
    // Copies the bits unchanged, so a float survives the round trip through a 32-bit word.
    f32 f;
    memcpy(&f, &w, sizeof(f));
    return f;
}

s32 FloatToWord(f32 f)
{
    s32 w;
    memcpy(&w, &f, sizeof(w));
    return w;
}

// Slot layout.
constexpr u32 MODES = 16, SUCCESS = 32, OBJECTIVES = 52, OBJECTIVE_SIZE = 20, OBJECT_STATES = 712,
              HIDDEN = 1276, HIDDEN_SIZE = 20, PARTY_STATES = 1384, ARTWORKS = 1956, VIDEOS = 1970;

bool In(int i, int n) { return i >= 0 && i < n; }

// Stored values outside the valid range read as -1.
s32 ZoneOrNone(s32 zone) { return zone >= 0 && zone < SaveSlot::NB_ZONES ? zone : -1; }
s32 ObjectOrNone(s32 object) { return object >= 0 && object < SaveSlot::NB_ZONE_OBJECTS ? object : -1; }

} // namespace

// ---- SaveSlot ---------------------------------------------------------------------------

u8 SaveSlot::Get8(u32 offset) const { return offset < SaveData::SLOT_SIZE ? m_pBytes[offset] : 0; }

void SaveSlot::Set8(u32 offset, u8 v)
{
    if (offset < SaveData::SLOT_SIZE) m_pBytes[offset] = v;
}

// A word is read only if all four of its bytes lie inside the slot; otherwise the result is 0.
s32 SaveSlot::Get32(u32 offset) const { return offset + 4 <= SaveData::SLOT_SIZE ? SaveData::ReadBE32(m_pBytes + offset) : 0; }

void SaveSlot::Set32(u32 offset, s32 v)
{
    if (offset + 4 <= SaveData::SLOT_SIZE) SaveData::WriteBE32(m_pBytes + offset, v);
}

f32 SaveSlot::GetF(u32 offset) const { return WordToFloat(Get32(offset)); }
void SaveSlot::SetF(u32 offset, f32 v) { Set32(offset, FloatToWord(v)); }

// Values above 2 read as 0.
u8 SaveSlot::GetTrainState() const { return Get8(5) <= 2 ? Get8(5) : 0; }
u8 SaveSlot::GetOldManState() const { return Get8(6) <= 2 ? Get8(6) : 0; }
u8 SaveSlot::IsModeAvailable(int mode) const { return In(mode, NB_MODES) ? Get8(MODES + mode) : 0; }

void SaveSlot::SetModeAvailable(int mode, u8 v)
{
    if (In(mode, NB_MODES)) Set8(MODES + mode, v);
}

u8 SaveSlot::GetGameSuccess(int game) const { return In(game, NB_GAMES) ? Get8(SUCCESS + game) : 0; }

void SaveSlot::SetGameSuccess(int game, u8 v)
{
    if (In(game, NB_GAMES)) Set8(SUCCESS + game, v);
}

// Objective i spans 20 bytes from 52 + 20*i: objective 2 has its zone word at 92, its found byte
// at 100 and its object word at 104.
s32 SaveSlot::GetObjectiveZone(int i) const
{
    return In(i, NB_OBJECTIVES) ? ZoneOrNone(Get32(OBJECTIVES + OBJECTIVE_SIZE * i)) : -1;
}

s32 SaveSlot::GetObjectiveObject(int i) const
{
    return In(i, NB_OBJECTIVES) ? ObjectOrNone(Get32(OBJECTIVES + OBJECTIVE_SIZE * i + 12)) : -1;
}

u8 SaveSlot::IsObjectiveFound(int i) const { return In(i, NB_OBJECTIVES) ? Get8(OBJECTIVES + OBJECTIVE_SIZE * i + 8) : 0; }

// Object states form a zone-major table of 4-byte words, so zone 1, object 0 lies NB_ZONE_OBJECTS
// words after zone 0's first entry.
s32 SaveSlot::GetObjectState(int zone, int object) const
{
    return In(zone, NB_ZONES) && In(object, NB_ZONE_OBJECTS) ? Get32(OBJECT_STATES + 4 * (NB_ZONE_OBJECTS * zone + object)) : -1;
}

void SaveSlot::SetObjectState(int zone, int object, s32 state)
{
    if (In(zone, NB_ZONES) && In(object, NB_ZONE_OBJECTS)) Set32(OBJECT_STATES + 4 * (NB_ZONE_OBJECTS * zone + object), state);
}

s32 SaveSlot::GetPartyObjectState(int zone, int object) const
{
    return In(zone, NB_ZONES) && In(object, NB_ZONE_OBJECTS) ? Get32(PARTY_STATES + 4 * (NB_ZONE_OBJECTS * zone + object)) : -1;
}

void SaveSlot::SetPartyObjectState(int zone, int object, s32 state)
{
    if (In(zone, NB_ZONES) && In(object, NB_ZONE_OBJECTS)) Set32(PARTY_STATES + 4 * (NB_ZONE_OBJECTS * zone + object), state);
}

// Hidden entry i spans 20 bytes from 1276 + 20*i: entry 1 has its zone at 1296, object at 1300,
// found byte at 1304 and time at 1312.
s32 SaveSlot::GetHiddenZone(int i) const { return In(i, NB_HIDDEN) ? ZoneOrNone(Get32(HIDDEN + HIDDEN_SIZE * i)) : -1; }
s32 SaveSlot::GetHiddenObject(int i) const { return In(i, NB_HIDDEN) ? ObjectOrNone(Get32(HIDDEN + HIDDEN_SIZE * i + 4)) : -1; }
u8 SaveSlot::IsHiddenFound(int i) const { return In(i, NB_HIDDEN) ? Get8(HIDDEN + HIDDEN_SIZE * i + 8) : 0; }
f32 SaveSlot::GetHiddenTime(int i) const { return In(i, NB_HIDDEN) ? GetF(HIDDEN + HIDDEN_SIZE * i + 16) : 0.0f; }
u8 SaveSlot::IsArtworkUnlocked(int i) const { return In(i, NB_ARTWORKS) ? Get8(ARTWORKS + i) : 0; }
u8 SaveSlot::IsVideoUnlocked(int i) const { return In(i, NB_VIDEOS) ? Get8(VIDEOS + i) : 0; }

// ---- SaveData ---------------------------------------------------------------------------

SaveData::SaveData()
{
    memset(m_Bytes, 0, sizeof(m_Bytes));
    m_Bytes[0] = 1;
    SetVersion(VERSION);
    SetNbPlayers(1);
    SetCurrentPlayer(0);
    SetMusicVol(1.0f);
    SetSfxVol(1.0f);
    SetBrightness(0.5f);
    SetScreenSize(640, 480);
    SetCurrentLevel(0);
    SetLevelFlags(0);
    SetLastResult(-1);
    SetCurrentSlotIndex(0);
    m_Bytes[8012] = 1;
    m_Bytes[8013] = 2;
    for (int i = 0; i < NB_SLOTS; ++i) {
        // The constructor, not Clean, sets the artwork and video flags: after each clean every
        // artwork is locked and only video 0 is unlocked.
        Clean(i);
        SaveSlot slot = GetSlot(i);
        for (int k = 0; k < SaveSlot::NB_ARTWORKS; ++k) slot.Set8(ARTWORKS + k, 0);
        for (int k = 0; k < SaveSlot::NB_VIDEOS; ++k) slot.Set8(VIDEOS + k, k == 0 ? 1 : 0);
    }
}

void SaveData::Clean(long index)
{
    // An index outside 0..NB_SLOTS-1 is reported to the console and leaves the record unchanged.
    if (index < 0 || index >= NB_SLOTS) {
        ConsoleReport("SaveData : no profile slot %ld to clean", index);
        return;
    }
    SaveSlot s(m_Bytes + SLOT_OFFSET + SLOT_SIZE * u32(index));
    s.Set8(0, 0);
    s.Set8(1, 0);
    s.Set8(44, 0);
    for (u32 b = 2; b <= 10; ++b) s.Set8(b, 0);
    s.SetMode(SaveSlot::MODE_STORY);
    // Only mode 0 stays available after a clean.
    for (int m = 0; m < SaveSlot::NB_MODES; ++m) s.SetModeAvailable(m, m == 0 ? 1 : 0);
    s.SetZone(-1);
    s.SetGame(-1);
    for (int g = 0; g < SaveSlot::NB_GAMES; ++g) s.SetGameSuccess(g, 0);
    for (int k = 0; k < SaveSlot::NB_ZONES; ++k) {
        s.Set8(45 + k, 0);
        s.Set8(1376 + k, 0);
        for (int o = 0; o < SaveSlot::NB_ZONE_OBJECTS; ++o) {
            s.SetObjectState(k, o, -1);
            s.SetPartyObjectState(k, o, -1);
        }
    }
    s.Set8(1272, 0);
    s.Set8(1273, 0);
    for (int h = 0; h < SaveSlot::NB_HIDDEN; ++h) {
        s.Set32(HIDDEN + HIDDEN_SIZE * h, -1);
        s.Set32(HIDDEN + HIDDEN_SIZE * h + 4, -1);
        s.Set8(HIDDEN + HIDDEN_SIZE * h + 8, 0);
        s.SetF(HIDDEN + HIDDEN_SIZE * h + 16, 0.0f);
    }
    s.SetPartySuspended(0);
    s.SetPartyTime(-1.0f);
    s.Set32(1952, -1);
}

SaveSlot SaveData::GetSlot(long i)
{
    if (i < 0 || i >= NB_SLOTS) {
        ConsoleReport("SaveData : profile slot %ld out of range; slot %d used", i, int(NO_PROFILE));
        // An out-of-range index is reported and falls back to slot NO_PROFILE, so the caller still
        // gets a slot to read.
        i = NO_PROFILE;
    }
    return SaveSlot(m_Bytes + SLOT_OFFSET + SLOT_SIZE * u32(i));
}

// Record-level words use the same bound, checked against SIZE instead of SLOT_SIZE.
s32 SaveData::Get32(u32 offset) const { return offset + 4 <= SIZE ? SaveData::ReadBE32(m_Bytes + offset) : 0; }

void SaveData::Set32(u32 offset, s32 v)
{
    if (offset + 4 <= SIZE) SaveData::WriteBE32(m_Bytes + offset, v);
}

f32 SaveData::GetF(u32 offset) const { return WordToFloat(Get32(offset)); }
void SaveData::SetF(u32 offset, f32 v) { Set32(offset, FloatToWord(v)); }
