#include "GameWriters.h"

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
