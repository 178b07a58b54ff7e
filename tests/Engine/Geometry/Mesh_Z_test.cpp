/*
 * Tests loading and drawing of MeshRVL_Z. StripMesh builds records with one point per strip vertex
 * and a packed attribute word per vertex. DrawScene puts a loaded mesh on a node 5 units in front
 * of the camera, with a draw context and traced GX calls. Loading turns each strip into a
 * 32-byte-aligned display list and remaps strip material indices to slots in order of first use;
 * malformed records are refused with a message and leave no strips or lists. The drawing tests
 * cover material binds, omni light picking, transparent strips, fog and a frame actually rendered
 * to the frame buffer.
 */
#include "Support/GeometryTestEnv.h"
#include "Render/HFog_Z.h"
#include "Render/Omni_Z.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

namespace {

// A mesh of one point per strip vertex, strips of the given sizes and material indices.
MeshRecord StripMesh(std::initializer_list<std::pair<int, int32_t>> strips, int nbMaterials)
{
    MeshRecord m;
    m.head.kind = 6;
    m.normals = {{0, 1, 0}};
    m.uvs = {{0, 0}, {1, 1}};
    for (const auto& [count, material] : strips) {
        MeshStripRecord s;
        std::vector<uint32_t> attribs;
        for (int i = 0; i < count; ++i) {
            // Point numbers run on across strips, so each strip's indices continue from the
            // previous strip's; a point's y holds its strip number.
            s.indices.push_back(uint16_t(m.points.size()));
            m.points.push_back({float(i), float(m.strips.size()), 0.0f});
            // The low 16 bits of the attribute word are 0, the single normal. The high 16 bits
            // alternate 0 and 1, the two UVs.
            attribs.push_back(uint32_t(i & 1) << 16);
        }
        s.material = material;
        m.strips.push_back(s);
        m.attribs.push_back(attribs);
    }
    for (int i = 0; i < nbMaterials; ++i) m.materials.push_back("M" + std::to_string(i));
    return m;
}

// Reads a big-endian 16-bit value, the byte order the display list bytes are checked in.
u16 Be16(const u8* p) { return u16((p[0] << 8) | p[1]); }

} // namespace

TEST(MeshRVL_Z, RecordRoundTripsAndEachStripBecomesOneDisplayList)
{
    GeometryEnv env;
    Material_ZHdl mat = env.NewMaterial("Mat");
    MeshRecord rec = BoxMesh();
    rec.spheres = {{{1, 2, 3}, 4}};
    // Reversed order makes list 0 come from strip 5, whose bytes are checked below.
    rec.order = {5, 4, 3, 2, 1, 0};
    MeshRVL_ZHdl m = env.LoadMesh("Box", rec);
    EXPECT_EQ(m->GetGeometryType(), OBJECT_MESH);
    EXPECT_EQ(m->GetPoints().GetSize(), 24);
    EXPECT_EQ(m->GetNbNormals(), 6);
    EXPECT_EQ(m->GetUVs().GetSize(), 4);
    ASSERT_EQ(m->GetStrips().GetSize(), 6);
    ASSERT_EQ(m->GetMaterials().GetSize(), 1);
    EXPECT_EQ(m->GetMaterials()[0]->GetName(), Name_Z("Mat"));
    ASSERT_EQ(m->GetSpheres().GetSize(), 1);
    EXPECT_EQ(m->GetSpheres()[0].m_Radius, 4.0f);

    // List i draws strip order[i]: four vertices of four 16-bit indices each.
    ASSERT_EQ(m->GetDisplayLists().GetSize(), 6);
    const DisplayList_Z& list = m->GetDisplayLists()[0];
    // A four-vertex strip needs 3 header bytes plus 4 x 8 = 32 index bytes, 35 in all, yet the
    // capacity is 128 and the used size is a multiple of 32.
    EXPECT_EQ(list.m_nCapacity, 128u);
    EXPECT_EQ(list.m_nSize % 32, 0u);
    EXPECT_EQ(uintptr_t(list.m_pBuffer) % 32, 0u);
    const u8* b = (const u8*)list.m_pBuffer;
    EXPECT_EQ(b[0], 0x98);          // triangle strip, vertex format 0
    EXPECT_EQ(Be16(b + 1), 4);
    const MeshStripRecord& strip = rec.strips[5];
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        // Each 8-byte vertex holds the point index, the low half of the attribute word, the point
        // index again and then the high half.
        const u8* v = b + 3 + 8 * j;
        EXPECT_EQ(Be16(v), strip.indices[j]);
        EXPECT_EQ(Be16(v + 2), rec.attribs[5][j] & 0xFFFF);
        EXPECT_EQ(Be16(v + 4), strip.indices[j]);
        EXPECT_EQ(Be16(v + 6), rec.attribs[5][j] >> 16);
    }
}

TEST(MeshRVL_Z, AFiveVertexStripGetsA128ByteList)
{
    // The capacity reported by DisplayListSize is the one the loaded list receives.
    EXPECT_EQ(MeshRVL_Z::DisplayListSize(5), 128u);
    GeometryEnv env;
    MeshRVL_ZHdl m = env.LoadMesh("Five", StripMesh({{5, 0}}, 1));
    ASSERT_EQ(m->GetDisplayLists().GetSize(), 1);
    EXPECT_EQ(m->GetDisplayLists()[0].m_nCapacity, 128u);
    EXPECT_EQ(m->GetDisplayLists()[0].m_nSize, 64u);   // 3 + 40 bytes, padded to 32
}

TEST(MeshRVL_Z, StripMaterialsBecomeSlotsInOrderOfFirstUse)
{
    GeometryEnv env;
    // Materials 3, 1, 3, 7 become slots [3, 1, 7], and the strips are rewritten to slot numbers 0,
    // 1, 0, 2; a repeated material reuses its first slot.
    MeshRVL_ZHdl m = env.LoadMesh("Slots", StripMesh({{3, 3}, {3, 1}, {3, 3}, {3, 7}}, 8));
    const auto& slots = m->GetMaterialSlots();
    ASSERT_EQ(slots.GetSize(), 3);
    EXPECT_EQ(slots[0], 3);
    EXPECT_EQ(slots[1], 1);
    EXPECT_EQ(slots[2], 7);
    const s32 want[] = {0, 1, 0, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->GetStrips()[i].m_Material, want[i]);
    // Building again gives the same slots.
    m->BuildDisplayLists();
    EXPECT_EQ(m->GetMaterialSlots().GetSize(), 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->GetStrips()[i].m_Material, want[i]);
}

TEST(MeshRVL_Z, MaterialNamesFollowTheStripsOnlyWithFlag4)
{
    GeometryEnv env;
    MeshRecord plain = StripMesh({{3, 0}, {3, 0}}, 1);
    MeshRecord named = plain;
    // Head flag 0x4 makes each strip carry a material name, adding 8 bytes to the payload for
    // these two strips.
    named.head.flags = 0x4;
    named.strips[0].materialName = "Fur";
    named.strips[1].materialName = "Eyes";
    PayloadWriter a, b;
    WriteMesh(a, "Plain", plain);
    WriteMesh(b, "Named", named);
    EXPECT_EQ(b.Size(), a.Size() + 8);
    MeshRVL_ZHdl m = env.LoadMesh("Named", named);
    AnimationManager_Z& am = *gData.m_pAnimationManager;
    const s32 fur = am.GetMaterialByName(Name_Z("Fur")), eyes = am.GetMaterialByName(Name_Z("Eyes"));
    EXPECT_NE(fur, eyes);
    // The slot of each strip holds the animation manager's material index for the strip's name,
    // not an index into the mesh's material list.
    EXPECT_EQ((s32)m->GetMaterialSlots()[m->GetStrips()[0].m_Material], fur);
    EXPECT_EQ((s32)m->GetMaterialSlots()[m->GetStrips()[1].m_Material], eyes);
}

TEST(MeshRVL_Z, MalformedRecordsAreRefusedWithAMessage)
{
    struct Case {
        const char* name;
        std::function<void(MeshRecord&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"material out of range", [](MeshRecord& m) { m.strips[1].material = 2; },
         "Mesh : malformed record: strip material 2 is outside the 2 materials"},
        {"negative material", [](MeshRecord& m) { m.strips[0].material = -1; },
         "Mesh : malformed record: strip material -1 is outside the 2 materials"},
        {"point index", [](MeshRecord& m) { m.strips[0].indices[1] = 99; },
         "Mesh : malformed record: point index 99 is outside the 6 points"},
        {"normal index", [](MeshRecord& m) { m.attribs[1][0] = 4; },
         "Mesh : malformed record: normal index 4 is outside the 1 normals"},
        {"attribute count", [](MeshRecord& m) { m.attribs[1].pop_back(); },
         "Mesh : malformed record: 2 vertex attributes for a strip of 3 vertices"},
        {"strip order", [](MeshRecord& m) { m.order = {0, 2}; },
         "Mesh : malformed record: strip order entry 2 is outside the 2 strips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryEnv env;
        // Two strips of 3 vertices give 6 points and 2 materials, the counts quoted in the
        // expected messages.
        MeshRecord rec = StripMesh({{3, 0}, {3, 1}}, 2);
        c.spoil(rec);
        bool failed = false;
        MeshRVL_ZHdl m = env.LoadMesh("Bad", rec, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(env.Scene().Said(c.said)) << c.said;
        // A refused record leaves the mesh with no strips and no display lists.
        EXPECT_EQ(m->GetStrips().GetSize(), 0);
        EXPECT_EQ(m->GetDisplayLists().GetSize(), 0);
    }

    // A strip count that is negative as a signed 16-bit count.
    GeometryEnv env;
    PayloadWriter w;
    ObjectHeadRecord head;
    head.kind = 6;
    WriteObjectHead(w, "Huge", head);
    w.U32(0);   // points
    w.U32(0);   // texture coordinates
    w.U32(0);   // normals
    // 0x8000 = 32768, one past the largest signed 16-bit count.
    w.U32(0x8000);
    // As many 9-byte strip entries as the count claims are written, so the payload is long enough
    // for the count.
    for (int i = 0; i < 0x8000; ++i) {
        w.U32(0);
        w.S32(0);
        w.U8(0);
    }
    bool failed = false;
    MeshRVL_ZHdl m = env.Load<MeshRVL_ZHdl>("Mesh", "Huge", w, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(env.Scene().Said("Mesh : malformed record: strip count 32768 is beyond 32767"));
    EXPECT_EQ(m->GetDisplayLists().GetSize(), 0);
}

TEST(MeshData_Z, OpacitiesFollowTheSlotsAndLeaveOutOfRangeSlotsAlone)
{
    GeometryEnv env;
    Material_ZHdl a = env.NewMaterial("A"), b = env.NewMaterial("B");
    a->SetOpacity(0.25f);
    b->SetOpacity(0.5f);
    MaterialHdlArray_Z materials;
    materials.Add(a);
    materials.Add(b);
    DynArray_Z<long, 16, 1, 0> slots;
    slots.Add(1);
    slots.Add(-1);
    slots.Add(0);
    MeshDataRVL_ZHdl d = env.NewMeshData("D");
    // Preset so slot -1 can be seen to keep its earlier value.
    d->GetOpacities().SetSize(2);
    d->GetOpacities()[1] = 0.75f;
    d->SetOpacityData(materials, slots);
    ASSERT_EQ(d->GetOpacities().GetSize(), 3);
    // Slots [1, -1, 0] give B's 0.5, the kept 0.75 and A's 0.25; the array grows from 2 to the 3
    // slots.
    EXPECT_EQ(d->GetOpacities()[0], 0.5f);
    EXPECT_EQ(d->GetOpacities()[1], 0.75f);   // slot -1: unchanged
    EXPECT_EQ(d->GetOpacities()[2], 0.25f);

    ObjectDatas_ZHdl clone;
    Object_ZHdl none;
    d->EnableFlag(0x9);
    d->Clone(clone, none);
    ASSERT_TRUE(clone.IsValid());
    EXPECT_EQ(clone->GetFlags(), 0x9u);
    // The clone keeps the flags but starts with an empty opacity array.
    EXPECT_EQ(((MeshData_Z*)clone.GetPtr())->GetOpacities().GetSize(), 0);
}

// ---------------------------------------------------------------- drawing

TEST(MeshRVL_Z, OmniPicksTakeEveryCandidateOrTheThreeNearest)
{
    struct Case {
        const char* name;
        std::vector<f32> keys;
        std::vector<s32> picks;
    };
    // OMNI_NO_CANDIDATE marks a light out of play. With more than three candidates PickOmnis
    // returns the three smallest keys, nearest first and ties in light order: for keys 9, 1, 4, 2
    // it returns lights 1, 4, 3. With three or fewer candidates it returns every candidate in
    // light order.
    const f32 no = MeshRVL_Z::OMNI_NO_CANDIDATE;
    const Case cases[] = {
        {"five lights", {9, 1, no, 4, 2}, {1, 4, 3}},
        {"equal keys", {5, 5, 5, 5}, {0, 1, 2}},
        {"three candidates in light order", {9, no, 1, 4}, {0, 2, 3}},
        {"two candidates", {no, 7, no, 3}, {1, 3}},
        {"none", {no, no}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<f32> keys = c.keys;
        s32 picks[3];
        const s32 n = MeshRVL_Z::PickOmnis(keys.data(), s32(keys.size()), picks);
        EXPECT_EQ(std::vector<s32>(picks, picks + n), c.picks);
    }
    // One bit per count, 0x400 shifted left by n - 1, and 0 for no light.
    EXPECT_EQ(MeshRVL_Z::OmniBits(1), 0x400u);
    EXPECT_EQ(MeshRVL_Z::OmniBits(2), 0x800u);
    EXPECT_EQ(MeshRVL_Z::OmniBits(3), 0x1000u);
    EXPECT_EQ(MeshRVL_Z::OmniBits(0), 0u);
}

namespace {

// A mesh node 5 units in front of the camera, its data, a context for it.
struct DrawScene {
    GeometryEnv env;
    MeshRVL_ZHdl mesh;
    MeshDataRVL_ZHdl data;
    Node_ZHdl node;
    DrawInfo_Z info;

    explicit DrawScene(const MeshRecord& rec)
    {
        // The renderer is made first; the context is built last, once the node has its mesh and
        // datum.
        env.MakeRenderer();
        mesh = env.LoadMesh("Drawn", rec);
        data = env.NewMeshData("DrawnData");
        node = env.Scene().NodeAt("DrawnNode", Vec3f(0.0f, 0.0f, 5.0f));
        node->SetObject(mesh);
        node->SetObjectDatas(data);
        env.Context(info, node);
    }
    void Draw()
    {
        // Tracing is on only around mesh->Draw, so Count and Traced see just this draw.
        GXHostTraceEnable(true);
        GXHostTraceClear();
        mesh->Draw(info, data);
        GXHostTraceEnable(false);
    }
    Node_ZHdl Omni(const char* name, const Vec3f& at)
    {
        Omni_ZHdl o = env.Scene().New<Omni_ZHdl>("Omni", name);
        // Every omni gets range 3 and attenuation 1 in index 1 and the same colour, so only its
        // position differs between lights.
        o->SetRange(1, 3.0f);
        o->SetAttenuation(1, 1.0f);
        o->SetColor(Vec3f(1.0f, 0.5f, 0.25f));
        Node_ZHdl n = env.Scene().NodeAt(name, at);
        n->SetObject(o);
        return n;
    }
};

} // namespace

TEST(MeshRVL_Z, StripSlotsBindAMaterialOnlyWhenTheSlotChanges)
{
    // Slots 0, 0, 1, 0: four list calls but only three colour binds, because the second strip
    // keeps the slot of the first.
    MeshRecord rec = StripMesh({{3, 0}, {3, 0}, {3, 1}, {3, 0}}, 2);
    DrawScene s(rec);
    s.Draw();
    EXPECT_EQ(GeometryEnv::Count("GXCallDisplayList("), 4u);
    EXPECT_EQ(GeometryEnv::Count("GXSetChanMatColor(5,"), 3u);   // slots 0, 1, 0
    EXPECT_EQ(GeometryEnv::Count("GXDrawDone()"), 2u);            // the list pass, then the draw
}

TEST(MeshRVL_Z, TwoNearbyOmnisAreProgrammedInLightOrder)
{
    DrawScene s(BoxMesh());
    // Lamp A is 2 units from the node and B 1 unit; Far is 95 units away and is left out.
    Node_ZHdl a = s.Omni("LampA", Vec3f(0.0f, 2.0f, 5.0f)), b = s.Omni("LampB", Vec3f(1.0f, 0.0f, 5.0f));
    Node_ZHdl far = s.Omni("Far", Vec3f(0.0f, 0.0f, 100.0f));
    s.info.m_pTouchingLights[0] = a;
    s.info.m_pTouchingLights[1] = far;
    s.info.m_pTouchingLights[2] = b;
    s.info.m_nNbTouchingLights = 3;
    s.Draw();
    // Only A and B are programmed, in touching-list order, on light bits 0x2 and 0x4, and the
    // context carries RC_OMNI2 for two omnis.
    EXPECT_EQ(s.info.m_nNbProgrammedLights, 2);
    auto* r = (RVLRenderer_Z*)gData.m_pRenderer;
    EXPECT_EQ(r->GetRenderContext() & (RC_OMNI1 | RC_OMNI2 | RC_OMNI3), (u32)RC_OMNI2);
    EXPECT_TRUE(GeometryEnv::Traced("GXLoadLightObjImm(0x2)"));
    EXPECT_TRUE(GeometryEnv::Traced("GXLoadLightObjImm(0x4)"));
    EXPECT_FALSE(GeometryEnv::Traced("GXLoadLightObjImm(0x8)"));
    // Positions in the node's space: lamp A 2 above it.
    ExpectVec(s.info.m_PointLights[0].m_Position, 0.0f, 2.0f, 0.0f);
    // The scale follows the range of 3 and the squared radius the attenuation of 1.
    EXPECT_FLOAT_EQ(s.info.m_PointLights[0].m_Scale, 3.0f);
    EXPECT_FLOAT_EQ(s.info.m_PointLights[0].m_SqRadius, 1.0f);
}

TEST(MeshRVL_Z, TransparentStripsAreDrawnInTheMeshDrawWithItsLightsAndCulling)
{
    // A glass slot between two opaque ones: three lists, all called here, none queued.
    MeshRecord rec = StripMesh({{3, 0}, {3, 1}, {3, 0}}, 2);
    DrawScene s(rec);
    Material_ZHdl glass = s.env.NewMaterial("Glass");
    glass->SetOpacity(0.5f);
    glass->EnableRenderFlag(MAT_RFLAG_TWO_SIDED);
    // Slot 1 becomes the two-sided half-opaque glass and slot 0 an opaque stone, replacing the
    // materials linked at load.
    s.mesh->GetMaterials()[1] = glass;
    s.mesh->GetMaterials()[0] = s.env.NewMaterial("Stone");
    Node_ZHdl lamp = s.Omni("Lamp", Vec3f(0.0f, 1.0f, 5.0f));
    s.info.m_pTouchingLights[0] = lamp;
    s.info.m_nNbTouchingLights = 1;
    auto* r = (RVLRenderer_Z*)gData.m_pRenderer;
    s.Draw();
    // No transparent primitive is left queued with the renderer after the draw.
    EXPECT_EQ(r->GetNbTransPrim(), 0);
    EXPECT_EQ(GeometryEnv::Count("GXCallDisplayList("), 3u);
    EXPECT_TRUE(GeometryEnv::Traced("GXLoadLightObjImm(0x2)"));
    // The glass list alone is drawn without culling, between a blended context and the next bind.
    const std::vector<std::string>& trace = RendererTestEnv::Trace();
    std::vector<size_t> calls, cullOff;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].rfind("GXCallDisplayList(", 0) == 0) calls.push_back(i);
        if (trace[i] == "GXSetCullMode(0)") cullOff.push_back(i);
    }
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(cullOff.size(), 1u);
    // The single cull-off falls after the first list and before the second, the glass strip.
    EXPECT_GT(cullOff[0], calls[0]);
    EXPECT_LT(cullOff[0], calls[1]);
}

TEST(MeshRVL_Z, FogBitOnlyWithAnEnabledFog)
{
    DrawScene s(BoxMesh());
    HFog_ZHdl fog = s.env.Scene().New<HFog_ZHdl>("HFog", "Mist");
    fog->SetColor(Vec3f(0.2f, 0.4f, 0.6f));
    // A fog pointer alone is not enough: disabled, it leaves the vertex-fog bit clear and the
    // renderer's white fog colour unchanged; enabled, both follow the fog.
    s.info.m_pFog = fog;
    auto* r = (RVLRenderer_Z*)gData.m_pRenderer;
    r->SetFogColor(Vec3f(1.0f, 1.0f, 1.0f));
    fog->SetEnabled(0);
    s.Draw();
    EXPECT_EQ(r->GetRenderContext() & RC_VERTEX_FOG, 0u);
    ExpectVec(r->GetFogColor(), 1.0f, 1.0f, 1.0f);
    fog->SetEnabled(1);
    s.Draw();
    EXPECT_EQ(r->GetRenderContext() & RC_VERTEX_FOG, (u32)RC_VERTEX_FOG);
    ExpectVec(r->GetFogColor(), 0.2f, 0.4f, 0.6f);
}

TEST(MeshRVL_Z, ATexturedLitBoxShowsInTheFrameBuffer)
{
    MeshRecord rec = BoxMesh("Lit");
    DrawScene s(rec);
    Bitmap_ZHdl tex = s.env.SolidBitmap("LitTex", BITMAP_RGB565, 8, 8, RenderRgba{200, 40, 40, 255});
    Material_ZHdl mat = s.mesh->GetMaterials()[0];
    // The material slot is empty, so a textured material is put in by hand.
    ASSERT_FALSE(mat.IsValid());   // "Lit" did not exist when the mesh was linked
    s.mesh->GetMaterials()[0] = s.env.NewMaterial("Lit", tex);
    Light_ZHdl light = s.env.Scene().New<Light_ZHdl>("Light", "Sun");
    light->SetColor(Vec3f(1.0f, 1.0f, 1.0f));
    light->SetAmbiant(Vec3f(0.3f, 0.3f, 0.3f));
    light->SetDirection(Vec3f(0.0f, 0.0f, -1.0f));
    s.info.m_pLight = light;
    auto* r = (RVLRenderer_Z*)gData.m_pRenderer;
    // The draw runs between BeginRender and EndRender with viewport 0 active.
    r->BeginRender();
    r->SetActiveViewport(0);
    s.Draw();
    // The box's near face covers the middle of the screen in the texture's red.
    const u32 c = EfbRgb(320, 240);
    // The box faces the -z light with 0.3 ambient, so the centre pixel must be mostly red while a
    // corner pixel stays black.
    EXPECT_GT((c >> 16) & 255, 60u) << std::hex << c;
    EXPECT_LT(c & 255, (c >> 16) & 255);
    EXPECT_EQ(EfbRgb(5, 5), 0u);
    r->EndRender();
}
