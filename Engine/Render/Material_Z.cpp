// Materials: loading, links, cloning, transparency and the texture transform.
#include "Render/Material_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"

namespace {

const char* const WHO = "Material";

} // namespace

// Defaults are mid-grey material and TEV colours, full opacity, and a UV transform of no rotation,
// no offset and unit scale. m_TMatrix starts as identity.
Material_Z::Material_Z()
    : m_MaterialColor(0.5f, 0.5f, 0.5f), m_fOpacity(1.0f), m_TevColor(0.5f, 0.5f, 0.5f), m_fMaterialParam(0.0f),
      m_fUVRotation(0.0f), m_UVTranslation(0.0f, 0.0f), m_UVScale(1.0f, 1.0f),
      m_CollisionFlag(DEFAULT_COLLISION_FLAG), m_RenderFlags(0), m_UserFlags(0), m_TMatrixMode(0)
{
    m_TMatrix.SetIdentity();
}

Material_Z::~Material_Z()
{
    m_Bitmaps[0] = Bitmap_ZHdl();
    m_Bitmaps[1] = Bitmap_ZHdl();
}

// The reads follow the record layout field by field, so their order must not change. The stored
// texture matrix is taken as read and is not rebuilt from the UV fields. The two bitmap links come
// last and are resolved in EndLoad.
void Material_Z::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    Sys_Z::Read(ppData, m_MaterialColor);
    Sys_Z::Read(ppData, m_fOpacity);
    Sys_Z::Read(ppData, m_TevColor);
    Sys_Z::Read(ppData, m_fMaterialParam);
    for (auto& row : m_TMatrix.m)
        for (f32& v : row) Sys_Z::Read(ppData, v);
    Sys_Z::Read(ppData, m_fUVRotation);
    Sys_Z::Read(ppData, m_UVTranslation);
    Sys_Z::Read(ppData, m_UVScale);
    Sys_Z::Read(ppData, m_CollisionFlag);
    Sys_Z::Read(ppData, m_RenderFlags);
    Sys_Z::Read(ppData, m_UserFlags);
    Sys_Z::Read(ppData, m_TMatrixMode);
    ClassManager_Z::LoadLink(m_Bitmaps[0], ppData);
    ClassManager_Z::LoadLink(m_Bitmaps[1], ppData);
}

void Material_Z::EndLoad()
{
    ResolveLink_Z<Bitmap_Z>(m_Bitmaps[0], WHO, m_Name, "bitmap 0");
    ResolveLink_Z<Bitmap_Z>(m_Bitmaps[1], WHO, m_Name, "bitmap 1");
}

int Material_Z::MarkHandles()
{
    // When the base marking returns 0, the bitmaps are not visited and 0 is passed on.
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (Bitmap_ZHdl& b : m_Bitmaps)
        if (Bitmap_Z* bitmap = b) bitmap->MarkHandles();
    return 1;
}

// Opacity below 1 or the additive flag makes every layer transparent. Next, the bitmap picked by
// layer & 1 is checked for blend alpha. Otherwise only layer 1 counts as transparent. Example:
// opacity 1, no flags and layer 3 checks bitmap 1 and, without blend alpha, returns false because
// 3 is not 1.
bool Material_Z::IsTransparent(int layer)
{
    if (m_fOpacity < 1.0f || (m_RenderFlags & MAT_RFLAG_ADDITIVE)) return true;
    if (Bitmap_Z* b = m_Bitmaps[layer & 1])
        if (b->GetAlphaMode() == BM_ALPHA_BLEND) return true;
    return layer == 1;
}

// Rows 0 and 1 take the rotation times the U and V scales; row 2 takes the offset. Mode bit 1
// scales and rotates about the UV centre (0.5, 0.5) and then shifts by the translation. Mode 0
// uses the other formula. Example with no rotation, unit scale and no translation: mode 1 gives
// M[2][0] = 0.5 - 0.5 * 1 = 0, and mode 0 gives -(0.5) * 1 - 0.5 = -1. All other entries keep
// their previous values.
void Material_Z::UpdateTMatrix()
{
    const f32 c = Cos(m_fUVRotation), s = Sin(m_fUVRotation);
    const f32 su = m_UVScale.x, sv = m_UVScale.y, tu = m_UVTranslation.x, tv = m_UVTranslation.y;
    auto& M = m_TMatrix.m;
    M[0][0] = c * su;
    M[1][0] = s * su;
    M[0][1] = -s * sv;
    M[1][1] = c * sv;
    if (m_TMatrixMode & 1) {
        M[2][0] = 0.5f + tu - 0.5f * (M[0][0] + M[1][0]);
        M[2][1] = 0.5f + tv - 0.5f * (M[0][1] + M[1][1]);
    } else {
        M[2][0] = -(0.5f + tu) * (M[0][0] + M[1][0]) - 0.5f;
        M[2][1] = -(0.5f + tv) * (M[0][1] + M[1][1]) - 0.5f;
    }
}

// Creates a new "Material" object with the same name through the class manager. The handle is left
// empty when there is no class manager or creation fails. The clone shares the two bitmaps and
// copies colours, opacity, UV values and flags. m_TMatrixMode is not copied, so UpdateTMatrix
// builds the matrix from the copied UV fields with the clone's own mode.
void Material_Z::Clone(Material_ZHdl& out)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    out = cm ? Material_ZHdl(cm->NewObject(Name_Z("Material"), m_Name)) : Material_ZHdl();
    Material_Z* m = out;
    if (!m) return;
    m->SetName(m_Name, 0);
    m->m_Bitmaps[0] = m_Bitmaps[0];
    m->m_Bitmaps[1] = m_Bitmaps[1];
    m->m_UVTranslation = m_UVTranslation;
    m->m_UVScale = m_UVScale;
    m->m_fUVRotation = m_fUVRotation;
    m->m_MaterialColor = m_MaterialColor;
    m->m_TevColor = m_TevColor;
    m->m_fOpacity = m_fOpacity;
    m->m_fMaterialParam = m_fMaterialParam;
    m->m_CollisionFlag = m_CollisionFlag;
    m->m_RenderFlags = m_RenderFlags;
    m->m_UserFlags = m_UserFlags;
    m->UpdateTMatrix();
}
