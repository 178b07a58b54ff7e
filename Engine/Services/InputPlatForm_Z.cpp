#include "Services/InputPlatForm_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

InputPlatForm_Z::InputPlatForm_Z()
{
    DVDHandler::m_servicesCb = DiscWaitServices;
    CoreHooks_Z::UpdateInput = [](f32 dt) {
        if (gData.m_pInput) gData.m_pInput->UpdateInput(dt);
    };
}
InputPlatForm_Z::~InputPlatForm_Z() {}
void InputPlatForm_Z::Init() {}
void InputPlatForm_Z::UpdateInput(f32) {}
void InputPlatForm_Z::Shut() {}

char InputPlatForm_Z::IsButtonPressed(unsigned char code)
{
    if (code >= INPUT_NB_FLAGS) return 0;
    for (int i = 0; i < m_Devices.GetSize(); ++i)
        if (m_Devices[i].m_Flags[code]) return 1;
    return 0;
}

InputDevice* InputPlatForm_Z::GetDevice(long i)
{
    return (i >= 0 && i < m_Devices.GetSize()) ? &m_Devices[(int)i] : nullptr;
}

InputDevice& InputPlatForm_Z::AppendDevice(const InputDevice& device)
{
    const int index = m_Devices.Add(device);
    // NOTE: the table may have moved: a self link into the old buffer would dangle.
    for (int i = 0; i < m_Devices.GetSize(); ++i)
        if (m_Devices[i].m_pAttached) m_Devices[i].m_pAttached = &m_Devices[i];
    m_nNbDevice = m_Devices.GetSize();
    return m_Devices[index];
}

u8 InputPlatForm_Z::GetStartButton(long i) const
{
    return (i >= 0 && i < m_nNbDevice && i < MAX_DEVICES) ? m_StartButton[i] : 0;
}

void InputPlatForm_Z::SetStartButton(long i, u8 code)
{
    if (i >= 0 && i < m_nNbDevice && i < MAX_DEVICES) m_StartButton[i] = code;
}

// ---------------------------------------------------------------- gestures: the movement file

namespace {

const char kLineEnds[] = "\n\r";

// The direction of a step word; NONE for a word that is none of the eight.
InputPlatForm_Z::BasicMovementEnum StepDirection(const char* word)
{
    struct Step { const char* word; InputPlatForm_Z::BasicMovementEnum dir; };
    static const Step kSteps[] = {
        {"UP", InputPlatForm_Z::UP}, {"DOWN", InputPlatForm_Z::DOWN}, {"LEFT", InputPlatForm_Z::LEFT},
        {"RIGHT", InputPlatForm_Z::RIGHT}, {"LU", InputPlatForm_Z::LU}, {"LD", InputPlatForm_Z::LD},
        {"RU", InputPlatForm_Z::RU}, {"RD", InputPlatForm_Z::RD},
    };
    for (const Step& s : kSteps)
        if (strcmp(word, s.word) == 0) return s.dir;
    return InputPlatForm_Z::NONE;
}

// Cuts one word off *cursor: blanks and tabs separate words, '[' and ']' are dropped and a word
// keeps at most MOVEMENT_WORD_SIZE characters. False when only blanks remain.
bool NextWord(const char*& cursor, char (&word)[InputPlatForm_Z::MOVEMENT_WORD_SIZE + 1])
{
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    if (!*cursor) return false;
    int n = 0;
    for (; *cursor && *cursor != ' ' && *cursor != '\t'; ++cursor)
        if (*cursor != '[' && *cursor != ']' && n < InputPlatForm_Z::MOVEMENT_WORD_SIZE) word[n++] = *cursor;
    word[n] = 0;
    return true;
}

bool ParseLong(const char* word, long& out)
{
    char* end;
    out = strtol(word, &end, 10);
    return end != word && !*end;
}

bool ParseFloat(const char* word, f32& out)
{
    char* end;
    out = strtof(word, &end);
    return end != word && !*end;
}

// One template line ("Movement" name {steps} minAmp maxAmp minDur maxDur freeStart skips [hint]).
// previous: the direction of the last step read in the file, carried to the next line.
bool ParseMovementLine(const char* line, InputPlatForm_Z::Movement& m, s32& previous)
{
    const char* cursor = line;
    char word[InputPlatForm_Z::MOVEMENT_WORD_SIZE + 1];
    NextWord(cursor, word);   // "Movement"
    if (!NextWord(cursor, word) || word[0] == '{') {
        ConsoleReport("InputPlatForm_Z : a movement without a name is refused: %.60s\n", line);
        return false;
    }
    char name[InputPlatForm_Z::MOVEMENT_WORD_SIZE + 1];
    strcpy(name, word);
    m.m_Name = Name_Z(name);
    const char* brace = strchr(line + (cursor - line), '{');
    if (!brace) {
        // NOTE: a template line without its step list is refused with a message.
        ConsoleReport("InputPlatForm_Z : movement %s has no '{'; refused\n", name);
        return false;
    }
    cursor = brace + 1;
    bool closed = false;
    while (!closed && NextWord(cursor, word)) {
        const size_t n = strlen(word);
        if (n > 0 && word[n - 1] == '}') {
            word[n - 1] = 0;
            closed = true;
        }
        s32 dir = StepDirection(word);
        if (dir == InputPlatForm_Z::NONE) {
            // An unknown word takes the direction of the step before it; the file's first step has none.
            if (previous == InputPlatForm_Z::NONE) {
                ConsoleReport("InputPlatForm_Z : movement %s begins the file with the unknown step \"%s\"; refused\n",
                              name, word);
                return false;
            }
            ConsoleReport("InputPlatForm_Z : movement %s: unknown step \"%s\" repeats the step before it\n", name, word);
            dir = previous;
        }
        InputPlatForm_Z::BasicMovement step;
        step.m_nDirection = dir;
        m.m_Steps.Add(step);
        ++m.m_DirectionCount[dir];
        previous = dir;
    }
    long minAmp, maxAmp, freeStart, skips;
    f32 minDur, maxDur;
    char values[6][InputPlatForm_Z::MOVEMENT_WORD_SIZE + 1];
    bool ok = true;
    for (auto& v : values) ok = ok && NextWord(cursor, v);
    // NOTE: a template missing one of its six numbers (or with a word in their place) is
    // refused with a message rather than read with made-up thresholds.
    if (!ok || !ParseLong(values[0], minAmp) || !ParseLong(values[1], maxAmp) || !ParseFloat(values[2], minDur) ||
        !ParseFloat(values[3], maxDur) || !ParseLong(values[4], freeStart) || !ParseLong(values[5], skips)) {
        ConsoleReport("InputPlatForm_Z : movement %s lacks its six numbers after the steps; refused\n", name);
        return false;
    }
    m.m_nMinAmplitude = (s16)minAmp;
    m.m_nMaxAmplitude = (s16)maxAmp;
    m.m_fMinDuration = minDur;
    m.m_fMaxDuration = maxDur;
    m.m_bFreeStart = (u8)freeStart;
    m.m_nAllowedSkips = (s8)skips;
    if (NextWord(cursor, word)) m.m_HintName = Name_Z(word);
    return true;
}

} // namespace

bool InputPlatForm_Z::LoadMovementFile(const char* name)
{
    const bool scrambled = (gData.m_nFlags & FLAG_SCRAMBLED_GESTURES) != 0;
    const char* prefix = (gData.m_nFlags & FLAG_LOCKED_PATHS) ? "" : "DB:>";
    char dataPath[File_Z::PATH_SIZE], sysPath[File_Z::PATH_SIZE];
    const int n = snprintf(dataPath, sizeof(dataPath), "%sMOVEMENT>%s%s%s", prefix, name ? name : "", "Wii",
                           scrambled ? ".cmf" : ".tmf");
    // NOTE: a name that does not fit the path is refused instead of cut.
    if (!name || !*name || n < 0 || n >= (int)sizeof(dataPath)) {
        ConsoleReport("InputPlatForm_Z : no movement file for the name \"%.40s\"\n", name ? name : "");
        return false;
    }
    if (!PathKDBToSys(dataPath, sysPath)) return false;
    File_Z file;
    if (!file.Open(sysPath, FILE_READ)) {
        ConsoleReport("InputPlatForm_Z : movement file %s not found; movements unchanged\n", dataPath);
        return false;
    }
    const u8 key = u8(gData.m_pszDataKey);
    // The scrambled file's line ends are found scrambled; a line end the key turns into 0 is
    // left out (a zero byte ends a line anyway).
    char delimiters[sizeof(kLineEnds)] = {};
    int d = 0;
    for (const char* c = kLineEnds; *c; ++c)
        if (char e = scrambled ? char(u8(*c) ^ key) : *c) delimiters[d++] = e;

    m_Movements.SetSize(0);
    s32 previous = NONE;
    char line[MOVEMENT_LINE_SIZE];
    while (!file.IsEOF()) {
        file.ReadUntilChar(line, delimiters);
        if (!line[0]) continue;
        if (scrambled)
            for (char* c = line; *c; ++c) *c = char(u8(*c) ^ key);
        if (strncmp(line, "//", 2) == 0 || strncmp(line, "Movement", 8) != 0) continue;
        Movement m;
        if (ParseMovementLine(line, m, previous)) m_Movements.Add(m);
    }
    return true;
}

// ---------------------------------------------------------------- gestures: the table

void InputPlatForm_Z::DetectMovement(const Name_Z& name, char on)
{
    for (int i = 0; i < m_Movements.GetSize(); ++i)
        if (m_Movements[i].m_Name == name) {
            DetectMovement(i, on);
            return;
        }
    // NOTE: the original enabled movement 0 for an unknown name: refused instead.
    ConsoleReport("InputPlatForm_Z : no movement named %08X to detect\n", (unsigned)name.m_ID);
}

void InputPlatForm_Z::DetectMovement(long id, char on)
{
    if (id < 0 || id >= m_Movements.GetSize()) {
        ConsoleReport("InputPlatForm_Z : no movement %ld to detect\n", id);
        return;
    }
    // NOTE: the flag of movement 24 and up would lie past the device's 40 flags: such a
    // movement is looked for but never reports.
    if (on && id >= MAX_REPORTED_MOVEMENTS)
        ConsoleReport("InputPlatForm_Z : movement %ld lies past the %d that can report; it never will\n", id,
                      (int)MAX_REPORTED_MOVEMENTS);
    m_Movements[(int)id].m_bDetect = on ? 1 : 0;
}

InputPlatForm_Z::Movement* InputPlatForm_Z::GetMovement(const Name_Z& name)
{
    if (m_Movements.GetSize() == 0) {
        ConsoleReport("InputPlatForm_Z : no movement is loaded\n");
        return nullptr;
    }
    return &m_Movements[(int)GetMovementId(name)];
}

long InputPlatForm_Z::GetMovementId(const Name_Z& name) const
{
    for (int i = 0; i < m_Movements.GetSize(); ++i)
        if (m_Movements[i].m_Name == name) return i;
    return 0;
}

DynArray_Z<Name_Z, 8>* InputPlatForm_Z::GetAllMovementNames() const
{
    auto* names = new DynArray_Z<Name_Z, 8>;
    for (int i = 0; i < m_Movements.GetSize(); ++i) names->Add(m_Movements[i].m_Name);
    return names;
}

void InputPlatForm_Z::AddEmptyMovement(const Name_Z& name)
{
    Movement m;
    m.m_Name = name;
    m_Movements.Add(m);
}

namespace {
void ResetProgress(InputPlatForm_Z::Movement& m)
{
    for (InputPlatForm_Z::BasicMovement& s : m.m_Steps) {
        s.m_bDone = 0;
        s.m_fTime = 0.0f;
    }
    m.m_fStartTime = 0.0f;
    m.m_nLastDirection = InputPlatForm_Z::NONE;
    m.m_nSkipsUsed = 0;
}
} // namespace

void InputPlatForm_Z::StopMovementRecognition()
{
    m_bRecognitionOn = 0;
    for (Movement& m : m_Movements) {
        ResetProgress(m);
        for (s16& c : m.m_DirectionCount) c = 0;
    }
}

// ---------------------------------------------------------------- gestures: classifier and matcher

char InputPlatForm_Z::MovementRecognitionInput(short dx, short dy, InputDevice* device)
{
    if (!m_bRecognitionOn) return 0;
    char result = 0;
    for (int id = 0; id < m_Movements.GetSize() && id < MAX_REPORTED_MOVEMENTS; ++id) {
        Movement& m = m_Movements[id];
        if (!m.m_bDetect) continue;
        const s32 x = (s32)dx * m.m_nSign, y = (s32)dy * m.m_nSign;
        auto in = [&m](s32 v) { return m.m_nMinAmplitude <= v && v <= m.m_nMaxAmplitude; };
        BasicMovementEnum dir = NONE;
        // Diagonals first, then the first straight direction that fits.
        if (dx < 0) {
            if (y < 0 && in(-x) && in(-y)) dir = LU;
            else if (y >= 0 && in(-x) && in(y)) dir = LD;
        } else {
            if (y < 0 && in(x) && in(-y)) dir = RU;
            else if (y >= 0 && in(x) && in(y)) dir = RD;
        }
        if (dir == NONE) {
            if (x < 0 && in(-x)) dir = LEFT;
            else if (x > 0 && in(x)) dir = RIGHT;
            else if (y < 0 && in(-y)) dir = UP;
            else if (y > 0 && in(y)) dir = DOWN;
        }
        if (dir == NONE) continue;
        const char done = BasicMovementChanged(id, dir);
        // A raised flag stays raised until its consumer clears it.
        if (device && device->m_Flags[INPUT_NB_BUTTONS + id] != 1) device->m_Flags[INPUT_NB_BUTTONS + id] = (u8)done;
        m.m_nLastDirection = dir;
        result = 1;
    }
    return result;
}

char InputPlatForm_Z::BasicMovementChanged(long id, BasicMovementEnum dir)
{
    Movement* mp = GetMovementById(id);
    if (!mp) return 0;
    Movement& m = *mp;
    const int n = m.m_Steps.GetSize();
    if (n == 0) return 0;
    const f32 now = GetAbsoluteTime();
    bool inProgress = false;
    for (const BasicMovement& s : m.m_Steps) inProgress = inProgress || s.m_bDone;
    bool matched = false;
    auto mark = [&](int i) {
        m.m_Steps[i].m_bDone = 1;
        m.m_Steps[i].m_fTime = now;
        matched = true;
    };
    if (inProgress) {
        // The expected step: the first not done after a done one, else the first not done.
        int expected = -1;
        for (int i = 0; i + 1 < n && expected < 0; ++i)
            if (m.m_Steps[i].m_bDone && !m.m_Steps[i + 1].m_bDone) expected = i + 1;
        for (int i = 0; i < n && expected < 0; ++i)
            if (!m.m_Steps[i].m_bDone) expected = i;
        if (expected >= 0) {
            const int next = (expected + 1) % n;
            if (m.m_Steps[expected].m_nDirection == dir) {
                mark(expected);
            } else if (n > 2 && m.m_nSkipsUsed < m.m_nAllowedSkips && m.m_Steps[next].m_nDirection == dir) {
                mark(expected);
                mark(next);
                ++m.m_nSkipsUsed;
            }
        }
    } else if (!m.m_bFreeStart) {
        if (m.m_Steps[0].m_nDirection == dir) mark(0);
    } else {
        for (int i = 0; i < n; ++i)
            if (m.m_Steps[i].m_nDirection == dir) {
                mark(i);
                break;
            }
    }
    if (inProgress && now - m.m_fStartTime >= m.m_fMaxDuration) {
        ResetProgress(m);
        matched = false;
    }
    if (!matched && (dir >= LU || m.m_DirectionCount[dir] > 0)) ResetProgress(m);
    if (!inProgress && matched) m.m_fStartTime = now;

    bool all = true;
    for (const BasicMovement& s : m.m_Steps) all = all && s.m_bDone;
    if (!all) return 0;
    const char result = now - m.m_fStartTime >= m.m_fMinDuration ? 1 : 0;
    for (BasicMovement& s : m.m_Steps) s.m_bDone = 0;
    if (result) {
        m.m_fStartTime = 0.0f;
        m.m_nLastDirection = NONE;
        m.m_nSkipsUsed = 0;
    }
    return result;
}
