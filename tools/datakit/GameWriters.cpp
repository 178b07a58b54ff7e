/*
 * Serializes game resources in two ways. Payload writers append fixed field sequences to a
 * PayloadWriter, padding or cutting list fields to a set count. Text builders turn rows into
 * tab-separated game-definition lines, which ScrambleGameDefinition can XOR.
 */
#include "GameWriters.h"
#include <cstdio>
#include <cstring>

ObjectHeadRecord CameraHead()
{
    ObjectHeadRecord head;
    head.sphere.radius = 1.0f;
    head.kind = 7;
    head.flags = 0x20;
    return head;
}

void WriteCamera(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head,
                 const CameraRecord& camera)
{
    WriteObjectHead(w, objectName, head);
    w.F32(camera.fov);
    w.F32(camera.roll);
    w.Link(camera.targetNode);
}

void WriteGameObj(PayloadWriter& w, const std::string& objectName, const std::vector<NestedObjectRecord>& objects)
{
    w.Name(objectName);
    w.U32(uint32_t(objects.size()));
    for (const NestedObjectRecord& o : objects) {
        if (o.className.empty()) w.NoObject();
        else w.Object(o.className, o.objectName, o.payload);
    }
}

void WriteCharacterDescription(PayloadWriter& w, const std::string& objectName, const CharacterDescriptionRecord& rec)
{
    w.Name(objectName);
    w.FixedText(rec.name, 16);
    w.Name(rec.modelName);
    w.Name(rec.agentClassName);
    w.S32(rec.value);
    // Exactly 54 floats: missing ones are 0, and any beyond 54 are dropped.
    for (size_t i = 0; i < 54; ++i) w.F32(i < rec.params.size() ? rec.params[i] : 0.0f);
}

void WriteGameParameters(PayloadWriter& w, const std::string& objectName, const GameParametersRecord& rec)
{
    w.Name(objectName);
    w.FixedText(rec.name, 16);
    // Exactly 67 words, padded with 0 or cut.
    for (size_t i = 0; i < 67; ++i) w.U32(i < rec.words.size() ? rec.words[i] : 0u);
}

uint32_t FloatWord(float f)
{
    uint32_t u;
    // Copies the bits, e.g. 1.0f gives 0x3F800000 under IEEE 754.
    memcpy(&u, &f, sizeof(u));
    return u;
}

std::string GameDefinitionText(const std::string& comment, const std::vector<std::vector<std::string>>& rows)
{
    // An empty comment writes no comment line at all; every row, the last included, ends with LF.
    std::string text = comment.empty() ? std::string() : "// " + comment + "\n";
    for (const std::vector<std::string>& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
        text += "\n";
    }
    return text;
}

std::string ScrambleGameDefinition(std::string text, uint32_t key)
{
    // Only the key's low byte is used, so 0x1234 XORs with 0x34; scrambling twice with one key
    // restores the text.
    for (char& c : text) c = char(uint8_t(c) ^ uint8_t(key));
    return text;
}

namespace {

std::string Number(const char* format, double v)
{
    char s[64];
    snprintf(s, sizeof(s), format, v);
    return s;
}

// For example, 12 and 3 give "12(3)", 12 and -1 give "12", and both -1 give "".
std::string RtcField(int32_t first, int32_t count)
{
    if (count != -1) return std::to_string(first) + "(" + std::to_string(count) + ")";
    return first != -1 ? std::to_string(first) : std::string();
}

} // namespace

std::string InteractionsFileText(const std::vector<InteractionRow>& rows)
{
    std::vector<std::vector<std::string>> lines;
    for (const InteractionRow& r : rows)
        lines.push_back({r.className, r.gestureName, Number("%g", double(r.time)), std::to_string(r.count),
                         Number("%g", double(r.distance))});
    return GameDefinitionText("class\tgesture\ttime\tcount\tdistance", lines);
}

std::string MissionsFileText(const std::vector<MissionsRow>& rows)
{
    std::vector<std::vector<std::string>> lines;
    for (const MissionsRow& r : rows) {
        std::vector<std::string> line{r.keyword};
        if (r.keyword == "Phase") {
            line.push_back(std::to_string(r.phase));
        } else {
            // Mission ids use %.1f, e.g. 2.3f gives "2.3"; Story, Free and Train rows have no id
            // column.
            if (r.keyword != "Story" && r.keyword != "Free" && r.keyword != "Train") line.push_back(Number("%.1f", double(r.id)));
            line.push_back(r.name);
            line.push_back(r.zone);
            const std::string rtc = RtcField(r.first, r.count);
            // An empty cut-scene field is left out, so the row has one column fewer rather than a
            // trailing tab.
            if (!rtc.empty()) line.push_back(rtc);
        }
        lines.push_back(line);
    }
    return GameDefinitionText("phase, story, free-talk, train and mission rows", lines);
}
