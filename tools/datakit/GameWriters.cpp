#include "GameWriters.h"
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
