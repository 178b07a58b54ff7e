// The reader of the scripted input file (--input). Every field is checked: a bad line is
// refused with its number, never half applied.
#include "Host.h"
#include "Pad.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// numbers is how many values must follow the event's name and optional how many more may follow: a
// pointer takes x and y and may add 0 or 1 for valid.
struct Kind { const char* word; HostInputKind_Z kind; int numbers; int optional; };
const Kind kKinds[] = {
    {"connect", HOST_INPUT_CONNECT, 0, 0},     {"disconnect", HOST_INPUT_DISCONNECT, 0, 0},
    {"probe", HOST_INPUT_PROBE, 1, 0},         {"extension", HOST_INPUT_EXTENSION, 1, 0},
    {"pointer", HOST_INPUT_POINTER, 2, 1},     {"buttons", HOST_INPUT_BUTTONS, 1, 0},
    {"accel", HOST_INPUT_ACCEL, 3, 0},         {"speaker", HOST_INPUT_SPEAKER, 1, 0},
};

// Splits a line into at most 8 words; false when there are more.
bool Split(const std::string& line, std::string (&words)[8], int& n)
{
    // Spaces, tabs and carriage returns separate words, and '#' ends the line even in the middle
    // of a word: '5#x' gives the word '5'.
    n = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
        // Only a ninth word fails, since 8 words fill the array.
        if (n == 8) return false;
        words[n++] = line.substr(i, j - i);
        i = j;
    }
    return true;
}

bool ReadInteger(const std::string& w, long long lo, long long hi, long long& out)
{
    if (w.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 reads 0x as hexadecimal and a leading 0 as octal, so '010' is 8. The whole word must
    // be used up.
    const long long v = std::strtoll(w.c_str(), &end, 0);
    if (errno || !end || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ReadFloat(const std::string& w, f32& out)
{
    if (w.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    // Infinity, NaN and magnitudes over 1000 are refused.
    if (errno || !end || *end || !std::isfinite(v) || std::fabs(v) > 1000.0) return false;
    out = (f32)v;
    return true;
}

bool ParseLine(const std::string& line, HostInputEvent_Z& e, bool& empty, std::string& why)
{
    std::string w[8];
    int n = 0;
    empty = false;
    if (!Split(line, w, n)) { why = "too many fields"; return false; }
    if (n == 0) { empty = true; return true; }
    long long v = 0;
    if (n < 3) { why = "frame, channel and event expected"; return false; }
    if (!ReadInteger(w[0], 1, HOST_INPUT_MAX_FRAME, v)) { why = "bad frame '" + w[0] + "'"; return false; }
    e.frame = (u32)v;
    if (!ReadInteger(w[1], 0, WPAD_MAX_CONTROLLERS - 1, v)) { why = "bad channel '" + w[1] + "'"; return false; }
    e.channel = (u8)v;
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (w[2] == k.word) kind = &k;
    if (!kind) { why = "unknown event '" + w[2] + "'"; return false; }
    e.kind = kind->kind;
    const int args = n - 3;
    // args counts the words after the event's name, so a pointer line has 2 or 3 of them.
    if (args < kind->numbers || args > kind->numbers + kind->optional) {
        why = "wrong number of values for '" + w[2] + "'";
        return false;
    }
    bool ok = true;
    switch (e.kind) {
    case HOST_INPUT_CONNECT:
    case HOST_INPUT_DISCONNECT:
        break;
    case HOST_INPUT_PROBE:
    case HOST_INPUT_SPEAKER:
        ok = ReadInteger(w[3], -128, 127, v);
        e.value = (s32)v;
        break;
    case HOST_INPUT_EXTENSION:
        ok = ReadInteger(w[3], 0, 255, v);
        e.value = (s32)v;
        break;
    case HOST_INPUT_BUTTONS:
        ok = ReadInteger(w[3], 0, 0xFFFF, v);
        e.value = (s32)v;
        break;
    case HOST_INPUT_POINTER:
        ok = ReadFloat(w[3], e.x) && ReadFloat(w[4], e.y);
        e.value = 1;
        if (ok && args == 3) {
            ok = ReadInteger(w[5], 0, 1, v);
            e.value = (s32)v;
        }
        break;
    case HOST_INPUT_ACCEL:
        ok = ReadFloat(w[3], e.x) && ReadFloat(w[4], e.y) && ReadFloat(w[5], e.z);
        break;
    }
    if (!ok) why = "bad value for '" + w[2] + "'";
    return ok;
}

} // namespace

// Lines end at '\n', and a last line without one is still read. The line number counts blank and
// comment lines too. On any error the events gathered so far are cleared, so the caller never gets
// part of a script.
bool HostInputParse(const char* text, size_t size, HostInputScript_Z& script, std::string& error)
{
    script.events.clear();
    size_t start = 0;
    u32 lineNo = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        ++lineNo;
        const std::string line(text + start, end - start);
        start = end + 1;
        // A zero byte would end the word that strtoll or strtod reads from c_str, so '5' followed
        // by a zero byte and anything would be read as 5.
        if (line.find('\0') != std::string::npos) {
            error = "line " + std::to_string(lineNo) + ": a zero byte";
            script.events.clear();
            return false;
        }
        HostInputEvent_Z e;
        bool empty = false;
        std::string why;
        if (!ParseLine(line, e, empty, why)) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            script.events.clear();
            return false;
        }
        if (empty) continue;
        // Blank and comment lines do not count toward HOST_INPUT_MAX_EVENTS.
        if (script.events.size() >= HOST_INPUT_MAX_EVENTS) {
            error = "more than " + std::to_string(HOST_INPUT_MAX_EVENTS) + " events";
            script.events.clear();
            return false;
        }
        script.events.push_back(e);
    }
    return true;
}

// Reads the whole file and parses it. Only a script that parsed is installed with
// HostPadSetScript, which also switches the pad back-end to the script.
bool HostInputLoad(const char* path, std::string& error)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    // A sane script is far below this; a bigger file is not read whole.
    constexpr size_t kMaxBytes = 64u << 20;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        text.append(buffer, got);
        // Checked after each append, so reading stops at most one buffer of 4096 bytes past the
        // limit.
        if (text.size() > kMaxBytes) {
            std::fclose(f);
            error = std::string(path) + ": file too big";
            return false;
        }
    }
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        error = std::string(path) + ": read error";
        return false;
    }
    HostInputScript_Z script;
    std::string why;
    if (!HostInputParse(text.data(), text.size(), script, why)) {
        error = std::string(path) + ": " + why;
        return false;
    }
    HostPadSetScript(script);
    return true;
}
