// Test set-up of the level flow: a flash folder with a save manager, then the shell's
// set-up (whose menu manager loads the save at its start), the game's user and launcher
// commands, and frame helpers that draw the menu manager's fade and run the agents.
#pragma once
#include "Support/ShellTestEnv.h"
#include "Support/TempDisc.h"
#include "Host.h"
#include "Core/Main_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/Object_Z.h"
#include "Render/Node_Z.h"
#include "Agents/GameObj_Z.h"
#include "System/SystemDatas_Z.h"
#include "Services/RVLSaveManager_Z.h"
#include "TplWriter.h"
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

struct LogicHostReset {
    LogicHostReset() { HostResetForTests(); }
};

// The flash folder and the save manager, made before the shell so that its start finds them.
class LogicFlash : private LogicHostReset {
public:
    LogicFlash()
    {
        HostConfig().nand = (disc.Outside() / "flash").string();
        const std::vector<uint8_t> banner = TplBytes({Picture(192, 64)});
        const std::vector<uint8_t> icon = TplBytes({Picture(48, 48)});
        disc.Put("banner.tpl", std::string(banner.begin(), banner.end()));
        disc.Put("icon.tpl", std::string(icon.begin(), icon.end()));
        save = new RVLSaveManager_Z;
        save->Init();
        gData.m_pSaveManager = save;
    }
    ~LogicFlash()
    {
        gData.m_pSaveManager = nullptr;
        delete save;
        HostResetForTests();
    }
    std::filesystem::path SavePath() const { return disc.Outside() / "flash" / "title" / "pommet" / "save"; }
    std::string SaveBytes() const
    {
        std::ifstream in(SavePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A save file written through the save manager, with its banner.
    long PutSave(const std::vector<uint8_t>& bytes) const { return save->SaveFile("save", bytes.data(), long(bytes.size())); }

    TempDisc disc;
    RVLSaveManager_Z* save = nullptr;

private:
    static TplImageIn Picture(uint16_t w, uint16_t h)
    {
        TplImageIn img;
        img.width = w;
        img.height = h;
        img.format = 0x5;
        img.data.assign(size_t(w) * h * 2, 0x42);
        return img;
    }
};

// A plate of 0.2 x 0.1, the stand-in of the sample's HUD models.
class PlateModel : public Object_Z {
    REGISTRY_CLASS_Z(PlateModel, Object_Z)
public:
    PlateModel() { m_Type = OBJECT_MESH; }
    Vec3f GetGeometrySize(Vec3f& lo, Vec3f& hi) override
    {
        lo = Vec3f(-0.1f, -0.05f, 0.0f);
        hi = lo + Vec3f(0.2f, 0.1f, 0.0f);
        return hi - lo;
    }
};
HANDLE_CLASS_Z(PlateModel)

class LogicTestEnv : public LogicFlash, public ShellTestEnv {
public:
    static constexpr f32 FRAME = 1.0f / 60.0f;

    LogicTestEnv()
    {
        RegisterUserCommand();
        RegisterGameLauncherCommand();
        SetFrameStep(FRAME);
    }
    ~LogicTestEnv() { ProgramUnPause(); }

    MenuManager& menu() { return *GetGameMenuManager(); }
    LevelAgent_Z& level() { return *GetGameLevelAgent(); }
    SaveData& record() { return *level().GetCurrentSaveState(); }
    // One frame: the menu manager's step and overlay drawing, then the agent cycle.
    void Frame(f32 dt = FRAME)
    {
        menu().Update(dt);
        menu().Draw(gData.m_pRenderer->GetViewport(4));
        sm->Cycle(dt);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Whether the line's command printed its help (its handler returned 0).
    bool Refused(const char* line, const char* help = "No Comment")
    {
        console.Clear();
        Run(line);
        return Said(std::string("\t") + help);
    }
    bool Run(const char* line) { return gData.m_pConsole->InterpCommand(line); }
    // An object library named name of plate models, one node for each model name.
    GameObj_ZHdl AddPlateLibrary(const char* name, std::initializer_list<const char*> models)
    {
        cm().Register<PlateModel>("PlateModel", "Object");
        GameObj_ZHdl lib = New<GameObj_ZHdl>("GameObj", name);
        gData.m_pSystemDatas->AddObjectLib(lib);
        for (const char* model : models) {
            Node_ZHdl n = New<Node_ZHdl>("Node", model);
            n->SetObject(New<PlateModelHdl>("PlateModel", model));
            n->InitNode();
            lib->AddObject(n);
        }
        return lib;
    }
};
