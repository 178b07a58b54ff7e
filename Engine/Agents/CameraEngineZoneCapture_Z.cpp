// The camera-zone capture tool of the zone camera: a walk over a grid covering the world's
// last camera zone, the camera placed at every grid point as the zone records say, each
// placed point painted into a top-down bitmap saved as a TGA file at the end.
#include "Agents/CameraEngineZone_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/Camera_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/LodMove_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include <cmath>
#include <cstdio>

namespace {

constexpr Color Rgb(int r, int g, int b) { return Color(f32(r) / 255.0f, f32(g) / 255.0f, f32(b) / 255.0f, 1.0f); }

constexpr u16 WHITE_PIXEL = 0xffff;

} // namespace

const Color CameraEngineZone_Z::CAPTURE_PALETTE[NB_LEGEND_COLORS] = {
    Rgb(0, 229, 27),  Rgb(0, 178, 77),  Rgb(4, 131, 132), Rgb(16, 92, 195), Rgb(0, 16, 191),
    Rgb(255, 208, 0), Rgb(255, 162, 0), Rgb(255, 115, 0), Rgb(255, 68, 0),  Rgb(225, 6, 0),
};

void CameraEngineZone_Z::CaptureInit()
{
    m_bCapturing = 0;
    m_CaptureBitmap = Bitmap_ZHdl();
    m_CaptureZone = CameraZone_ZHdl();
    m_nMode = CAPTURE_PATCH;
    m_nWaitFrames = CAPTURE_WAIT_FRAMES;
    CaptureParams(0, 1.0f);
    CaptureParams(1, 250.0f);
    CaptureParams(2, 60.0f);
}

void CameraEngineZone_Z::CaptureStart(long mode)
{
    if (m_bCapturing) return;
    m_fTotalTime = 0.0f;
    m_bCapturing = 1;
    m_nMode = s32(mode);
    // NOTE: a frame-rate capture always waits its three frames before reading a point back;
    // left at 0 by an earlier patch or texture capture, it would read every point with a
    // timer of 0.
    m_nWaitFrames = mode == CAPTURE_FRAME ? CAPTURE_WAIT_FRAMES : 0;
}

void CameraEngineZone_Z::CaptureParams(long which, float value)
{
    if (m_bCapturing) return;
    switch (which) {
    case 0:
        if (value > 0.000001f) m_fStep = value;
        break;
    case 1:
        if (value != 0.0f) m_nPatchMax = s32(value);
        break;
    case 2:
        if (value != 0.0f) m_fFrameRate = value;
        break;
    default: break;
    }
}

s32 CameraEngineZone_Z::FrameRateColor(f32 timer, f32 frameRate)
{
    const f32 c = 10.0f - 10.0f / ((timer / 3.0f) * 2.0f * frameRate);
    // NOTE: limited while still a float: a timer of 0 gives minus infinity, which no integer
    // conversion survives.
    if (!(c >= 0.0f)) return 0;
    if (c >= 9.0f) return 9;
    return s32(c);
}

void CameraEngineZone_Z::CaptureEnd()
{
    if (Bitmap_Z* b = m_CaptureBitmap) {
        if (Game_Z* g = m_Game) {
            // NOTE: the development host's "C:\" prefix is dropped: the file lands at the host's
            // write root (the data folder unless the host sets another).
            const char* prefix = m_nMode == CAPTURE_FRAME ? "CAMFRAME" : m_nMode == CAPTURE_TEXTURE ? "CAMTEXT" : "CAMPATCH";
            char name[Game_Z::NAME_SIZE + 32];
            snprintf(name, sizeof(name), "%s_%s.TGA", prefix, g->GetGameName());
            if (!b->Save(name) && gData.m_pConsole) gData.m_pConsole->Message("CameraEngineZone : cannot write %s", name);
        }
    }
    m_bCapturing = 0;
    m_CaptureBitmap = Bitmap_ZHdl();
    m_CaptureZone = CameraZone_ZHdl();
}

bool CameraEngineZone_Z::CaptureNextPoint(World_Z* world)
{
    const f32 r = m_Sphere.m_Radius;
    const f32 L = 2.0f * (r - 2.0f);
    for (;;) {
        if (m_Cursor.x > L) {
            m_Cursor.x = 0.0f;
            m_Cursor.y += m_fStep;
            if (m_Cursor.y > L) return false;
        } else {
            m_Cursor.x += m_fStep;
        }
        const Vec3f& c = m_Sphere.m_Center;
        m_Point = Vec3f(c.x - r - 2.0f + m_Cursor.x, c.y + r, c.z - r - 2.0f + m_Cursor.y);
        CameraZoneData_Z data;
        if (!world->GetCameraZone(m_Point, data, -1)) continue;
        // NOTE: the mesh bit joins the ground mask: meshes answer a query only with it, and
        // grounds made of meshes (the sample's) would otherwise never be found.
        ColLineResult_Z hit;
        if (!world->GetCollisionLines(Segment_Z(m_Point, Vec3f(0.0f, -1.0f, 0.0f), 10.0f * r), hit,
                                      0x2 | ColFlagHigh(COLFLAG_HI_MESH), 0, NODE_COLLIDABLE, NODE_NOT_DRAWN))
            continue;
        m_Point.y = hit.m_Point.y;
        CameraZoneInterpolData_Z result;
        CameraZone_Z* zone = data.m_CameraZone;
        if (!zone || !zone->GetCameraZoneInterpol(m_Point, m_Point, data, result)) continue;
        m_fTimer = 0.0f;
        Node_ZHdl nodeHdl = GetCameraNode();
        if (Node_Z* node = nodeHdl) {
            if (Camera_Z* cam = dynamic_cast<Camera_Z*>(static_cast<Object_Z*>(node->GetObject()))) {
                cam->SetTarget(m_Point);
                cam->SetFov(result.m_Fov + CameraZone_Z::FOV_ADD);
            }
            node->SetTranslation(result.m_Position);
            node->Changed();
        }
        return true;
    }
}

void CameraEngineZone_Z::CaptureDo(float dt)
{
    World_ZHdl worldHdl = GetWorld();
    World_Z* world = worldHdl;
    const f32 s = 1.0f / m_fStep;
    if (!m_CaptureZone.IsValid()) {
        if (world) m_CaptureZone = world->GetCameraZoneSphere(m_Sphere);
        if (!world || !m_CaptureZone.IsValid()) {
            CaptureEnd();
            return;
        }
        m_Cursor = Vec2f(0.0f, 0.0f);
        m_nCounter = 0;
        m_fTimer = 0.0f;
        m_Sphere.m_Center = Vec3f(std::floor(m_Sphere.m_Center.x), std::floor(m_Sphere.m_Center.y),
                                  std::floor(m_Sphere.m_Center.z));
        m_Sphere.m_Radius = std::floor(m_Sphere.m_Radius);
        const f32 n = std::ceil(m_Sphere.m_Radius * s);
        ClassManager_Z* cm = gData.m_pClassManager;
        Bitmap_Z* b = nullptr;
        if (cm && n >= 1.0f && n <= f32(Bitmap_Z::MAX_SIDE / 2)) {
            m_CaptureBitmap = cm->NewObject(Name_Z("Bitmap"), Name_Z("CameraCapture"));
            b = m_CaptureBitmap;
            if (b && !b->InitBmap(long(2.0f * n), long(2.0f * n), BM_FORMAT_A1RGB5, 0)) b = nullptr;
        }
        if (!b) {
            m_CaptureZone = CameraZone_ZHdl();
            m_CaptureBitmap = Bitmap_ZHdl();
            CaptureEnd();
            return;
        }
        b->Clear(Color(1.0f, 1.0f, 1.0f, 1.0f));
        if (CameraZone_Z* z = m_CaptureZone) z->DrawBitmap(b, m_Sphere, Vec2f(s, s));
        const f32 u = 2.0f * n / 208.0f;
        for (s32 i = 0; i < NB_LEGEND_COLORS; ++i)
            b->DrawRec(Vec2f(8.0f * u, (8.0f + 20.0f * f32(i)) * u), Vec2f(24.0f * u, (24.0f + 20.0f * f32(i)) * u),
                       CAPTURE_PALETTE[i]);
        return;
    }
    if (!world) {
        CaptureEnd();
        return;
    }

    m_fTotalTime += dt;
    const f32 r = m_Sphere.m_Radius;
    const f32 L = 2.0f * (r - 2.0f);
    if (m_nCounter == 0) {
        if (!CaptureNextPoint(world)) {
            CaptureEnd();
            return;
        }
    } else {
        if (m_nCounter > 1) m_fTimer += dt;
        if (m_nCounter > m_nWaitFrames) {
            Bitmap_Z* b = m_CaptureBitmap;
            const Vec3f& c = m_Sphere.m_Center;
            const Vec2f pixel((m_Point.x + r - c.x) * s, (m_Point.z + r - c.z) * s);
            u16 value;
            if (b && b->GetPoint(pixel, value) && value == WHITE_PIXEL) {
                const s32 colour = m_nMode == CAPTURE_FRAME ? FrameRateColor(m_fTimer, m_fFrameRate) : 0;
                b->DrawPoint(pixel, CAPTURE_PALETTE[colour]);
            }
            m_nCounter = -1;    // the next frame moves on
        }
    }
    ++m_nCounter;
    if (m_Cursor.y >= L) CaptureEnd();
}
