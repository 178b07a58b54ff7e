/*
 * Serialises particle systems into a PayloadWriter. WriteParticles writes the object head, the
 * fixed parameter block, the 13 keyframe tracks in record order and then the material link.
 * WriteParticlesData writes only the instance head and the capacity.
 */
#include "ParticleWriters.h"

void WriteParticles(PayloadWriter& w, const std::string& objectName, const ParticlesRecord& p)
{
    WriteObjectHead(w, objectName, p.head);
    w.U16(p.capacity);
    w.S16(p.rate);
    // This is 2 + 2 bytes of capacity and rate, 15 floats of 4 bytes and a 4-byte flags word,
    // making the 68-byte block. The order of the list is the order in the file.
    for (float f : {p.splineDensity, p.speed, p.spin, p.polar, p.polarSpread, p.azimuth, p.azimuthSpread, p.cycle,
                    p.lifetime, p.width, p.height, p.wobbleAmplitude, p.wobblePeriod, p.wobbleVariation, p.gravity})
        w.F32(f);
    w.U32(p.flags);
    // The five cycle float tracks, birth colour, four more float tracks, life colour and two last
    // float tracks make the 13 tracks.
    for (const auto* k : {&p.lifetimeTrack, &p.sizeTrack, &p.spinTrack, &p.speedTrack, &p.rateTrack}) WriteKeyframer(w, *k);
    WriteKeyframer(w, p.birthColor);
    for (const auto* k : {&p.gravityTrack, &p.lifeSize, &p.lifeSpin, &p.lifeSpeed}) WriteKeyframer(w, *k);
    WriteKeyframer(w, p.lifeColor);
    for (const auto* k : {&p.lifeAlpha, &p.lifeGravity}) WriteKeyframer(w, *k);
    w.Link(p.material);
}

void WriteParticlesData(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head,
                        uint16_t capacity)
{
    WriteObjectDataHead(w, objectName, head);
    w.U16(capacity);
}
