/*
 * Builds the menu screens' HUD layouts and the object library of the two plate models they use.
 * Plate places a model at screen fractions, Line places a sentence, and Button pairs an
 * interactive plate with a centred caption named after it. MakeSampleScreens first writes the
 * plates' own records and the library "DB:>SampleScreens.TGAMEOBJ". It then writes one
 * "DB:>HUD>name.hud" record per layout. The includes of the Profile, Save and Menu layouts use the
 * names "CONFIRM" and "INFO", which are files written by the same loop.
 */
#include "SampleScreens.h"
#include "SampleParts.h"
#include "GameWriters.h"
#include "RenderWriters.h"

namespace {

const char* const BUTTON = "ScreenButton";
const char* const PANEL = "ScreenPanel";

HudObjectRecord Plate(const char* model, const char* element, float x, float y, float scale, bool interactive)
{
    HudObjectRecord o;
    o.object = model;
    o.element = element;
    // Top-left fractions become layer coordinates by flipping y, so y = 0.3 becomes 0.7.
    o.position = {x, 1.0f - y, -0.5f};     // the layer's y goes up
    o.scale = {scale, scale, scale};
    if (interactive) o.className = "InGameInteractiveObject";
    return o;
}

// A line of text, left-aligned at x (or centred), its sentence given by id. Positions below
// are fractions of the screen from its top left corner.
HudTextRecord Line(const char* element, int32_t id, float x, float y, float size, bool centred = false)
{
    HudTextRecord t;
    t.element = element;
    t.textId = id;
    t.length = 64;
    t.position = {x, 1.0f - y, -0.6f};
    t.scale = {size, size, size};
    // hAlign 1 centres the text on x; 0 starts it at x.
    t.hAlign = centred ? 1 : 0;
    return t;
}

HudGroupRecord Group(const char* name)
{
    HudGroupRecord g;
    g.name = name;
    return g;
}

// A dark panel centred near the bottom of the screen, with a left-aligned sentence on the same
// line at id 0.
HudGroupRecord HelpLine(const char* group)
{
    HudGroupRecord g = Group(group);
    g.objects.push_back(Plate(PANEL, "HELP_BG", 0.5f, 0.88f, 0.35f, false));
    g.texts.push_back(Line("HELP_TXT", 0, 0.08f, 0.88f, 0.045f));
    return g;
}

// A labelled button: the plate and its caption (a sentence).
void Button(HudGroupRecord& g, const char* element, int32_t caption, float x, float y)
{
    g.objects.push_back(Plate(BUTTON, element, x, y, 0.2f, true));
    // The caption's element is the button's name plus "_TXT", such as "Profile1_TXT". It is
    // centred on the plate's own point.
    g.texts.push_back(Line((std::string(element) + "_TXT").c_str(), caption, x, y, 0.035f, true));
}

} // namespace

HudFileRecord ProfileScreenLayout()
{
    HudFileRecord f;
    HudGroupRecord profiles = Group("PROFILE_GRP");
    // Three profile buttons sit side by side at y = 0.3, with TRASH centred below them.
    Button(profiles, "Profile1", 580, 0.25f, 0.3f);
    Button(profiles, "Profile2", 581, 0.5f, 0.3f);
    Button(profiles, "Profile3", 582, 0.75f, 0.3f);
    Button(profiles, "TRASH", 583, 0.5f, 0.55f);
    f.groups = {profiles, HelpLine("PROFILE_HELPTEXT_VP")};
    f.includes = {{"CONFIRM", 1}, {"INFO", 1}};
    return f;
}

HudFileRecord SaveScreenLayout()
{
    HudFileRecord f;
    HudGroupRecord create = Group("CREATE_GRP");
    // The three groups put their two buttons on the same two spots, x = 0.3 and 0.7 at y = 0.55.
    // Caption 591 is shared by NOCREATE, NOSAVE and NOSPACE.
    Button(create, "CREATE", 590, 0.3f, 0.55f);
    Button(create, "NOCREATE", 591, 0.7f, 0.55f);
    HudGroupRecord corrupt = Group("CORRUPT_GRP");
    Button(corrupt, "NOSAVE", 591, 0.3f, 0.55f);
    Button(corrupt, "DELETE", 592, 0.7f, 0.55f);
    HudGroupRecord nospace = Group("NOSPACE_GRP");
    Button(nospace, "NOSPACE", 591, 0.3f, 0.55f);
    Button(nospace, "MENU", 593, 0.7f, 0.55f);
    HudGroupRecord info = Group("INFO_GRP");
    info.texts.push_back(Line("INFO_TXT", 0, 0.08f, 0.3f, 0.045f));
    f.groups = {create, corrupt, nospace, info};
    f.includes = {{"CONFIRM", 0}};
    return f;
}

HudFileRecord MenuScreenLayout()
{
    HudFileRecord f;
    HudGroupRecord menu = Group("MENU");
    // START sits centred on top, and the other four buttons form a 2 x 2 grid at x = 0.3 and 0.7,
    // y = 0.42 and 0.64.
    Button(menu, "START_OBJ", 560, 0.5f, 0.2f);
    Button(menu, "HIDEMODE_OBJ", 561, 0.3f, 0.42f);
    Button(menu, "ARTWORKS_OBJ", 562, 0.7f, 0.42f);
    Button(menu, "MOVIES_OBJ", 563, 0.3f, 0.64f);
    Button(menu, "OPTIONS_OBJ", 564, 0.7f, 0.64f);
    f.groups = {menu, HelpLine("MENU_HELPTEXT_VP")};
    f.includes = {{"INFO", 1}};
    return f;
}

HudFileRecord ConfirmLayout()
{
    HudFileRecord f;
    HudGroupRecord buttons = Group("CONFIRM_GRP");
    Button(buttons, "YES", 584, 0.35f, 0.7f);
    Button(buttons, "NO", 585, 0.65f, 0.7f);
    HudGroupRecord text = Group("TEXT_GRP");
    text.texts.push_back(Line("CONFIRM_TXT", 0, 0.08f, 0.88f, 0.045f));
    f.groups = {buttons, text};
    return f;
}

HudFileRecord InfoLayout()
{
    HudFileRecord f;
    HudGroupRecord g = Group("INFO_GRP");
    // The full-size panel and its text are both written with hidden = 1.
    HudObjectRecord bg = Plate(PANEL, "INFO_BG", 0.5f, 0.5f, 1.0f, false);
    bg.hidden = 1;
    g.objects.push_back(bg);
    HudTextRecord t = Line("INFO_TEXT", 0, 0.08f, 0.5f, 0.045f);
    t.hidden = 1;
    g.texts.push_back(t);
    f.groups = {g};
    return f;
}

HudFileRecord BonusScreenLayout()
{
    HudFileRecord f;
    HudGroupRecord g = Group("BONUS_GRP");
    // PREV and NEXT flank PLAY on the row at y = 0.8, and QUIT sits centred below it.
    Button(g, "PREV_BUTTON", 565, 0.15f, 0.8f);
    Button(g, "NEXT_BUTTON", 566, 0.85f, 0.8f);
    Button(g, "PLAY_BUTTON", 567, 0.5f, 0.8f);
    Button(g, "QUIT_BUTTON", 568, 0.5f, 0.92f);
    f.groups = {g};
    return f;
}

std::vector<SceneRecord> MakeSampleScreens()
{
    std::vector<SceneRecord> records;
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        return AddSampleRecord(records, cls, name);
    };
    std::vector<NestedObjectRecord> lib;
    struct Model { const char* name; SceneVec3 colour; SceneVec3 half; };
    // The half sizes are those of the unscaled plate. A button drawn at scale 0.2 is therefore 0.2
    // x 0.088 across.
    const Model models[] = {{BUTTON, {0.95f, 0.6f, 0.15f}, {0.5f, 0.22f, 0.05f}},
                            {PANEL, {0.1f, 0.2f, 0.35f}, {0.8f, 0.1f, 0.05f}}};
    // WriteSamplePlate appends each plate's material, mesh and node records first. The library
    // record that lists them comes after.
    for (const Model& m : models) lib.push_back(WriteSamplePlate(records, m.name, m.half, m.colour));
    WriteGameObj(record("GameObj", "DB:>SampleScreens.TGAMEOBJ"), "DB:>SampleScreens.TGAMEOBJ", lib);
    const std::pair<const char*, HudFileRecord> files[] = {{"Profile", ProfileScreenLayout()}, {"Save", SaveScreenLayout()},
                                                           {"Menu", MenuScreenLayout()}, {"CONFIRM", ConfirmLayout()},
                                                           {"INFO", InfoLayout()},
                                                           {"Bonus", BonusScreenLayout()}};
    for (const auto& [name, layout] : files) {
        // The name becomes the record's resource path, for example "DB:>HUD>CONFIRM.hud".
        const std::string object = std::string("DB:>HUD>") + name + ".hud";
        WriteHudFile(record("InGameFile", object), object, layout);
    }
    return records;
}
