// The sample's background loading: the loading pictures of the system material library
// ("BACKGROUND" and the hourglass frames "HOURGLASS1" to "HOURGLASS8") and the big file of the
// level agent's 27 common sounds.
#include "SampleParts.h"
#include "SampleSet.h"
#include "RenderWriters.h"
#include <cmath>

namespace {

constexpr int BACKGROUND_SIZE = 64;
constexpr int FRAME_SIZE = 32;

// An hourglass: two glass triangles meeting at the middle, sand running from the top half
// into the bottom one as step goes from 1 to steps; dark blue around it.
std::vector<RenderRgba> HourglassPicture(int step, int steps)
{
    std::vector<RenderRgba> p(size_t(FRAME_SIZE) * FRAME_SIZE, RenderRgba{20, 28, 60, 255});
    const float run = float(step - 1) / float(steps - 1);      // 0 full top .. 1 full bottom
    for (int y = 0; y < FRAME_SIZE; ++y)
        for (int x = 0; x < FRAME_SIZE; ++x) {
            const float cy = (float(y) + 0.5f) / FRAME_SIZE;    // 0 top .. 1 bottom
            const float halfWidth = 0.06f + 0.38f * std::fabs(cy - 0.5f) * 2.0f;
            const float dx = std::fabs((float(x) + 0.5f) / FRAME_SIZE - 0.5f);
            RenderRgba& c = p[size_t(y) * FRAME_SIZE + size_t(x)];
            if (y < 2 || y >= FRAME_SIZE - 2) {
                if (dx < 0.45f) c = {150, 100, 50, 255};        // the wooden ends
                continue;
            }
            if (dx > halfWidth) continue;
            if (dx > halfWidth - 0.05f) {
                c = {200, 220, 240, 255};                       // the glass
                continue;
            }
            // Sand: the top half from its level down to the neck, the bottom from its level down.
            const bool top = cy < 0.5f;
            const float topLevel = 0.08f + 0.42f * run;
            const float bottomLevel = 0.92f - 0.42f * run;
            const bool sand = top ? cy >= topLevel : cy >= bottomLevel || (dx < 0.04f && step < steps);
            c = sand ? RenderRgba{230, 190, 90, 255} : RenderRgba{70, 90, 130, 255};
        }
    return p;
}

std::vector<RenderRgba> BackgroundPicture()
{
    std::vector<RenderRgba> p(size_t(BACKGROUND_SIZE) * BACKGROUND_SIZE);
    for (int y = 0; y < BACKGROUND_SIZE; ++y)
        for (int x = 0; x < BACKGROUND_SIZE; ++x) {
            const float t = float(y) / float(BACKGROUND_SIZE - 1);
            const uint8_t v = uint8_t(40.0f + 80.0f * t);
            p[size_t(y) * BACKGROUND_SIZE + size_t(x)] = {uint8_t(v / 3), uint8_t(v / 2), v, 255};
        }
    return p;
}

void AddPicture(std::vector<SceneRecord>& records, const std::string& name, int size, const std::vector<RenderRgba>& rgba)
{
    const std::string bitmap = "Sample" + name + "Bitmap";
    WriteBitmap(AddSampleRecord(records, "Bitmap", bitmap), bitmap, MakeBitmap(BITMAP_ARGB8, size, size, rgba));
    MaterialRecord m;
    m.bitmap0 = bitmap;
    m.color = {1.0f, 1.0f, 1.0f};
    WriteMaterial(AddSampleRecord(records, "Material", "Sample" + name), "Sample" + name, m);
    MaterialAnimRecord anim;
    anim.material = "Sample" + name;
    WriteMaterialAnim(AddSampleRecord(records, "MaterialAnim", name), name, anim);
}

// Notes of the jingles (Hz), each played for `note` seconds.
std::vector<int16_t> Tune(const std::vector<float>& notes, float note, float amplitude)
{
    std::vector<int16_t> pcm;
    for (float f : notes) {
        const std::vector<int16_t> tone = MakeTone(f, amplitude, uint32_t(note * COMMON_SOUND_RATE), COMMON_SOUND_RATE);
        pcm.insert(pcm.end(), tone.begin(), tone.end());
    }
    return pcm;
}

} // namespace

void AddSampleLoadingPictures(std::vector<SceneRecord>& records, std::vector<std::string>& names)
{
    AddPicture(records, "BACKGROUND", BACKGROUND_SIZE, BackgroundPicture());
    names.push_back("BACKGROUND");
    for (int i = 1; i <= HOURGLASS_FRAMES; ++i) {
        const std::string name = "HOURGLASS" + std::to_string(i);
        AddPicture(records, name, FRAME_SIZE, HourglassPicture(i, HOURGLASS_FRAMES));
        names.push_back(name);
    }
}

const std::vector<std::string>& CommonSoundPaths()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p = {
            "DB:>50_Sound>S_games_detectorALT3.wav", "DB:>50_Sound>GetObject.wav",
            "DB:>50_Sound>S_Teleport_DoorOpen.WAV", "DB:>50_Sound>S_Teleport_DoorClose.WAV",
            "DB:>50_Sound>S_games_win_ALT.wav", "DB:>50_Sound>S_games_loose_ALT.wav"};
        for (int h : {4, 5, 6, 11, 8, 12, 15}) p.push_back("DB:>50_Sound>Dialog>Lip_Interface_h" + std::to_string(h) + ".WAV");
        for (int t = 1; t <= 6; ++t) p.push_back("DB:>50_Sound>Dialog>Lip_Game_S2_t" + std::to_string(t) + ".WAV");
        for (int t = 1; t <= 7; ++t) p.push_back("DB:>50_Sound>Dialog>Lip_Game_S4_t" + std::to_string(t) + ".WAV");
        p.push_back("DB:>50_Sound>Dialog>Lip_Game_S5_t1.WAV");
        return p;
    }();
    return paths;
}

BigFileWriter MakeCommonSounds()
{
    BigFileWriter file(COMMON_SOUND_BLOCK_SIZE);
    const std::vector<std::string>& paths = CommonSoundPaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        std::vector<int16_t> pcm;
        if (i == 4) pcm = Tune({523.25f, 659.25f, 783.99f, 1046.5f}, 0.08f, 9000.0f);      // the win jingle
        else if (i == 5) pcm = Tune({392.0f, 329.63f, 261.63f}, 0.1f, 9000.0f);         // the lose jingle
        else pcm = Tune({300.0f + 40.0f * float(i)}, 0.04f, 6000.0f);
        SoundRecord s;
        s.flags = SOUND_FLAG_NO_RANGE;
        s.adpcm = EncodeAdpcm(pcm);
        s.length = float(pcm.size()) / float(COMMON_SOUND_RATE);
        s.rate = int32_t(COMMON_SOUND_RATE);
        PayloadWriter p;
        WriteSound(p, paths[i], s);
        if (!file.Add("Sound", paths[i], p)) break;     // Save reports the error
    }
    return file;
}
