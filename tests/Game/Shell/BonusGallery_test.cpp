// The bonus gallery on the sample's layouts: the panels' materials on a slider model, stepping
// with wrap-around, the buttons while the slider turns, play and quit.
#include "Support/LogicTestEnv.h"
#include "Support/AnimTestEnv.h"
#include "Shell/BonusLogicAgent.h"
#include "Hud/InGameInteractive.h"
#include "Hud/InGameManager.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/GameObj_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Mesh_Z.h"
#include "Geometry/Skel_Z.h"
#include "Geometry/Skin_Z.h"
#include "Render/Material_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Services/Movie_Z.h"
#include "System/SystemDatas_Z.h"
#include "AnimWriters.h"
#include "SampleScreens.h"
#include "SentenceWriters.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace BonusGallery_testSuite {

// The slider's agent, bound to the animation class of its model as loading would bind it.
class TestSlider : public AnimatedAgent_Z {
    AGENT_CLASS_Z(TestSlider, AnimatedAgent_Z)
public:
    static void InitClass() { AnimatedAgent_Z::InitClass(); DeclareClass<TestSlider>({}); }
    // Stores the animation class id directly, taking the id that GalleryEnv gets from the
    // animation manager.
    void BindClass(s32 id) { m_nAnimClassId = id; }
};

class OneRemote : public InputPlatForm_Z {
public:
    OneRemote() { AppendDevice(InputDevice()); }
    // Only pointer 0 maps to device 0. Every other pointer gets -1.
    long GetPointerInputId(long p) override { return p == 0 ? 0 : -1; }
};

// Records the name of each movie played and counts StopMovie calls. PlayMovie always reports
// success with 1.
class CountingMovie : public Movie_Z {
public:
    int PlayMovie(const char* name) override
    {
        played.push_back(name);
        return 1;
    }
    void StopMovie() override { ++stops; }
    std::vector<std::string> played;
    int stops = 0;
};

struct SliderShape {
    bool animations = true;         // 261 and 262 of one second
    bool emptyPanel = false;        // "Artwork3" without any material slot
};

class GalleryEnv : public LogicTestEnv {
public:
    // Builds the "Main" game, the screen plates, the "Bonus" layout and sentence file 1. It then
    // installs a remote, a cursor and a counting movie player, and builds the two sliders shaped
    // by shape.
    explicit GalleryEnv(const SliderShape& shape = {})
    {
        TestSlider::InitClass();
        cm().Register<TestSlider>("TestSlider", "AnimatedAgent_Z");
        // An animation manager is created only when none is installed. ownAnim marks that this env
        // owns it, so only then does the destructor delete it.
        if (!gData.m_pAnimationManager) {
            ownAnim = new AnimationManager_Z;
            gData.m_pAnimationManager = ownAnim;
        }
        world = NewWorld("Main");
        gm().AddGame(world, "Main", 1, 1, Name_Z("CameraAgent_Z"));
        lib = AddPlateLibrary("Screens", {"ScreenButton", "ScreenPanel", "HAND"});
        hud = sm->m_InGameManager;
        Register("Bonus", BonusScreenLayout());
        // Puts sentence file 1, built from the sample sentences, on the disc.
        disc.Put("SENTENCE/1.txt", SentenceFileText(SampleSentences(1)));
        input = new OneRemote;
        gData.m_pInput = input;
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        cursors->AddState(Name_Z("Default"), Name_Z("HAND"), 48.0f, 0);
        movie = new CountingMovie;
        gData.m_pMovie = movie;
        BuildSlider("BG_Artworks", "Artwork", shape);
        BuildSlider("BG_Videos", "Video", shape);
    }
    // Removes the gallery agent and the sliders, resets the HUD, and then deletes each service
    // after clearing its global pointer.
    ~GalleryEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (agent.IsValid()) sm->RemoveAgent(agent);
        agent = ABC_AgentHdl();
        for (ABC_AgentHdl& s : sliders) sm->RemoveAgent(s);
        sliders.clear();
        if (hud) hud->ResetInGame();
        gData.m_pMovie = nullptr;
        delete movie;
        gData.m_pCursorManager = nullptr;
        delete cursors;
        gData.m_pInput = nullptr;
        delete input;
        if (ownAnim) {
            gData.m_pAnimationManager = nullptr;
            delete ownAnim;
        }
        TestSlider::CleanClass();
    }
    // Works like the HUD helper in the logic tests, except that ".hud" is appended to the name,
    // both for the file object and for the name the HUD gets.
    void Register(const char* name, const HudFileRecord& rec)
    {
        const std::string object = std::string("DB:>HUD>") + name + ".hud";
        InGameFileHdl f = New<InGameFileHdl>("InGameFile", object.c_str());
        PayloadWriter w;
        WriteHudFile(w, object, rec);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        {
            // The bounds object covers only the Load call over the local bytes.
            LoadBounds_Z bounds(bytes.data(), bytes.size());
            f->Load(&cursor);
        }
        hud->AddHUDFile((std::string(name) + ".hud").c_str(), f);
        files.push_back(f);
    }
    // Returns the material already made under this name, or makes one. A name that appears in both
    // tables therefore yields a single Material object.
    Material_ZHdl Mat(const char* name)
    {
        for (Material_ZHdl& m : materials)
            if (m->GetName() == Name_Z(name)) return m;
        materials.push_back(New<Material_ZHdl>("Material", name));
        return materials.back();
    }
    // The background node, its slider son with a level-of-detail skin of three panel meshes
    // (a frame slot, then the padlock slot) and the skeleton holding every material.
    void BuildSlider(const char* background, const char* word, const SliderShape& shape)
    {
        Node_ZHdl bg = AddNode(world, background, Object_ZHdl());
        Skel_ZHdl skel = New<Skel_ZHdl>("Skel", (std::string(word) + "Skel").c_str());
        for (const char* const* table : {BonusLogicAgent::m_aszArtworksMat, BonusLogicAgent::m_aszVideosMat}) {
            // Reads 15 artwork entries and 14 video entries from the tables.
            const int n = table == BonusLogicAgent::m_aszArtworksMat ? 15 : 14;
            for (int i = 0; i < n; ++i) {
                Material_ZHdl m = Mat(table[i]);
                bool known = false;
                // Searches linearly by pointer, so a material shared by both tables is added to
                // the skeleton once.
                for (int k = 0; k < skel->GetNbMaterials(); ++k) known = known || skel->GetMaterial(k).GetPtr() == m.GetPtr();
                if (!known) skel->GetMaterials().Add(m);
            }
        }
        // "Frame" is added after the table materials. The meshes then take the ids of "Frame" and
        // "Lock" by name from this skeleton.
        skel->GetMaterials().Add(Mat("Frame"));
        const s32 frame = skel->GetMaterialIdByName("Frame"), lock = skel->GetMaterialIdByName("Lock");
        Skin_ZHdl skin = New<Skin_ZHdl>("Skin", (std::string(word) + "Skin").c_str());
        for (int k = 1; k <= 3; ++k) {
            Mesh_ZHdl mesh = New<Mesh_ZHdl>("Mesh", (word + std::to_string(k)).c_str());
            // With emptyPanel, the third mesh gets no material slots at all.
            if (!(shape.emptyPanel && k == 3)) {
                // Slot 0 is the frame and slot 1 the padlock. Panels reads slot 1 to name what a
                // panel shows.
                mesh->GetMaterialSlots().Add(frame);
                mesh->GetMaterialSlots().Add(lock);
            }
            skin->GetObjects().Add(Object_ZHdl(mesh));
            // Kept in build order, so index 0 to 2 in panels matches the meshes in the skin.
            panels[word].push_back(mesh);
        }
        const std::string lodName = std::string(word) + "Slider";
        Lod_ZHdl lod = New<Lod_ZHdl>("Lod", lodName.c_str());
        lod->AddLevel(Object_ZHdl(skin));
        LodData_ZHdl data = New<LodData_ZHdl>("LodData", (lodName + "Data").c_str());
        // The skeleton is level 0's data. SkelOf reads it back from here.
        data->GetLevelDatas().Add(ObjectDatas_ZHdl(skel));
        Node_ZHdl node = AddNode(world, (lodName + "Node").c_str(), Object_ZHdl(lod), bg);
        node->SetObjectDatas(ObjectDatas_ZHdl(data));
        ABC_AgentHdl a = sm->NewAgent(Name_Z("TestSlider"), nullptr);
        auto* slider = static_cast<TestSlider*>(a.GetPtr());
        slider->UseNode(node);
        // Without animations, the slider never gets a class bound. The test
        // WithoutAnimationsTheItemStepsAndTheButtonsStayActive checks stepping in that shape.
        if (shape.animations) {
            anims.push_back(Clip((lodName + "Next").c_str()));
            anims.push_back(Clip((lodName + "Prev").c_str()));
            // Keys 261 and 262 link the class to the "Next" and "Prev" clips, each one second
            // long.
            LoadClass(lodName.c_str(), {{261, (lodName + "Next").c_str()}, {262, (lodName + "Prev").c_str()}});
            // id starts at -1 and is filled by GetClassID through its reference argument.
            long id = -1;
            gData.m_pAnimationManager->GetClassID(Name_Z(lodName.c_str()), Name_Z(lodName.c_str()), id, 0);
            slider->BindClass(s32(id));
        }
        sliders.push_back(a);
    }
    // Writes a one-second animation record, loads it into a new Animation, then runs EndLoad and
    // AfterEndLoad in that order.
    Animation_ZHdl Clip(const char* name)
    {
        AnimationRecord rec;
        rec.duration = 1.0f;
        PayloadWriter w;
        WriteAnimation(w, name, rec);
        Animation_ZHdl a = New<Animation_ZHdl>("Animation", name);
        LoadBytes(*(Animation_Z*)a, w);
        a->EndLoad();
        a->AfterEndLoad();
        return a;
    }
    // The payload is the entry count, a key and a linked name per entry, and a trailing 0.
    // UpdateLinks runs after Load so that the names resolve to the clips kept in anims.
    void LoadClass(const char* owner, std::vector<std::pair<s32, const char*>> list)
    {
        PayloadWriter w;
        w.U32(uint32_t(list.size()));
        for (auto& [key, name] : list) {
            w.S32(key);
            w.Link(name);
        }
        w.U32(0);
        std::vector<uint8_t> bytes = w.Data();
        void* cursor = bytes.data();
        // The bounds object lasts until the function returns, which covers the Load call.
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        gData.m_pAnimationManager->Load(Name_Z(owner), Name_Z(owner), &cursor);
        gData.m_pAnimationManager->UpdateLinks(Name_Z(owner), Name_Z(owner));
    }
    // Makes slot 0 current with the given mode, creates a BonusLogicAgent as the logic agent and
    // prepares it. It then runs frames until the gallery runs and no fade is left.
    BonusLogicAgent& StartGallery(s32 mode)
    {
        record().SetCurrentSlotIndex(0);
        record().GetSlot(0).SetMode(mode);
        agent = sm->NewAgent(Name_Z("BonusLogicAgent"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
        auto& g = *static_cast<BonusLogicAgent*>(agent.GetPtr());
        g.PrepareGame();
        // Stops as soon as the gallery is running with no fade, or after 120 frames. The EXPECT
        // below catches a gallery that never started.
        for (int i = 0; i < 120 && (!g.IsRunning() || menu().IsFadeRunning()); ++i) Frame();
        EXPECT_TRUE(g.IsRunning());
        return g;
    }
    // Nothing here is null-checked, so word must be one of the sliders built, "Artwork" or
    // "Video".
    Skel_Z* SkelOf(const char* word)
    {
        Node_Z* n = world->GetNodeByName(Name_Z((std::string(word) + "SliderNode").c_str()));
        auto* data = dynamic_cast<LodData_Z*>((ObjectDatas_Z*)n->GetObjectDatas().GetPtr());
        return dynamic_cast<Skel_Z*>(data->GetLevelData(0));
    }
    // Player 0's cursor over the button with A held: what the base's dispatch reads.
    void PressA(BaseLogicAgent_Z& logic, const InGameInteractiveObjectHdl& button)
    {
        InGameInteractiveObject* b = button;
        ASSERT_NE(b, nullptr);
        const f32 cx = (b->GetBoxLeft() + b->GetBoxRight()) / 2, cy = (b->GetBoxTop() + b->GetBoxBottom()) / 2;
        cursors->GetPointerData(0)->m_Position = Vec2f(cx, cy);
        cursors->GetPointerData(0)->m_Armed[2] = 1;
        input->GetDevice(0)->m_Flags[2] = 0xFF;
        logic.ActionButtonDown(2, 0);
        // Clears the A flags after the press, so the next press starts from a released button.
        input->GetDevice(0)->m_Flags[2] = 0;
    }

    World_ZHdl world;
    GameObj_ZHdl lib;
    InGameManager* hud = nullptr;
    std::vector<InGameFileHdl> files;
    std::vector<Material_ZHdl> materials;
    // Keyed by the word "Artwork" or "Video", with the three meshes of that slider in build order.
    std::map<std::string, std::vector<Mesh_ZHdl>> panels;
    std::vector<Animation_ZHdl> anims;
    std::vector<ABC_AgentHdl> sliders;
    OneRemote* input = nullptr;
    CursorManager_Z* cursors = nullptr;
    CountingMovie* movie = nullptr;
    AnimationManager_Z* ownAnim = nullptr;
    ABC_AgentHdl agent;
};

// The material each panel shows in its padlock slot; "-" for a panel without one.
std::vector<std::string> Panels(GalleryEnv& env, const char* word)
{
    std::vector<std::string> out;
    Skel_Z* skel = env.SkelOf(word);
    for (Mesh_ZHdl& m : env.panels[word]) {
        auto& slots = m->GetMaterialSlots();
        // A mesh with fewer than two slots has no padlock slot and reads "-".
        if (slots.GetSize() < 2) {
            out.push_back("-");
            continue;
        }
        Material_Z* mat = skel->GetMaterial(s32(slots[1]));
        std::string name = "?";
        for (const char* const* table : {BonusLogicAgent::m_aszArtworksMat, BonusLogicAgent::m_aszVideosMat})
            for (int i = 0; i < (table == BonusLogicAgent::m_aszArtworksMat ? 15 : 14); ++i)
                if (mat && mat->GetName() == Name_Z(table[i])) name = table[i];
        out.push_back(name);
    }
    return out;
}

using Names = std::vector<std::string>;

// With only the first artwork unlocked there are 14 items. The middle panel shows item 0
// ("Mirabine1") and both neighbouring panels show "Lock".
TEST(BonusGallery, ArtworksWithOnlyTheFirstUnlockedShowLockMirabine1LockAndNoPlayButton)
{
    GalleryEnv env;
    env.record().GetSlot(0).Set8(BonusLogicAgent::FIRST_ARTWORK, 1);
    BonusLogicAgent& g = env.StartGallery(SaveSlot::MODE_ARTWORK);
    EXPECT_EQ(g.GetItemCount(), 14);
    EXPECT_EQ(Panels(env, "Artwork"), (Names{"Lock", "Mirabine1", "Lock"}));
    // The frame slot is left alone; the other background and its son are not drawn.
    EXPECT_EQ(env.SkelOf("Artwork")->GetMaterial(s32(env.panels["Artwork"][0]->GetMaterialSlots()[0]))->GetName(),
              Name_Z("Frame"));
    Node_Z* videos = env.world->GetNodeByName(Name_Z("BG_Videos"));
    EXPECT_TRUE(videos->GetFlags() & NODE_NOT_DRAWN);
    EXPECT_TRUE(((Node_Z*)videos->GetHeadSon())->GetFlags() & NODE_NOT_DRAWN);
    EXPECT_FALSE(env.world->GetNodeByName(Name_Z("BG_Artworks"))->GetFlags() & NODE_NOT_DRAWN);
    InGameInteractiveObject* play = g.GetButton(BonusLogicAgent::BUTTON_PLAY);
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->IsHidden());
}

TEST(BonusGallery, MoviesWrapAroundBothWaysAndASecondPressWhileTurningDoesNothing)
{
    GalleryEnv env;
    SaveSlot slot = env.record().GetSlot(0);
    for (int i = 0; i < SaveSlot::NB_VIDEOS; ++i) slot.Set8(BonusLogicAgent::FIRST_VIDEO + u32(i), 1);
    BonusLogicAgent& g = env.StartGallery(SaveSlot::MODE_MOVIE);
    EXPECT_EQ(Panels(env, "Video"), (Names{"Video12", "Credit", "Video01"}));
    // Previous from movie 0: item 12, "Video12", movie "18"; the buttons wait for the turn.
    env.PressA(g, g.GetButton(BonusLogicAgent::BUTTON_PREV));
    EXPECT_EQ(g.GetCurrentItem(), 12);
    EXPECT_STREQ(g.GetCurrentMovie(), "18");
    // While the slider turns it is not ready, and both arrow buttons are inactive.
    EXPECT_EQ(g.IsSliderReady(), 0);
    EXPECT_FALSE(g.GetButton(BonusLogicAgent::BUTTON_PREV)->IsActive());
    EXPECT_FALSE(g.GetButton(BonusLogicAgent::BUTTON_NEXT)->IsActive());
    // Not repainted until the turn ends.
    EXPECT_EQ(Panels(env, "Video"), (Names{"Video12", "Credit", "Video01"}));
    // A second press during the turn leaves the item at 12.
    env.PressA(g, g.GetButton(BonusLogicAgent::BUTTON_PREV));
    EXPECT_EQ(g.GetCurrentItem(), 12);
    env.Frames(70);     // the one-second turn, then message 209
    EXPECT_EQ(g.IsSliderReady(), 1);
    EXPECT_TRUE(g.GetButton(BonusLogicAgent::BUTTON_PREV)->IsActive());
    EXPECT_EQ(Panels(env, "Video"), (Names{"Video11", "Video12", "Credit"}));
    // Next from 12: item 0, "Credit", movie "credits"; play runs it, then stops the player.
    env.PressA(g, g.GetButton(BonusLogicAgent::BUTTON_NEXT));
    EXPECT_EQ(g.GetCurrentItem(), 0);
    env.Frames(70);
    EXPECT_EQ(Panels(env, "Video"), (Names{"Video12", "Credit", "Video01"}));
    // Play runs after the turn has finished.
    env.PressA(g, g.GetButton(BonusLogicAgent::BUTTON_PLAY));
    ASSERT_EQ(env.movie->played.size(), 1u);
    EXPECT_EQ(env.movie->played[0], "credits");
    EXPECT_EQ(env.movie->stops, 1);
}

TEST(BonusGallery, LockedMovieHidesPlayAndQuitLaunchesTheMenu)
{
    GalleryEnv env;     // a new profile: only the credits unlocked
    BonusLogicAgent& g = env.StartGallery(SaveSlot::MODE_MOVIE);
    InGameInteractiveObject* play = g.GetButton(BonusLogicAgent::BUTTON_PLAY);
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->IsHidden());
    EXPECT_TRUE(play->IsActive());
    EXPECT_EQ(Panels(env, "Video"), (Names{"Lock", "Credit", "Lock"}));
    // Calls BonusSelect directly with a null element. Stepping to a locked item hides the play
    // button and switches it off.
    g.BonusSelect(InGameElementHdl(), BonusLogicAgent::BUTTON_NEXT);
    EXPECT_TRUE(play->IsHidden());
    EXPECT_FALSE(play->IsActive());
    // Lets the turn finish before the previous step back to the credits.
    env.Frames(70);
    g.BonusSelect(InGameElementHdl(), BonusLogicAgent::BUTTON_PREV);
    EXPECT_FALSE(play->IsHidden());
    env.PressA(g, g.GetButton(BonusLogicAgent::BUTTON_QUIT));
    // The quit button leaves a level launch pending.
    EXPECT_TRUE(env.level().IsLaunchPending());
}

TEST(BonusGallery, WithoutAnimationsTheItemStepsAndTheButtonsStayActive)
{
    // Without animation classes the step happens at once, and the slider stays ready.
    GalleryEnv env(SliderShape{.animations = false});
    env.record().GetSlot(0).Set8(BonusLogicAgent::FIRST_ARTWORK + 1, 1);
    BonusLogicAgent& g = env.StartGallery(SaveSlot::MODE_ARTWORK);
    g.BonusSelect(InGameElementHdl(), BonusLogicAgent::BUTTON_NEXT);
    EXPECT_EQ(g.GetCurrentItem(), 1);
    EXPECT_EQ(g.IsSliderReady(), 1);
    EXPECT_TRUE(g.GetButton(BonusLogicAgent::BUTTON_NEXT)->IsActive());
    // After one step, panel 1 reports code 2.
    EXPECT_EQ(g.GetPanelCode(1), 2);
}

// The mesh with no slots is skipped in every repaint, while the other two are still painted.
TEST(BonusGallery, PanelMeshWithoutMaterialSlotsIsLeftAloneTheOthersPainted)
{
    GalleryEnv env(SliderShape{.emptyPanel = true});
    env.record().GetSlot(0).Set8(BonusLogicAgent::FIRST_ARTWORK + 1, 1);
    BonusLogicAgent& g = env.StartGallery(SaveSlot::MODE_ARTWORK);
    EXPECT_EQ(env.panels["Artwork"][2]->GetMaterialSlots().GetSize(), 0);
    EXPECT_EQ(Panels(env, "Artwork"), (Names{"Lock", "Lock", "-"}));
    g.BonusSelect(InGameElementHdl(), BonusLogicAgent::BUTTON_NEXT);
    env.Frames(70);
    EXPECT_EQ(Panels(env, "Artwork"), (Names{"Lock", "Mirabine2", "-"}));
    EXPECT_EQ(env.panels["Artwork"][2]->GetMaterialSlots().GetSize(), 0);
}

TEST(BonusGallery, MissingSliderAgentStepsNothing)
{
    GalleryEnv env;
    for (ABC_AgentHdl& s : env.sliders) {
        Node_Z* n = static_cast<AnimatedAgent_Z*>(s.GetPtr())->GetNode();
        // Clears the agent reference of each slider node, so the gallery finds no slider.
        n->GetAgent() = BaseObject_ZHdl();
    }
    BonusLogicAgent& g = env.StartGallery(SaveSlot::MODE_ARTWORK);
    // With no slider, next and prev leave the item at 0 and the buttons stay active.
    EXPECT_EQ(g.GetSlider(), nullptr);
    g.BonusSelect(InGameElementHdl(), BonusLogicAgent::BUTTON_NEXT);
    EXPECT_EQ(g.GetCurrentItem(), 0);
    g.BonusSelect(InGameElementHdl(), BonusLogicAgent::BUTTON_PREV);
    EXPECT_EQ(g.GetCurrentItem(), 0);
    EXPECT_TRUE(g.GetButton(BonusLogicAgent::BUTTON_NEXT)->IsActive());
    // Frames still run with no slider present.
    env.Frames(10);
}

} // namespace BonusGallery_testSuite
