// ObjectHooks_Z: the few calls the scene and the renderer make into the geometry objects
// built on their scene objects, as function pointers that those classes set when one of
// them is made (null: none was ever made, and there is nothing to call). Main thread only.
#pragma once
#include "Types.h"

class Node_Z;
class Object_Z;
class ObjectDatas_Z;
class DrawInfo_Z;

struct ObjectHooks_Z {
    // A skin node's skin refreshes its collision cache from the node's skeleton data.
    static inline void (*UpdateSkinCache)(Object_Z* skin, Node_Z* node, ObjectDatas_Z* skeleton) = nullptr;
    // A level-of-detail node's data draw its shadow request; nothing for other data.
    static inline void (*DrawLodShadow)(ObjectDatas_Z* datas, DrawInfo_Z& info) = nullptr;
    // A level-of-detail node's data take their ground's new light; nothing for other data.
    static inline void (*ResetLodLight)(ObjectDatas_Z* datas, Node_Z* node) = nullptr;
};
