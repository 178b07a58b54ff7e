// Mesh_Z: loading and linking
#include "Geometry/Mesh_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>

namespace {

// Module name passed with every load error this file reports.
const char* const WHO = "Mesh";

// Zeroes n before reading so a failed read leaves a count of 0. Returns false if the scene load
// has already failed or if SceneLoadCheckCount_Z rejects n items of size bytes each. Load calls it
// before sizing every list.
bool ReadCount(void** ppData, u32& n, u64 size, const char* what)
{
    n = 0;
    Sys_Z::Read(ppData, n);
    return !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, size, WHO, what);
}

} // namespace

Mesh_Z::Mesh_Z() { m_Type = OBJECT_MESH; }

Mesh_Z::~Mesh_Z()
{
    m_Normals.Flush();
    m_UVs.Flush();
    m_Strips.Flush();
    m_Attribs.Flush();
    m_Materials.Flush();
    m_Spheres.Flush();
    m_Boxes.Flush();
    m_Cylinders.Flush();
    m_MaterialSlots.Flush();
}

// Every failure path in Load returns through here. It leaves m_LoadFailed set and drops the
// strips, attribute lists and material slots. Points, UVs, normals, materials and bounding shapes
// that were already read are kept.
void Mesh_Z::FlushGeometry()
{
    m_LoadFailed = 1;
    m_Strips.Flush();
    m_Attribs.Flush();
    m_MaterialSlots.Flush();
}

// The failure mark is set first and cleared only on the last line, so any early return leaves the
// mesh marked failed. The read order is: points (through Points_Z::Load), UVs, normals, strips, an
// optional per-strip value list, attribute lists, materials, then spheres, boxes and cylinders.
void Mesh_Z::Load(void** ppData)
{
    m_LoadFailed = 1;
    Points_Z::Load(ppData);
    if (SceneLoadFailed_Z()) return FlushGeometry();
    // Taken after the base load so that every strip index can be range-checked against it.
    const u32 nbPoints = (u32)m_Points.GetSize();

    u32 n;
    if (!ReadCount(ppData, n, 8, "texture coordinate")) return FlushGeometry();
    m_UVs.SetSize((int)n);
    for (MeshUV_Z& uv : m_UVs) {
        Sys_Z::Read(ppData, uv.s);
        Sys_Z::Read(ppData, uv.t);
    }
    if (!ReadCount(ppData, n, 12, "normal")) return FlushGeometry();
    m_Normals.SetSize((int)n);
    for (Vec3f& v : m_Normals) {
        Sys_Z::Read(ppData, v.x);
        Sys_Z::Read(ppData, v.y);
        Sys_Z::Read(ppData, v.z);
    }

    // Strips.
    u32 nbStrips;
    if (!ReadCount(ppData, nbStrips, 9, "strip")) return FlushGeometry();
    // NOTE: the strip count is a signed 16-bit count where the lists are built and drawn; a
    // larger one (negative there) is refused instead of drawing nothing or reading past.
    if (nbStrips > MAX_STRIPS) {
        SceneLoadFailF_Z(ppData, WHO, "strip count %u is beyond %u", nbStrips, MAX_STRIPS);
        return FlushGeometry();
    }
    m_Strips.SetSize((int)nbStrips);
    for (MeshStrip_Z& strip : m_Strips) {
        u32 c;
        if (!ReadCount(ppData, c, 2, "strip index")) return FlushGeometry();
        if (c > MAX_STRIP_VERTICES) {
            SceneLoadFailF_Z(ppData, WHO, "strip of %u vertices is beyond %u", c, MAX_STRIP_VERTICES);
            return FlushGeometry();
        }
        strip.m_Indices.SetSize((int)c);
        for (u16& i : strip.m_Indices) {
            Sys_Z::Read(ppData, i);
            // While the load is already failing, an index read as garbage is not reported as out
            // of range. That read failure is caught after the loop instead.
            if (i >= nbPoints && !SceneLoadFailed_Z()) {
                SceneLoadFailF_Z(ppData, WHO, "point index %u is outside the %u points", i, nbPoints);
                return FlushGeometry();
            }
        }
        Sys_Z::Read(ppData, strip.m_Material);
        Sys_Z::Read(ppData, strip.m_Flags);
    }
    // Catches read failures inside the strip loop, such as the material and flags reads, which
    // nothing checks one by one.
    if (SceneLoadFailed_Z()) return FlushGeometry();
    // With OBJFLAG_GEOMETRY set, a second list overwrites each strip's m_Material. It is checked
    // as nbStrips items of 4 bytes, and EndLoad later treats those values as name ids.
    const bool byName = (m_Flags & OBJFLAG_GEOMETRY) != 0;
    if (byName) {
        if (!SceneLoadCheckCount_Z(ppData, nbStrips, 4, WHO, "strip material name")) return FlushGeometry();
        for (MeshStrip_Z& strip : m_Strips) Sys_Z::Read(ppData, strip.m_Material);
    }

    // Vertex attributes: one list per strip, one entry per strip vertex.
    u32 nbLists;
    if (!ReadCount(ppData, nbLists, 4, "attribute list")) return FlushGeometry();
    if (nbLists != nbStrips) {
        SceneLoadFailF_Z(ppData, WHO, "%u attribute lists for %u strips", nbLists, nbStrips);
        return FlushGeometry();
    }
    m_Attribs.SetSize((int)nbLists);
    const u32 nbNormals = (u32)m_Normals.GetSize(), nbUVs = (u32)m_UVs.GetSize();
    for (u32 l = 0; l < nbLists; ++l) {
        MeshAttribList_Z& list = m_Attribs[(int)l];
        u32 c;
        if (!ReadCount(ppData, c, 4, "vertex attribute")) return FlushGeometry();
        // Attribute list l must hold exactly one entry per vertex of strip l.
        const u32 want = (u32)m_Strips[(int)l].m_Indices.GetSize();
        if (c != want) {
            SceneLoadFailF_Z(ppData, WHO, "%u vertex attributes for a strip of %u vertices", c, want);
            return FlushGeometry();
        }
        list.SetSize((int)c);
        for (u32& a : list) {
            Sys_Z::Read(ppData, a);
            if (SceneLoadFailed_Z()) return FlushGeometry();
            // Each attribute packs a normal index in its low 16 bits and a UV index in its high 16
            // bits. For example, 0x00030002 means normal 2 and UV 3. Both must be below their
            // counts, so a mesh with no normals rejects any attribute.
            if ((a & 0xFFFF) >= nbNormals) {
                SceneLoadFailF_Z(ppData, WHO, "normal index %u is outside the %u normals", a & 0xFFFF, nbNormals);
                return FlushGeometry();
            }
            if ((a >> 16) >= nbUVs) {
                SceneLoadFailF_Z(ppData, WHO, "texture coordinate index %u is outside the %u coordinates", a >> 16,
                                 nbUVs);
                return FlushGeometry();
            }
        }
    }

    // Materials, then the strips' indices into them.
    u32 nbMaterials;
    if (!ReadCount(ppData, nbMaterials, 4, "material")) return FlushGeometry();
    m_Materials.SetSize((int)nbMaterials);
    for (Material_ZHdl& m : m_Materials) ClassManager_Z::LoadLink(m, ppData);
    // Only direct indices are range-checked here. By-name values are ids that EndLoad resolves.
    if (!byName)
        for (const MeshStrip_Z& strip : m_Strips)
            if (strip.m_Material < 0 || (u32)strip.m_Material >= nbMaterials) {
                // NOTE: the drawing indexed the material list with it unchecked.
                SceneLoadFailF_Z(ppData, WHO, "strip material %d is outside the %u materials", (u32)strip.m_Material,
                                 nbMaterials);
                return FlushGeometry();
            }

    // Each bounding shape is checked against its own on-disk record size before it is read.
    if (!ReadCount(ppData, n, Sphere_Z::DISK_SIZE, "sphere")) return FlushGeometry();
    m_Spheres.SetSize((int)n);
    for (Sphere_Z& s : m_Spheres) s.Load(ppData);
    if (!ReadCount(ppData, n, Box_Z::DISK_SIZE, "box")) return FlushGeometry();
    m_Boxes.SetSize((int)n);
    for (Box_Z& b : m_Boxes) b.Load(ppData);
    if (!ReadCount(ppData, n, Cylindre_Z::DISK_SIZE, "cylinder")) return FlushGeometry();
    m_Cylinders.SetSize((int)n);
    for (Cylindre_Z& c : m_Cylinders) c.Load(ppData);
    if (SceneLoadFailed_Z()) return FlushGeometry();
    m_LoadFailed = 0;
}

// Resolves the material links first. For by-name meshes, each strip's stored id is turned into a
// name and looked up in the animation manager. Without a manager, the strip's material becomes 0.
void Mesh_Z::EndLoad()
{
    for (Material_ZHdl& m : m_Materials) ResolveLink_Z<Material_Z>(m, WHO, m_Name, "material");
    if (!(m_Flags & OBJFLAG_GEOMETRY)) return;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    for (MeshStrip_Z& strip : m_Strips) {
        Name_Z name;
        ClassManager_Z::GetNameFromId((u32)strip.m_Material, name);
        strip.m_Material = am ? am->GetMaterialByName(name) : 0;
    }
}

// Returns 0 without touching the materials when the base marking fails. Otherwise it marks each
// non-null material.
int Mesh_Z::MarkHandles()
{
    if (!Points_Z::MarkHandles()) return 0;
    for (Material_ZHdl& m : m_Materials)
        if (Material_Z* mat = m) mat->MarkHandles();
    return 1;
}
