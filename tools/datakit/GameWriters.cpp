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
    for (size_t i = 0; i < 54; ++i) w.F32(i < rec.params.size() ? rec.params[i] : 0.0f);
}

void WriteGameParameters(PayloadWriter& w, const std::string& objectName, const GameParametersRecord& rec)
{
    w.Name(objectName);
    w.FixedText(rec.name, 16);
    for (size_t i = 0; i < 67; ++i) w.U32(i < rec.words.size() ? rec.words[i] : 0u);
}

uint32_t FloatWord(float f)
{
    uint32_t u;
    memcpy(&u, &f, sizeof(u));
    return u;
}

std::string InteractionsFileText(const std::vector<InteractionRow>& rows)
{
    std::string text = "// class\tgesture\ttime\tcount\tdistance\n";
    char line[320];
    for (const InteractionRow& r : rows) {
        snprintf(line, sizeof(line), "%s\t%s\t%g\t%d\t%g\n", r.className.c_str(), r.gestureName.c_str(), double(r.time),
                 int(r.count), double(r.distance));
        text += line;
    }
    return text;
}
