// InGameManager: the HUD manager (the script manager's HUD slot). It keeps the HUD files
// registered by the console, builds a screen's HUD from them (one orthographic layer per
// group, one element per object or text), finds, hides, shows and activates elements by
// name, updates them every frame in update group 8 (so also in pause) and tears the HUD
// down between screens. The layers draw themselves; the manager draws nothing.
// Created once by the script manager (class registry, main heap). Main thread only.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"
#include "Render/Light_ZHdl.h"
#include "Render/InGameOrthoObjects_Z.h"
#include "Hud/InGameFile.h"
#include "Hud/InGameElement.h"
#include "Hud/InGameHUDGroup.h"
#include "Hud/InGameInclude.h"
#include "Hud/InGameHUDObject.h"
#include "Hud/InGameHUDText.h"
#include "Hud/DigitNodeSA.h"

HANDLE_CLASS_Z(InGameManager)

class InGameManager : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(InGameManager, ManipulatorDraw_Z)
public:
    static constexpr s32 DRAW_ORDER = 100;
    static constexpr s32 LAYER_DRAW_ORDER = 50;     // the i-th layer draws at 50 + 2 i
    static constexpr int BASE_NAME_SIZE = 64;       // "%s-%dP" and "%s.hud": at most 63 characters
    static constexpr int GLYPH_NAME_SIZE = 32;      // glyph object names: at most 31 characters

    struct LayerEntry {
        Name_Z      m_Group;
        Name_Z      m_Include;
        InGameOrthoObjects_ZHdl m_Layer;
    };
    struct FileEntry {
        Name_Z      m_Name;
        InGameFileHdl m_File;
    };
    struct InGameLight {
        Node_ZHdl   m_Node;
        Light_ZHdl  m_Light;
    };

                    InGameManager();               // draw order 100, the placement layer
                    ~InGameManager() override;
    int             MarkHandles() override;
    void            Update(f32 dt) override;       // every element's Update(dt, 0), in order
    void            Draw(const Viewport_Z*) override {}
    void            ResizeScreen(long, long) override {}

    // Registration and building.
    // Entries whose file is gone are purged first; no duplicate check.
    virtual void    AddHUDFile(const char* fileName, const InGameFileHdl& file);
    InGameFileHdl   GetHUDFile(const char* baseName) const;   // baseName + ".hud"; null when none
    void            InitInGame(const char* name, long players);
    InGameIncludeHdl LoadInGameDesc(const char* name);
    void            LoadInGameLights(DynArray_Z<HUDLight, 8, 1, 0>& lights, const InGameIncludeHdl& include);
    InGameHUDGroupHdl CreateHUDGroup(HUDGroup& group, const Name_Z& include);
    void            BuildInGameObject(InGameOrthoObjects_ZHdl& layer);
    InGameHUDObjectHdl CreateObject(Node_ZHdl root, HUDObject& record, Name_Z group, Name_Z include);
    InGameHUDTextHdl CreateText(Node_ZHdl root, HUDText& record, Name_Z group, Name_Z include);
    char            CheckObjectValidity(const Name_Z& object);
    Node_ZHdl       CloneObjectByName(Node_ZHdl father, const Name_Z& object);
    Node_ZHdl       CloneLetter(const char* fontPrefix, char c);
    // The glyph object name of c; false (with a message when too long) when there is none.
    static bool     GlyphName(const char* fontPrefix, char c, char* out, int size);

    // Tear-down.
    void            ResetInGame();
    void            DeleteGroup(InGameHUDGroupHdl group);
    void            DeleteObject(InGameHUDObjectHdl object);
    void            DeleteText(InGameHUDTextHdl text);

    // Queries by name; the empty include name stands for the main include except in
    // FindIncludeByName, HideIncludeByName and FindInGameObject.
    InGameIncludeHdl FindIncludeByName(const Name_Z& include);
    InGameHUDGroupHdl FindGroupByName(const Name_Z& group, const Name_Z& include);
    InGameElementHdl FindNodeElementByName(const Name_Z& group, const Name_Z& element, const Name_Z& include);
    char            NodeElementExists(const Name_Z& group, const Name_Z& element, const Name_Z& include);
    DynArray_Z<InGameHUDGroupHdl, 8>* GetAllGroups(const Name_Z& include);   // the caller deletes it
    void            HideGroupByName(const Name_Z& group, char hide, const Name_Z& include);
    void            HideIncludeByName(const Name_Z& include, char hide);
    void            SetActiveGroupByName(const Name_Z& group, char active, char reset, const Name_Z& include);
    InGameOrthoObjects_ZHdl FindInGameObject(const Name_Z& group, const Name_Z& include);
    void            RefreshInGameNodes(const Name_Z& group, const Name_Z& include);
    void            RefreshAllInGameNodes();
    char            IsNodeInGameRoot(const Node_ZHdl& node);
    void            HideInGame();
    void            UnHideInGame();

    // State.
    s32             GetPlayerCount() const          { return m_nPlayers; }
    InGameOrthoObjects_ZHdl& GetPlacementLayer()    { return m_Placement; }
    DynArray_Z<InGameElementHdl, 8>& GetElements()  { return m_Elements; }
    DynArray_Z<LayerEntry, 8>& GetLayers()          { return m_Layers; }
    // The root node of the current manager's layer for (group, include); null when none.
    static Node_ZHdl LayerRoot(const Name_Z& group, const Name_Z& include);
    DynArray_Z<InGameIncludeHdl, 8>& GetIncludes()  { return m_Includes; }
    DynArray_Z<InGameLight, 8>& GetLights()         { return m_Lights; }
    DigitNodeSA&    GetDigitNodes()                 { return m_DigitNodes; }   // counters' digits
    s32             GetNbHUDFiles() const           { return m_Files.GetSize(); }
    const InGameFileHdl& GetHUDFile(int i) const    { return m_Files[i].m_File; }
    const Name_Z&   GetHUDFileName(int i) const     { return m_Files[i].m_Name; }

private:
    Name_Z          MainInclude(const Name_Z& include) const;
    void            DrawOrders();

    s32             m_nPlayers = 1;
    DynArray_Z<LayerEntry, 8> m_Layers;
    DynArray_Z<InGameElementHdl, 8> m_Elements;
    InGameOrthoObjects_ZHdl m_Placement;
    DynArray_Z<FileEntry, 8> m_Files;
    DynArray_Z<InGameIncludeHdl, 8> m_Includes;
    DynArray_Z<InGameLight, 8> m_Lights;
    DigitNodeSA     m_DigitNodes;
};

// The HUD manager of the game's script manager; null without one.
InGameManager*      GetInGameManager();
