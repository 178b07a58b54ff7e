// The hub's HUD: a frame and a button in the object library "SampleHud" ("LoadObjectLib
// SampleHud"), and the layouts "SampleHub.hud" (the button in the lower left corner) and
// "SampleHub1.77.hud" (16:9 screens: the lower right corner), registered by "AddHUDFile", with
// a title, a counter and a timer at the top. The hub's own layouts "Discovery.hud" and
// "Discovery1.77.hud" are the same with the hub's includes, beside the train board "TRAIN.hud".
#include "SampleParts.h"
#include "SampleDiscovery.h"
#include "AnimWriters.h"
#include "GameWriters.h"
#include "HudWriters.h"
#include "RenderWriters.h"
#include <cmath>

namespace {


// The button's hover animation: the dog stands up on its hind legs and turns, held while
// the pointer stays on it.
AnimationRecord HoverAnimation()
{
    AnimationRecord a;
    a.duration = 1.0f;
    a.flags = 0x1;
    const SceneVec3 zero;
    NodeTrackRecord move;
    move.name = "MOVE";
    const float half = 0.7853982f;   // pi / 4: a quarter turn's half angle
    const SceneQuat up{std::cos(half), -std::sin(half), 0.0f, 0.0f};
    move.rotation.keys = {PackRot(0, up), PackRot(60, up)};
    ComputeRotOmegas(move.rotation.keys);
    move.position.keys.push_back(PackCompVec3(0, {0.0f, 0.9f, 0.0f}, zero, zero));
    move.scale.keys.push_back(PackCompVec3(0, {1.0f, 1.0f, 1.0f}, zero, zero));
    a.nodes = {move};
    return a;
}

// The button's rest: the dog's rest pose held, silent and still (the world dog's idle barks).
AnimationRecord RestAnimation()
{
    AnimationRecord a;
    a.duration = 1.0f;
    a.flags = 0x1;
    const SceneVec3 zero;
    NodeTrackRecord move;
    move.name = "MOVE";
    move.position.keys.push_back(PackCompVec3(0, {0.0f, 0.5f, 0.0f}, zero, zero));
    a.nodes = {move};
    return a;
}

HudFileRecord HubLayout(float buttonX)
{
    HudFileRecord f;
    f.lights.push_back({"HUBLIGHT", {255, 255, 255}, {90, 90, 90}, {1.0f, 0.0f, 0.0f, 0.0f}});
    HudGroupRecord back;
    back.name = "HUB_BACK";
    HudObjectRecord frame;
    frame.object = "SampleHubFrame";
    frame.element = "FRAME";
    frame.position = {buttonX, 0.2f, 0.0f};
    frame.scale = {0.22f, 0.22f, 0.22f};
    back.objects.push_back(frame);
    HudGroupRecord buttons;
    buttons.name = "HUB_BUTTONS";
    buttons.light = "HUBLIGHT";
    HudObjectRecord button;
    button.object = "SampleHubButton";
    button.element = "BUTTON";
    button.position = {buttonX, 0.2f, -0.5f};
    button.scale = {0.12f, 0.12f, 0.12f};
    button.className = "InGameInteractiveObject";
    buttons.objects.push_back(button);
    // The title (sentence 2: "Welcome to the station!", French "Bienvenue \xE0 la gare !") at
    // the top, a counter and a timer in the upper right corner; the hub's logic drives the
    // numbers ("HudSetValue", "HudStartTimer" meanwhile).
    HudGroupRecord texts;
    texts.name = "HUB_TEXTS";
    HudTextRecord title;
    title.element = "TITLE";
    title.textId = 2;
    title.position = {0.5f, 0.88f, 0.0f};
    title.scale = {0.045f, 0.045f, 0.045f};
    title.hAlign = 1;
    title.vAlign = 5;   // on its baseline: accents above the capitals do not move the line
    title.color = {0.9f, 0.15f, 0.1f};
    HudTextRecord count;
    count.element = "COUNT";
    count.className = "InGameCounter";
    count.length = 3;
    count.hAlign = 2;
    count.position = {0.82f, 0.8f, 0.0f};
    count.scale = {0.04f, 0.04f, 0.04f};
    count.color = {0.1f, 0.1f, 0.6f};
    HudTextRecord timer = count;
    timer.element = "TIMER";
    timer.className = "InGameTimer";
    timer.length = 5;
    timer.position = {0.82f, 0.72f, 0.0f};
    texts.texts = {title, count, timer};
    f.groups = {back, buttons, texts};
    return f;
}

} // namespace

void AddSampleHud(std::vector<SceneRecord>& records)
{
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    // The frame: a flat teal plate.
    NestedObjectRecord frame = WriteSamplePlate(records, "SampleHubFrame", {0.5f, 0.5f, 0.05f}, {0.1f, 0.55f, 0.6f});

    // The button: the dog, whose animation class has a hover animation (49).
    WriteAnimation(record("Animation", "SampleHubRest"), "SampleHubRest", RestAnimation());
    WriteAnimation(record("Animation", "SampleHubHover"), "SampleHubHover", HoverAnimation());
    LodRecord buttonLod = MakeSampleDogLod();
    buttonLod.animations = {{0, "SampleHubRest"}, {49, "SampleHubHover"}};
    buttonLod.speeds = {{0, 1.0f}, {49, 1.0f}};
    WriteLod(record("Lod", "SampleHubButtonLod"), "SampleHubButtonLod", buttonLod);
    NestedObjectRecord button{"Node", "SampleHubButton", {}};
    NodeRecord buttonNode;
    buttonNode.object = "SampleHubButtonLod";
    buttonNode.flags = NODE_DEFORMED;
    buttonNode.data = MakeSampleDogData("SampleHubButtonData");
    WriteNode(button.payload, "SampleHubButton", buttonNode);

    std::vector<NestedObjectRecord> lib;
    lib.push_back(std::move(frame));
    lib.push_back(std::move(button));
    WriteGameObj(record("GameObj", "DB:>SampleHud.TGAMEOBJ"), "DB:>SampleHud.TGAMEOBJ", lib);

    WriteHudFile(record("InGameFile", "DB:>HUD>SampleHub.hud"), "DB:>HUD>SampleHub.hud", HubLayout(0.15f));
    WriteHudFile(record("InGameFile", "DB:>HUD>SampleHub1.77.hud"), "DB:>HUD>SampleHub1.77.hud", HubLayout(0.85f));
    WriteHudFile(record("InGameFile", "DB:>HUD>Discovery.hud"), "DB:>HUD>Discovery.hud", DiscoveryLayout(false));
    WriteHudFile(record("InGameFile", "DB:>HUD>Discovery1.77.hud"), "DB:>HUD>Discovery1.77.hud", DiscoveryLayout(true));
    WriteHudFile(record("InGameFile", "DB:>HUD>TRAIN.hud"), "DB:>HUD>TRAIN.hud", TrainLayout());
}

HudFileRecord DiscoveryLayout(bool wide)
{
    HudFileRecord f = HubLayout(wide ? 0.85f : 0.15f);
    f.includes = {{"ACCESSORIES", 0}, {"TRAIN", 0}, {"CONFIRM", 1}};
    return f;
}

HudFileRecord TrainLayout()
{
    HudFileRecord f;
    HudGroupRecord g;
    g.name = "TRAIN_GRP";
    // Slots 0 to 5, left to right along the line: Lapinet, Colimar, Vachelle, Mirabine, the
    // town, then the exit (no label).
    const char* const zones[6] = {"LAPINET", "COLIMAR", "VACHELLE", "MIRABINE", "TOWN", "EXIT"};
    for (int i = 0; i < 6; ++i) {
        HudObjectRecord button;
        button.object = "SampleHubFrame";
        button.element = std::string("MENU_TRAIN_") + zones[i];
        button.position = {0.15f + 0.14f * float(i), 0.5f, -0.5f};
        button.scale = {0.1f, 0.1f, 0.1f};
        button.hidden = 1;
        button.className = "InGameInteractiveObject";
        g.objects.push_back(button);
        if (i == 5) continue;
        HudObjectRecord label = button;
        label.element = std::string("MENU_TRAIN_TRAIN_") + zones[i];
        label.position[1] = 0.4f;
        label.scale = {0.06f, 0.06f, 0.06f};
        label.className = "InGameHUDObject";
        g.objects.push_back(label);
    }
    f.groups = {g};
    return f;
}

std::vector<SceneRecord> MakeSampleHud()
{
    std::vector<SceneRecord> records;
    AddSampleHud(records);
    return records;
}
