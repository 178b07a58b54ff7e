/*
 * Serializes the geometry records into a PayloadWriter, one field after another, in the exact
 * order a reader must take them. It also builds mesh content in memory before writing. Each list
 * goes out as a u32 count and its items, except where a flag or another list's count decides what
 * follows. AddMeshBox and AddMeshGrid append points, normals, uvs, strips and per-vertex attribs
 * together so their indices agree. FitMeshSphere reads the points, so it only covers what was
 * added before it. WriteSkin fills the first-touch table through OrderFirstTouch on a copy when
 * the record carries none.
 */
#include "GeometryWriters.h"
#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Head flag that makes WriteMesh and WriteRotShape also write the material name strings.
constexpr uint16_t OBJFLAG_MATERIAL_NAMES = 0x4;

// An empty class name writes the writer's no-object marker in place of class, name and payload.
void Nested(PayloadWriter& w, const NestedObjectRecord& o)
{
    if (o.className.empty()) w.NoObject();
    else w.Object(o.className, o.objectName, o.payload);
}

// Writes a u32 count, then each pair as a u32 key and a link to the named object; an empty table
// is a lone zero count.
void Table(PayloadWriter& w, const std::vector<std::pair<uint32_t, std::string>>& t)
{
    w.U32(uint32_t(t.size()));
    for (const auto& [key, object] : t) {
        w.U32(key);
        w.Link(object);
    }
}

// Same layout as Table, but each key is followed by an f32 speed instead of a link.
void Speeds(PayloadWriter& w, const std::vector<std::pair<uint32_t, float>>& t)
{
    w.U32(uint32_t(t.size()));
    for (const auto& [key, speed] : t) {
        w.U32(key);
        w.F32(speed);
    }
}

} // namespace

// ---------------------------------------------------------------- mesh

void WriteMesh(PayloadWriter& w, const std::string& objectName, const MeshRecord& m)
{
    WriteObjectHead(w, objectName, m.head);
    w.U32(uint32_t(m.points.size()));
    for (const SceneVec3& p : m.points) WriteSceneVec(w, p);
    w.U32(uint32_t(m.uvs.size()));
    for (const MeshUV& uv : m.uvs) {
        w.F32(uv.s);
        w.F32(uv.t);
    }
    w.U32(uint32_t(m.normals.size()));
    for (const SceneVec3& n : m.normals) WriteSceneVec(w, n);
    // Each strip writes its index count, its u16 point indices, a signed material index and one
    // flag byte.
    w.U32(uint32_t(m.strips.size()));
    for (const MeshStripRecord& s : m.strips) {
        w.U32(uint32_t(s.indices.size()));
        for (uint16_t i : s.indices) w.U16(i);
        w.S32(s.material);
        w.U8(s.flags);
    }
    // The names come after all strips and have no count of their own, so a reader takes their
    // number from the strip count above.
    if (m.head.flags & OBJFLAG_MATERIAL_NAMES)
        for (const MeshStripRecord& s : m.strips) w.Name(s.materialName);
    w.U32(uint32_t(m.attribs.size()));
    // AddMeshBox and AddMeshGrid keep one list per strip here, with one (uv << 16) | normal word
    // per strip index.
    for (const std::vector<uint32_t>& list : m.attribs) {
        w.U32(uint32_t(list.size()));
        for (uint32_t a : list) w.U32(a);
    }
    w.U32(uint32_t(m.materials.size()));
    for (const std::string& mat : m.materials) w.Link(mat);
    w.U32(uint32_t(m.spheres.size()));
    for (const SceneSphere& s : m.spheres) WriteSceneSphere(w, s);
    w.U32(uint32_t(m.boxes.size()));
    // Boxes are written as 20 floats and cylinders as 9, with no per-item count, since the array
    // sizes are fixed.
    for (const auto& b : m.boxes)
        for (float f : b) w.F32(f);
    w.U32(uint32_t(m.cylinders.size()));
    for (const auto& c : m.cylinders)
        for (float f : c) w.F32(f);
    // With no explicit order, the identity order is written: three strips give count 3, then 0, 1,
    // 2.
    if (m.order.empty()) {
        w.U32(uint32_t(m.strips.size()));
        for (uint32_t i = 0; i < m.strips.size(); ++i) w.U32(i);
    } else {
        w.U32(uint32_t(m.order.size()));
        for (uint32_t o : m.order) w.U32(o);
    }
}

void WriteMeshData(PayloadWriter& w, const std::string& objectName, const ObjectDataHeadRecord& head)
{
    WriteObjectDataHead(w, objectName, head);
}

void WriteRotShape(PayloadWriter& w, const std::string& objectName, const RotShapeRecord& r)
{
    WriteObjectHead(w, objectName, r.head);
    w.U32(uint32_t(r.centres.size()));
    for (const SceneVec3& c : r.centres) WriteSceneVec(w, c);
    w.U32(uint32_t(r.materialIndexes.size()));
    for (int32_t i : r.materialIndexes) w.S32(i);
    // These names carry no count either; they follow the material indexes directly.
    if (r.head.flags & OBJFLAG_MATERIAL_NAMES)
        for (const std::string& n : r.materialNames) w.Name(n);
    w.U32(uint32_t(r.corners.size()));
    for (const SceneVec3& c : r.corners) WriteSceneVec(w, c);
    w.U32(uint32_t(r.uvs.size()));
    for (const MeshUV& uv : r.uvs) {
        w.F32(uv.s);
        w.F32(uv.t);
    }
    w.U32(uint32_t(r.materials.size()));
    for (const std::string& m : r.materials) w.Link(m);
    w.U16(r.facing);
}

void WriteRotShapeData(PayloadWriter& w, const std::string& objectName, const RotShapeDataRecord& d)
{
    WriteObjectDataHead(w, objectName, d.head);
    // Only the flags carry a count. Sprites follow without one, so their number is taken from the
    // flags and both vectors must be the same length.
    w.U32(uint32_t(d.flags.size()));
    for (uint16_t f : d.flags) w.U16(f);
    for (const RotShapeSpriteRecord& s : d.sprites) {
        WriteSceneVec(w, s.position);
        WriteSceneVec(w, s.normal);
        w.F32(s.size);
    }
}

void AddMeshBox(MeshRecord& m, const SceneVec3& c, const SceneVec3& h, int32_t material, float uvScale)
{
    // Each face: outward normal and the four corners counter-clockwise seen from outside.
    struct Face { SceneVec3 n, u, v; };
    // Each face lists its normal n and two in-plane axes u and v. Corner k is c + (n + u*sx[k] +
    // v*sy[k]) scaled by h on each axis, so for the +x face k = 0 gives (c.x + h.x, c.y - h.y, c.z
    // + h.z).
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    if (m.uvs.empty() || uvScale != m.uvs.back().s) {
        m.uvs.push_back({0.0f, 0.0f});
        m.uvs.push_back({uvScale, 0.0f});
        m.uvs.push_back({uvScale, uvScale});
        m.uvs.push_back({0.0f, uvScale});
    }
    const uint32_t uv0 = uint32_t(m.uvs.size() - 4);
    for (const Face& f : faces) {
        const uint32_t normal = uint32_t(m.normals.size());
        m.normals.push_back(f.n);
        const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        // Point indices are 16 bits, so the mesh must stay under 65536 points for base and base +
        // 3 to be right.
        const uint16_t base = uint16_t(m.points.size());
        for (int k = 0; k < 4; ++k) {
            SceneVec3 p = c;
            p.x += (f.n.x + f.u.x * sx[k] + f.v.x * sy[k]) * h.x;
            p.y += (f.n.y + f.u.y * sx[k] + f.v.y * sy[k]) * h.y;
            p.z += (f.n.z + f.u.z * sx[k] + f.v.z * sy[k]) * h.z;
            m.points.push_back(p);
        }
        // Strip order 0, 1, 3, 2: both triangles keep the corners' turn.
        MeshStripRecord s;
        s.indices = {base, uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2)};
        s.material = material;
        s.flags = STRIP_FIRST_OUTWARD;
        // The uv corners take the same 0, 1, 3, 2 order as the indices, so each strip vertex gets
        // its own corner's uv.
        const uint32_t uvOf[4] = {0, 1, 3, 2};
        std::vector<uint32_t> attribs;
        // The uv index goes in the high 16 bits and the normal index in the low: uv0 = 4, k = 1
        // and normal 2 give 0x50002.
        for (uint32_t k : uvOf) attribs.push_back(((uv0 + k) << 16) | normal);
        m.strips.push_back(s);
        m.attribs.push_back(attribs);
    }
}

void AddMeshGrid(MeshRecord& m, float size, int n, float y, int32_t material, float uvScale)
{
    // A single upward normal serves every vertex of the grid.
    const uint32_t normal = uint32_t(m.normals.size());
    m.normals.push_back({0.0f, 1.0f, 0.0f});
    const uint16_t base = uint16_t(m.points.size());
    const uint32_t uvBase = uint32_t(m.uvs.size());
    // Builds (n + 1)^2 points row by row, i along x and j along z, with point base + k paired with
    // uv uvBase + k. n must be positive, since it divides.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            m.points.push_back({-size / 2 + size * float(i) / float(n), y, -size / 2 + size * float(j) / float(n)});
            m.uvs.push_back({uvScale * float(i) / float(n), uvScale * float(j) / float(n)});
        }
    // Each row a strip zigzagging between rows j and j + 1, counter-clockwise seen from above.
    for (int j = 0; j < n; ++j) {
        MeshStripRecord s;
        std::vector<uint32_t> attribs;
        // Alternates rows j and j + 1 for each column, giving 2(n + 1) indices: with n = 2, row 0
        // is base + 0, 3, 1, 4, 2, 5.
        for (int i = 0; i <= n; ++i)
            for (int r : {j, j + 1}) {
                const uint32_t k = uint32_t(r * (n + 1) + i);
                s.indices.push_back(uint16_t(base + k));
                attribs.push_back(((uvBase + k) << 16) | normal);
            }
        s.material = material;
        s.flags = STRIP_FIRST_OUTWARD;
        m.strips.push_back(s);
        m.attribs.push_back(attribs);
    }
}

void FitMeshSphere(MeshRecord& m)
{
    // An empty mesh leaves the head's sphere unchanged.
    if (m.points.empty()) return;
    SceneVec3 lo = m.points[0], hi = lo;
    for (const SceneVec3& p : m.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The centre is the middle of the axis-aligned bounds, not the points' average. Points
    // (0,0,0), (2,0,0) and (0,2,0) give centre (1,1,0) and radius sqrt(2).
    const SceneVec3 c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    float r = 0.0f;
    for (const SceneVec3& p : m.points) {
        const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        r = std::max(r, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    m.head.sphere = {c, r};
}

// ---------------------------------------------------------------- level-of-detail object

void WriteLod(PayloadWriter& w, const std::string& objectName, const LodRecord& l)
{
    WriteObjectHead(w, objectName, l.head);
    // Each of the 16 slots writes a presence byte, then its floats only when present. Slot 15
    // alone adds the shadow bone after its floats, and only when that slot is non-empty.
    for (size_t v = 0; v < l.volumes.size(); ++v) {
        const std::vector<float>& vol = l.volumes[v];
        w.U8(vol.empty() ? 0 : 1);
        if (vol.empty()) continue;
        for (float f : vol) w.F32(f);
        if (v == 15) w.S32(l.shadowBone);
    }
    w.F32(l.referenceSize);
    w.F32(l.fullDetail);
    w.U16(l.ignored);
    w.U16(l.flags);
    w.U32(uint32_t(l.levels.size()));
    for (const std::string& level : l.levels) w.Link(level);
    // The animation and speed tables appear only under flag 0x80; the sound table is always
    // written.
    if (l.flags & 0x80) {
        Table(w, l.animations);
        Speeds(w, l.speeds);
    }
    Table(w, l.sounds);
}

void WriteLodData(PayloadWriter& w, const std::string& objectName, const LodDataRecord& d)
{
    WriteObjectDataHead(w, objectName, d.head);
    w.U32(uint32_t(d.levels.size()));
    for (const NestedObjectRecord& level : d.levels) Nested(w, level);
    WriteSceneVec(w, d.groundPoint);
    WriteSceneVec(w, d.groundNormal);
    w.F32(d.shadowRadius);
    w.F32(d.blendTime);
    const LightRecord& l = d.ownLight;
    // The rotation goes out w first, then x, y and z.
    w.F32(l.rotation.w);
    w.F32(l.rotation.x);
    w.F32(l.rotation.y);
    w.F32(l.rotation.z);
    WriteSceneVec(w, l.color);
    WriteSceneVec(w, l.direction);
    WriteSceneVec(w, l.ambient);
    w.U8(l.subTreeLight);
    // Three zero bytes pad the one-byte subTreeLight to four bytes.
    w.U8(0);
    w.U8(0);
    w.U8(0);
    WriteSceneVec(w, l.sphereOffset);
    w.Link(d.groundNode);
    w.Link(d.targetLight);
    w.Link(d.sourceLight);
    w.U32(uint32_t(d.receivers.size()));
    for (const std::string& r : d.receivers) w.Link(r);
    w.U32(uint32_t(d.elements.size()));
    for (int32_t e : d.elements) w.S32(e);
}

// ---------------------------------------------------------------- skin

void OrderFirstTouch(SkinRecord& s)
{
    // Rebuilt on every call. seen keeps (object, vertex) pairs across all parts and entries, so
    // part order decides which entry touches a vertex first.
    s.firstTouch.clear();
    std::set<std::pair<uint16_t, uint32_t>> seen;   // (object, vertex)
    for (SkinPartRecord& p : s.parts) {
        std::vector<int32_t> counts;
        for (SkinEntryRecord& e : p.entries) {
            // Moves weights whose vertex no earlier entry reached to the front, keeping the
            // relative order within each group.
            std::stable_partition(e.vertices.begin(), e.vertices.end(),
                                  [&](const BlendRecord& b) { return !seen.count({e.object, b.index}); });
            // Counts the unseen prefix. If an earlier entry touched object 1's vertices 5 and 7,
            // an entry 7, 9, 5 becomes 9, 7, 5 with count 1. A vertex listed twice in one entry
            // counts twice, since seen updates only afterwards.
            int32_t first = 0;
            for (const BlendRecord& b : e.vertices) {
                if (seen.count({e.object, b.index})) break;
                ++first;
            }
            for (const BlendRecord& b : e.vertices) seen.insert({e.object, b.index});
            counts.push_back(first);
        }
        // Normals are not reordered, and each record's second list stays empty.
        s.firstTouch.push_back({counts, {}});
    }
}

void WriteSkin(PayloadWriter& w, const std::string& objectName, const SkinRecord& input)
{
    // Works on a copy so the caller's weight order is kept; the table is computed only when the
    // caller supplied none.
    SkinRecord s = input;
    if (s.firstTouch.empty()) OrderFirstTouch(s);
    WriteObjectHead(w, objectName, s.head);
    w.U32(uint32_t(s.objects.size()));
    for (const std::string& o : s.objects) w.Link(o);
    w.U32(uint32_t(s.drawOrder.size()));
    for (int32_t d : s.drawOrder) w.S32(d);
    w.U32(uint32_t(s.attachments.size()));
    for (const auto& [object, part] : s.attachments) {
        w.U32(object);
        w.U32(part);
    }
    w.U32(uint32_t(s.parts.size()));
    for (const SkinPartRecord& p : s.parts) {
        w.Name(p.bone);
        w.U32(uint32_t(p.entries.size()));
        for (const SkinEntryRecord& e : p.entries) {
            w.U16(e.object);
            // Vertex weights and then normal weights, each as a count and (u32 index, f32 weight)
            // pairs.
            for (const std::vector<BlendRecord>* list : {&e.vertices, &e.normals}) {
                w.U32(uint32_t(list->size()));
                for (const BlendRecord& b : *list) {
                    w.U32(b.index);
                    w.F32(b.weight);
                }
            }
        }
    }
    // One byte tells the reader whether the three manager tables follow.
    w.U8(s.classRes ? 1 : 0);
    if (s.classRes) {
        Table(w, s.animations);
        Speeds(w, s.speeds);
        Table(w, s.sounds);
    }
    w.U32(uint32_t(s.firstTouch.size()));
    for (const auto& [counts, other] : s.firstTouch) {
        w.U32(uint32_t(counts.size()));
        for (int32_t c : counts) w.S32(c);
        w.U32(uint32_t(other.size()));
        for (int32_t c : other) w.S32(c);
    }
}
