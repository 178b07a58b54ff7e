// Random bytes as a sequence of rendering records ("Bitmap", "Material", "MaterialObj",
// "HFog", "Warp", "MaterialAnim"): each record is a class selector byte, a big-endian u16
// length and that many payload bytes, loaded inside its own bounds. Then every EndLoad and
// AfterEndLoad runs, as the big-file reader does, and each object is used: bitmaps are bound
// through the texture cache and drawn (the processor's decoders read their memory), drawn
// into, cleared and sized; materials bound, cloned and transformed; libraries searched; sky
// boxes tested against a frustum; fogs turned into factors. Must never crash, hang or read
// past a record or a buffer.
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/FuzzRecords.h"
#include "Support/GxDraw.h"
#include "Support/TestEngine.h"
#include "Render/Bitmap_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/Frustrum_Z.h"
#include "Render/HFog_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/MaterialObj_Z.h"
#include "Render/Material_Z.h"
#include "Render/TextureManager_Z.h"
#include "Render/Warp_Z.h"
#include "Gx.h"
#include "HostGx.h"
#include "Mtx.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char* const kClasses[] = {"Bitmap", "Material", "MaterialObj", "HFog", "Warp", "MaterialAnim"};
constexpr size_t kMaxRecords = 16;

void SetUp()
{
    StartQuietEngine();
    gData.m_pTextureManager = new TextureManager_Z;
    gData.m_pMaterialManager = new MaterialManager_Z;
    GXInit(nullptr, 0x100000);
    GXHostSetThreads(1);
}


void Use(BaseObject_Z* o)
{
    if (Bitmap_Z* b = dynamic_cast<Bitmap_Z*>(o)) {
        long bytes, entries;
        b->GetBitmapSize(bytes, entries);
        if (gData.m_pTextureManager->LoadTexture(b, GX_REPEAT, GX_CLAMP, GX_TEXMAP0)) DrawMapOneToOne(GX_TEXMAP0, 16, 16);
        const Color c(0.3f, 0.6f, 0.9f, 0.5f);
        b->GetColor(c);
        b->GetBestPalEntry(1, 2, 3, 4);
        b->DrawPoint(Vec2f(3.5f, 2.0f), c);
        b->DrawRec(Vec2f(0.0f, 0.0f), Vec2f(2.0f, 2.0f), c);
        b->DrawLine(Vec2f(-3.0f, -7.0f), Vec2f(40.0f, 9.0f), c);
        b->Clear(c);
        unsigned short v;
        b->GetPoint(Vec2f(1.0f, 1.0f), v);
    } else if (Material_Z* m = dynamic_cast<Material_Z*>(o)) {
        m->IsTransparent(0);
        m->IsTransparent(1);
        m->UpdateTMatrix();
        if (Bitmap_Z* b = m->GetBitmap(0)) gData.m_pTextureManager->LoadTexture(b, GX_CLAMP, GX_REPEAT, GX_TEXMAP0);
        Material_ZHdl clone;
        m->Clone(clone);
    } else if (MaterialObj_Z* lib = dynamic_cast<MaterialObj_Z*>(o)) {
        lib->GetMaterialByName(Name_Z("SHADOW"));
    } else if (Warp_Z* w = dynamic_cast<Warp_Z*>(o)) {
        Frustrum_Z fr;
        for (int i = 0; i < 4; ++i) fr.SetSideNormal(i, Vec3f(i == 0 ? 1.0f : -0.5f, i == 1 ? 1.0f : 0.0f, 0.5f));
        Mat4x4 id;
        id.SetIdentity();
        for (u8 face = 0; face < 7; ++face) w->TestFaceVsFrustrum(fr, id, id, face);
    } else if (HFog_Z* f = dynamic_cast<HFog_Z*>(o)) {
        f->UpdateObject(nullptr, nullptr);
        DrawInfo_Z info;
        info.m_pFog = f;
        Vec3f points[3] = {Vec3f(0.0f, 0.5f, 0.0f), Vec3f(1e30f, -1e30f, 3.0f), Vec3f(0.0f, 0.0f, 0.0f)};
        info.m_pPositions = points;
        unsigned long factors[3];
        ApplyFogOnVertices(info, factors, 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetUp(), true);
    (void)ready;
    ClassManager_Z& cm = *gData.m_pClassManager;

    std::vector<BaseObject_ZHdl> loaded = LoadFuzzRecords(data, size, kClasses, 6, kMaxRecords);
    for (BaseObject_ZHdl& h : loaded)
        if (BaseObject_Z* o = h) Use(o);
    gData.m_pTextureManager->Clean();
    gData.m_pTextureManager->Clean();   // everything unbound: every entry goes
    loaded.clear();
    cm.CheckHandles(0);
    return 0;
}
