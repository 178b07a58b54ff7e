/*
 * Writes a HUD layout file in the reader's field order: the name, the lights, each group with its
 * objects and texts, then the includes. Every list is preceded by a signed 32-bit count.
 * Fixed-size arrays go out through Floats with no count of their own.
 */
#include "HudWriters.h"

namespace {

// Writes the N floats in order; N is fixed by the record's array type, so the stream holds no size
// for it.
template <size_t N> void Floats(PayloadWriter& w, const std::array<float, N>& v)
{
    for (float f : v) w.F32(f);
}

} // namespace

void WriteHudFile(PayloadWriter& w, const std::string& objectName, const HudFileRecord& file)
{
    w.Name(objectName);
    w.S32(int32_t(file.lights.size()));
    for (const HudLightRecord& l : file.lights) {
        w.Name(l.name);
        for (int32_t c : l.diffuse) w.S32(c);
        for (int32_t c : l.ambient) w.S32(c);
        Floats(w, l.direction);
    }
    w.S32(int32_t(file.groups.size()));
    for (const HudGroupRecord& g : file.groups) {
        w.Name(g.name);
        Floats(w, g.scale);
        Floats(w, g.position);
        Floats(w, g.viewport);
        w.Name(g.light);
        w.S32(int32_t(g.objects.size()));
        for (const HudObjectRecord& o : g.objects) {
            w.Name(o.object);
            w.Name(o.element);
            Floats(w, o.position);
            Floats(w, o.rotation);
            Floats(w, o.scale);
            w.U8(o.hidden);
            w.S32(o.hAlign);
            w.S32(o.vAlign);
            w.Name(o.className);
        }
        w.S32(int32_t(g.texts.size()));
        for (const HudTextRecord& t : g.texts) {
            w.Name(t.element);
            w.S32(t.textId);
            w.S32(t.length);
            Floats(w, t.position);
            Floats(w, t.rotation);
            Floats(w, t.scale);
            w.U8(t.hidden);
            w.U8(t.fixedPitch);
            // pitchChar is written as one raw byte.
            w.U8(uint8_t(t.pitchChar));
            w.U8(t.showLeadingZeros);
            w.S32(t.hAlign);
            w.S32(t.vAlign);
            // This field takes a fixed 32 bytes, as does the include's file name below, which
            // keeps every text and include record the same size.
            w.FixedText(t.fontPrefix, 32);
            Floats(w, t.color);
            w.U8(t.scrolling);
            Floats(w, t.scrollDir);
            Floats(w, t.scrollSpan);
            w.F32(t.scrollSpeed);
            w.Name(t.parent);
            w.Name(t.className);
        }
    }
    w.S32(int32_t(file.includes.size()));
    for (const HudIncludeRecord& inc : file.includes) {
        w.FixedText(inc.fileName, 32);
        w.U8(inc.hidden);
    }
}
