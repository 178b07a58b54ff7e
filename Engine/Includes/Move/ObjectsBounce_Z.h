// ObjectsBounce_Z: many objects that bounce off what their swept sphere hits instead of
// vanishing at the first hit. Each contact mirrors the speed; floors keep the ground
// factor of it and stop an object below its rest speed, walls keep the wall factor of a
// slow object's speed; an object that stops is attached to the node it landed on. Without
// an object bank its objects are never removed: they stay where they came to rest.
// Created by the class registry ("ObjectsBounce"), main heap. Main thread only.
#pragma once
#include "Move/ObjectsMove_Z.h"

HANDLE_CLASS_Z(ObjectsBounce_Z)

// Move flag of an object: it came to rest in this frame's collision step.
constexpr u64 MOVE_CAME_TO_REST = 0x80;

class ObjectsBounce_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(ObjectsBounce_Z, ObjectsMove_Z)
public:
    // Below this normal y (in double) a contact is a wall.
    static constexpr double FLOOR_MIN_NY = 0.707;

                    ObjectsBounce_Z();
    void            Load(void** ppData) override;
    void            Init() override;               // the base's, 0x200 cleared in the kind flags
    void            EndLiveTimeObject(s32 i) override { ObjectsMove_Z::EndLiveTimeObject(i); }
    // The bounce rule; 1 when the object stopped.
    u8              UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f& heading, Vec3f& newPos, s32 i) override;
};
