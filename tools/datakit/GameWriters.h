// Payload writers of the game resources, each a whole payload opening with the object's
// name id: "Camera" (the object head, fov, roll and the target node link) and "GameObj"
// (an object library: a count, then that many nested objects).
#pragma once
#include "RecordWriters.h"
#include <string>
#include <vector>

struct CameraRecord {
    float       fov = 0.8726646f;           // radians (50 degrees)
    float       roll = 0.0f;                // radians
    std::string targetNode;                 // "" for none
};
// The head a camera carries: kind 7, flag 0x20, unit sphere at the origin.
ObjectHeadRecord CameraHead();
void WriteCamera(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                 const CameraRecord& camera);

// Each entry a nested object; an entry with an empty class name is written as class id 0.
void WriteGameObj(PayloadWriter& w, const std::string& objectName, const std::vector<NestedObjectRecord>& objects);

// "CharacterDescription": 16 name characters (zero-padded, a full 16 without terminator),
// the model and agent class name ids, an integer, then 54 floats (248 bytes in all).
struct CharacterDescriptionRecord {
    std::string name;
    std::string modelName;
    std::string agentClassName;
    int32_t     value = -1;
    std::vector<float> params;              // 54 written; missing ones are 0
};
void WriteCharacterDescription(PayloadWriter& w, const std::string& objectName, const CharacterDescriptionRecord& rec);

// "GameParameters": 16 name characters, then 67 words (288 bytes in all).
struct GameParametersRecord {
    std::string name;
    std::vector<uint32_t> words;            // 67 written; missing ones are 0
};
void WriteGameParameters(PayloadWriter& w, const std::string& objectName, const GameParametersRecord& rec);
// The word of a float, for GameParametersRecord::words.
uint32_t FloatWord(float f);

// One row of the game-definition file "Interactions": the searchable object's class, the
// gesture asked, the time in seconds, the gestures needed and the approach distance.
struct InteractionRow {
    std::string className;
    std::string gestureName;
    float       time = -1.0f;
    int32_t     count = 0;
    float       distance = 1.0f;
};
// The text of "Interactions.tgf": a comment line, then one tab-separated line per row.
std::string InteractionsFileText(const std::vector<InteractionRow>& rows);
