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

// A game-definition file's text: an optional comment line, then one line per row, its
// fields joined by tabs; the scrambled form (".cgf") XORs every byte, line ends included,
// with the key word's low byte.
std::string GameDefinitionText(const std::string& comment, const std::vector<std::vector<std::string>>& rows);
std::string ScrambleGameDefinition(std::string text, uint32_t key);

// One row of the game-definition file "Missions". A phase row opens a phase; "Story",
// "Free" and "Train" rows give a character, a zone (the world's name) and cut-scene ids;
// any other keyword is a mission row with its id (1.1 to 4.3), host and zone. The cut-scene
// field is written "first(count)", "first" alone with count -1, nothing with both -1.
struct MissionsRow {
    std::string keyword;                    // "Phase", "Story", "Free", "Train", else a label
    int32_t     phase = 0;                  // "Phase" rows
    float       id = 0.0f;                  // mission rows
    std::string name;
    std::string zone;
    int32_t     first = -1;
    int32_t     count = -1;
};
std::string MissionsFileText(const std::vector<MissionsRow>& rows);
