// The bonus gallery: three panels of a slider model stepped through the artworks or movies.
#include "Shell/BonusLogicAgent.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"
#include "Agents/ABC_ScriptManager.h"
#include "Anim/Animation_Z.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Mesh_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/Skin_Z.h"
#include "Render/World_Z.h"
#include "Services/Movie_Z.h"
#include "Anim_Symbol_Game.h"
#include <cstdio>

using namespace FrontEndScreen;

// Index 0 names the artworks and index 1 the videos; PrepareGame picks one, and
// ChangeSliderDisplay appends the panel numbers 1 to 3 to it to find the panel meshes.
const char* const BonusLogicAgent::m_aszObjects[2] = {"Artwork", "Video"};
// Entry 0 is the padlock material that a panel with code 0 shows; any other panel code c picks
// entry c, so item i maps to entry i + 1.
const char* const BonusLogicAgent::m_aszArtworksMat[15] = {
    "Lock",      "Mirabine1", "Mirabine2", "Pommet1", "Pommet2", "Vachelle1", "Vachelle2", "Lapinet1",
    "Lapinet2",  "Colimar1",  "Colimar2",  "Tinkel1", "Tinkel2", "Group1",    "Group2"};
const char* const BonusLogicAgent::m_aszVideosMat[14] = {"Lock",    "Credit",  "Video01", "Video02", "Video03",
                                                         "Video04", "Video05", "Video06", "Video07", "Video08",
                                                         "Video09", "Video10", "Video11", "Video12"};
// GetCurrentMovie indexes this table directly by the current item and reads only its first 13
// entries.
const char* const BonusLogicAgent::m_aszVideosFile[13] = {"credits", "3",  "6",  "7_8", "9",  "10", "12",
                                                          "13",      "14", "15", "16",  "17", "18"};

namespace {

const char* const BONUS_GROUP = "BONUS_GRP";
const char* const BONUS_INCLUDE = "BONUS";
const char* const kButtonNames[BonusLogicAgent::NB_BUTTONS] = {"PREV_BUTTON", "NEXT_BUTTON", "PLAY_BUTTON",
                                                                 "QUIT_BUTTON"};

// Each helper gives nullptr when it gets null input, so the caller can chain a lookup and test its
// result once.
Node_Z* NodeOf(World_Z* world, const char* name)
{
    return world ? (Node_Z*)world->GetNodeByName(Name_Z(name)).GetPtr() : nullptr;
}

Node_Z* FirstSon(Node_Z* n)
{
    return n ? (Node_Z*)n->GetHeadSon().GetPtr() : nullptr;
}

} // namespace

BonusLogicAgent::~BonusLogicAgent() = default;

// Registers SlideEnd as the class's behavior; it routes MSG_ANIM_END to OnSlideEnd.
void BonusLogicAgent::InitClass()
{
    BaseLogicAgent_Z::InitClass();
    DeclareClass<BonusLogicAgent>({&BonusLogicAgent::SlideEnd});
}

// The agent starts with the slider ready and on the first item; PrepareGame later clamps that item
// to the chosen list.
void BonusLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    m_bSliderReady = 1;
    SetFlags(AGENT_FLAG_BONUS);
    m_nCurrentItem = 0;
}

// When the base fails, 0 is returned before the buttons and the slider are marked.
int BonusLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    for (InGameInteractiveObjectHdl& b : m_Buttons)
        if (BaseObject_Z* o = b.GetPtr()) o->MarkHandles();
    if (BaseObject_Z* s = m_Slider.GetPtr()) s->MarkHandles();
    return 1;
}

// Buttons are looked up in kButtonNames order and each one found is registered with BonusSelect,
// with its index passed as the button code, so the BUTTON_ enum must follow that order.
void BonusLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    if (InGameManager* hud = Hud()) hud->InitInGame("Bonus", 1);
    for (int i = 0; i < NB_BUTTONS; ++i) {
        m_Buttons[i] = FindButton(BONUS_GROUP, kButtonNames[i], BONUS_INCLUDE);
        if (m_Buttons[i].IsValid())
            AddSelectInfo(InGameElementHdl(m_Buttons[i]), static_cast<ElementMethod>(&BonusLogicAgent::BonusSelect), i);
    }
    SaveData* record = Record();
    const bool artworks = record && record->GetCurrentSlot().GetMode() == SaveSlot::MODE_ARTWORK;
    // In artwork mode Play is made inactive and hidden; in movie mode it starts shown, and
    // BonusSelect then updates it for each item.
    if (InGameInteractiveObject* play = m_Buttons[BUTTON_PLAY]) {
        play->SetActive(artworks ? 0 : 1, 1);
        play->SetHidden(artworks ? 1 : 0);
    }
    HideIngameDatas(0);
}

// These are PrepareMenuScreen's steps in the same order, with the gallery set-up placed before the
// fade and the camera move.
void BonusLogicAgent::PrepareGame()
{
    MonoScreen(m_Game);
    DefaultCursor();
    SetInGameManager();
    BaseLogicAgent_Z::PrepareGame();
    SaveData* record = Record();
    // With no save record the mode is -1, and that case takes the artwork branch.
    m_nMode = record ? record->GetCurrentSlot().GetMode() : -1;
    const char* shown;
    const char* hidden;
    if (m_nMode == SaveSlot::MODE_MOVIE) {
        m_pszObject = m_aszObjects[1];
        m_pMaterials = m_aszVideosMat;
        m_nNbMaterials = 14;
        m_nItemCount = SaveSlot::NB_VIDEOS;
        m_nUnlocks = FIRST_VIDEO;
        shown = "BG_Videos";
        hidden = "BG_Artworks";
    } else {
        // The gallery is only entered in modes 4 and 5: any other shows the artworks.
        m_pszObject = m_aszObjects[0];
        m_pMaterials = m_aszArtworksMat;
        m_nNbMaterials = 15;
        m_nItemCount = SaveSlot::NB_ARTWORKS;
        // m_nUnlocks is the slot offset of the list's first unlock byte; IsUnlocked adds the item
        // index to it.
        m_nUnlocks = FIRST_ARTWORK;
        shown = "BG_Artworks";
        hidden = "BG_Videos";
    }
    // m_nCurrentItem keeps its value between entries and the two lists are set up separately, so
    // an index outside the chosen list restarts at 0.
    if (m_nCurrentItem < 0 || m_nCurrentItem >= m_nItemCount) m_nCurrentItem = 0;
    Game_Z* game = m_Game;
    World_Z* world = game ? (World_Z*)game->GetWorld() : nullptr;
    Node_Z* off = NodeOf(world, hidden);
    // The EnableFlag calls on the other background's node and its first son run only when that son
    // exists.
    if (Node_Z* offSon = FirstSon(off)) {
        off->EnableFlag(NODE_NOT_DRAWN, 0);
        offSon->EnableFlag(NODE_NOT_DRAWN, 0);
    }
    // The handle is cleared first, so a missing background node, son or animated agent leaves the
    // slider invalid; ChangeSliderDisplay and stepping then do nothing.
    m_Slider = AnimatedAgent_ZHdl();
    if (Node_Z* sliderNode = FirstSon(NodeOf(world, shown)))
        if (auto* a = dynamic_cast<AnimatedAgent_Z*>(sliderNode->GetAgent().GetPtr())) m_Slider = AnimatedAgent_ZHdl(a->GetHandle());
    SetPanelCodes();
    ChangeSliderDisplay();
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
    CameraToFirstStation();
}

// Returns the item's unlock byte from the current slot, or 0 when there is no record or the index
// is outside 0 to m_nItemCount - 1.
u8 BonusLogicAgent::IsUnlocked(long item) const
{
    SaveData* record = Record();
    if (!record || item < 0 || item >= m_nItemCount) return 0;
    return record->GetCurrentSlot().Get8(m_nUnlocks + u32(item));
}

// Fills the codes for the previous, current and next items, wrapping at both ends; a code is item
// + 1 when unlocked and 0 when locked. For example, n = 5 and c = 0 give p = 4 and x = 1, so the
// panels hold 5, 1, 2 when all are unlocked.
void BonusLogicAgent::SetPanelCodes()
{
    const long c = m_nCurrentItem, n = m_nItemCount;
    // With an empty list the old codes stay, and the modulo below never divides by zero.
    if (n <= 0) return;
    const long p = (c + n - 1) % n, x = (c + 1) % n;
    m_Panels[0] = IsUnlocked(p) ? p + 1 : 0;
    m_Panels[1] = IsUnlocked(c) ? c + 1 : 0;
    m_Panels[2] = IsUnlocked(x) ? x + 1 : 0;
}

// Returns "" when there is no table or the code falls outside it.
const char* BonusLogicAgent::GetMaterialName(long code) const
{
    return m_pMaterials && code >= 0 && code < m_nNbMaterials ? m_pMaterials[code] : "";
}

const char* BonusLogicAgent::GetCurrentMovie() const
{
    return m_nMode == SaveSlot::MODE_MOVIE && m_nCurrentItem >= 0 && m_nCurrentItem < 13 ? m_aszVideosFile[m_nCurrentItem]
                                                                                         : "";
}

// Writes each panel's material into its mesh. This needs the slider's node to be an LOD whose
// level 0 is a skin and whose LodData level 0 is a skeleton; otherwise nothing changes.
void BonusLogicAgent::ChangeSliderDisplay()
{
    AnimatedAgent_Z* slider = m_Slider;
    Node_Z* node = slider ? (Node_Z*)slider->GetNode().GetPtr() : nullptr;
    Object_Z* object = node ? (Object_Z*)node->GetObject().GetPtr() : nullptr;
    if (!object || object->GetGeometryType() != OBJECT_LOD || !m_pMaterials) return;
    Lod_Z* lod = static_cast<Lod_Z*>(object);
    Object_Z* model = lod->GetLevelObject(0);
    LodData_Z* data = dynamic_cast<LodData_Z*>((ObjectDatas_Z*)node->GetObjectDatas().GetPtr());
    Skel_Z* skel = data ? dynamic_cast<Skel_Z*>(data->GetLevelData(0)) : nullptr;
    if (!model || model->GetGeometryType() != OBJECT_SKIN || !skel) return;
    Skin_Z* skin = static_cast<Skin_Z*>(model);
    const s32 padlock = skel->GetMaterialIdByName(m_pMaterials[0]);
    // m_SlotCache holds, for each skin object, the material slot that shows the item. It is filled
    // only on the first pass, because once a slot has been written it no longer holds the padlock
    // and could not be found again.
    const bool firstPass = m_SlotCache.GetSize() == 0;
    if (firstPass) {
        m_SlotCache.SetSize(skin->GetNbObjects());
        for (int i = 0; i < m_SlotCache.GetSize(); ++i) m_SlotCache[i] = -1;
    }
    for (int k = 1; k <= NB_PANELS; ++k) {
        char name[64];
        // In artwork mode, k = 2 gives "Artwork2", the middle panel.
        snprintf(name, sizeof(name), "%s%d", m_pszObject, k);
        const Name_Z panelName(name);
        int index = -1;
        // The search also stops at the cache size, so a skin with more objects than at the first
        // pass never indexes past the cache.
        for (int i = 0; i < skin->GetNbObjects() && i < m_SlotCache.GetSize(); ++i) {
            Object_Z* o = skin->GetObject(i);
            if (o && o->GetGeometryType() == OBJECT_MESH && o->GetName() == panelName) {
                index = i;
                break;
            }
        }
        if (index < 0) continue;
        Mesh_Z* mesh = static_cast<Mesh_Z*>((Object_Z*)skin->GetObject(index));
        DynArray_Z<long, 16, 1, 0>& slots = mesh->GetMaterialSlots();
        // A mesh without any material slot has nothing to show the item on.
        if (slots.GetSize() == 0) continue;
        // Panel k shows code m_Panels[k - 1], looked up by material name on the skeleton.
        const s32 m = skel->GetMaterialIdByName(GetMaterialName(m_Panels[k - 1]));
        if (firstPass && m_SlotCache[index] == -1) {
            for (int s = 0; s < slots.GetSize(); ++s)
                if (slots[s] == padlock) {
                    m_SlotCache[index] = s;
                    break;
                }
            // When none of the mesh's slots holds the padlock material, slot 0 is used.
            if (m_SlotCache[index] == -1) m_SlotCache[index] = 0;
        }
        const long slot = m_SlotCache[index];
        if (slot >= 0 && slot < slots.GetSize()) slots[int(slot)] = m;
    }
}

// Play and Quit act at once, Prev and Next go on to the slide below, and any other code is
// ignored.
void BonusLogicAgent::BonusSelect(const InGameElementHdl&, long button)
{
    switch (button) {
    case BUTTON_PLAY:
        if (Movie_Z* movie = gData.m_pMovie) {
            // A movie is played only when the file name is not empty.
            if (const char* file = GetCurrentMovie(); *file) movie->PlayMovie(file);
            movie->StopMovie();
        }
        return;
    case BUTTON_QUIT:
        ExitGame();
        if (LevelAgent_Z* level = GetGameLevelAgent()) level->LaunchLevel(4, 1);
        return;
    case BUTTON_PREV:
    case BUTTON_NEXT:
        break;
    default:
        return;
    }
    // The stepping buttons act on the slider: without one, nothing is done.
    AnimatedAgent_Z* slider = m_Slider;
    if (!slider || m_nItemCount <= 0) return;
    // d becomes the animation's playing time, its duration divided by its speed, or -1 when the
    // animation is missing or its speed is zero.
    const long animation = button == BUTTON_PREV ? ANIM_SLIDE_PREV : ANIM_SLIDE_NEXT;
    slider->SetAnim(animation, 0);
    f32 d = -1.0f;
    if (Animation_Z* a = slider->GetAnimation(animation)) d = a->GetSpeed() != 0.0f ? a->GetDuration() / a->GetSpeed() : -1.0f;
    const long n = m_nItemCount;
    // The index wraps both ways: with n = 5, Prev from 0 gives (0 + 4) % 5 = 4, and Next from 4
    // gives 0.
    m_nCurrentItem = button == BUTTON_PREV ? (m_nCurrentItem + n - 1) % n : (m_nCurrentItem + 1) % n;
    // The codes change now, but the meshes are rewritten only in OnSlideEnd, after the slide
    // animation.
    SetPanelCodes();
    // In movie mode the Play button follows the new item's unlock byte.
    if (m_nMode == SaveSlot::MODE_MOVIE)
        if (InGameInteractiveObject* play = m_Buttons[BUTTON_PLAY]) {
            const u8 open = IsUnlocked(m_nCurrentItem);
            play->SetActive(open ? 1 : 0, 1);
            play->SetHidden(open ? 0 : 1);
        }
    // Only when the duration is known is a timed MSG_ANIM_END sent to this agent after d; until
    // OnSlideEnd undoes this, the slider is marked busy and Prev and Next are disabled.
    if (d != -1.0f) {
        if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->SendTimed(MSG_ANIM_END, this, d, -1612.0f);
        m_bSliderReady = 0;
        SetActive(m_Buttons[BUTTON_PREV], 0, 1);
        SetActive(m_Buttons[BUTTON_NEXT], 0, 1);
    }
}

int BonusLogicAgent::SlideEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&BonusLogicAgent::SlideEnd, call, b, {}, MSG_ANIM_END, &BonusLogicAgent::OnSlideEnd);
}

// Puts the slider back on animation 0 without smoothing, applies the new panel codes to the
// meshes, then enables stepping again.
void BonusLogicAgent::OnSlideEnd()
{
    if (AnimatedAgent_Z* slider = m_Slider) {
        slider->DoNotSmoothNextAnim();
        slider->SetAnim(0, 0);
    }
    ChangeSliderDisplay();
    m_bSliderReady = 1;
    SetActive(m_Buttons[BUTTON_PREV], 1, 1);
    SetActive(m_Buttons[BUTTON_NEXT], 1, 1);
}
