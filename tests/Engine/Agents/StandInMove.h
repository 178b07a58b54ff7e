// A stand-in mover for the agent and driver suites: a thrown-object mover that logs the calls
// it gets, with a bounding sphere and an object list set by the test.
#pragma once
#include "Move/ObjectThrow_Z.h"
#include "Move/ObjectsMove_Z.h"
#include "Core/ClassManager_Z.h"
#include "Render/Node_Z.h"
#include <string>
#include <vector>

// Most overrides push one text line per call onto log, so a test can check which calls the engine
// made, in what order and with which arguments; GetBSphereInWorld is the exception and logs
// nothing.
class StandInMove_Z : public ObjectThrow_Z {
    REGISTRY_CLASS_Z(StandInMove_Z, ObjectThrow_Z)
public:
    void FatherUnLinked(long k) override { log.push_back("FatherUnLinked " + std::to_string(k)); }
    void EndLiveTimeObject() override { log.push_back("EndLiveTimeObject"); }
    // Reports a sphere only after the test sets hasSphere; otherwise it returns false and leaves s
    // untouched.
    bool GetBSphereInWorld(Sphere_Z& s) override
    {
        if (!hasSphere) return false;
        s = sphere;
        return true;
    }
    // The first output is set to pos and the second to the zero vector. The log line holds k and
    // then dt as std::to_string prints a float, so a dt of 0.5 reads "0.500000".
    void ComputeNewPos(const Vec3f& pos, Vec3f& a, Vec3f& b, f32 dt, s32 k) override
    {
        log.push_back("ComputeNewPos " + std::to_string(k) + " " + std::to_string(dt));
        a = pos;
        b = Vec3f(0.0f, 0.0f, 0.0f);
    }
    void Update(const Vec3f&, const Vec3f&, const Vec3f&, f32 dt, s32 k) override
    {
        log.push_back("Update " + std::to_string(k) + " " + std::to_string(dt));
    }

    std::vector<std::string> log;
    bool hasSphere = false;
    // A unit-radius sphere at the origin, returned only while hasSphere is true.
    Sphere_Z sphere{Vec3f(0.0f, 0.0f, 0.0f), 1.0f};
};
HANDLE_CLASS_Z(StandInMove_Z)

// A multi-object stand-in: objects 0 .. count-1; the object `removed` goes in its own collision.
class StandInObjects_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(StandInObjects_Z, ObjectsMove_Z)
public:
    // Iteration skips objects marked gone. With count 3 and gone[1] set, the first object is 0,
    // the next after 0 is 2, and the next after 2 is -1.
    s32 GetFirstObject() override { return NextLive(0); }
    s32 GetNextObject(s32 k) override { return NextLive(k + 1); }
    bool IsObject(s32 k) override { return k >= 0 && k < count && !gone[k]; }
    void UpdateCollision(World_Z*, const Vec3f&, Vec3f&, Vec3f&, Vec3f&, f32, s32 k) override
    {
        log.push_back("UpdateCollision " + std::to_string(k));
        // Only the object named by removed is marked gone, and only once its collision is updated.
        // From then on IsObject and the iteration skip it. With removed at -1, nothing is ever
        // removed.
        if (k == removed) gone[k] = true;
    }
    void Update(const Vec3f&, const Vec3f&, const Vec3f&, f32, s32 k) override { log.push_back("Update " + std::to_string(k)); }
    void RestoreCollision(s32 k) override { log.push_back("RestoreCollision " + std::to_string(k)); }
    s32 NextLive(s32 k)
    {
        for (; k < count; ++k)
            if (!gone[k]) return k;
        return -1;
    }
    std::vector<std::string> log;
    s32 count = 0;
    s32 removed = -1;
    // Room for eight objects only: IsObject and NextLive index gone up to count-1, so count must
    // stay at 8 or below.
    bool gone[8] = {};
};

inline void RegisterStandInMove(ClassManager_Z& cm)
{
    cm.Register<StandInMove_Z>("StandInMove", "ObjectThrow");
    cm.Register<StandInObjects_Z>("StandInObjects", "ObjectsMove");
}
