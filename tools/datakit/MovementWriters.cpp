/*
 * Builds the gesture template text: each MovementTemplateIn becomes one "Movement" line, and
 * MovementFileText puts a comment line first and adds the chosen line end after every line. The
 * three list functions return fixed template sets, which callers write out as text.
 */
#include "MovementWriters.h"
#include <cstdio>

namespace {
// "%.9g" gives nine significant digits, which is enough for any float to read back to the same
// value; for example, 0.1f is written as "0.100000001".
std::string Float(float v)
{
    char text[32];
    snprintf(text, sizeof(text), "%.9g", (double)v);
    return text;
}
} // namespace

std::string MovementLine(const MovementTemplateIn& m)
{
    std::string line = "Movement " + m.name + " {";
    for (size_t i = 0; i < m.steps.size(); ++i) line += (i ? " " : "") + m.steps[i];
    // Integers go through std::to_string and durations through Float, so 0.1f and 1.5f come out as
    // "0.100000001" and "1.5".
    line += "} " + std::to_string(m.minAmplitude) + " " + std::to_string(m.maxAmplitude) + " " + Float(m.minDuration) +
            " " + Float(m.maxDuration) + " " + std::to_string(m.freeStart) + " " + std::to_string(m.skips);
    // An empty hint leaves the line ending at the skips count, with no trailing space.
    if (!m.hint.empty()) line += " " + m.hint;
    return line;
}

std::string MovementFileText(const std::vector<MovementTemplateIn>& templates, const std::string& lineEnd)
{
    std::string text = "// name {steps} minAmp maxAmp minDur maxDur freeStart skips [hint]" + lineEnd;
    for (const MovementTemplateIn& m : templates) text += MovementLine(m) + lineEnd;
    return text;
}

std::vector<MovementTemplateIn> SampleMovements()
{
    return {
        {"ShakeLR", {"LEFT", "RIGHT", "LEFT"}, 20, 90, 0.1f, 1.5f, 1, 1, "HintLR"},
        {"ShakeUD", {"UP", "DOWN", "UP", "DOWN"}, 20, 90, 0.1f, 2.0f, 1, 1, "HintUD"},
        {"StrokeRU", {"RU"}, 30, 120, 0.0f, 1.0f, 0, 0, ""},
    };
}

std::vector<MovementTemplateIn> RecorderMovements()
{
    std::vector<MovementTemplateIn> list;
    // Each step word is used twice, as the template name and as its single step.
    for (const char* step : {"LEFT", "RIGHT", "UP", "DOWN", "LU", "LD", "RU", "RD"})
        list.push_back({step, {step}, 5, 300, 0.0f, 3.0f, 0, 0, ""});
    return list;
}

std::vector<MovementTemplateIn> TesterMovements()
{
    return {
        {"StrokeLeft", {"LEFT"}, 5, 300, 0.0f, 3.0f, 0, 0, ""},
        {"ShakeRL", {"RIGHT", "LEFT"}, 5, 300, 0.0f, 3.0f, 0, 0, ""},
    };
}
