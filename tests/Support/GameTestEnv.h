// Test set-up of the game suites: the agent runtime's set-up plus the matrix pool, the
// world manager, the system data, a renderer without a screen and a game manager with its
// commands; small helpers to make worlds, library models and agents that log what they
// receive.
#pragma once
#include "Support/RuntimeTestEnv.h"
#include "Agents/GameManager_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/GameObj_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "System/SystemDatas_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Geometry/Lod_Z.h"
#include "Render/Renderer_Z.h"
#include "Services/SoundManager_Z.h"
#include <string>
#include <vector>

// Gives the game suites one shared receipt log, which the recorder agents, the renderer without a
// screen and the sound stub all append to, so a test can read the order of messages and teardown
// calls in one list. GameTestEnv registers the recorder and kind classes, then puts a new
// renderer, sound manager and game manager into gData and registers the game manager's commands.
// Its destructor deletes the three in reverse order and nulls each pointer. The log is cleared
// when the set-up starts and again when it ends. The helpers build worlds with grids and a root,
// objects of a chosen kind, nodes under a root, and models in one lazily made library.
inline std::vector<std::string>& ReceiptLog()
{
    // A function-local static, so it outlives each test; every GameTestEnv clears it at both ends
    // so a test sees only its own entries.
    static std::vector<std::string> log;
    return log;
}

// Agents that log each message as "<tag>:<id>".
#define RECORDER_BODY(tag)                                                              \
    void Receive(int id, const BaseObject_ZHdl& sender, float p) override               \
    {                                                                                   \
        ReceiptLog().push_back(std::string(tag) + ":" + std::to_string(id));            \
        RegistryParent_Z::Receive(id, sender, p);                                       \
    }

class RecOther_Z : public Agent_Z {
    AGENT_CLASS_Z(RecOther_Z, Agent_Z)
public:
    static void InitClass() { Agent_Z::InitClass(); DeclareClass<RecOther_Z>({}); }
    RECORDER_BODY("other")
};
class RecPlayer_Z : public LodAgent_Z {
    AGENT_CLASS_Z(RecPlayer_Z, LodAgent_Z)
public:
    static void InitClass() { LodAgent_Z::InitClass(); DeclareClass<RecPlayer_Z>({}); }
    // Does not call the base: it only counts calls and keeps the handle, so a second registration
    // shows as registrations == 2.
    void RegisterWithGame(Game_ZHdl& g) override { ++registrations; game = g; }
    // A player class keeps the ids its game gives it.
    void SetPlayerId(long id) override { playerId = s32(id); }
    void SetTeamId(long id) override { teamId = s32(id); }
    void SetViewportId(long id) override { viewportId = s32(id); }
    s32 GetViewportId() const override { return viewportId; }
    void SetInputId(long id) override { inputId = s32(id); }
    s32 GetInputId() const override { return inputId; }
    s32 GetPlayerId() const { return playerId; }
    s32 GetTeamId() const { return teamId; }
    RECORDER_BODY("player")
    int registrations = 0;
    Game_ZHdl game;
    // -1 marks an id the game has not given yet.
    s32 playerId = -1, teamId = -1, viewportId = -1, inputId = -1;
};
class RecCamera_Z : public CameraAgent_Z {
    AGENT_CLASS_Z(RecCamera_Z, CameraAgent_Z)
public:
    static void InitClass() { CameraAgent_Z::InitClass(); DeclareClass<RecCamera_Z>({}); }
    RECORDER_BODY("camera")
};

// Scene objects of a chosen kind (the geometry classes do not set theirs yet).
class KindObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(KindObject_Z, Object_Z)
public:
    // Writes the base's type field directly, so any u16 can be chosen.
    void SetKind(u16 kind) { m_Type = kind; }
};
HANDLE_CLASS_Z(KindObject_Z)
class KindLod_Z : public Lod_Z {
    REGISTRY_CLASS_Z(KindLod_Z, Lod_Z)
public:
    KindLod_Z() { m_Type = OBJECT_LOD; }
};
HANDLE_CLASS_Z(KindLod_Z)

// The renderer's portable part on a 640 x 480 screen with nothing to draw on; it logs the
// calls a game removal makes and keeps the 2D texts drawn.
class GameTestRenderer : public Renderer_Z {
public:
    struct Text {
        Vec2f       at;
        std::string text;
        Color       colour;
    };
    void DrawString(const Vec2f& at, const char* text, const Color& colour) override
    {
        // A null text is kept as an empty string, since building a std::string from a null pointer
        // is undefined.
        texts.push_back({at, text ? text : "", colour});
    }
    std::vector<Text> texts;
    // Both clears do nothing, as there is no buffer behind the screen.
    void ClearZBuffer(long, long, long, long) override {}
    void ClearFrameBuffer(long, long, long, long) override {}
    // These two calls log themselves so a test can see where they fall among the agents' receipts.
    void WaitEndFrame() override { ReceiptLog().push_back("renderer:WaitEndFrame"); }
    void CleanAllDatas() override { ReceiptLog().push_back("renderer:CleanAllDatas"); }
};
class GameTestSound : public SoundManager_Z {
public:
    void Clean() override { ReceiptLog().push_back("sound:Clean"); }
};

class GameTestEnv : public RuntimeTestEnv {
public:
    GameTestEnv() : RuntimeTestEnv({.scene = true})
    {
        // Clears entries left by anything run before this set-up.
        ReceiptLog().clear();
        RegisterAgent<RecOther_Z>("RecOther_Z", "Agent_Z");
        RegisterAgent<RecPlayer_Z>("RecPlayer_Z", "LodAgent_Z");
        RegisterAgent<RecCamera_Z>("RecCamera_Z", "CameraAgent_Z");
        Manager().Register<KindObject_Z>("KindObject", "Object");
        Manager().Register<KindLod_Z>("KindLod", "Lod");
        gData.m_pRenderer = new GameTestRenderer;
        // The renderer gets its 640 x 480 size before the viewport call.
        gData.m_pRenderer->Init(640, 480);
        gData.m_pRenderer->InitViewport(1);
        gData.m_pSoundManager = new GameTestSound;
        gData.m_pGameManager = new GameManager_Z;
        RegisterGameMgrCommand();
    }
    ~GameTestEnv()
    {
        // The game manager goes first, while the sound manager and renderer it may call still
        // exist; each pointer is nulled so nothing later sees a deleted manager.
        delete gData.m_pGameManager;
        gData.m_pGameManager = nullptr;
        delete gData.m_pSoundManager;
        gData.m_pSoundManager = nullptr;
        delete gData.m_pRenderer;
        gData.m_pRenderer = nullptr;
        // Drops the entries the deletions just logged.
        ReceiptLog().clear();
    }
    GameManager_Z& gm() { return *gData.m_pGameManager; }
    Renderer_Z& renderer() { return *gData.m_pRenderer; }
    // i must name a viewport the renderer has; the pointer is dereferenced unchecked.
    Viewport_Z& vp(long i) { return *gData.m_pRenderer->GetViewport(i); }
    ClassManager_Z& cm() { return Manager(); }
    // Makes an object of class cls named name through the class manager and wraps it in handle
    // type H.
    template <class H> H New(const char* cls, const char* name) { return H(cm().NewObject(Name_Z(cls), Name_Z(name))); }

    World_ZHdl NewWorld(const char* name)
    {
        World_ZHdl w = New<World_ZHdl>("World", name);
        // The display, omni and collision grids all get the same area and counts.
        for (SeadHandle_Z* g : {&w->GetDisplayGrid(), &w->GetOmniGrid(), &w->GetCollisionGrid()})
            g->Init(Vec2f(-8.0f, -8.0f), Vec2f(16.0f, 16.0f), 4, 4);
        Node_ZHdl root = New<Node_ZHdl>("Node", "Root");
        w->SetRoot(root);
        // The root is both set as root and added to the node list before the world joins the world
        // manager; only then is it initialised.
        w->GetNodeList().Add(root);
        gData.m_pWorldManager->AddWorld(w);
        root->InitNode();
        return w;
    }
    Object_ZHdl Obj(u16 kind, const char* name)
    {
        KindObject_ZHdl o = New<KindObject_ZHdl>("KindObject", name);
        o->SetKind(kind);
        return o;
    }
    // A node under the world's root showing object.
    Node_ZHdl AddNode(World_Z* w, const char* name, const Object_ZHdl& object)
    {
        Node_ZHdl n = New<Node_ZHdl>("Node", name);
        n->SetObject(object);
        w->GetRoot()->AddSon(n, 0);
        // Called for its effect on the world; the returned list is unused.
        w->GetAllNodes();
        return n;
    }
    // A library "Models" holding one node named name.
    Node_ZHdl AddModel(const char* name)
    {
        // The library is made and added to the system data only on the first call; later calls add
        // to it, so the same name twice gives two nodes.
        if (!m_Lib.IsValid()) {
            m_Lib = New<GameObj_ZHdl>("GameObj", "Models");
            gData.m_pSystemDatas->AddObjectLib(m_Lib);
        }
        Node_ZHdl n = New<Node_ZHdl>("Node", name);
        n->InitNode();
        m_Lib->AddObject(n);
        return n;
    }
    // True or false as the console's interpreter returns it.
    bool Run(const char* line) { return gData.m_pConsole->InterpCommand(line); }
    bool SaidHelp(const char* help) { return Said(help); }
    void ClearText() { console.Clear(); }

    // Invalid until the first AddModel.
    GameObj_ZHdl m_Lib;
};
