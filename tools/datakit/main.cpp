// datakit: writes the file formats the engine reads.
//   datakit sample SRC_DIR OUT_DIR          build the sample data set: ".bft" big-file
//                                           descriptions become ".DBR" big files, ".tsc"
//                                           scripts are copied and scrambled to ".csc",
//                                           other files are copied
//   datakit bigfile DESC OUT                one big file from a text description (BigFileText.h)
//   datakit scramble IN OUT [--key N]       a scrambled text file (".csc", ".cgf" ...): every
//                                           byte XORed with the key's low byte
//   datakit enums SOURCE_ROOT OUT_DIR       the project's six symbol headers into the disc's
//                                           "Enum\Engine" and "Enum\Game" folders
#include "BigFileText.h"
#include "BigFileWriter.h"
#include "GameWriters.h"
#include "MovementWriters.h"
#include "HomeMenuWriters.h"
#include "SceneWriters.h"
#include "WristStrapWriters.h"
#include "MovieWriter.h"
#include "Host.h"
#include "SampleFont.h"
#include "SampleSet.h"
#include "SentenceWriters.h"
#include "SampleScreens.h"
#include "SampleMission.h"
#include "TplWriter.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: datakit sample SRC_DIR OUT_DIR\n"
    "       datakit bigfile DESC OUT\n"
    "       datakit scramble IN OUT [--key N]\n"
    "       datakit enums SOURCE_ROOT OUT_DIR\n";

bool ReadAll(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

bool WriteAll(const fs::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)data, (std::streamsize)size);
    return bool(out);
}

bool WriteAll(const fs::path& path, const std::string& s) { return WriteAll(path, s.data(), s.size()); }

std::string Scramble(std::string text, uint32_t key)
{
    // The scrambled forms XOR every byte with the key word's low byte.
    for (char& c : text) c = char(uint8_t(c) ^ uint8_t(key));
    return text;
}

bool HasExtension(const fs::path& p, const char* ext) { return strcasecmp(p.extension().string().c_str(), ext) == 0; }

bool BuildBigFile(const fs::path& desc, const fs::path& out)
{
    std::string text, error;
    if (!ReadAll(desc, text)) {
        fprintf(stderr, "datakit: cannot read %s\n", desc.c_str());
        return false;
    }
    BigFileTextResult result;
    if (!BuildBigFileFromText(text, result, error)) {
        fprintf(stderr, "datakit: %s: %s\n", desc.c_str(), error.c_str());
        return false;
    }
    if (!WriteAll(out, result.bytes.data(), result.bytes.size())) {
        fprintf(stderr, "datakit: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

// A sample big file made by code: its records in order, saved under BigFiles.
bool SaveSampleBigFile(const std::vector<SceneRecord>& records, const fs::path& path, const char* what)
{
    BigFileWriter file;
    for (const SceneRecord& r : records)
        if (!file.Add(r.className, r.objectName, r.payload)) {
            fprintf(stderr, "datakit: %s: %s\n", what, file.Error().c_str());
            return false;
        }
    if (!file.Save(path.string())) {
        fprintf(stderr, "datakit: %s\n", file.Error().c_str());
        return false;
    }
    return true;
}

int Sample(const fs::path& src, const fs::path& out)
{
    std::error_code ec;
    if (!fs::is_directory(src, ec)) {
        fprintf(stderr, "datakit: %s is no folder\n", src.c_str());
        return 1;
    }
    fs::create_directories(out, ec);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src, ec)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), src);
        fs::path target = out / rel;
        fs::create_directories(target.parent_path(), ec);
        if (HasExtension(rel, ".bft")) {
            if (!BuildBigFile(e.path(), target.replace_extension(".DBR"))) return 1;
            continue;
        }
        std::string bytes;
        if (!ReadAll(e.path(), bytes) || !WriteAll(target, bytes)) {
            fprintf(stderr, "datakit: cannot copy %s\n", e.path().c_str());
            return 1;
        }
        if (HasExtension(rel, ".tsc") && !WriteAll(target.replace_extension(".csc"), Scramble(bytes, HOST_DEFAULT_DATA_KEY))) {
            fprintf(stderr, "datakit: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    if (ec) {
        fprintf(stderr, "datakit: %s: %s\n", src.c_str(), ec.message().c_str());
        return 1;
    }
    // The sample world is made by code (its grids are filed the way the engine files them).
    fs::create_directories(out / "BigFiles", ec);
    if (!SaveSampleBigFile(MakeSampleWorld(), out / "BigFiles" / "SampleWorld.DBR", "sample world")) return 1;
    // The HUD font's glyphs ("Script\Font\Font%02d.tsc" load them) and the sentence files of
    // English and French, plain and scrambled.
    {
        if (!SaveSampleBigFile(MakeSampleFont(), out / "BigFiles" / "SampleFont.DBR", "sample font")) return 1;
        fs::create_directories(out / "SENTENCE", ec);
        for (int language : {1, 2}) {
            const std::string text = SentenceFileText(SampleSentences(language));
            const std::string stem = std::to_string(language);
            if (!WriteAll(out / "SENTENCE" / (stem + ".txt"), text) ||
                !WriteAll(out / "SENTENCE" / (stem + ".cst"), Scramble(text, HOST_DEFAULT_DATA_KEY))) {
                fprintf(stderr, "datakit: cannot write the sentence files\n");
                return 1;
            }
        }
    }
    // The searchable objects' rows, plain and scrambled.
    {
        const std::string text = InteractionsFileText(SampleInteractions());
        fs::create_directories(out / "GAME", ec);
        if (!WriteAll(out / "GAME" / "Interactions.tgf", text) ||
            !WriteAll(out / "GAME" / "Interactions.cgf", Scramble(text, HOST_DEFAULT_DATA_KEY))) {
            fprintf(stderr, "datakit: cannot write the interaction rows\n");
            return 1;
        }
    }
    // The phases and missions, plain and scrambled.
    {
        const std::string text = MissionsFileText(SampleMissions());
        if (!WriteAll(out / "GAME" / "Missions.tgf", text) ||
            !WriteAll(out / "GAME" / "Missions.cgf", ScrambleGameDefinition(text, HOST_DEFAULT_DATA_KEY))) {
            fprintf(stderr, "datakit: cannot write the mission rows\n");
            return 1;
        }
    }
    // The town of level 10, a second world.
    if (!SaveSampleBigFile(MakeTownWorld(), out / "BigFiles" / "TownWorld.DBR", "town world")) return 1;
    // The front end: the start-up logos, each in a big file of its own, their empty scene and
    // the title's menu scene with its HUD.
    fs::create_directories(out / "BigFiles" / "DATA" / "LOAD", ec);
    for (int logo = 0; logo < 2; ++logo)
        if (!SaveSampleBigFile(MakeSampleLogo(logo), out / "BigFiles" / "DATA" / "LOAD" / ("LOGO" + std::to_string(logo) + ".DBR"),
                               "logo"))
            return 1;
    if (!SaveSampleBigFile(MakeSampleLogoWorld(), out / "BigFiles" / "Logos.DBR", "logo scene")) return 1;
    if (!SaveSampleBigFile(MakeSampleMenu(), out / "BigFiles" / "Menu.DBR", "menu scene")) return 1;
    // The hub's HUD, a big file of its own (the game's classes: the engine's tests load the world).
    if (!SaveSampleBigFile(MakeSampleHud(), out / "BigFiles" / "SampleHud.DBR", "sample HUD")) return 1;
    // The front-end screens' buttons and layouts (profile, save, main menu, CONFIRM, INFO).
    if (!SaveSampleBigFile(MakeSampleScreens(), out / "BigFiles" / "SampleScreens.DBR", "sample screens")) return 1;
    // The bonus gallery's scene: the backdrops and the sliders of the artworks and the movies.
    if (!SaveSampleBigFile(MakeSampleGallery(), out / "BigFiles" / "Gallery.DBR", "gallery scene")) return 1;
    // The mission level's guide, layouts and explanation lines.
    if (!SaveSampleBigFile(MakeSampleMission(), out / "BigFiles" / "SampleMission.DBR", "sample mission")) return 1;
    // The gesture file, plain and scrambled.
    {
        const std::string text = MovementFileText(SampleMovements());
        fs::create_directories(out / "MOVEMENT", ec);
        if (!WriteAll(out / "MOVEMENT" / "SampleWii.tmf", text) ||
            !WriteAll(out / "MOVEMENT" / "SampleWii.cmf", Scramble(text, HOST_DEFAULT_DATA_KEY))) {
            fprintf(stderr, "datakit: cannot write the movement files\n");
            return 1;
        }
        // The gesture recorder's and tester's movements.
        const std::pair<const char*, std::vector<MovementTemplateIn>> developer[] = {
            {"MvtRecWii", RecorderMovements()}, {"MvtTestWiiWii", TesterMovements()},
            // The hub's gestures ("Discovery"): the sample's.
            {"DiscoveryWii", SampleMovements()}};
        for (const auto& [file, movements] : developer) {
            const std::string t = MovementFileText(movements);
            if (!WriteAll(out / "MOVEMENT" / (std::string(file) + ".tmf"), t) ||
                !WriteAll(out / "MOVEMENT" / (std::string(file) + ".cmf"), Scramble(t, HOST_DEFAULT_DATA_KEY))) {
                fprintf(stderr, "datakit: cannot write the movement file %s\n", file);
                return 1;
            }
        }
    }
    // The HOME-button menu's icon (the host's menu needs none of the library's other files).
    {
        const std::vector<uint8_t> icon = HomeIconTpl();
        fs::create_directories(out / "hbm", ec);
        if (!WriteAll(out / "hbm" / "homeBtnIcon.tpl", icon.data(), icon.size())) {
            fprintf(stderr, "datakit: cannot write the HOME icon\n");
            return 1;
        }
    }
    // The save banner's picture and its two icons (the flash's data screen shows them).
    const std::vector<uint8_t> banner = TplBytes({TplSolidRgb5a3(192, 64, 6, 14, 28)});
    const std::vector<uint8_t> icons = TplBytes({TplSolidRgb5a3(48, 48, 30, 22, 4), TplSolidRgb5a3(48, 48, 28, 10, 4)});
    if (!WriteAll(out / "banner.tpl", banner.data(), banner.size()) || !WriteAll(out / "icon.tpl", icons.data(), icons.size())) {
        fprintf(stderr, "datakit: cannot write the banner pictures\n");
        return 1;
    }
    // The level agent's common sounds ("OpenBF CommonSound StreamGameAgent_Z", "LoadCommonSound").
    {
        BigFileWriter sounds = MakeCommonSounds();
        if (!sounds.Save((out / "BigFiles" / "CommonSound.DBR").string())) {
            fprintf(stderr, "datakit: common sounds: %s\n", sounds.Error().c_str());
            return 1;
        }
    }
    // The music the boot script plays, looping: longer than one ring and its first refill.
    {
        const std::vector<uint8_t> music = MakeWav(MakeSampleMusic(), SAMPLE_MUSIC_RATE, 2);
        if (!WriteAll(out / "SampleMusic.WAV", std::string(music.begin(), music.end()))) {
            fprintf(stderr, "datakit: cannot write the sample music\n");
            return 1;
        }
    }
    // The wrist-strap notice: one big file per console language (0, Japanese, shows English).
    for (int language = 0; language <= 6; ++language) {
        BigFileWriter strap(WRIST_STRAP_BLOCK_SIZE);
        std::string error;
        const fs::path dir = out / "BigFiles" / "DATA" / "LOAD" / ("LANG" + std::to_string(language));
        fs::create_directories(dir, ec);
        if (!MakeWristStrapBigFile(strap, language, "WristStrap", {"Strap"}, error) ||
            !strap.Save((dir / "WristStrap.DBR").string())) {
            fprintf(stderr, "datakit: wrist strap %d: %s\n", language, error.empty() ? strap.Error().c_str() : error.c_str());
            return 1;
        }
    }
    // The hub's cut-scene: one big file per language, where the level agent's sequence looks.
    for (int language = 0; language <= 7; ++language) {
        char lang[16];
        snprintf(lang, sizeof(lang), "LANG%02d", language);
        const fs::path dir = out / "BigFiles" / "DATA" / "RTC" / HUB_CUT_FOLDER / lang;
        fs::create_directories(dir, ec);
        if (!SaveSampleBigFile(MakeHubIntroBigFile(), dir / "RTC_000.DBR", "hub cut-scene")) return 1;
    }
    // Mirabine's talk in the Town (mission 1.1's cut-scene), one big file per language.
    for (int language = 0; language <= 7; ++language) {
        char lang[16], file[32];
        snprintf(lang, sizeof(lang), "LANG%02d", language);
        snprintf(file, sizeof(file), "RTC_%03d.DBR", TOWN_TALK_RTC);
        const fs::path dir = out / "BigFiles" / "DATA" / "RTC" / TOWN_RTC_FOLDER / lang;
        fs::create_directories(dir, ec);
        if (!SaveSampleBigFile(MakeTownTalkBigFile(), dir / file, "town talk cut-scene")) return 1;
    }
    // The movie of "PlayMOVie SampleMovie", in every variant the player can pick.
    std::string movieError;
    if (!WriteSampleMovies((out / "Movies").string(), movieError)) {
        fprintf(stderr, "datakit: sample movie: %s\n", movieError.c_str());
        return 1;
    }
    return 0;
}

int ScrambleCommand(int argc, char** argv)
{
    uint32_t key = HOST_DEFAULT_DATA_KEY;
    if (argc == 6 && strcmp(argv[4], "--key") == 0) {
        char* end;
        errno = 0;
        unsigned long v = strtoul(argv[5], &end, 0);
        if (*end || errno || !*argv[5] || v > 0xFFFFFFFFul) {
            fprintf(stderr, "datakit: bad key %s\n%s", argv[5], kUsage);
            return 2;
        }
        key = uint32_t(v);
    } else if (argc != 4) {
        fputs(kUsage, stderr);
        return 2;
    }
    std::string text;
    if (!ReadAll(argv[2], text)) {
        fprintf(stderr, "datakit: cannot read %s\n", argv[2]);
        return 1;
    }
    if (!WriteAll(argv[3], Scramble(text, key))) {
        fprintf(stderr, "datakit: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

// The engine's and the game's symbol headers as the program reads them from the disc.
int EnumsCommand(const fs::path& root, const fs::path& out)
{
    static const char* const kHeaders[][3] = {
        {"Engine/Includes", "Enum/Engine", "ABC_Message_Engine.h"},
        {"Engine/Includes", "Enum/Engine", "Anim_Symbol_Engine.h"},
        {"Engine/Includes", "Enum/Engine", "Sound_Symbol_Engine.h"},
        {"Game/Includes", "Enum/Game", "ABC_Message_Game.h"},
        {"Game/Includes", "Enum/Game", "Anim_Symbol_Game.h"},
        {"Game/Includes", "Enum/Game", "Sound_Symbol_Game.h"},
    };
    for (const auto& h : kHeaders) {
        const fs::path from = root / h[0] / h[2];
        const fs::path to = out / h[1] / h[2];
        std::error_code ec;
        fs::create_directories(to.parent_path(), ec);
        std::string text;
        if (!ReadAll(from, text)) {
            fprintf(stderr, "datakit: cannot read %s\n", from.c_str());
            return 1;
        }
        if (!WriteAll(to, text)) {
            fprintf(stderr, "datakit: cannot write %s\n", to.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "sample") == 0) return Sample(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "bigfile") == 0) return BuildBigFile(argv[2], argv[3]) ? 0 : 1;
    if (argc >= 4 && strcmp(argv[1], "scramble") == 0) return ScrambleCommand(argc, argv);
    if (argc == 4 && strcmp(argv[1], "enums") == 0) return EnumsCommand(argv[2], argv[3]);
    fputs(kUsage, stderr);
    return 2;
}
