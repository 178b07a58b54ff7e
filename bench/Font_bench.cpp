// Glyph nodes for a 40-character text: taken from the font manager's warm cache and given
// back, against cloning each glyph node anew and deleting it (a cold cache); and a running
// HUD timer's Update per frame (a digit swap once a second, from the HUD manager's cache).
#include "BenchRatio.h"
#include "Support/ShellTestEnv.h"
#include "Agents/GameObj_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Mesh_Z.h"
#include "Hud/FontManager.h"
#include "Hud/InGameManager.h"
#include "Hud/InGameTimer.h"
#include "Render/Node_Z.h"
#include "Shell/MainGame_Z.h"
#include "Support/TestEngine.h"
#include "System/SystemDatas_Z.h"
#include <cstring>
#include <string>

namespace {

const char kText[] = "Find the key then go home 0123456789 abc";
static_assert(sizeof(kText) - 1 == 40, "a 40-character text");

// The game's shell (script manager, font and HUD managers) with a glyph library of every named
// code, registered; the HUD manager's digit cache filled. Kept for the whole run.
ShellTestEnv& Shell()
{
    static ShellTestEnv* env = [] {
        auto* e = new ShellTestEnv;
        ClassManager_Z& cm = e->cm();
        GameObj_ZHdl lib(cm.NewObject(Name_Z("GameObj"), Name_Z("DB:>BenchFont.TGAMEOBJ")));
        for (int code = 0; code < FontManager::NB_CHARS; ++code) {
            char name[FontManager::NAME_SIZE];
            if (!FontManager::GetCharName(u8(code), name)) continue;
            Mesh_ZHdl mesh(cm.NewObject(Name_Z("Mesh"), Name_Z((std::string("MESH_") + name).c_str())));
            mesh->GetPoints().Add(Vec3f(0.0f, 0.0f, 0.0f));
            mesh->GetPoints().Add(Vec3f(0.5f, 0.7f, 0.05f));
            Node_ZHdl node(cm.NewObject(Name_Z("Node"), Name_Z(name)));
            node->SetObject(Object_ZHdl(mesh));
            lib->AddObject(node);
        }
        gData.m_pSystemDatas->AddObjectLib(lib);
        ((FontManager*)e->sm->GetFontManager().GetPtr())->RegisterFont();
        ((InGameManager*)e->sm->m_InGameManager)->GetDigitNodes().InitDigits();
        return e;
    }();
    return *env;
}

FontManager& Font() { return *(FontManager*)Shell().sm->GetFontManager().GetPtr(); }

void BM_Text40_WarmCache(benchmark::State& state)
{
    FontManager& font = Font();
    Node_ZHdl nodes[40];
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) nodes[i] = font.GetUselessChar(kText[i]);
        for (int i = 0; i < 40; ++i) font.ReleaseChar(nodes[i], kText[i]);
    }
}

void BM_Text40_ColdClone(benchmark::State& state)
{
    FontManager& font = Font();
    ClassManager_Z& cm = *gData.m_pClassManager;
    Node_ZHdl nodes[40];
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            if (Node_Z* glyph = font.GetCharNode(u8(kText[i]))) {
                glyph->Clone(nodes[i], 0);
                if (Node_Z* n = nodes[i]) n->Changed();
            }
        }
        for (int i = 0; i < 40; ++i)
            if (nodes[i].IsValid()) cm.DeleteHandle(nodes[i], 1);
    }
}

// One frame of a running timer (1/60 s): mostly nothing to show, a digit swap once a second.
void BM_TimerUpdate_PerFrame(benchmark::State& state)
{
    ShellTestEnv& env = Shell();
    InGameManager* hud = env.sm->m_InGameManager;
    Node_ZHdl root = env.New<Node_ZHdl>("Node", "BenchHudRoot");
    root->InitNode();
    HUDText rec;
    rec.m_ClassName = Name_Z("InGameTimer");
    rec.m_ElementName = Name_Z("TIMER");
    std::strcpy(rec.m_FontPrefix, "FONT_");
    InGameHUDTextHdl h = hud->CreateText(root, rec, Name_Z("G"), Name_Z(""));
    InGameTimer* timer = dynamic_cast<InGameTimer*>((InGameHUDText*)h);
    if (!timer) {
        state.SkipWithError("no timer");
        return;
    }
    timer->SetTimer(0.0f, TIMER_UP);
    timer->Start();
    for (auto _ : state) {
        timer->Update(1.0f / 60.0f, 0);
        if (timer->GetValue() >= InGameTimer::MAX_SHOWN) timer->SetTimer(0.0f, TIMER_UP);
    }
    timer->Destroy();
}

} // namespace

BENCHMARK(BM_Text40_WarmCache);
BENCHMARK(BM_Text40_ColdClone);
BENCHMARK(BM_TimerUpdate_PerFrame);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_Text40_WarmCache", "BM_Text40_ColdClone"}});
}
