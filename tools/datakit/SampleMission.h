// The sample's mission level (SampleMission.cpp): the guide "SampleGuide" of the explanation
// screen in the object library "DB:>SampleMission.TGAMEOBJ" (animations 257 wait, 258 talk),
// the layouts "Explain" (EXPLAIN_GRP: SPRUNEL_OBJ, EXPLAINBG_OBJ; EXPLAIN_VP_GRP: EXPLAIN_TXT),
// "ACCESSORIES" (ACCESSORIES_GRP: DETECTOR_OBJ, WIIMOVE_OBJ) and "RTCChoices" (six groups of
// CHOICE0_OBJ and CHOICE1_OBJ), and the guide's two explanation lines, for the big file
// "SampleMission". The guide links the sample world's dog skin: the world is opened first.
#pragma once
#include "HudWriters.h"
#include "RecordWriters.h"
#include <string>
#include <vector>

constexpr float SAMPLE_GUIDE_TALK_TIME = 1.5f;     // animation 258's length (speed 1)
constexpr uint32_t SAMPLE_EXPLAIN_RATE = 32000;
constexpr float SAMPLE_EXPLAIN_NOTE_TIME = 0.25f;   // each line is two notes
constexpr float SAMPLE_EXPLAIN_LINE_TIME = 2.0f * SAMPLE_EXPLAIN_NOTE_TIME;

HudFileRecord ExplainLayout();
HudFileRecord AccessoriesLayout();
HudFileRecord RtcChoicesLayout();
// The lines' resource paths, in the plain mission agent's sound table order.
const std::vector<std::string>& SampleExplainSoundPaths();
std::vector<SceneRecord> MakeSampleMission();
