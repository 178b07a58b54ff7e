// MovementWriters: the gesture (movement) files the input service reads: plain text ".tmf",
// one template a line, and the scrambled ".cmf" (every byte XORed with the data key's low
// byte, line ends included). Line grammar:
//   Movement <name> {<step> ...} <minAmp> <maxAmp> <minDur> <maxDur> <freeStart> <skips> [hint]
// with steps UP DOWN LEFT RIGHT LU LD RU RD; "//" lines are comments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MovementTemplateIn {
    std::string name;
    std::vector<std::string> steps;     // step words as written (unknown ones too, for tests)
    int         minAmplitude = 0;
    int         maxAmplitude = 0;
    float       minDuration = 0.0f;     // seconds, written so that they read back exactly
    float       maxDuration = 0.0f;
    int         freeStart = 0;
    int         skips = 0;
    std::string hint;                   // empty: none
};

std::string MovementLine(const MovementTemplateIn& m);
// The lines (a comment line first), each ended by lineEnd.
std::string MovementFileText(const std::vector<MovementTemplateIn>& templates, const std::string& lineEnd = "\r\n");
// The templates of the sample data set ("MOVEMENT/SampleWii.tmf" and ".cmf").
std::vector<MovementTemplateIn> SampleMovements();
// The gesture recorder's eight basic movements ("MOVEMENT/MvtRecWii.tmf"): one step each,
// named after it (LEFT RIGHT UP DOWN LU LD RU RD).
std::vector<MovementTemplateIn> RecorderMovements();
// The gesture tester's two movements ("MOVEMENT/MvtTestWiiWii.tmf": the reader adds "Wii" to
// the name "MvtTestWii"): a left stroke, then a right-left shake.
std::vector<MovementTemplateIn> TesterMovements();
