// Payload writers of the particle systems: "Particles" (the object head, the 68-byte
// parameter block, the 13 tracks in record order and the material link) and "ParticlesData"
// (the instance head and its capacity).
#pragma once
#include "AnimWriters.h"
#include "RecordWriters.h"
#include <cstdint>
#include <string>

struct ParticlesRecord {
    ObjectHeadRecord head;                  // kind 20
    uint16_t    capacity = 256;
    int16_t     rate = 10;
    float       splineDensity = 0.0f, speed = 1.0f, spin = 0.0f;
    float       polar = 0.0f, polarSpread = 0.0f, azimuth = 0.0f, azimuthSpread = 0.0f;
    float       cycle = 1.0f, lifetime = 1.0f, width = 1.0f, height = 1.0f;
    float       wobbleAmplitude = 0.0f, wobblePeriod = 0.0f, wobbleVariation = 0.0f;
    float       gravity = 1.0f;
    uint32_t    flags = 1;                  // 0x1 repeat, 0x2 flat, 0x4 upright, 0x8 prime ...
    // Cycle tracks, then life tracks (key times 0 to 60); each a constant 1 (colours 255,
    // alpha 1) unless set.
    KeyframerRecord<KeyLinearFloat> lifetimeTrack{2, {{0, 1.0f}}}, sizeTrack{2, {{0, 1.0f}}}, spinTrack{2, {{0, 1.0f}}},
        speedTrack{2, {{0, 1.0f}}}, rateTrack{2, {{0, 1.0f}}};
    KeyframerRecord<KeyLinearVec3> birthColor{2, {{0, {255.0f, 255.0f, 255.0f}}}};
    KeyframerRecord<KeyLinearFloat> gravityTrack{2, {{0, 1.0f}}}, lifeSize{2, {{0, 1.0f}}}, lifeSpin{2, {{0, 1.0f}}},
        lifeSpeed{2, {{0, 1.0f}}};
    KeyframerRecord<KeyLinearVec3> lifeColor{2, {{0, {255.0f, 255.0f, 255.0f}}}};
    KeyframerRecord<KeyLinearFloat> lifeAlpha{2, {{0, 1.0f}}}, lifeGravity{2, {{0, 1.0f}}};
    std::string material;                   // a material animation (or a material)
};
void WriteParticles(PayloadWriter& w, const std::string& objectName, const ParticlesRecord& p);
void WriteParticlesData(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head,
                        uint16_t capacity);
