#include "SampleParts.h"
#include "GameWriters.h"
#include "RtcWriters.h"
#include <cmath>

namespace {

// Ids of the engine's cut-scene messages.
constexpr uint32_t MSG_SOUND_TO_MARK = 15;
constexpr uint32_t MSG_MARK = 41;
constexpr uint32_t MSG_BARS_IN = 49;
constexpr uint32_t MSG_BARS_OUT = 50;

MessageKeyRecord Key(int16_t time, MessageRecord m)
{
    MessageKeyRecord k;
    k.time = time;
    k.messages.push_back(std::move(m));
    return k;
}

MessageRecord Plain(uint32_t id, uint32_t param, const std::string& name = "")
{
    MessageRecord m;
    m.id = id;
    m.param = param;
    m.name = name;
    return m;
}

// A node record outside the world's tree: a template the cut-scene clones.
NodeRecord TemplateNode(const std::string& object)
{
    NodeRecord n = NodeAt({0.0f, 0.0f, 0.0f}, object);
    n.father.clear();
    return n;
}

} // namespace

RtcRecord MakeSampleCutscene()
{
    RtcRecord r;
    r.duration = SAMPLE_CUT_DURATION;
    // Binding 0: the camera, cloned under the root; binding 1: the dog's node, cloned too.
    r.bindings = {{"", "SampleCutCamera", -1, 0, "SampleCutCamNode", "", ""},
                  {"", "SampleCutDog", -1, 0, "SampleCutDogNode", "", ""}};

    // The camera circles the crate once, 6 units out and 3 up, looking at it.
    RtcNodeTrackRecord cam;
    cam.name = "SampleCutCamera";
    cam.binding = 0;
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        const float a = float(i) * 6.2831853f / float(kSteps);
        KeyHermiteVec3 k;
        k.time = int16_t(std::lround(60.0 * SAMPLE_CUT_DURATION * i / kSteps));
        k.value = {6.0f * std::sin(a), 3.0f, 6.0f * std::cos(a)};
        cam.position.keys.push_back(k);
    }
    r.nodes.push_back(cam);

    // The dog stands beside the crate and barks at 1 s: the cut-scene waits for the bark, then
    // goes on from its mark.
    RtcNodeTrackRecord dog;
    dog.name = "SampleCutDog";
    dog.binding = 1;
    KeyHermiteVec3 at;
    at.value = {-1.5f, 0.0f, 1.2f};
    dog.position.keys.push_back(at);
    dog.messages.keys.push_back(Key(SAMPLE_CUT_BARK_KEY, ObjectMessage(MSG_SOUND_TO_MARK, "SampleBark", SAMPLE_CUT_MARK)));
    r.nodes.push_back(dog);

    RtcCameraTrackRecord camera;
    camera.name = "SampleCutCamera";
    camera.binding = 0;
    r.cameras.push_back(camera);

    RtcPersoRecord perso;
    perso.binding = 1;
    perso.name = "SampleCutDog";
    perso.object = "SampleDogLod";
    perso.instanceData = MakeSampleDogData("SampleCutDogData");
    r.persos.push_back(std::move(perso));

    // Bars in at once over 12 frames (10% of the height each), the mark, bars out.
    r.global.keys = {Key(0, Plain(MSG_BARS_IN, (12u << 16) | (SAMPLE_CUT_BAR_PERCENT << 8) | SAMPLE_CUT_BAR_PERCENT)),
                     Key(SAMPLE_CUT_MARK_KEY, Plain(MSG_MARK, 0, SAMPLE_CUT_MARK)),
                     Key(SAMPLE_CUT_BARS_OUT_KEY, Plain(MSG_BARS_OUT, 12))};
    return r;
}

void AddSampleCutscene(std::vector<SceneRecord>& records)
{
    CameraRecord cam;
    cam.targetNode = "SampleCrate";
    WriteCamera(AddSampleRecord(records, "Camera", "SampleCutCam"), "SampleCutCam", CameraHead(), cam);
    WriteNode(AddSampleRecord(records, "Node", "SampleCutCamNode"), "SampleCutCamNode", TemplateNode("SampleCutCam"));
    WriteNode(AddSampleRecord(records, "Node", "SampleCutDogNode"), "SampleCutDogNode", TemplateNode(""));
    const std::string name = RtcResourceName(SAMPLE_CUT_NAME);
    WriteRtc(AddSampleRecord(records, "Rtc", name), name, MakeSampleCutscene());
}

RtcRecord MakeHubIntroCutscene()
{
    // Bars only: the game's own view goes on under them.
    RtcRecord r;
    r.duration = HUB_CUT_DURATION;
    r.global.keys = {Key(0, Plain(MSG_BARS_IN, (12u << 16) | (HUB_CUT_BAR_PERCENT << 8) | HUB_CUT_BAR_PERCENT))};
    return r;
}

std::vector<SceneRecord> MakeHubIntroBigFile()
{
    std::vector<SceneRecord> records;
    const std::string name = RtcResourceName(HUB_CUT_NAME);
    WriteRtc(AddSampleRecord(records, "Rtc", name), name, MakeHubIntroCutscene());
    return records;
}

std::vector<SceneRecord> MakeTownTalkBigFile()
{
    // Bars only over the hub's view, no answer menu: the talk ends with its last frame.
    RtcRecord r;
    r.duration = TOWN_TALK_DURATION;
    r.global.keys = {Key(0, Plain(MSG_BARS_IN, (12u << 16) | (HUB_CUT_BAR_PERCENT << 8) | HUB_CUT_BAR_PERCENT))};
    char id[16];
    snprintf(id, sizeof(id), "%03d", TOWN_TALK_RTC);
    // The level agent's backslashes become the resource names' '>'.
    const std::string name = std::string("DB:>10_Level>") + TOWN_RTC_FOLDER + ">RTC>Kivox>RTC_" + id + "_RTC.TRTC";
    std::vector<SceneRecord> records;
    WriteRtc(AddSampleRecord(records, "Rtc", name), name, r);
    return records;
}
