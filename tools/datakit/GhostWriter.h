// GhostWriter: the ghost file of a recorded movement, big-endian: u32 n, then n samples of
// 32 bytes (f32 time in seconds, three f32 world position, four f32 rotation w x y z).
// No header word, version or checksum; the file ends after the last sample.
#pragma once
#include <cstdint>
#include <vector>

struct GhostSampleIn {
    float time = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {1.0f, 0.0f, 0.0f, 0.0f};   // w x y z
};

std::vector<uint8_t> GhostFileBytes(const std::vector<GhostSampleIn>& samples);
// The same samples under a count of n (a file that ends early, for tests).
std::vector<uint8_t> GhostFileBytesCut(const std::vector<GhostSampleIn>& samples, uint32_t n);
