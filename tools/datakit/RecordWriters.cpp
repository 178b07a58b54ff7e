/*
 * Builds identity and translation matrices and writes vectors, spheres and the two record heads
 * field by field, in the order the engine reads them.
 */
#include "RecordWriters.h"

SceneMat3 SceneIdentity3() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }
SceneMat4 SceneIdentity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

SceneMat4 Translated(const SceneVec3& t)
{
    SceneMat4 m = SceneIdentity4();
    // The matrix is row-major, so the translation fills elements 12 to 14, the fourth row.
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

void WriteSceneVec(PayloadWriter& w, const SceneVec3& v)
{
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
}

void WriteSceneSphere(PayloadWriter& w, const SceneSphere& s)
{
    WriteSceneVec(w, s.center);
    w.F32(s.radius);
}

// The name id (4), sphere (16), geometry (80), kind (2) and flags (2) make the 104-byte head.
void WriteObjectHead(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head)
{
    w.Name(objectName);
    WriteSceneSphere(w, head.sphere);
    w.Bytes(head.geometry.data(), head.geometry.size());
    w.U16(head.kind);
    w.U16(head.flags);
}

void WriteObjectDataHead(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head)
{
    w.Name(objectName);
    w.U32(head.flags);
    WriteSceneSphere(w, head.sphere);
}
