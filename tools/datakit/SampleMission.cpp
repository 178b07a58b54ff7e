// The sample's mission level (big file "SampleMission"): the guide of the explanations in the
// object library "SampleMission" (the dog's skin with a talk animation 258 and a wait
// animation 257), the layouts "Explain", "ACCESSORIES" and "RTCChoices", and the guide's two
// explanation lines.
#include "SampleMission.h"
#include "SampleParts.h"
#include "AnimWriters.h"
#include "GameWriters.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

// These model names are shared by the library nodes written in MakeSampleMission and by the layout
// objects, which point to their model by this name.
const char* const GUIDE = "SampleGuide";
const char* const PLATE = "SampleMissionPlate";
const char* const BUTTON = "SampleChoiceButton";

// The guide nods while it talks (258, not looping) and bobs while it waits (257, looping).
AnimationRecord GuideAnimation(float duration, bool loop, float nod)
{
    AnimationRecord a;
    a.duration = duration;
    a.flags = loop ? 0x1 : 0x0;
    const SceneVec3 zero;
    NodeTrackRecord head;
    head.name = "TETE";
    const SceneQuat rest{1.0f, 0.0f, 0.0f, 0.0f};
    // The quaternion takes half angles, so the head turns by twice nod; 0.2 for the talk, 0.08 for
    // the wait.
    const SceneQuat down{std::cos(nod), std::sin(nod), 0.0f, 0.0f};
    // One head key every 30 units up to duration*60, alternating rest and down. For the 2 s wait
    // the limit is 120, giving keys 0, 30, 60, 90 and 120: rest, down, rest, down, rest. A key
    // lands on the end only when duration*60 is a multiple of 30.
    for (int16_t key = 0; key <= int16_t(duration * 60.0f); key += 30)
        head.rotation.keys.push_back(PackRot(key, (key / 30) % 2 ? down : rest));
    ComputeRotOmegas(head.rotation.keys);
    NodeTrackRecord move;
    move.name = "MOVE";
    // MOVE holds a single position key that keeps the model 0.5 up through both animations.
    move.position.keys.push_back(PackCompVec3(0, {0.0f, 0.5f, 0.0f}, zero, zero));
    a.nodes = {move, head};
    return a;
}

// Positions are given from the top left, and y is flipped for the layer: y 0.82 becomes 0.18.
// Objects sit at depth -0.5. Only interactive objects get a class name; the others keep the
// record's default.
HudObjectRecord Object(const char* model, const char* element, float x, float y, float scale, uint8_t hidden,
                       bool interactive = false)
{
    HudObjectRecord o;
    o.object = model;
    o.element = element;
    o.position = {x, 1.0f - y, -0.5f};     // the layer's y goes up; positions from the top left
    o.scale = {scale, scale, scale};
    o.hidden = hidden;
    if (interactive) o.className = "InGameInteractiveObject";
    return o;
}

// Applies the same y flip as Object, at depth -0.6. Centred texts take hAlign 1 and the others 0;
// length is passed through.
HudTextRecord Text(const char* element, int32_t id, float x, float y, float size, int32_t length, uint8_t hidden,
                   bool centred)
{
    HudTextRecord t;
    t.element = element;
    t.textId = id;
    t.length = length;
    t.position = {x, 1.0f - y, -0.6f};
    t.scale = {size, size, size};
    t.hidden = hidden;
    t.hAlign = centred ? 1 : 0;
    return t;
}

} // namespace

HudFileRecord ExplainLayout()
{
    HudFileRecord f;
    f.lights.push_back({"EXPLAINLIGHT", {255, 255, 255}, {110, 110, 110}, {1.0f, 0.0f, 0.0f, 0.0f}});
    HudGroupRecord guide;
    guide.name = "EXPLAIN_GRP";
    guide.light = "EXPLAINLIGHT";
    // The band and the guide both start with hidden set to 1.
    guide.objects.push_back(Object(PLATE, "EXPLAINBG_OBJ", 0.5f, 0.82f, 0.9f, 1));
    HudObjectRecord sprunel = Object(GUIDE, "SPRUNEL_OBJ", 0.2f, 0.55f, 0.22f, 1);
    // The guide is moved from Object's depth of -0.5 to -0.3.
    sprunel.position[2] = -0.3f;
    guide.objects.push_back(sprunel);
    HudGroupRecord text;
    text.name = "EXPLAIN_VP_GRP";
    text.texts.push_back(Text("EXPLAIN_TXT", 0, 0.1f, 0.82f, 0.04f, 128, 1, false));
    f.groups = {guide, text};
    return f;
}

HudFileRecord AccessoriesLayout()
{
    HudFileRecord f;
    HudGroupRecord g;
    g.name = "ACCESSORIES_GRP";
    g.objects.push_back(Object(PLATE, "DETECTOR_OBJ", 0.88f, 0.12f, 0.15f, 1));
    g.objects.push_back(Object(PLATE, "WIIMOVE_OBJ", 0.88f, 0.3f, 0.15f, 1));
    f.groups = {g};
    return f;
}

HudFileRecord RtcChoicesLayout()
{
    HudFileRecord f;
    // Each of the six groups gets the same content under its own name. That content is two
    // buttons, CHOICE0_OBJ at x 0.35 and CHOICE1_OBJ at x 0.65, and over each a centred text named
    // after it with the suffix _TXT, with text ids 584 and 585.
    for (const char* name : {"MISSIONEND_GRP", "FREETALK_GRP", "FREETALK_MIRABINE_GRP", "FREETALK_COLIMAR_GRP",
                             "FREETALK_VACHELLE_GRP", "FREETALK_LAPINET_GRP"}) {
        HudGroupRecord g;
        g.name = name;
        // Answer 0 plays again ("YES"), answer 1 leaves ("NO").
        for (int i = 0; i < 2; ++i) {
            const float x = i == 0 ? 0.35f : 0.65f;
            const std::string element = "CHOICE" + std::to_string(i) + "_OBJ";
            g.objects.push_back(Object(BUTTON, element.c_str(), x, 0.75f, 0.2f, 0, true));
            g.texts.push_back(Text((element + "_TXT").c_str(), 584 + i, x, 0.75f, 0.035f, 16, 0, true));
        }
        f.groups.push_back(g);
    }
    return f;
}

// The order matches the lines written in MakeSampleMission: path i names line i.
const std::vector<std::string>& SampleExplainSoundPaths()
{
    static const std::vector<std::string> paths = {"DB:>50_Sound>Dialog>Lip_Explain_s1.WAV",
                                                   "DB:>50_Sound>Dialog>Lip_Explain_s2.WAV"};
    return paths;
}

std::vector<SceneRecord> MakeSampleMission()
{
    std::vector<SceneRecord> records;
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    // The plates: the explanation's band, the accessories and the answer buttons.
    std::vector<NestedObjectRecord> lib;
    // Each model gives a plate's name, colour and half sizes. WriteSamplePlate also writes its
    // material and mesh records at top level.
    struct Model { const char* name; SceneVec3 colour; SceneVec3 half; };
    const Model models[] = {{PLATE, {0.15f, 0.3f, 0.55f}, {0.5f, 0.1f, 0.05f}},
                            {BUTTON, {0.3f, 0.75f, 0.3f}, {0.5f, 0.22f, 0.05f}}};
    for (const Model& m : models) lib.push_back(WriteSamplePlate(records, m.name, m.half, m.colour));
    // The guide: the world's dog skin with its own animation class.
    WriteAnimation(record("Animation", "SampleGuideTalk"), "SampleGuideTalk",
                   GuideAnimation(SAMPLE_GUIDE_TALK_TIME, false, 0.2f));
    WriteAnimation(record("Animation", "SampleGuideWait"), "SampleGuideWait", GuideAnimation(2.0f, true, 0.08f));
    LodRecord guideLod = MakeSampleDogLod();
    // Keys 0 and 257 both play the wait, and 258 plays the talk. Each key has a speed of 1.
    guideLod.animations = {{0, "SampleGuideWait"}, {257, "SampleGuideWait"}, {258, "SampleGuideTalk"}};
    guideLod.speeds = {{0, 1.0f}, {257, 1.0f}, {258, 1.0f}};
    WriteLod(record("Lod", "SampleGuideLod"), "SampleGuideLod", guideLod);
    NestedObjectRecord guide{"Node", GUIDE, {}};
    NodeRecord guideNode;
    guideNode.object = "SampleGuideLod";
    guideNode.flags = NODE_DEFORMED;
    guideNode.data = MakeSampleDogData("SampleGuideData");
    WriteNode(guide.payload, GUIDE, guideNode);
    lib.push_back(std::move(guide));
    WriteGameObj(record("GameObj", "DB:>SampleMission.TGAMEOBJ"), "DB:>SampleMission.TGAMEOBJ", lib);

    const std::pair<const char*, HudFileRecord> files[] = {
        {"Explain", ExplainLayout()}, {"ACCESSORIES", AccessoriesLayout()}, {"RTCChoices", RtcChoicesLayout()}};
    // Each layout is written as DB:>HUD>name.hud, so "RTCChoices" becomes DB:>HUD>RTCChoices.hud.
    for (const auto& [name, layout] : files) {
        const std::string object = std::string("DB:>HUD>") + name + ".hud";
        WriteHudFile(record("InGameFile", object), object, layout);
    }

    // The explanation's two lines: a rising and a falling pair of notes, unplaced.
    const std::vector<std::vector<float>> lines = {{440.0f, 554.37f}, {659.25f, 523.25f}};
    // A line is its notes played back to back, each lasting SAMPLE_EXPLAIN_NOTE_TIME. The stored
    // length is the sample count over the rate, so two notes give about twice the note time, less
    // the truncation of each note's sample count.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<int16_t> pcm;
        for (float f : lines[i]) {
            const std::vector<int16_t> tone =
                MakeTone(f, 8000.0f, uint32_t(SAMPLE_EXPLAIN_NOTE_TIME * SAMPLE_EXPLAIN_RATE), SAMPLE_EXPLAIN_RATE);
            pcm.insert(pcm.end(), tone.begin(), tone.end());
        }
        SoundRecord s;
        s.flags = SOUND_FLAG_NO_RANGE;
        s.adpcm = EncodeAdpcm(pcm);
        s.length = float(pcm.size()) / float(SAMPLE_EXPLAIN_RATE);
        s.rate = int32_t(SAMPLE_EXPLAIN_RATE);
        // The record is named by the path at the same index, so lines must not hold more entries
        // than SampleExplainSoundPaths.
        WriteSound(record("Sound", SampleExplainSoundPaths()[i]), SampleExplainSoundPaths()[i], s);
    }
    return records;
}
