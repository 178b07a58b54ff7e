// Test set-up of the game shell suites: the test engine with the game's class rows, the
// scene managers, a renderer without a screen, a game manager, the script input manager and
// the game's script manager (Init-ed: level agent and HUD-side managers), as start-up makes
// them; helpers to build worlds with nodes.
#pragma once
#include "Support/GameTestEnv.h"
#include "Shell/MainGame_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Move/Spline_Z.h"
#include "Core/LanguageManager_Z.h"

class ShellTestEnv : public TestEngine<> {
public:
    ShellTestEnv() : TestEngine({.scene = true, .game = GetMainGameHooks()})
    {
        gData.m_pRenderer = new GameTestRenderer;
        gData.m_pRenderer->Init(640, 480);
        gData.m_pRenderer->InitViewport(1);
        gData.m_pSoundManager = new GameTestSound;
        gData.m_pGameManager = new GameManager_Z;
        gData.m_pScriptInputManager = new ScriptInputManager_Z;
        sm = new ScriptManager_Z;
        gData.m_pScriptManager = sm;
        sm->Init();
    }
    ~ShellTestEnv()
    {
        delete gData.m_pGameManager;
        gData.m_pGameManager = nullptr;
        delete gData.m_pSoundManager;
        gData.m_pSoundManager = nullptr;
        delete gData.m_pRenderer;
        gData.m_pRenderer = nullptr;
        delete sm;   // empties its slot
        delete gData.m_pScriptInputManager;
        gData.m_pScriptInputManager = nullptr;
    }
    ClassManager_Z& cm() { return Manager(); }
    GameManager_Z& gm() { return *gData.m_pGameManager; }
    template <class H> H New(const char* cls, const char* name) { return H(cm().NewObject(Name_Z(cls), Name_Z(name))); }

    World_ZHdl NewWorld(const char* name)
    {
        World_ZHdl w = New<World_ZHdl>("World", name);
        for (SeadHandle_Z* g : {&w->GetDisplayGrid(), &w->GetOmniGrid(), &w->GetCollisionGrid()})
            g->Init(Vec2f(-8.0f, -8.0f), Vec2f(16.0f, 16.0f), 4, 4);
        Node_ZHdl root = New<Node_ZHdl>("Node", "Root");
        w->SetRoot(root);
        w->GetNodeList().Add(root);
        gData.m_pWorldManager->AddWorld(w);
        root->InitNode();
        return w;
    }
    // A node under father (the world's root when null) showing object.
    Node_ZHdl AddNode(World_Z* w, const char* name, const Object_ZHdl& object, Node_Z* father = nullptr)
    {
        Node_ZHdl n = New<Node_ZHdl>("Node", name);
        n->SetObject(object);
        (father ? father : (Node_Z*)w->GetRoot())->AddSon(n, 0);
        w->GetAllNodes();
        w->GetRoot()->Update();
        return n;
    }
    // A straight spline from a to b.
    Spline_ZHdl Line(const char* name, const Vec3f& a, const Vec3f& b)
    {
        Spline_ZHdl s = New<Spline_ZHdl>("Spline", name);
        SplinePointArray_Z points;
        points.Add(a);
        points.Add(b);
        s->BuildSpline(points);
        return s;
    }

    ScriptManager_Z* sm = nullptr;
};
