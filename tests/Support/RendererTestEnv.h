// Test set-up of the renderer suites (one per test, on the stack): the scene set-up (registry, matrix pool, worlds) and a
// console renderer in gData, on an immediate retrace unless a test asks for the clock.
// The system settings, the option flags and the host are put back afterwards.
#pragma once
#include "Support/SceneTestEnv.h"
#include "Agents/Camera_Z.h"
#include "Core/MathTools_Z.h"
#include "Render/DrawInfo_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Host.h"
#include "HostGx.h"
#include "Sc.h"
#include "Vi.h"
#include <gtest/gtest.h>

class RendererTestEnv {
public:
    RendererTestEnv()
    {
        HostResetForTests();
        VIHostSetVirtualRetrace(true);
        gData.m_nFlags = 0;
        m_pEnv = new SceneTestEnv;
    }
    ~RendererTestEnv()
    {
        delete gData.m_pRenderer;
        gData.m_pRenderer = nullptr;
        delete m_pEnv;
        m_pEnv = nullptr;
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
        SCHostSetProgressiveMode(0);
        SCHostSetEuRgb60Mode(0);
        gData.m_nFlags = 0;
        GXHostTraceEnable(false);
        GXHostTraceClear();
        HostResetForTests();
    }

    // A console renderer in gData (commands registered on the test console); initialised
    // with 640 x 480 unless init is false.
    template <class R = RVLRenderer_Z> R* MakeRenderer(bool init = true)
    {
        R* r = new R;
        gData.m_pRenderer = r;
        if (init) {
            EXPECT_EQ(r->Init(640, 480), 1);
        }
        return r;
    }
    // A camera node at t looking along +z (60 degrees, 1 to 600), its matrices up to date.
    Node_ZHdl CameraNode(const char* name, const Vec3f& t = Vec3f(0.0f, 0.0f, 0.0f))
    {
        Node_ZHdl n = m_pEnv->NewNode(name);
        Camera_ZHdl camera = m_pEnv->Manager().NewObject(Name_Z("Camera"), Name_Z(name));
        camera->SetFov(1.0471976f);
        camera->SetNearClip(1.0f);
        camera->SetFarClip(600.0f);
        camera->SetTarget(t + Vec3f(0.0f, 0.0f, 10.0f));
        n->SetObject(camera);
        n->SetTranslation(t);
        n->InitNode();
        return n;
    }
    // The trace lines since the last clear.
    static std::vector<std::string> Trace()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < GXHostTraceSize(); ++i) lines.push_back(GXHostTraceLine(i));
        return lines;
    }
    static bool Traced(const std::string& line)
    {
        for (size_t i = 0; i < GXHostTraceSize(); ++i)
            if (line == GXHostTraceLine(i)) return true;
        return false;
    }
    // One whole frame of the main loop's renderer calls.
    static void Frame(Renderer_Z* r)
    {
        r->BeginRender();
        r->Draw();
        r->EndRender();
    }

    SceneTestEnv& Scene() { return *m_pEnv; }
    SceneTestEnv* m_pEnv = nullptr;
};
