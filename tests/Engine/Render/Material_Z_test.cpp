/*
 * Tests materials as the renderer binds them, by reading the GX calls the renderer traces on the
 * host. It also checks texture matrix building, cloning, loading, the material library object and
 * the material animation manager. MaterialScene opens a frame with the trace cleared. Its Bind
 * zeroes the render context before it activates a material, so each result holds only the bits
 * that material adds. Lines filters the trace taken since the last clear, which is why tests clear
 * it right before the call they inspect.
 */
#include "Support/RenderResourceEnv.h"
#include "Anim/MaterialAnim_Z.h"
#include "Render/MaterialObj_Z.h"
#include <string>

namespace {

// The trace lines since the last clear that start with prefix.
std::vector<std::string> Lines(const std::string& prefix)
{
    std::vector<std::string> out;
    // rfind starting at position 0 can only match at the start, which makes this a prefix test.
    for (const std::string& l : RendererTestEnv::Trace())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

struct MaterialScene {
    RenderResourceEnv env;
    RVLRenderer_Z* r;
    MaterialScene()
    {
        r = env.MakeRenderer();
        r->BeginRender();
        // Tracing is switched on after BeginRender and then cleared, so the frame's own setup
        // calls never show up in a test's lines.
        GXHostTraceEnable(true);
        GXHostTraceClear();
    }
    // Binds m as a fresh frame's first material; the requested context afterwards.
    u32 Bind(Material_Z* m, GXChannelID channel = GX_COLOR0A0)
    {
        // Zeroing the context first drops any bits left by an earlier bind in the same frame.
        r->SetRenderContext(0u);
        r->SetActiveMaterial(m, channel);
        return r->GetRenderContext();
    }
};

} // namespace

TEST(Material_Z, BindingSetsTheTransparencyBitsAndAlpha)
{
    MaterialScene s;
    // bits is the render context expected after the bind; matColor, when not null, is a traced
    // call that must appear. The NaN case checks only the bits.
    struct Case { const char* name; f32 opacity; u32 flags; u8 alphaMode; u32 bits; const char* matColor; };
    // Alpha tracks opacity: 1.0 gives 255, and 0.5 (127.5 after scaling by 255) gives 127. Channel
    // 4 is GX_COLOR0A0, Bind's default channel.
    const Case cases[] = {
        {"opaque", 1.0f, 0, 0, 0, "GXSetChanMatColor(4, 127, 127, 127, 255)"},
        {"opacity 0.5: blend, alpha 127", 0.5f, 0, 0, RC_BLEND, "GXSetChanMatColor(4, 127, 127, 127, 127)"},
        {"render flag 0x8: additive", 1.0f, MAT_RFLAG_ADDITIVE, 0, RC_ADDITIVE, "GXSetChanMatColor(4, 127, 127, 127, 255)"},
        {"bitmap alpha mode 1: alpha test, alpha 255", 1.0f, 0, 1, RC_TEXTURE | RC_ALPHA_TEST,
         "GXSetChanMatColor(4, 127, 127, 127, 255)"},
        {"bitmap alpha mode 2: blend", 1.0f, 0, 2, RC_TEXTURE | RC_BLEND, "GXSetChanMatColor(4, 127, 127, 127, 255)"},
        {"NaN opacity counts as transparent", std::nanf(""), 0, 0, RC_BLEND, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap_ZHdl b;
        // Only the alpha-mode cases get a bitmap; the others pass an empty handle and gain no
        // texture bit.
        if (c.alphaMode) {
            b = s.env.SolidBitmap("Tex", BITMAP_RGB565, 8, 8, {});
            b->SetAlphaMode(c.alphaMode);
        }
        // Each case gets its own name (M0, M1, ...), so every bind is of a material the renderer
        // has not yet seen as active.
        Material_ZHdl m = s.env.NewMaterial(("M" + std::to_string(n++)).c_str(), b);
        m->SetOpacity(c.opacity);
        m->SetRenderFlags(c.flags);
        GXHostTraceClear();
        EXPECT_EQ(s.Bind(m), c.bits);
        if (c.matColor) { EXPECT_TRUE(RendererTestEnv::Traced(c.matColor)); }
    }
}

TEST(Material_Z, TransparencyAskedByLayer)
{
    MaterialScene s;
    Material_ZHdl m = s.env.NewMaterial("Opaque");
    // Layer 0 follows opacity, while layer 1 reports transparent even for a fully opaque material.
    EXPECT_FALSE(m->IsTransparent(0));
    EXPECT_TRUE(m->IsTransparent(1));
    m->SetOpacity(0.9f);
    EXPECT_TRUE(m->IsTransparent(0));
}

TEST(Material_Z, TheSameMaterialLoadsItsTextureOnceUnlessMapZeroChanged)
{
    MaterialScene s;
    Bitmap_ZHdl tex = s.env.SolidBitmap("Tex", BITMAP_RGB565, 8, 8, {255, 0, 0, 255});
    Bitmap_ZHdl other = s.env.SolidBitmap("Other", BITMAP_RGB565, 8, 8, {0, 0, 255, 255});
    Material_ZHdl m = s.env.NewMaterial("M", tex);
    s.Bind(m);
    s.Bind(m);
    // Two binds of the same material in one frame load its texture only once.
    EXPECT_EQ(Lines("GXLoadTexObj").size(), 1u);
    EXPECT_EQ(s.Bind(m), RC_TEXTURE);   // the bits come back without a load

    // A texture bound in between by SetActiveTexture: the material's texture is put back.
    s.r->SetActiveTexture(other, GX_REPEAT, GX_REPEAT);
    GXHostTraceClear();
    s.Bind(m);
    EXPECT_EQ(Lines("GXLoadTexObj").size(), 1u);
    // Map 0 holds tex again, replacing the bitmap SetActiveTexture had loaded there.
    EXPECT_EQ(s.env.Textures().GetLoadedOnMap(GX_TEXMAP0), (Bitmap_Z*)tex);

    // A new frame forgets the material: its texture loads again.
    s.r->EndRender();
    s.r->BeginRender();
    GXHostTraceClear();
    s.Bind(m);
    // EndRender followed by BeginRender clears what the renderer remembered, so the first bind of
    // the new frame loads the texture again.
    EXPECT_EQ(Lines("GXLoadTexObj").size(), 1u);
    s.r->EndRender();
}

TEST(Material_Z, NullMaterialBindsOpaqueBlack)
{
    MaterialScene s;
    // A null material adds no bits, and the channel argument sends its colour to channel 5,
    // GX_COLOR1A1.
    EXPECT_EQ(s.Bind(nullptr, GX_COLOR1A1), 0u);
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetChanMatColor(5, 0, 0, 0, 255)"));
    // TEV register 1 also receives opaque black.
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetTevColor(1, 0, 0, 0, 255)"));
}

TEST(Material_Z, EnvironmentMapAndLightMapGoToMapTwo)
{
    MaterialScene s;
    Material_ZHdl m = s.env.NewMaterial("Env");
    m->SetBitmap(1, s.env.SolidBitmap("EnvMap", BITMAP_RGB565, 8, 8, {}));
    // A bitmap in slot 1 is treated as an environment map: binding sets RC_ENVMAP and gives its
    // texture entry GX_CLAMP wrapping in S.
    EXPECT_EQ(s.Bind(m), RC_ENVMAP);
    EXPECT_EQ(s.env.Textures().GetEntry(m->GetBitmap(1)->GetTextureId()).m_TexObj.wrapS, GX_CLAMP);
    Bitmap_ZHdl light = s.env.SolidBitmap("Light", BITMAP_RGB565, 8, 8, {});
    s.r->SetLightMap(light);
    // SetLightMap adds RC_LIGHTMAP to the current context and loads the bitmap on GX_TEXMAP2.
    EXPECT_TRUE(s.r->GetRenderContext() & RC_LIGHTMAP);
    EXPECT_EQ(s.env.Textures().GetLoadedOnMap(GX_TEXMAP2), (Bitmap_Z*)light);
    s.r->SetLightMap(nullptr);   // ignored
}

TEST(Material_Z, FogColourLoadsOnlyWhenItChanges)
{
    MaterialScene s;
    s.r->SetFogColor(Vec3f(0.5f, 0.25f, 1.0f));
    // Each channel is scaled by 255 and the fraction dropped: 0.5 gives 127, 0.25 (63.75) gives 63
    // and 1.0 gives 255, all loaded into TEV register 2.
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetTevColor(2, 127, 63, 255, 255)"));
    GXHostTraceClear();
    s.r->SetFogColor(Vec3f(0.5f + 5e-7f, 0.25f, 1.0f));
    // A difference of 5e-7 counts as no change, so no register load is traced.
    EXPECT_TRUE(Lines("GXSetTevColor").empty());
}

TEST(Material_Z, TextureTransformAroundTheCornerOrTheCentre)
{
    MathInitTables();
    RenderResourceEnv env;
    Material_ZHdl m = env.NewMaterial("UV");
    struct Case { u8 mode; f32 tu, tv; };
    // With no rotation, unit scale and zero translation, mode 0 puts the translation row at (-1,
    // -1) and mode 1 puts it at (0, 0).
    const Case cases[] = {{0, -1.0f, -1.0f}, {1, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        m->SetTMatrixMode(c.mode);
        m->SetUVRotation(0.0f);
        m->SetUVScale(Vec2f(1.0f, 1.0f));
        m->SetUVTranslation(Vec2f(0.0f, 0.0f));
        m->UpdateTMatrix();
        const Mat3x3& t = m->GetTMatrix();
        EXPECT_FLOAT_EQ(t.m[0][0], 1.0f);
        EXPECT_FLOAT_EQ(t.m[1][1], 1.0f);
        EXPECT_NEAR(t.m[1][0], 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(t.m[2][0], c.tu);
        EXPECT_FLOAT_EQ(t.m[2][1], c.tv);
    }
    // Scale 2 about the centre keeps the centre: 0.5 + 0 - 0.5 x 2 = -0.5.
    m->SetUVScale(Vec2f(2.0f, 2.0f));
    m->UpdateTMatrix();
    // The loop left the material in mode 1, so this is the centre-based result.
    EXPECT_FLOAT_EQ(m->GetTMatrix().m[2][0], -0.5f);
}

TEST(Material_Z, CloneCopiesTheValuesAndRecomputesInModeZero)
{
    MathInitTables();
    RenderResourceEnv env;
    Material_ZHdl m = env.NewMaterial("Orig", env.SolidBitmap("T", BITMAP_RGB565, 4, 4, {}));
    m->SetTMatrixMode(1);
    m->SetUVScale(Vec2f(1.0f, 1.0f));
    m->SetUVTranslation(Vec2f(0.0f, 0.0f));
    m->SetOpacity(0.25f);
    m->SetRenderFlags(0x108);
    m->SetCollisionFlag(0x80000001u);
    m->UpdateTMatrix();
    EXPECT_FLOAT_EQ(m->GetTMatrix().m[2][0], 0.0f);
    Material_ZHdl clone;
    // Clone fills the empty handle with a new material that shares the source's bitmap.
    m->Clone(clone);
    ASSERT_TRUE(clone.IsValid());
    EXPECT_NE((Material_Z*)clone, (Material_Z*)m);
    EXPECT_EQ(clone->GetName(), m->GetName());
    EXPECT_EQ((Bitmap_Z*)clone->GetBitmap(0), (Bitmap_Z*)m->GetBitmap(0));
    EXPECT_EQ(clone->GetOpacity(), 0.25f);
    EXPECT_EQ(clone->GetRenderFlags(), 0x108u);
    // The clone reports mode 0 and rebuilds its matrix in that mode, giving -1 where the source in
    // mode 1 had 0.
    EXPECT_EQ(clone->GetTMatrixMode(), 0);
    EXPECT_FLOAT_EQ(clone->GetTMatrix().m[2][0], -1.0f);   // the mode-0 result
    // Widened to 64 bits as the collision masks are, bit 31 fills the upper half.
    EXPECT_EQ(static_cast<s64>(clone->GetCollisionFlag()), static_cast<s64>(0xFFFFFFFF80000001ull));
}

TEST(Material_Z, LoadKeepsTheStoredMatrixAndResolvesItsBitmaps)
{
    RenderResourceEnv env;
    Bitmap_ZHdl tex = env.SolidBitmap("StoneTex", BITMAP_RGB565, 4, 4, {});
    MaterialRecord rec;
    rec.color = {0.1f, 0.2f, 0.3f};
    rec.opacity = 0.75f;
    rec.tevColor = {0.4f, 0.5f, 0.6f};
    rec.param = 3.5f;
    rec.tmatrix = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rec.uvRotation = 0.3f;
    rec.uvTranslation[0] = 0.1f;
    rec.uvScale[1] = 4.0f;
    rec.collisionFlag = 0x12;
    rec.renderFlags = 0x106;
    rec.userFlags = 0xABCD;
    rec.tmatrixMode = 1;
    rec.bitmap0 = "StoneTex";
    rec.bitmap1 = "Missing";
    PayloadWriter w;
    WriteMaterial(w, "Stone", rec);
    EXPECT_EQ(w.Size(), size_t(4 + Material_Z::RAW_BLOCK_SIZE + 8));
    Material_ZHdl m = env.Scene().New<Material_ZHdl>("Material", "Stone");
    EXPECT_EQ(SceneTestEnv::LoadInto(m, w), w.Size());
    // EndLoad turns the bitmap names that the load read into handles.
    m->EndLoad();
    EXPECT_EQ(m->GetMaterialColor().y, 0.2f);
    EXPECT_EQ(m->GetOpacity(), 0.75f);
    EXPECT_EQ(m->GetTevColor().z, 0.6f);
    EXPECT_EQ(m->GetMaterialParam(), 3.5f);
    EXPECT_EQ(m->GetTMatrix().m[2][1], 8.0f);   // as stored, not recomputed
    EXPECT_EQ(m->GetUVRotation(), 0.3f);
    EXPECT_EQ(m->GetUVTranslation().x, 0.1f);
    EXPECT_EQ(m->GetUVScale().y, 4.0f);
    EXPECT_EQ(m->GetCollisionFlag(), 0x12);
    EXPECT_EQ(m->GetRenderFlags(), 0x106u);
    EXPECT_EQ(m->GetUserFlags(), 0xABCDu);
    EXPECT_EQ(m->GetTMatrixMode(), 1);
    EXPECT_EQ((Bitmap_Z*)m->GetBitmap(0), (Bitmap_Z*)tex);
    EXPECT_FALSE(m->GetBitmap(1).IsValid());   // an unknown name gives null
}

TEST(MaterialObj_Z, LibraryFindsTheFirstResolvingEntryByName)
{
    RenderResourceEnv env;
    MaterialAnim_ZHdl a = env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", "Water");
    MaterialAnim_ZHdl b = env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", "SHADOW");
    // Only Water and SHADOW are material animations; Plain is a plain material, and Nothing names
    // no object at all.
    Material_ZHdl notAnim = env.NewMaterial("Plain");
    PayloadWriter w;
    WriteMaterialLib(w, "Lib", {"Nothing", "Plain", "Water", "SHADOW"});
    MaterialObj_ZHdl lib = env.Scene().New<MaterialObj_ZHdl>("MaterialObj", "Lib");
    EXPECT_EQ(SceneTestEnv::LoadInto(lib, w), w.Size());
    lib->EndLoad();
    // The library keeps one slot per stored name, even for names that resolve to nothing.
    ASSERT_EQ(lib->GetNbMaterials(), 4);
    EXPECT_FALSE(lib->GetMaterial(1).IsValid());   // a plain material is no material animation
    // Name lookup ignores case: shadow finds SHADOW.
    EXPECT_EQ((MaterialAnim_Z*)lib->GetMaterialByName(Name_Z("shadow")), (MaterialAnim_Z*)b);
    EXPECT_EQ((MaterialAnim_Z*)lib->GetMaterialByName(Name_Z("Water")), (MaterialAnim_Z*)a);
    // Plain's slot stayed empty after EndLoad, so a search by that name finds nothing.
    EXPECT_FALSE(lib->GetMaterialByName(Name_Z("Plain")).IsValid());

    // A count the record cannot hold is refused.
    PayloadWriter bad;
    bad.Name("Bad");
    // The record declares 1000 entries and has no data after the count.
    bad.U32(1000);
    bool failed = false;
    MaterialObj_ZHdl refused = env.Scene().New<MaterialObj_ZHdl>("MaterialObj", "Bad");
    SceneTestEnv::LoadInto(refused, bad, &failed);
    EXPECT_TRUE(failed);
    // A refused record leaves the library with no materials rather than a partial list.
    EXPECT_EQ(refused->GetNbMaterials(), 0);
}

TEST(MaterialManager_Z, KeepsEachAnimationOnceAndPrunesWhatNothingReaches)
{
    RenderResourceEnv env;
    // The manager is reached through gData, not through env.
    MaterialManager_Z& mm = *gData.m_pMaterialManager;
    MaterialAnim_ZHdl a = env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", "A");
    MaterialAnim_ZHdl kept = gData.m_pSystemDatas->GetDefaultMaterialAnim();   // the system data reaches it
    a->AfterEndLoad();   // a loaded animation registers itself
    mm.AddMaterialAnim(a);
    mm.AddMaterialAnim(MaterialAnim_ZHdl());
    mm.AddMaterialAnim(kept);
    // AfterEndLoad already registered a, so adding it again creates no duplicate, and an empty
    // handle is not added: the count is a plus the default animation.
    EXPECT_EQ(mm.GetNbMaterialAnims(), 2);

    MaterialAnim_ZHdl found;
    mm.GetMaterialByName(Name_Z("a"), found);
    EXPECT_EQ((MaterialAnim_Z*)found, (MaterialAnim_Z*)a);
    // A miss clears the output handle instead of leaving the previous result in it.
    mm.GetMaterialByName(Name_Z("none"), found);
    EXPECT_FALSE(found.IsValid());
    // The default material maps back to the default animation, while an unrelated material maps to
    // nothing.
    EXPECT_EQ((MaterialAnim_Z*)mm.GetMaterialAnimFromMaterial(gData.m_pSystemDatas->GetDefaultMaterial()),
              (MaterialAnim_Z*)kept);
    EXPECT_FALSE(mm.GetMaterialAnimFromMaterial(env.NewMaterial("Other")).IsValid());

    // The manager's list keeps nothing alive: after a collection only what a root reaches stays.
    gData.m_pClassManager->CheckHandles();
    // After CheckHandles even the test's own handle a is invalid, and the manager's list shrinks
    // to the animation the system data reaches.
    EXPECT_FALSE(a.IsValid());
    ASSERT_EQ(mm.GetNbMaterialAnims(), 1);
    EXPECT_EQ((MaterialAnim_Z*)mm.GetMaterialAnim(0), (MaterialAnim_Z*)kept);
    // m_bPaused is set directly before Update, then Reset is called.
    mm.m_bPaused = 1;
    mm.Update(0.1f);   // paused: nothing runs
    mm.Reset();
}
