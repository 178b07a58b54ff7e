// MovieWriter: movies for the movie player, encoded with FFmpeg's own encoders (FFV1 video,
// FLAC sound, in a Matroska container; the ".bik" name the engine asks for is only a name:
// the player probes the container). The picture is a row of colour bars, the sound a tone,
// so a test can tell both from what the program shows and plays.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MovieSpec {
    uint32_t width = 320, height = 240;         // even
    uint32_t fps = 60;
    uint32_t frames = 180;
    uint32_t keyInterval = 30;                  // a key frame every this many frames
    uint32_t soundRate = 48000;                 // 0: no sound
    float    toneHz = 1000.0f;
    float    toneAmplitude = 8000.0f;
};

struct MovieYuv { uint8_t y, u, v; };
// The bars from left to right, each a quarter of the width: red, green, blue, white
// (studio-range BT.601 values, as the video buffer holds them).
constexpr int MOVIE_BARS = 4;
const MovieYuv& MovieBarColour(int bar);
// The bar under pixel column x of a picture of that width.
int MovieBarAt(uint32_t x, uint32_t width);

// Writes the movie; false with error set when it cannot (no FFmpeg in this build, no encoder,
// the file cannot be written).
bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string& error);

// The sample's movie "SampleMovie": one file per variant name the player can pick
// ("_PAL60_4x3", "_PAL60_16x9", "_PAL50_4x3", "_PAL50_16x9") in moviesDir. 4:3 pictures are
// 320 x 240, 16:9 ones 384 x 216; 60 Hz ones run at 60 frames a second, 50 Hz ones at 50;
// three seconds each, with a 1 kHz tone.
constexpr const char* SAMPLE_MOVIE = "SampleMovie";
bool WriteSampleMovies(const std::string& moviesDir, std::string& error);
