/*
 * Holds the in-game HUD: the registry of HUD files, the includes built from them, one orthographic
 * layer per group and include, the element list and the lights. InitInGame creates the default
 * light and loads a description by name. LoadInGameDesc picks the file for the screen aspect,
 * builds an include with its lights and groups, and recurses into nested includes. CreateHUDGroup
 * builds a layer and a group element and adds the group's objects and texts to m_Elements. Lookups
 * match elements by group and include name, and an empty include name means the first include.
 */
#include "Hud/InGameManager.h"
#include "Hud/InGameAgent.h"
#include "Hud/InGameInteractive.h"
#include "Shell/ScriptManager_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SystemObjects_Z.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/Skin_Z.h"
#include "Render/Light_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr f32 DEFAULT_LIGHT_ANGLE = 1.9634954f;   // 5 pi / 8
// Class names used with ObjectIsOfClass to tell elements apart, and to replace record class names
// that do not fit.
const Name_Z kGroupClass("InGameHUDGroup");
const Name_Z kObjectClass("InGameHUDObject");
const Name_Z kTextClass("InGameHUDText");
const Name_Z kInteractiveObjectClass("InGameInteractiveObject");

Viewport_Z* Overlay()
{
    // Null without a renderer.
    return gData.m_pRenderer ? gData.m_pRenderer->GetViewport(Renderer_Z::OVERLAY_VIEWPORT) : nullptr;
}

template <class H> void MarkHeld(const H& h)
{
    if (BaseObject_Z* o = h.GetPtr()) o->MarkHandles();
}

// Removes entry i of an array of handles, releasing it first (Remove moves raw bytes).
template <class A> void RemoveHandleAt(A& array, int i)
{
    array[i] = typename std::remove_reference<decltype(array[i])>::type();
    array.Remove(i);
}

Object_Z* SystemObjectOf(const Name_Z& name, Node_Z** nodeOut = nullptr)
{
    // Looks up a system object by name; nodeOut receives the node even when the node has no
    // object, and null when the name does not resolve to a node.
    SystemObjects_Z* sd = SystemObjects_Z::Get();
    if (!sd) return nullptr;
    BaseObject_ZHdl found = sd->GetObjectByName(name);
    Node_Z* node = dynamic_cast<Node_Z*>(found.GetPtr());
    if (nodeOut) *nodeOut = node;
    return node ? (Object_Z*)node->GetObject() : nullptr;
}

bool IsMesh(Object_Z* o) { return o && o->GetGeometryType() == OBJECT_MESH; }

Object_Z* SkinMesh(Object_Z* o)
{
    Skin_Z* skin = dynamic_cast<Skin_Z*>(o);
    // The skin's first object, or null when the object is not a skin.
    return skin ? (Object_Z*)skin->GetObject(0) : nullptr;
}

} // namespace

InGameManager* GetInGameManager()
{
    ScriptManager_Z* sm = dynamic_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    // Null when the script manager is absent or is of another class.
    return sm ? (InGameManager*)sm->m_InGameManager : nullptr;
}

void RegisterInGameCommands();

InGameManager::InGameManager()
{
    m_nDrawOrder = DRAW_ORDER;
    RegisterInGameCommands();
    if (ClassManager_Z* cm = gData.m_pClassManager)
        m_Placement = cm->NewObject(Name_Z("InGameOrthoObjects"), Name_Z("InGameOrthoObjectsDummy"));
}

InGameManager::~InGameManager()
{
    // Each handle is released in place before Flush, by the same rule as RemoveHandleAt.
    for (LayerEntry& l : m_Layers) l.m_Layer = InGameOrthoObjects_ZHdl();
    m_Layers.Flush();
    for (InGameElementHdl& e : m_Elements) e = InGameElementHdl();
    m_Elements.Flush();
    m_Placement = InGameOrthoObjects_ZHdl();
    for (FileEntry& f : m_Files) f.m_File = InGameFileHdl();
    m_Files.Flush();
    for (InGameIncludeHdl& i : m_Includes) i = InGameIncludeHdl();
    m_Includes.Flush();
    for (InGameLight& l : m_Lights) {
        l.m_Node = Node_ZHdl();
        l.m_Light = Light_ZHdl();
    }
    m_Lights.Flush();
}

int InGameManager::MarkHandles()
{
    if (!ManipulatorDraw_Z::MarkHandles()) return 0;
    MarkHeld(m_Placement);
    for (LayerEntry& l : m_Layers) MarkHeld(l.m_Layer);
    for (InGameElementHdl& e : m_Elements) MarkHeld(e);
    for (FileEntry& f : m_Files) MarkHeld(f.m_File);
    for (InGameIncludeHdl& i : m_Includes) MarkHeld(i);
    for (InGameLight& l : m_Lights) {
        MarkHeld(l.m_Node);
        MarkHeld(l.m_Light);
    }
    m_DigitNodes.MarkHandles();
    return 1;
}

void InGameManager::Update(f32 dt)
{
    // An element's update may delete elements: the array is read by index every time.
    for (int i = 0; i < m_Elements.GetSize(); ++i)
        if (InGameElement* e = m_Elements[i]) e->Update(dt, 0);
}

// ---------------------------------------------------------------- registration

void InGameManager::AddHUDFile(const char* fileName, const InGameFileHdl& file)
{
    // Entries whose file has gone are pruned, walking backwards so that a removal does not skip
    // the next entry.
    for (int i = m_Files.GetSize() - 1; i >= 0; --i)
        if (!m_Files[i].m_File.GetPtr()) {
            m_Files[i].m_File = InGameFileHdl();
            m_Files.Remove(i);
        }
    // Names are not deduplicated; GetHUDFile returns the first entry whose name matches.
    const int i = m_Files.Add();
    // A null name is registered as the empty name.
    m_Files[i].m_Name = Name_Z(fileName ? fileName : "");
    m_Files[i].m_File = file;
}

InGameFileHdl InGameManager::GetHUDFile(const char* baseName) const
{
    char name[BASE_NAME_SIZE];
    // ".hud" is appended, so "menu" looks up "menu.hud". A name that would not fit is refused
    // rather than cut.
    const int n = snprintf(name, sizeof(name), "%s%s", baseName ? baseName : "", ".hud");
    if (n < 0 || n >= int(sizeof(name))) {
        ConsoleReport("InGameManager : the HUD file name %.40s... is longer than %d characters; refused",
                      baseName, BASE_NAME_SIZE - 1);
        return InGameFileHdl();
    }
    const Name_Z id(name);
    for (const FileEntry& f : m_Files)
        if (f.m_Name == id) return f.m_File;
    return InGameFileHdl();
}

// ---------------------------------------------------------------- building

void InGameManager::InitInGame(const char* name, long players)
{
    m_nPlayers = s32(players);
    Activate();
    SetGroup(ACTIVABLE_GROUP_PAUSE);
    if (Viewport_Z* vp = Overlay()) vp->RegisterManip(ManipulatorDraw_ZHdl(GetHandle()));
    m_DigitNodes.InitDigits();

    ClassManager_Z* cm = gData.m_pClassManager;
    if (cm) {
        // The light is appended to m_Lights, and BuildInGameObject gives every layer m_Lights[0],
        // so this light becomes the layers' default only when the list starts empty, as it does
        // after ResetInGame.
        const int i = m_Lights.Add();
        m_Lights[i].m_Light = cm->NewObject(Name_Z("Light"), Name_Z("DEFAULT"));
        m_Lights[i].m_Node = cm->NewObject(Name_Z("Node"), Name_Z("DEFAULT"));
        if (Light_Z* l = m_Lights[i].m_Light) {
            l->SetColor(Vec3f(0.4f, 0.4f, 0.4f));
            l->SetAmbiant(Vec3f(0.32f, 0.32f, 0.32f));
        }
        if (Node_Z* n = m_Lights[i].m_Node) {
            n->SetObject(Object_ZHdl(m_Lights[i].m_Light));
            n->SetRotation(Quat(cosf(DEFAULT_LIGHT_ANGLE), 0.0f, sinf(DEFAULT_LIGHT_ANGLE), 0.0f));
            n->Changed();
            n->Update();
        }
    }
    // Any player count other than 1 loads a per-player variant: "race" with 2 players becomes
    // "race-2P".
    if (players != 1) {
        char variant[BASE_NAME_SIZE];
        const int n = snprintf(variant, sizeof(variant), "%s-%ldP", name ? name : "", players);
        if (n < 0 || n >= int(sizeof(variant))) {
            ConsoleReport("InGameManager : the HUD name %.40s... for %ld players is longer than %d characters; refused",
                          name, players, BASE_NAME_SIZE - 1);
            return;
        }
        LoadInGameDesc(variant);
    } else {
        char copy[InGameInclude::FILE_NAME_SIZE];
        const size_t len = name ? strlen(name) : 0;
        if (len >= sizeof(copy)) {
            ConsoleReport("InGameManager : the HUD name %.40s... is longer than %d characters; refused", name,
                          InGameInclude::FILE_NAME_SIZE - 1);
            return;
        }
        memcpy(copy, name ? name : "", len + 1);
        LoadInGameDesc(copy);
    }
}

InGameIncludeHdl InGameManager::LoadInGameDesc(const char* nameIn)
{
    if (!nameIn) return InGameIncludeHdl();
    // The cut name (at the first "1.") is the include's; the aspect suffix is tried first.
    char cut[InGameInclude::FILE_NAME_SIZE];
    const size_t len = strlen(nameIn);
    if (len >= sizeof(cut)) {
        ConsoleReport("InGameManager : the HUD name %.40s... is longer than %d characters; refused", nameIn,
                      InGameInclude::FILE_NAME_SIZE - 1);
        return InGameIncludeHdl();
    }
    memcpy(cut, nameIn, len + 1);
    // The name is cut at its first "1.": "hud1.33" becomes "hud". Then "hud1.33" is tried on a 4:3
    // screen or "hud1.77" on a 16:9 screen before plain "hud"; any other aspect tries "hud" twice.
    if (char* at = strstr(cut, "1.")) *at = 0;
    const f32 aspect = gData.m_pRenderer ? gData.m_pRenderer->GetAspectRatio() : 0.0f;
    // The aspect ratio is compared exactly against the renderer's two constants.
    const char* suffix = aspect == Renderer_Z::ASPECT_4_3 ? "1.33" : aspect == Renderer_Z::ASPECT_16_9 ? "1.77" : "";
    char withSuffix[InGameInclude::FILE_NAME_SIZE];
    const int n = snprintf(withSuffix, sizeof(withSuffix), "%s%s", cut, suffix);
    if (n < 0 || n >= int(sizeof(withSuffix))) {
        ConsoleReport("InGameManager : the HUD name %.40s... is longer than %d characters; refused", cut,
                      InGameInclude::FILE_NAME_SIZE - 1);
        return InGameIncludeHdl();
    }
    InGameFileHdl fileHdl = GetHUDFile(withSuffix);
    if (!fileHdl.GetPtr()) fileHdl = GetHUDFile(cut);
    InGameFile* file = fileHdl;
    if (!file) return InGameIncludeHdl();

    // Name ids fold case: the cut name's id is the include's.
    if (FindIncludeByName(Name_Z(cut)).GetPtr()) return InGameIncludeHdl();

    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return InGameIncludeHdl();
    InGameIncludeHdl include(cm->NewObject(Name_Z("InGameInclude"), Name_Z(cut)));
    InGameInclude* inc = include;
    // If SetFileName fails, the new include is dropped before it is listed.
    if (!inc || !inc->SetFileName(cut)) return InGameIncludeHdl();
    // The include is listed before its groups and nested includes are built, so the duplicate
    // check in nested loads already sees it.
    m_Includes.Add(include);
    LoadInGameLights(file->GetLights(), include);
    const Name_Z includeName = inc->GetObjectName();
    // Each group records the include's object name as its include.
    for (int g = 0; g < file->GetGroups().GetSize(); ++g) CreateHUDGroup(file->GetGroups()[g], includeName);
    for (int i = 0; i < file->GetIncludes().GetSize(); ++i) {
        HUDInclude& rec = file->GetIncludes()[i];
        char sub[HUDInclude::FILE_NAME_SIZE];
        memcpy(sub, rec.m_FileName, sizeof(sub));
        const u8 hidden = rec.m_Hidden;
        // Each nested include is loaded recursively. One that is already loaded returns null, so
        // its hidden flag is not reapplied and include loops end here.
        InGameIncludeHdl child = LoadInGameDesc(sub);
        if (InGameInclude* c = child) c->SetHidden(char(hidden));
    }
    // After every load, nested loads included, the draw orders and screen boxes of all layers and
    // elements are refreshed.
    DrawOrders();
    for (InGameElementHdl& e : m_Elements)
        if (InGameElement* el = e) el->Compute2DBBox();
    return include;
}

void InGameManager::DrawOrders()
{
    for (int i = 0; i < m_Layers.GetSize(); ++i)
        if (InGameOrthoObjects_Z* l = m_Layers[i].m_Layer) l->SetDrawOrder(LAYER_DRAW_ORDER + 2 * i);
    if (Viewport_Z* vp = Overlay()) vp->SortDrawManip();
}

void InGameManager::LoadInGameLights(DynArray_Z<HUDLight, 8, 1, 0>& lights, const InGameIncludeHdl&)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    for (int r = 0; r < lights.GetSize(); ++r) {
        const HUDLight& rec = lights[r];
        bool known = false;
        for (InGameLight& l : m_Lights)
            if (Node_Z* n = l.m_Node; n && n->GetName() == rec.m_Name) known = true;
        if (known) continue;
        const int i = m_Lights.Add();
        m_Lights[i].m_Light = cm->NewObject(Name_Z("Light"), rec.m_Name);
        m_Lights[i].m_Node = cm->NewObject(Name_Z("Node"), rec.m_Name);
        if (Light_Z* l = m_Lights[i].m_Light) {
            // Color bytes are mapped to 0..1: 255 gives 1.0 and 51 gives 0.2.
            l->SetColor(Vec3f(rec.m_Diffuse[0] / 255.0f, rec.m_Diffuse[1] / 255.0f, rec.m_Diffuse[2] / 255.0f));
            l->SetAmbiant(Vec3f(rec.m_Ambiant[0] / 255.0f, rec.m_Ambiant[1] / 255.0f, rec.m_Ambiant[2] / 255.0f));
        }
        if (Node_Z* n = m_Lights[i].m_Node) {
            // The record's direction is used as the node's rotation.
            n->SetRotation(rec.m_Direction);
            n->SetObject(Object_ZHdl(m_Lights[i].m_Light));
            n->Changed();
            n->Update();
        }
    }
}

void InGameManager::BuildInGameObject(InGameOrthoObjects_ZHdl& layer)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    layer = cm->NewObject(Name_Z("InGameOrthoObjects"));
    if (InGameOrthoObjects_Z* l = layer) {
        // Each layer gets a fresh unnamed root node and the first listed light, or no light when
        // m_Lights is empty.
        l->SetRoot(Node_ZHdl(cm->NewObject(Name_Z("Node"))));
        Node_ZHdl light = m_Lights.GetSize() > 0 ? m_Lights[0].m_Node : Node_ZHdl();
        Node_ZHdl none;
        l->SetLights(light, none, none, none);
    }
}

InGameHUDGroupHdl InGameManager::CreateHUDGroup(HUDGroup& group, const Name_Z& include)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    Renderer_Z* r = gData.m_pRenderer;
    if (!cm) return InGameHUDGroupHdl();
    // The layer entry is added before the layer is built, so a failed build leaves the entry with
    // a null layer.
    const int li = m_Layers.Add();
    m_Layers[li].m_Group = group.m_Name;
    m_Layers[li].m_Include = include;
    InGameOrthoObjects_ZHdl layer;
    BuildInGameObject(layer);
    m_Layers[li].m_Layer = layer;
    InGameOrthoObjects_Z* l = layer;
    Node_ZHdl root = l ? l->GetRoot() : Node_ZHdl();
    if (l) l->SetName(group.m_Name, 0);
    if (Node_Z* n = root) n->SetName(group.m_Name, 0);

    InGameHUDGroupHdl element(cm->NewObject(Name_Z("InGameHUDGroup"), group.m_Name));
    if (l && r) {
        const long W = r->GetScreenWidth(), H = r->GetScreenHeight();
        // The viewport fields are fractions of the screen: X 0.5 and W 0.5 on a 640-pixel-wide
        // screen give 320 to 640. A zero or negative width or height means the full screen.
        if (group.m_ViewportW > 0.0f && group.m_ViewportH > 0.0f)
            l->SetPosAndSize(long(group.m_ViewportX * f32(W)), long(group.m_ViewportY * f32(H)),
                             long((group.m_ViewportX + group.m_ViewportW) * f32(W)),
                             long((group.m_ViewportY + group.m_ViewportH) * f32(H)));
        else
            l->SetPosAndSize(0, 0, W, H);
    }
    // A light named in the group, other than DEFAULT, replaces the layer's light when a light node
    // of that name exists; otherwise the default light stays.
    if (l && group.m_Light != Name_Z() && group.m_Light != Name_Z("DEFAULT"))
        for (InGameLight& e : m_Lights)
            if (Node_Z* n = e.m_Node; n && n->GetName() == group.m_Light) {
                Node_ZHdl none;
                l->SetLights(e.m_Node, none, none, none);
                break;
            }
    if (InGameHUDGroup* g = element) {
        // The group element's node is the layer root itself.
        g->SetNode(root);
        g->SetGroup(group.m_Name);
        g->SetIncludeName(include);
        g->SetLayer(layer);
        g->SetPivot(group.m_Pivot);
        // m_Elements receives the group first, then its objects, then its texts.
        m_Elements.Add(InGameElementHdl(element));
    }
    for (int i = 0; i < group.m_Objects.GetSize(); ++i) {
        InGameHUDObjectHdl o = CreateObject(root, group.m_Objects[i], group.m_Name, include);
        if (o.GetPtr()) m_Elements.Add(InGameElementHdl(o));
    }
    for (int i = 0; i < group.m_Texts.GetSize(); ++i) {
        InGameHUDTextHdl t = CreateText(root, group.m_Texts[i], group.m_Name, include);
        if (t.GetPtr()) m_Elements.Add(InGameElementHdl(t));
    }
    // The root is updated so that world matrices exist; then the layer relists its nodes and
    // activates its data on the overlay viewport.
    if (Node_Z* n = root) {
        n->Update();
        n->Changed();
        if (l) {
            l->SetClearZ(0);
            n->Update();
            l->GetAllNodes();
            l->ActivateDatas(Renderer_Z::OVERLAY_VIEWPORT);
        }
    }
    return element;
}

InGameHUDObjectHdl InGameManager::CreateObject(Node_ZHdl root, HUDObject& record, Name_Z group, Name_Z include)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return InGameHUDObjectHdl();
    // A record class name that does not derive from the base element class is replaced by that
    // class, which changes the record in place.
    if (!ClassInheritsFrom(record.m_ClassName, kObjectClass)) record.m_ClassName = kObjectClass;
    InGameHUDObjectHdl object(cm->NewObject(record.m_ClassName, record.m_ElementName));
    InGameHUDObject* o = object;
    if (!o) return InGameHUDObjectHdl();
    o->SetGroup(group);
    o->SetIncludeName(include);
    Node_Z* model = nullptr;
    SystemObjectOf(record.m_Object, &model);
    // Only a name that resolves to a node is cloned, and only if its geometry passes
    // CheckObjectValidity; a failed check returns null for the whole element. A name with no node
    // still yields an element, one without a node.
    if (model) {
        if (!CheckObjectValidity(record.m_Object)) return InGameHUDObjectHdl();
        o->Create(root, record);
    }
    // The properties are applied once more without refreshing the box; the box is left to the
    // caller.
    o->SetAllProperties(record, 0);
    return object;
}

InGameHUDTextHdl InGameManager::CreateText(Node_ZHdl root, HUDText& record, Name_Z group, Name_Z include)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return InGameHUDTextHdl();
    if (!ClassInheritsFrom(record.m_ClassName, kTextClass)) record.m_ClassName = kTextClass;
    InGameHUDTextHdl text(cm->NewObject(record.m_ClassName, record.m_ElementName));
    InGameHUDText* t = text;
    if (!t) return InGameHUDTextHdl();
    t->SetGroup(group);
    t->SetIncludeName(include);
    // Unlike objects, texts are always built.
    t->Create(root, record);
    return text;
}

char InGameManager::CheckObjectValidity(const Name_Z& object)
{
    Node_Z* node = nullptr;
    Object_Z* o = SystemObjectOf(object, &node);
    if (!o) return 0;
    // Meshes and surfaces pass. A skin passes when its first object is a mesh, and a LOD passes
    // when its level 0 object is a mesh or a skin over a mesh. Anything else, or a name with no
    // object, fails.
    switch (o->GetGeometryType()) {
    case OBJECT_MESH:
    case OBJECT_SURFACE: return 1;
    case OBJECT_SKIN: return IsMesh(SkinMesh(o)) ? 1 : 0;
    case OBJECT_LOD: {
        Lod_Z* lod = dynamic_cast<Lod_Z*>(o);
        Object_Z* shown = lod ? lod->GetLevelObject(0) : nullptr;
        if (shown && shown->GetGeometryType() == OBJECT_SKIN) shown = SkinMesh(shown);
        return IsMesh(shown) ? 1 : 0;
    }
    default: return 0;
    }
}

Node_ZHdl InGameManager::LayerRoot(const Name_Z& group, const Name_Z& include)
{
    InGameManager* mgr = GetInGameManager();
    if (!mgr) return Node_ZHdl();
    // Static and reached through the global manager; the first entry that matches both names and
    // has a layer wins. The include is matched exactly, with no MainInclude fallback.
    for (LayerEntry& e : mgr->GetLayers())
        if (e.m_Group == group && e.m_Include == include)
            if (InGameOrthoObjects_Z* l = e.m_Layer) return l->GetRoot();
    return Node_ZHdl();
}

Node_ZHdl InGameManager::CloneObjectByName(Node_ZHdl father, const Name_Z& object)
{
    if (!father.IsValid()) return Node_ZHdl();
    ScriptManager_Z* sm = dynamic_cast<ScriptManager_Z*>(gData.m_pScriptManager);
    Game_ZHdl game = sm ? sm->GetMainGame() : Game_ZHdl();
    Game_Z* g = game;
    if (!g) return Node_ZHdl();
    // The model becomes an agent of the main game under the father; without a main game nothing is
    // made.
    Agent_ZHdl agent = g->CreateAgentForSystemObject(object, Name_Z("InGameAgent"), father);
    Agent_Z* a = agent;
    if (!a) return Node_ZHdl();
    Node_ZHdl node = a->GetNode();
    if (Node_Z* n = node) {
        // The clone's light is cleared and its rotation is replaced.
        n->SetLight(Light_ZHdl());
        n->SetRotation(Quat(cosf(1.5707964f), 0.0f, sinf(1.5707964f), 0.0f));
        n->Changed();
    }
    return node;
}

bool InGameManager::GlyphName(const char* prefix, char c, char* out, int size)
{
    struct Special {
        unsigned char c;
        const char* suffix;
    };
    static const Special kSpecial[] = {
        {0x27, "Apostrophe"},        {0x92, "Apostrophe"},        {0x21, "Exclamation"},
        {0x3F, "Interrogation"},     {0x2E, "Point"},             {0x2C, "Virgule"},
        {0x28, "Parenthese_Gauche"}, {0x29, "Parenthese_Droite"}, {0x3A, "Deux_Point"},
        {0x2D, "Moins"},             {0x2B, "Plus"},              {0x3E, "Superieur"},
        {0x3C, "Inferieur"},         {0x2F, "Slash"},             {0x25, "Pourcent"},
        {0x23, "Diese"},             {0x22, "GUILLEMET"},         {0x3B, "Point_Virgule"},
        {0xE8, "LE_Grave"},          {0xE9, "LE_Aigu"},           {0xE0, "LA_Grave"},
        {0xEA, "LE_Circonflexe"},    {0xEE, "LI_Circonflexe"},    {0xEF, "LI_Trema"},
        {0xE7, "LC_Cedille"},        {0xE2, "LA_Circonflexe"},    {0xF9, "LU_Grave"},
        {0xF4, "LO_Circonflexe"},    {0xC0, "UA_GRAVE"},          {0xCA, "UE_Circonflexe"},
        {0xC9, "UE_Aigu"},           {0xC8, "UE_Grave"},          {0xFB, "LU_Circonflexe"},
        {0xFC, "LU_Trema"},          {0x9C, "LE_Dans_O"},
    };
    if (!prefix) prefix = "";
    const unsigned char u = (unsigned char)c;
    int n = -1;
    // Letters get a U or an L in front and digits stay as they are: prefix "F_" gives "F_La" for
    // 'a', "F_UA" for 'A' and "F_7" for '7'. Any other character must appear in kSpecial.
    if (u >= 'A' && u <= 'Z') n = snprintf(out, size_t(size), "%sU%c", prefix, c);
    else if (u >= 'a' && u <= 'z') n = snprintf(out, size_t(size), "%sL%c", prefix, c);
    else if (u >= '0' && u <= '9') n = snprintf(out, size_t(size), "%s%c", prefix, c);
    else
        for (const Special& s : kSpecial)
            if (s.c == u) {
                n = snprintf(out, size_t(size), "%s%s", prefix, s.suffix);
                break;
            }
    // A character in none of these classes and not in the table leaves n at -1 and is refused
    // without a message.
    if (n < 0) return false;
    // A name that does not fit the buffer is reported and refused.
    if (n >= size) {
        ConsoleReport("InGameManager : the glyph name of %.20s... is longer than %d characters; refused", prefix, size - 1);
        return false;
    }
    return true;
}

Node_ZHdl InGameManager::CloneLetter(const char* fontPrefix, char c)
{
    char name[GLYPH_NAME_SIZE];
    if (!GlyphName(fontPrefix, c, name, GLYPH_NAME_SIZE)) return Node_ZHdl();
    Node_Z* model = nullptr;
    SystemObjectOf(Name_Z(name), &model);
    // Null when no system node has the glyph's name.
    if (!model) return Node_ZHdl();
    Node_ZHdl copy;
    model->Clone(copy, 1);
    if (Node_Z* n = copy) n->Changed();
    return copy;
}

// ---------------------------------------------------------------- tear-down

void InGameManager::ResetInGame()
{
    if (Viewport_Z* vp = Overlay()) vp->UnregisterManip(ManipulatorDraw_ZHdl(GetHandle()));
    Deactivate();
    // Groups are deleted include by include; GetAllGroups allocates each list, and the list is
    // deleted here.
    for (int i = 0; i < m_Includes.GetSize(); ++i) {
        InGameInclude* inc = m_Includes[i];
        if (!inc) continue;
        DynArray_Z<InGameHUDGroupHdl, 8>* groups = GetAllGroups(inc->GetObjectName());
        for (InGameHUDGroupHdl& g : *groups) DeleteGroup(g);
        delete groups;
    }
    for (InGameIncludeHdl& i : m_Includes) i = InGameIncludeHdl();
    m_Includes.Flush();
    for (LayerEntry& l : m_Layers) {
        // The layer's data is deactivated before its handle is released.
        if (InGameOrthoObjects_Z* layer = l.m_Layer) layer->DeactivateDatas();
        l.m_Layer = InGameOrthoObjects_ZHdl();
    }
    m_Layers.Flush();
    for (InGameElementHdl& e : m_Elements) e = InGameElementHdl();
    m_Elements.Flush();
    for (InGameLight& l : m_Lights) {
        l.m_Node = Node_ZHdl();
        l.m_Light = Light_ZHdl();
    }
    m_Lights.Flush();
    // The HUD files registered in m_Files are kept.
    m_nPlayers = 1;
}

void InGameManager::DeleteGroup(InGameHUDGroupHdl groupHdl)
{
    InGameHUDGroup* group = groupHdl;
    if (!group) return;
    const Name_Z name = group->GetObjectName(), include = group->GetIncludeName();
    // i only advances past entries that stay: removing an element shifts the next one into slot i.
    for (int i = 0; i < m_Elements.GetSize();) {
        InGameElement* e = m_Elements[i];
        if (!e || e->GetGroup() != name || e->GetIncludeName() != include) {
            ++i;
            continue;
        }
        // The group element itself just leaves the list. Objects and texts are destroyed through
        // DeleteObject and DeleteText, which also remove their entries; elements of any other
        // class stay.
        if (e == group) {
            RemoveHandleAt(m_Elements, i);
        } else if (ObjectIsOfClass(e, kObjectClass)) {
            DeleteObject(InGameHUDObjectHdl(m_Elements[i]));
        } else if (ObjectIsOfClass(e, kTextClass)) {
            DeleteText(InGameHUDTextHdl(m_Elements[i]));
        } else {
            ++i;
        }
    }
    for (int i = 0; i < m_Layers.GetSize(); ++i) {
        if (m_Layers[i].m_Group != name || m_Layers[i].m_Include != include) continue;
        if (InGameOrthoObjects_Z* l = m_Layers[i].m_Layer) {
            if (Node_Z* root = l->GetRoot()) {
                while (Node_Z* son = root->GetHeadSon()) son->Remove(1);
                root->Update();
            }
            l->GetAllNodes();
            l->ActivateDatas();
            l->DeactivateDatas();
        }
        m_Layers[i].m_Layer = InGameOrthoObjects_ZHdl();
        m_Layers.Remove(i);
        break;
    }
}

void InGameManager::DeleteObject(InGameHUDObjectHdl objectHdl)
{
    InGameHUDObject* o = objectHdl;
    if (!o) return;
    for (int i = 0; i < m_Elements.GetSize(); ++i)
        if (m_Elements[i].GetPtr() == o) {
            // Destroy runs before the entry is removed. An object that is not in the list is not
            // destroyed, but its layer is still refreshed.
            o->Destroy();
            RemoveHandleAt(m_Elements, i);
            break;
        }
    RefreshInGameNodes(o->GetGroup(), o->GetIncludeName());
}

void InGameManager::DeleteText(InGameHUDTextHdl textHdl)
{
    InGameHUDText* t = textHdl;
    if (!t) return;
    for (int i = 0; i < m_Elements.GetSize(); ++i)
        if (m_Elements[i].GetPtr() == t) {
            t->Destroy();
            RemoveHandleAt(m_Elements, i);
            break;
        }
    RefreshInGameNodes(t->GetGroup(), t->GetIncludeName());
}

// ---------------------------------------------------------------- queries

Name_Z InGameManager::MainInclude(const Name_Z& include) const
{
    // A non-empty name is used as given; the empty name stands for the first include.
    if (include != Name_Z()) return include;
    if (m_Includes.GetSize() == 0) return Name_Z::FromID(0xFFFFFFFFu);   // matches nothing
    InGameInclude* main = m_Includes[0];
    return main ? main->GetObjectName() : Name_Z::FromID(0xFFFFFFFFu);
}

InGameIncludeHdl InGameManager::FindIncludeByName(const Name_Z& include)
{
    for (InGameIncludeHdl& h : m_Includes)
        if (InGameInclude* i = h; i && i->GetObjectName() == include) return h;
    return InGameIncludeHdl();
}

InGameHUDGroupHdl InGameManager::FindGroupByName(const Name_Z& group, const Name_Z& includeIn)
{
    const Name_Z include = MainInclude(includeIn);
    for (InGameElementHdl& h : m_Elements)
        if (InGameElement* e = h; e && e->GetGroup() == group && e->GetIncludeName() == include && ObjectIsOfClass(e, kGroupClass))
            return InGameHUDGroupHdl(h);
    return InGameHUDGroupHdl();
}

InGameElementHdl InGameManager::FindNodeElementByName(const Name_Z& group, const Name_Z& element, const Name_Z& includeIn)
{
    // With no includes nothing is found, even when an include name is given.
    if (m_Includes.GetSize() == 0) return InGameElementHdl();
    const Name_Z include = MainInclude(includeIn);
    for (InGameElementHdl& h : m_Elements)
        if (InGameElement* e = h; e && e->GetGroup() == group && e->GetIncludeName() == include &&
                                  e->GetObjectName() == element && !ObjectIsOfClass(e, kGroupClass))
            return h;
    return InGameElementHdl();
}

char InGameManager::NodeElementExists(const Name_Z& group, const Name_Z& element, const Name_Z& include)
{
    return FindNodeElementByName(group, element, include).GetPtr() ? 1 : 0;
}

DynArray_Z<InGameHUDGroupHdl, 8>* InGameManager::GetAllGroups(const Name_Z& includeIn)
{
    // The caller owns the returned array and must delete it, as ResetInGame does.
    auto* out = new DynArray_Z<InGameHUDGroupHdl, 8>;
    const Name_Z include = MainInclude(includeIn);
    for (InGameElementHdl& h : m_Elements)
        if (InGameElement* e = h; e && e->GetIncludeName() == include && ObjectIsOfClass(e, kGroupClass))
            out->Add(InGameHUDGroupHdl(h));
    return out;
}

void InGameManager::HideGroupByName(const Name_Z& group, char hide, const Name_Z& includeIn)
{
    const Name_Z include = MainInclude(includeIn);
    for (int i = 0; i < m_Elements.GetSize(); ++i)
        if (InGameElement* e = m_Elements[i]; e && e->GetGroup() == group && e->GetIncludeName() == include) e->SetHidden(hide);
}

void InGameManager::HideIncludeByName(const Name_Z& include, char hide)
{
    for (int i = 0; i < m_Includes.GetSize(); ++i)
        if (InGameInclude* inc = m_Includes[i]; inc && inc->GetObjectName() == include) inc->SetHidden(hide);
}

void InGameManager::SetActiveGroupByName(const Name_Z& group, char active, char reset, const Name_Z& includeIn)
{
    const Name_Z include = MainInclude(includeIn);
    for (int i = 0; i < m_Elements.GetSize(); ++i) {
        InGameElement* e = m_Elements[i];
        if (!e || e->GetGroup() != group || e->GetIncludeName() != include) continue;
        // Only the group's interactive objects are switched; other elements are left untouched.
        if (!ObjectIsOfClass(e, kInteractiveObjectClass)) continue;
        if (auto* io = dynamic_cast<InGameInteractiveObject*>(e)) io->SetActive(active, reset);
    }
}

InGameOrthoObjects_ZHdl InGameManager::FindInGameObject(const Name_Z& group, const Name_Z& include)
{
    // The include is matched exactly, unlike RefreshInGameNodes, which goes through MainInclude.
    for (LayerEntry& l : m_Layers)
        if (l.m_Group == group && l.m_Include == include) return l.m_Layer;
    return InGameOrthoObjects_ZHdl();
}

void InGameManager::RefreshInGameNodes(const Name_Z& group, const Name_Z& includeIn)
{
    const Name_Z include = MainInclude(includeIn);
    for (LayerEntry& l : m_Layers)
        if (l.m_Group == group && l.m_Include == include)
            if (InGameOrthoObjects_Z* layer = l.m_Layer) layer->GetAllNodes();
}

void InGameManager::RefreshAllInGameNodes()
{
    for (LayerEntry& l : m_Layers)
        if (InGameOrthoObjects_Z* layer = l.m_Layer) layer->GetAllNodes();
}

char InGameManager::IsNodeInGameRoot(const Node_ZHdl& node)
{
    if (!node.GetPtr()) return 0;
    for (LayerEntry& l : m_Layers)
        if (InGameOrthoObjects_Z* layer = l.m_Layer; layer && layer->GetRoot().GetPtr() == node.GetPtr()) return 1;
    return 0;
}

void InGameManager::HideInGame()
{
    Deactivate();
    for (InGameElementHdl& h : m_Elements)
        if (InGameElement* e = h) RecurseHide(e->GetNode(), 1);
}

void InGameManager::UnHideInGame()
{
    Activate();
    for (int i = 0; i < m_Elements.GetSize(); ++i)
        if (InGameElement* e = m_Elements[i]) e->SetHidden(e->IsHidden());
}
