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
