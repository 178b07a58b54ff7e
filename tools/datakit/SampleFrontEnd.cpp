// The front end of the sample: the start-up logos (one big file each), the empty scene they
// play over, and the menu scene of the title with its camera stations and its HUD.
#include "SampleParts.h"
#include "GameWriters.h"
#include "HudWriters.h"
#include "RenderWriters.h"
#include "OsFont.h"
#include <string>

std::vector<SceneRecord> MakeSampleLogo(int index)
{
    // An 854 x 480 picture's proportions in the corner of a 128 x 64 texture, as the menu
    // manager draws it: a field of colour with the host's glyphs of "POMMET" or "SAMPLE".
    const char* const text = index == 0 ? "POMMET" : "SAMPLE";
    const RenderRgba back = index == 0 ? RenderRgba{30, 60, 170, 255} : RenderRgba{40, 140, 60, 255};
    const int w = 128, h = 64, pw = 107, ph = 60, len = int(std::string(text).size()), cell = 1;
    const int x0 = (pw - len * 8 * cell) / 2, y0 = (ph - 8 * cell) / 2;
    std::vector<RenderRgba> rows(size_t(w) * h, RenderRgba{0, 0, 0, 255});
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            RenderRgba c = back;
            const int gx = (x - x0) / cell, gy = (y - y0) / cell;
            if (x >= x0 && y >= y0 && gx < len * 8 && gy < 8) {
                const u8* glyph = OSHostGlyph8x8(u8(text[gx / 8]));
                if (glyph && (glyph[gy] >> (7 - gx % 8) & 1)) c = RenderRgba{250, 240, 200, 255};
            }
            rows[size_t(y) * w + x] = c;
        }
    std::vector<SceneRecord> records;
    const std::string name = "DB:>DATA>LOAD>VGA_LOGO" + std::to_string(index) + ".TGA";
    WriteBitmap(AddSampleRecord(records, "Bitmap", name), name, MakeBitmap(BITMAP_BGR8, w, h, rows));
    return records;
}

std::vector<SceneRecord> MakeSampleLogoWorld()
{
    std::vector<SceneRecord> records;
    GridBuilder display(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    NodeRecord root;
    WriteNode(AddSampleRecord(records, "Node", "LogoRoot"), "LogoRoot", root);
    WriteSampleWorld(records, "LogoWorld", {"LogoRoot"}, display);
    return records;
}

std::vector<SceneRecord> MakeSampleMenu()
{
    std::vector<SceneRecord> records;
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    GridBuilder display(-8.0f, -8.0f, 16.0f, 16.0f, 4, 4);
    WriteSampleSun(records, "MenuSunLight", {1.0f, 1.0f, 0.9f}, {0.4f, 0.4f, 0.45f});
    WriteSampleMaterial(records, "MenuGroundMat", {0.3f, 0.6f, 0.3f}, {0.1f, 0.25f, 0.1f});
    WriteSampleMaterial(records, "MenuKennelMat", {0.8f, 0.5f, 0.2f}, {0.3f, 0.2f, 0.05f});
    const MeshRecord ground = WriteSampleGround(records, "MenuGroundMesh", "MenuGroundMat");
    const MeshRecord kennel = WriteSampleBox(records, "MenuKennelMesh", {0.0f, 0.75f, 0.0f}, {1.0f, 0.75f, 0.8f}, "MenuKennelMat");

    // The root, the sun, the ground, the kennel, then the stations: station n stands at
    // (2n - 4, 2, 6) and looks at the kennel's door.
    SampleNodes nodes = SampleSceneRoot("MenuRoot", "MenuSun");
    AddSampleNode(nodes, display, "MenuSun", {0.0f, 5.0f, 0.0f}, "MenuSunLight", nullptr);
    AddSampleNode(nodes, display, "MenuGround", {0.0f, 0.0f, 0.0f}, "MenuGroundMesh", &ground);
    AddSampleNode(nodes, display, "MenuKennel", {0.0f, 0.0f, -2.0f}, "MenuKennelMesh", &kennel);
    for (int n = 1; n <= 3; ++n) {
        AddSampleNode(nodes, display, "POSCAM" + std::to_string(n), {2.0f * float(n) - 4.0f, 2.0f, 6.0f}, "", nullptr);
        AddSampleNode(nodes, display, "TARGET" + std::to_string(n), {0.0f, 0.75f, -1.0f}, "", nullptr);
    }
    const std::vector<std::string> names = WriteSampleNodes(records, nodes);
    WriteSampleWorld(records, "MenuWorld", names, display);

    // The title's HUD: the logo (a yellow plate) in the library "TitleHud", one element per
    // language in the group "TITLE" of the layout "Title".
    NestedObjectRecord logo = WriteSamplePlate(records, "TitleLogo", {0.5f, 0.2f, 0.05f}, {0.95f, 0.8f, 0.1f});
    std::vector<NestedObjectRecord> lib;
    lib.push_back(std::move(logo));
    WriteGameObj(record("GameObj", "DB:>TitleHud.TGAMEOBJ"), "DB:>TitleHud.TGAMEOBJ", lib);
    HudFileRecord title;
    title.lights.push_back({"TITLELIGHT", {255, 255, 255}, {120, 120, 120}, {1.0f, 0.0f, 0.0f, 0.0f}});
    HudGroupRecord group;
    group.name = "TITLE";
    group.light = "TITLELIGHT";
    for (const char* element : {"LOGOTAVELUNE_ENGLISH", "LOGOTAVELUNE_FRENCH", "LOGOTAVELUNE_GERMAN", "LOGOTAVELUNE_SPANISH",
                                "LOGOTAVELUNE_ITALIAN", "LOGOTAVELUNE_DEUTCH", "LOGOTAVELUNE_JAPANESE"}) {
        HudObjectRecord o;
        o.object = "TitleLogo";
        o.element = element;
        o.position = {0.5f, 0.8f, 0.0f};
        o.scale = {0.5f, 0.5f, 0.5f};
        group.objects.push_back(o);
    }
    title.groups.push_back(group);
    WriteHudFile(record("InGameFile", "DB:>HUD>Title.hud"), "DB:>HUD>Title.hud", title);
    return records;
}
