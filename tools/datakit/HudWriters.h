// HUD layout writer: the payload of an "InGameFile" resource ("DB:>HUD>" + file name): the
// name id, the lights (44 bytes each), the groups (48 bytes, then their objects of 61 bytes
// and texts of 137 bytes, each list after its count) and the includes (33 bytes); big-endian
// and unaligned. The records' defaults are the reader's.
#pragma once
#include "PayloadWriter.h"
#include <array>
#include <string>
#include <vector>

struct HudLightRecord {
    std::string name;
    std::array<int32_t, 3> diffuse{0, 0, 0};      // 0 to 255
    std::array<int32_t, 3> ambient{0, 0, 0};
    std::array<float, 4> direction{1.0f, 0.0f, 0.0f, 0.0f};   // w, x, y, z
};

struct HudObjectRecord {
    std::string object;                       // the system object cloned
    std::string element;                      // the name code finds it by
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    uint8_t hidden = 0;
    int32_t hAlign = 1;                       // LEFT 0, CENTER 1, RIGHT 2
    int32_t vAlign = 4;                       // TOP 3, CENTER 4, BOTTOM 5
    std::string className = "InGameHUDObject";
};

struct HudTextRecord {
    std::string element;
    int32_t textId = 0;
    int32_t length = 3;
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    uint8_t hidden = 0;
    uint8_t fixedPitch = 0;
    char pitchChar = 'o';
    uint8_t showLeadingZeros = 0;
    int32_t hAlign = 0;
    int32_t vAlign = 4;
    std::string fontPrefix = "FONT_";         // 32 bytes, zero-padded (a full 32 has no terminator)
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};
    uint8_t scrolling = 0;
    std::array<float, 2> scrollDir{-1.0f, 0.0f};
    std::array<float, 2> scrollSpan{1.0f, 1.0f};
    float scrollSpeed = 1.0f;
    std::string parent = "NONE";
    std::string className = "InGameHUDText";
};

struct HudGroupRecord {
    std::string name;
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};  // fractions of the layer, z a depth
    std::array<float, 4> viewport{0.0f, 0.0f, 0.0f, 0.0f};   // x, y, w, h; w or h <= 0: whole screen
    std::string light;                        // "" or "DEFAULT": the default light
    std::vector<HudObjectRecord> objects;
    std::vector<HudTextRecord> texts;
};

struct HudIncludeRecord {
    std::string fileName;                     // 32 bytes, zero-padded
    uint8_t hidden = 0;
};

struct HudFileRecord {
    std::vector<HudLightRecord> lights;
    std::vector<HudGroupRecord> groups;
    std::vector<HudIncludeRecord> includes;
};

void WriteHudFile(PayloadWriter& w, const std::string& objectName, const HudFileRecord& file);
