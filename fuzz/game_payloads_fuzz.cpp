// Random bytes as the payload of a game resource record: the first byte picks the class
// ("Camera", "GameObj", "Rtc"), the rest is the record, loaded inside its bounds. Then the end of
// load runs on it and on what it nested, every camera turns a node toward its target, and a
// library is searched by the names it holds, and a cut-scene's cameras are looked up by name. Must never crash, hang or read past the record.
#include "Agents/Camera_Z.h"
#include "Agents/GameObj_Z.h"
#include "Agents/Rtc_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Support/TestEngine.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char* const kClasses[] = {"Camera", "GameObj", "Rtc"};

void Aim(Camera_Z* cam)
{
    Node_ZHdl node(gData.m_pClassManager->NewObject(Name_Z("Node"), Name_Z("FuzzCameraNode")));
    if (!node.IsValid()) abort();
    node->InitNode();
    node->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    node->SetObject(Object_ZHdl(cam->GetHandle()));
    cam->UpdateObject(node, nullptr);
    cam->SetTarget(Vec3f(1.0f, 2.0f, 3.0f));   // on the camera itself
    cam->UpdateObject(node, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (StartQuietEngine({.scene = true}), true);
    (void)ready;
    if (size < 1) return 0;
    ClassManager_Z& cm = *gData.m_pClassManager;
    const char* cls = kClasses[data[0] % 3];
    std::vector<uint8_t> record(data + 1, data + size);   // exact size: ASan sees any overread
    u32 id = 0;
    for (size_t i = 0; i < 4 && i < record.size(); ++i) id = (id << 8) | record[i];
    BaseObject_ZHdl h = cm.NewObject(Name_Z(cls), Name_Z::FromID(id));
    if (!h.IsValid()) abort();
    void* cursor = record.data();
    {
        LoadBounds_Z bounds(record.data(), record.size());
        h.GetPtr()->Load(&cursor);
    }
    if ((uint8_t*)cursor < record.data() || (uint8_t*)cursor > record.data() + record.size()) abort();

    std::vector<BaseObject_ZHdl> loaded{h};
    if (GameObj_Z* lib = dynamic_cast<GameObj_Z*>(h.GetPtr()))
        for (s32 i = 0; i < lib->GetNbObjects(); ++i)
            if (lib->GetObject(i).IsValid()) loaded.push_back(lib->GetObject(i));
    for (BaseObject_ZHdl& o : loaded) o.GetPtr()->EndLoad();
    for (BaseObject_ZHdl& o : loaded) o.GetPtr()->AfterEndLoad();
    for (BaseObject_ZHdl& o : loaded)
        if (Camera_Z* cam = dynamic_cast<Camera_Z*>(o.GetPtr())) Aim(cam);
    if (Rtc_Z* rtc = dynamic_cast<Rtc_Z*>(h.GetPtr()))
        for (AnimationCamera_Z& t : rtc->GetCameraTracks()) rtc->GetCameraByName(t.m_Name);
    if (GameObj_Z* lib = dynamic_cast<GameObj_Z*>(h.GetPtr())) {
        for (size_t i = 1; i < loaded.size(); ++i)
            if (lib->GetObjectByName(loaded[i].GetPtr()->GetName()).GetPtr() == nullptr) abort();
        lib->GetObjectByName(Name_Z("NoSuchObject"));
    }
    loaded.clear();
    h = BaseObject_ZHdl();
    cm.CheckHandles(0);
    return 0;
}
