/*
 * Writes a ghost file with PayloadWriter: a u32 count, then every sample's time, position and
 * rotation floats; GhostFileBytes passes the true sample count.
 */
#include "GhostWriter.h"
#include "PayloadWriter.h"

std::vector<uint8_t> GhostFileBytesCut(const std::vector<GhostSampleIn>& samples, uint32_t n)
{
    PayloadWriter w;
    w.U32(n);
    for (const GhostSampleIn& s : samples) {
        w.F32(s.time);
        for (float v : s.position) w.F32(v);
        for (float v : s.rotation) w.F32(v);
    }
    return w.Data();
}

std::vector<uint8_t> GhostFileBytes(const std::vector<GhostSampleIn>& samples)
{
    return GhostFileBytesCut(samples, uint32_t(samples.size()));
}
