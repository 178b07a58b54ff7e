/*
 * Tests World_Z loading, node bookkeeping, light hand-down, collectables and the sample world.
 * LoadRecords and LoadWorld pass written payloads through create, load, EndLoad and AfterEndLoad,
 * and check that each payload is read to its last byte. EmptyWorld gives records whose three grids
 * share one 2 by 2 layout. Hit builds the collision result PushCollectable reads, and TreeText
 * prints a node tree for exact comparison. Each test builds its own SceneTestEnv and expects its
 * first world to take id 0.
 */
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Move/Graph_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"
#include "Collision/ColLineResult_Z.h"
#include "Render/CullMask_Z.h"
#include "SampleSet.h"
#include <functional>
#include <string>

namespace {

// Creates and loads records in order, then runs every EndLoad and every AfterEndLoad, as the
// big-file reader does. Each payload must be read exactly.
std::vector<BaseObject_ZHdl> LoadRecords(SceneTestEnv& env, const std::vector<SceneRecord>& records)
{
    std::vector<BaseObject_ZHdl> loaded;
    for (const SceneRecord& r : records) {
        // The dog's movement tuning is a game class; the game's tests load it.
        if (r.className == "CharacterDescription") continue;
        BaseObject_ZHdl h = env.Manager().NewObject(Name_Z(r.className.c_str()), Name_Z(r.objectName.c_str()));
        EXPECT_TRUE(h.IsValid()) << r.className;
        // An unknown class is reported by the expectation above and skipped, so the remaining
        // records still load.
        if (!h.IsValid()) continue;
        bool failed = false;
        // LoadInto returns how many payload bytes were read; any count short of the size means the
        // class read a different layout than the writer wrote.
        EXPECT_EQ(SceneTestEnv::LoadInto(h, r.payload, &failed), r.payload.Size()) << r.objectName;
        EXPECT_FALSE(failed) << r.objectName;
        loaded.push_back(h);
    }
    // Every object gets EndLoad before any gets AfterEndLoad; the world is the last record in the
    // sets used here, which is why tests take loaded.back().
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->EndLoad();
    for (BaseObject_ZHdl& h : loaded) h.GetPtr()->AfterEndLoad();
    return loaded;
}

World_ZHdl LoadWorld(SceneTestEnv& env, const char* name, const WorldRecord& rec, bool* failed = nullptr)
{
    PayloadWriter w;
    WriteWorld(w, name, rec);
    // The world object is created empty under its name, then the payload is read into it.
    World_ZHdl world = env.New<World_ZHdl>("World", name);
    bool f = false;
    EXPECT_EQ(SceneTestEnv::LoadInto(world, w, &f), w.Size());
    // failed is optional: callers passing null still have the load checked for full length, only
    // not for the flag.
    if (failed) *failed = f;
    world->EndLoad();
    world->AfterEndLoad();
    return world;
}

GridRecord EmptyGrid()
{
    // A 16 by 16 area starting at (-8, -8), cut into 2 columns and 2 rows of 8 by 8 cells;
    // GetNbColumns reports the 2.
    GridBuilder b(-8.0f, -8.0f, 16.0f, 16.0f, 2, 2);
    return b.Record();
}

WorldRecord EmptyWorld()
{
    WorldRecord r;
    // One empty layout serves the display, omni and collision grids alike.
    r.displayGrid = r.omniGrid = r.collisionGrid = EmptyGrid();
    return r;
}

ColLineResult_Z Hit(Node_Z* node, u32 highFlags, s32 element)
{
    ColLineResult_Z hit;
    // A hit's flags live in the high 32 bits of m_CollisionFlag, so 0x10 is stored as 0x10 << 32
    // and the low half stays 0.
    hit.m_CollisionFlag = u64(highFlags) << 32;
    hit.m_pNode = node;
    // Stored as given, -1 included, and read back later through GetCollectable.
    hit.m_Element = element;
    return hit;
}

// The tree under n as indented names (the sample world's names).
void TreeText(Node_Z* n, int depth, std::string& out)
{
    // Only these names are printed; a node with any other name shows as indentation alone, so an
    // unexpected node turns up as a blank indented line in the expected text.
    static const char* const names[] = {"SampleRoot",       "SampleSun",    "SampleLamp",  "SampleTrigger",
                                        "SampleMarker",     "SamplePath",   "SampleGraphPoint",
                                        "SampleHidden",     "SampleSlab",   "SampleCrate", "SampleDog",
                                        "SampleSlope",      "SampleWall",   "Plot1",       "Start_Base",
                                        "SamplePlatform",   "SampleSprites", "SampleHillFogNode", "SampleHillSun", "SampleHill", "SampleFountain",
                                        "SampleBreakable", "SampleOther", "SampleBag", "Pos_Mirabine",
                                        "Pos_POMMET_Mirabine", "Town", "HubVolume1", "HubVolume2", "HubTrunk",
                                        "HubTrunkCamPath", "HubWall", "HubWallRoute", "HubFloor"};
    // Brothers are walked in a loop and sons by recursion, two spaces per level, so the text
    // follows the tree in brother order.
    for (; n; n = n->GetNextBrother()) {
        out += std::string(size_t(depth) * 2, ' ');
        for (const char* name : names)
            if (n->GetName() == Name_Z(name)) out += name;
        out += '\n';
        TreeText(n->GetHeadSon(), depth + 1, out);
    }
}

} // namespace

// N3 is a son of N1, but it is left out of the record's node list and set to -1 first, so its
// unchanged -1 shows that ids reach listed nodes only. World A takes id 0 and B takes 1. Removing
// A frees slot 0, which C, loaded next, takes while B keeps its slot.
TEST(World_Z, WorldIdsReachTheNodeListAndAFreedIdIsReused)
{
    SceneTestEnv env;
    Node_ZHdl n1 = env.NewNode("N1"), n2 = env.NewNode("N2"), n3 = env.NewNode("N3");
    n1->AddSon(n3, 0);
    n1->AddSon(n2, 0);
    n3->SetWorldId(-1, 0);
    WorldRecord rec = EmptyWorld();
    rec.nodes = {"N1", "N2"};
    rec.root = "N1";
    World_ZHdl a = LoadWorld(env, "A", rec);
    EXPECT_EQ(a->GetWorldId(), 0);
    EXPECT_EQ((Node_Z*)a->GetRoot(), (Node_Z*)n1);
    EXPECT_EQ(n1->GetWorldId(), 0);
    EXPECT_EQ(n2->GetWorldId(), 0);
    EXPECT_EQ(n3->GetWorldId(), -1);   // hangs from the root, not in the list

    World_ZHdl b = LoadWorld(env, "B", EmptyWorld());
    EXPECT_EQ(b->GetWorldId(), 1);
    gData.m_pWorldManager->AddWorld(b);   // already there: keeps its slot
    EXPECT_EQ(gData.m_pWorldManager->GetNbWorlds(), 2);

    gData.m_pWorldManager->RemoveWorld(a);   // the collector deletes what only a held
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(gData.m_pWorldManager->IsWorld(0));
    World_ZHdl c = LoadWorld(env, "C", EmptyWorld());
    EXPECT_EQ(c->GetWorldId(), 0);
    EXPECT_EQ((World_Z*)gData.m_pWorldManager->GetWorld(0), (World_Z*)c);
    EXPECT_TRUE(b.IsValid());
}

// An empty record with no root still loads and registers with id 0, keeps its five collectable
// slots and its grid layout, and updates without a root.
TEST(World_Z, AnEmptyRecordLoadsAnEmptyRegisteredWorld)
{
    SceneTestEnv env;
    WorldRecord rec = EmptyWorld();
    rec.collectableSlots = 5;
    bool failed = true;
    World_ZHdl w = LoadWorld(env, "Empty", rec, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(w->GetWorldId(), 0);
    EXPECT_EQ(w->GetNodeList().GetSize(), 0);
    EXPECT_FALSE(w->GetRoot().IsValid());
    EXPECT_EQ(w->GetNbCollectableSlots(), 5);
    EXPECT_EQ(w->GetNbCollected(), 0);
    EXPECT_EQ(w->GetDisplayGrid().GetNbColumns(), 2);
    w->Update(0.1f);   // no root: nothing to do
    Sphere_Z s(VEC3F_NULL, 7.0f);
    // With no camera zone the returned handle is invalid, and the sphere passed in keeps its
    // radius of 7.
    EXPECT_FALSE(w->GetCameraZoneSphere(s).IsValid());
    EXPECT_FLOAT_EQ(s.m_Radius, 7.0f);
}

// Each case spoils one part of an otherwise empty record. The load must flag failure, print the
// given reason and that the world is not loaded, take no id and register no world.
TEST(World_Z, MalformedRecordsAreRefusedAndNotEntered)
{
    struct Case { const char* name; std::function<void(WorldRecord&)> spoil; const char* says; };
    const Case cases[] = {
        {"nine camera zones", [](WorldRecord& r) { r.cameraZones.assign(9, "Z"); }, "more than 8 camera zones"},
        {"nine occluders", [](WorldRecord& r) { r.occluders.assign(9, "O"); }, "more than 8 occluders"},
        {"bad grid", [](WorldRecord& r) { r.omniGrid.cellHeads[0] = 40; }, "cell head out of range"},
        {"too many collectable slots", [](WorldRecord& r) { r.collectableSlots = 1u << 20; }, "collectable"},
        {"anim frame of another class",
         [](WorldRecord& r) {
             r.animFrames.resize(1);
             r.animFrames[0].className = "Node";
             r.animFrames[0].objectName = "F";
         },
         "cannot stand here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        WorldRecord rec = EmptyWorld();
        c.spoil(rec);
        bool failed = false;
        World_ZHdl w = LoadWorld(env, "Bad", rec, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(w->IsLoadFailed());
        EXPECT_TRUE(env.Said(c.says));
        EXPECT_TRUE(env.Said("the world is not loaded"));
        EXPECT_EQ(w->GetWorldId(), -1);
        EXPECT_EQ(gData.m_pWorldManager->GetNbWorlds(), 0);
        // Even after a refused list of 9, the kept counts are no higher than the maxima.
        EXPECT_LE(w->GetNbCameraZones(), World_Z::MAX_CAMERA_ZONES);
        EXPECT_LE(w->GetNbOccluders(), World_Z::MAX_OCCLUDERS);
    }

    SceneTestEnv env;   // a count that the record cannot hold
    PayloadWriter w;
    w.Name("Short");
    w.U32(0);
    // After the name and a 0 comes a count of 0x40000000, far beyond what the remaining bytes can
    // hold. The load still reads every byte, flags failure and leaves the node list empty.
    w.U32(0x40000000u);
    World_ZHdl world = env.New<World_ZHdl>("World", "Short");
    bool failed = false;
    EXPECT_EQ(SceneTestEnv::LoadInto(world, w, &failed), w.Size());
    EXPECT_TRUE(failed);
    EXPECT_EQ(world->GetNodeList().GetSize(), 0);
    EXPECT_TRUE(env.Said("node count"));
}

// A is the root with sons B and C. Each case spoils the links before loading: B's son is set to A,
// C's next brother is set to B, or C's father is cleared. Only the intact tree keeps a root; the
// others report that the nodes do not form a tree. No node keeps NODE_ZONE_MARK, and Update runs
// without a root.
TEST(World_Z, NodeLinksThatLoopLeaveTheWorldWithoutRoot)
{
    struct Case { const char* name; void (*spoil)(Node_Z* a, Node_Z* b, Node_Z* c); bool tree; };
    const Case cases[] = {
        {"a tree", [](Node_Z*, Node_Z*, Node_Z*) {}, true},
        {"a son whose son is the root", [](Node_Z* a, Node_Z* b, Node_Z*) { b->GetHeadSon() = Node_ZHdl(a->GetHandle()); }, false},
        {"brothers in a ring", [](Node_Z*, Node_Z* b, Node_Z* c) { c->GetNextBrother() = Node_ZHdl(b->GetHandle()); }, false},
        {"a son naming another father", [](Node_Z* a, Node_Z*, Node_Z* c) { c->GetFather() = Node_ZHdl(); (void)a; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        Node_ZHdl a = env.NewNode("A"), b = env.NewNode("B"), n = env.NewNode("C");
        a->AddSon(n, 0);
        a->AddSon(b, 0);   // a: b, c
        c.spoil(a, b, n);
        WorldRecord rec = EmptyWorld();
        rec.nodes = {"A", "B", "C"};
        rec.root = "A";
        World_ZHdl w = LoadWorld(env, "Loopy", rec);
        EXPECT_EQ(w->GetRoot().IsValid(), c.tree);
        EXPECT_EQ(env.Said("do not form a tree"), !c.tree);
        // The mark is clear on every node afterwards, whether the tree check passed or failed.
        for (Node_Z* x : {(Node_Z*)a, (Node_Z*)b, (Node_Z*)n}) EXPECT_EQ(x->GetFlags() & NODE_ZONE_MARK, 0u);
        w->Update(0.0f);
        // Break the rings so that the nodes can go.
        for (Node_Z* x : {(Node_Z*)a, (Node_Z*)b, (Node_Z*)n}) {
            x->GetHeadSon() = Node_ZHdl();
            x->GetNextBrother() = Node_ZHdl();
        }
    }
}

// Loading the father-loop records gives nodes whose father links form a ring outside any root. The
// world is refused with an empty node list and no root, yet Update and GetAllNodes still return.
TEST(World_Z, NodesThatFatherEachOtherOutsideAnyRootRefuseTheWorld)
{
    SceneTestEnv env;
    std::vector<BaseObject_ZHdl> loaded = LoadRecords(env, MakeFatherLoopWorld());
    World_ZHdl w = loaded.back();
    ASSERT_TRUE(w.IsValid());
    EXPECT_TRUE(env.Said("do not form a tree"));
    EXPECT_TRUE(env.Said("the world is refused"));
    EXPECT_EQ(w->GetNodeList().GetSize(), 0);
    EXPECT_FALSE(w->GetRoot().IsValid());
    w->Update(1.0f / 60.0f);
    w->GetAllNodes();

    // The walks up the father links end all the same.
    Node_ZHdl a = loaded[0], b = loaded[1];
    // loaded[0] and loaded[1] are the two nodes in the ring; LightningChanged reports the loop,
    // and GetRoot from b finds no root.
    a->LightningChanged();
    EXPECT_TRUE(env.Said("father links loop"));
    EXPECT_FALSE(b->GetRoot().IsValid());
    // Changed on a node in the ring is called too, and it returns.
    a->Changed();
    a->GetFather() = Node_ZHdl();   // break the ring so that the nodes can go
    b->GetFather() = Node_ZHdl();
}

// The first IsRemovedNode call on the path answers 0, yet it leaves the path without a father and
// moves its son up under the root. The next listing drops the path, but GetNodeByName still finds
// it. IsRemovedNode then answers 1 for it and for the root, with one node in the removed list.
TEST(World_Z, RemovedNodesLeaveTheTreeButAreStillFoundByName)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl spline = env.NodeAt("CamPath", Vec3f(1.0f, 0.0f, 0.0f), w->GetRoot());
    Node_ZHdl son = env.NodeAt("CamSon", Vec3f(0.0f, 1.0f, 0.0f), spline);
    w->GetAllNodes();
    // Three nodes: the root, the path and its son.
    EXPECT_EQ(w->GetNodeList().GetSize(), 3);

    EXPECT_EQ(w->IsRemovedNode(spline), 0);
    EXPECT_FALSE(spline->GetFather().IsValid());
    EXPECT_EQ((Node_Z*)son->GetFather(), (Node_Z*)w->GetRoot());
    w->GetAllNodes();
    // Two nodes after the path is dropped: the root and the son.
    EXPECT_EQ(w->GetNodeList().GetSize(), 2);
    EXPECT_EQ((Node_Z*)w->GetNodeByName(Name_Z("CamPath")), (Node_Z*)spline);
    EXPECT_EQ(w->IsRemovedNode(spline), 1);
    EXPECT_EQ(w->GetRemovedNodes().GetSize(), 1);
    EXPECT_EQ(w->IsRemovedNode(w->GetRoot()), 1);
    EXPECT_FALSE(w->GetNodeByName(Name_Z("Nobody")).IsValid());
}

// GetNodesByObjectType clears the array it is given before filling it. Asking for a kind that no
// listed object has returns 0 and leaves the array empty, even though it held the mesh node
// before. The node whose object is of that kind is later the single entry ReinitOmnis lists.
TEST(World_Z, NodesByObjectTypeAndTheOmniList)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl mesh = env.NodeAt("M", VEC3F_NULL, w->GetRoot());
    mesh->SetObject(env.NewObjectOfKind("MeshObj", 6));
    w->GetAllNodes();
    NodeArray_Z out;
    out.Add(mesh);
    EXPECT_EQ(w->GetNodesByObjectType(out, 17), 0);
    EXPECT_EQ(out.GetSize(), 0);
    Node_ZHdl lamp = env.NodeAt("L", VEC3F_NULL, w->GetRoot());
    lamp->SetObject(env.NewObjectOfKind("Bulb", 17));
    w->GetAllNodes();
    w->ReinitOmnis();
    ASSERT_EQ(w->GetOmniList().GetSize(), 1);
    EXPECT_EQ((Node_Z*)w->GetOmniList()[0], (Node_Z*)lamp);
}

// Only a node marked changed has its object updated: the first Update counts one, and the second,
// with nothing marked since, leaves m_Updates at 1.
TEST(World_Z, UpdateOfAnUnchangedTreeTouchesNoNode)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl n = env.NodeAt("N", VEC3F_NULL, w->GetRoot());
    TestObject_ZHdl o = env.NewObjectOfKind("O", 6);
    n->SetObject(o);
    n->Changed(NODE_OBJECT_CHANGED);
    w->Update(0.0f);
    EXPECT_EQ(o->m_Updates, 1);
    w->Update(0.0f);
    EXPECT_EQ(o->m_Updates, 1);
}

// Every node starts with the light Other, and Update hands nothing down until a lighting change is
// flagged. LightningChanged on Deep marks the root. The next Update clears the mark and gives the
// default light to root, A and Lit, while Under and Deep, below Lit whose object is Lamp, get
// Lamp.
TEST(World_Z, DefaultLightGoesToEveryNodeButThoseUnderASubtreeLight)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_Z* root = w->GetRoot();
    Node_ZHdl a = env.NodeAt("A", VEC3F_NULL, root);
    Node_ZHdl lit = env.NodeAt("Lit", VEC3F_NULL, root);
    Node_ZHdl under = env.NodeAt("Under", VEC3F_NULL, lit);
    Node_ZHdl deep = env.NodeAt("Deep", VEC3F_NULL, under);
    Light_ZHdl lamp = env.New<Light_ZHdl>("Light", "Lamp");
    lit->SetObject(Object_ZHdl(lamp));
    Light_ZHdl other = env.New<Light_ZHdl>("Light", "Other");
    for (Node_Z* n : {root, (Node_Z*)a, (Node_Z*)lit, (Node_Z*)under, (Node_Z*)deep}) n->SetLight(other);

    w->Update(0.0f);   // no lighting change yet: nothing handed down
    EXPECT_EQ((Light_Z*)a->GetLight(), (Light_Z*)other);
    deep->LightningChanged();
    EXPECT_TRUE(root->GetFlags() & NODE_LIGHTING_CHANGED);
    w->Update(0.0f);
    EXPECT_FALSE(root->GetFlags() & NODE_LIGHTING_CHANGED);
    Light_Z* def = gData.m_pSystemDatas->GetDefaultLight();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetName(), Name_Z("DefaultLight"));
    // The default light is named DefaultLight and is black.
    ExpectVec(def->GetColor(), 0.0f, 0.0f, 0.0f);
    for (Node_Z* n : {root, (Node_Z*)a, (Node_Z*)lit}) EXPECT_EQ((Light_Z*)n->GetLight(), def);
    for (Node_Z* n : {(Node_Z*)under, (Node_Z*)deep}) EXPECT_EQ((Light_Z*)n->GetLight(), (Light_Z*)lamp);
}

// ---------------------------------------------------------------- collectables

TEST(World_Z, CollectablesComeBackAfterTheirDelayAndFreedSlotsAreReused)
{
    // Four item nodes each have their data hidden. The pushes fill slots 0, 1 and 2 with delays 5,
    // 1 and 5. Two pops of 0.6 add up to 1.2, past the second item's delay of 1, so only it
    // returns and its slot frees. The fourth hit then reuses slot 1 rather than adding a fourth
    // slot, and RestoreCollectable unhides everything.
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    std::vector<Node_ZHdl> nodes;
    std::vector<TestData_ZHdl> datas;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(env.NodeAt("Item", VEC3F_NULL, w->GetRoot()));
        datas.push_back(env.New<TestData_ZHdl>("TestData", "ItemData"));
        nodes.back()->SetObjectDatas(datas.back());
        datas.back()->HideObject(i);
    }
    ColLineResult_Z hits[4] = {Hit(nodes[0], 0x10, 0), Hit(nodes[1], 0x4000, 1), Hit(nodes[2], 0x10, 2),
                               Hit(nodes[3], 0x4010, 3)};
    w->PushCollectable(hits[0], 5.0f);
    w->PushCollectable(hits[1], 1.0f);
    w->PushCollectable(hits[2], 5.0f);
    EXPECT_EQ(w->GetNbCollected(), 3);
    // 0.6 is below every delay, so nothing returns yet.
    w->PopCollectable(0.6f);
    EXPECT_EQ(w->GetNbCollected(), 3);
    w->PopCollectable(0.6f);   // 1.2 > 1.0: the second comes back
    EXPECT_EQ(w->GetNbCollected(), 2);
    EXPECT_FALSE(w->IsCollectableSlotUsed(1));
    // The returned item's data loses both the hidden flag and the hide lock, while the first item
    // stays hidden.
    EXPECT_FALSE(datas[1]->IsFlag(DATAFLAG_HIDDEN | DATAFLAG_HIDE_LOCK));
    EXPECT_TRUE(datas[0]->IsFlag(DATAFLAG_HIDDEN));

    w->PushCollectable(hits[3], 5.0f);
    EXPECT_TRUE(w->IsCollectableSlotUsed(1));
    // The reused slot now holds the fourth hit, whose element is 3.
    EXPECT_EQ(w->GetCollectable(1).m_Element, 3);
    EXPECT_EQ(w->GetNbCollectableSlots(), 3);

    w->RestoreCollectable();
    EXPECT_EQ(w->GetNbCollected(), 0);
    for (TestData_ZHdl& d : datas) EXPECT_FALSE(d->IsFlag(DATAFLAG_HIDDEN));
}

// An item returns only once the time summed over pops exceeds its delay: 1 + 1 does not pass 2,
// but 1 + 1 + 1 does. A delay of 0 never brings it back by time. Reset empties the collected list
// in every case.
TEST(World_Z, CollectableDelays)
{
    struct Case { const char* name; float delay; std::vector<float> pops; bool back; };
    const Case cases[] = {
        {"delay 2: two pops of 1 leave it collected", 2.0f, {1.0f, 1.0f}, false},
        {"delay 2: a third pop brings it back", 2.0f, {1.0f, 1.0f, 1.0f}, true},
        {"delay 0 never comes back by time", 0.0f, {100.0f, 1000.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestEnv env;
        World_ZHdl w = env.NewWorld();
        Node_ZHdl n = env.NodeAt("Item", VEC3F_NULL, w->GetRoot());
        n->SetObjectDatas(env.New<TestData_ZHdl>("TestData", "D"));
        ColLineResult_Z hit = Hit(n, 0x10, -1);
        w->PushCollectable(hit, c.delay);
        for (float dt : c.pops) w->PopCollectable(dt);
        EXPECT_EQ(w->GetNbCollected(), c.back ? 0 : 1);
        w->Reset();
        EXPECT_EQ(w->GetNbCollected(), 0);
    }
}

// None of these hits records a collectable or takes a slot. The locked node's data carries
// DATAFLAG_NOT_COLLECTABLE and is tried with two flag values; the plain node has no data, and the
// last hit has no node at all.
TEST(World_Z, HitsThatAreNoCollectablesAreNotRecorded)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl plain = env.NodeAt("Plain", VEC3F_NULL, w->GetRoot());   // no object data
    Node_ZHdl locked = env.NodeAt("Locked", VEC3F_NULL, w->GetRoot());
    TestData_ZHdl d = env.New<TestData_ZHdl>("TestData", "D");
    d->EnableFlag(DATAFLAG_NOT_COLLECTABLE);
    locked->SetObjectDatas(d);
    ColLineResult_Z hits[] = {Hit(locked, 0x8, 0), Hit(locked, 0x10, 0), Hit(plain, 0x10, 0), Hit(nullptr, 0x10, 0)};
    for (ColLineResult_Z& h : hits) w->PushCollectable(h, 1.0f);
    EXPECT_EQ(w->GetNbCollected(), 0);
    EXPECT_EQ(w->GetNbCollectableSlots(), 0);
}

// The node is removed and collected while still in the collected list; the next pop, past its
// delay, still empties the list although the node's handle is no longer valid.
TEST(World_Z, ACollectableWhoseNodeWentIsDroppedSafely)
{
    SceneTestEnv env;
    World_ZHdl w = env.NewWorld();
    Node_ZHdl n = env.NodeAt("Item", VEC3F_NULL, w->GetRoot());
    n->SetObjectDatas(env.New<TestData_ZHdl>("TestData", "D"));
    ColLineResult_Z hit = Hit(n, 0x10, 0);
    w->PushCollectable(hit, 1.0f);
    n->Remove(1);
    gData.m_pClassManager->CheckHandles();   // the node is not reachable any more
    EXPECT_FALSE(n.IsValid());
    w->PopCollectable(2.0f);
    EXPECT_EQ(w->GetNbCollected(), 0);
}

// ---------------------------------------------------------------- the sample world

TEST(World_Z, SampleWorldLoadsWithItsTreeGridsAndLights)
{
    // The sample records load into the world Town with id 0 and exactly the tree TreeText prints.
    // The test then checks the grids, the light hand-down after the first update and the moved
    // lamp's new cells. It also checks the trigger's node parameter and the graphs and cull mask
    // the world names.
    SceneTestEnv env;
    std::vector<BaseObject_ZHdl> loaded = LoadRecords(env, MakeSampleWorld());
    World_ZHdl w(loaded.back());
    ASSERT_TRUE(w.IsValid());
    EXPECT_FALSE(w->IsLoadFailed()) << env.console.Text();
    EXPECT_EQ(w->GetWorldId(), 0);
    EXPECT_EQ(w->GetName(), Name_Z("Town"));

    std::string tree;
    TreeText(w->GetRoot(), 0, tree);
    EXPECT_EQ(tree, "SampleRoot\n  SampleSun\n  SampleLamp\n  SampleTrigger\n    SampleMarker\n  SamplePath\n"
                    "  SampleGraphPoint\n  SampleHidden\n  SampleSlab\n  SampleCrate\n  SampleDog\n"
                    "  SampleSlope\n  SampleWall\n  Plot1\n  Start_Base\n  SamplePlatform\n    SampleSprites\n  SampleHillFogNode\n"
                    "    SampleHillSun\n      SampleHill\n  SampleFountain\n  SampleBreakable\n  SampleOther\n  SampleBag\n"
                    "  Pos_Mirabine\n  Pos_POMMET_Mirabine\n  Town\n  HubVolume1\n  HubVolume2\n  HubTrunk\n    HubTrunkCamPath\n  HubWall\n"
                    "    HubWallRoute\n  HubFloor\n");
    // Every listed node carries the world's id 0.
    for (Node_ZHdl& n : w->GetNodeList()) EXPECT_EQ(n->GetWorldId(), 0);

    Node_ZHdl lamp = w->GetNodeByName(Name_Z("SampleLamp"));
    ASSERT_TRUE(lamp.IsValid());
    EXPECT_EQ(lamp->GetObject()->GetGeometryType(), OBJECT_OMNI);
    // The lamp is the only omni, so the omni list has one entry.
    EXPECT_EQ(w->GetOmniList().GetSize(), 1);
    Node_ZHdl trigger = w->GetNodeByName(Name_Z("SampleTrigger"));
    ExpectVec(w->GetNodeByName(Name_Z("SampleMarker"))->GetWorldTranslation(), -2.0f, 0.0f, 0.0f);

    // The grids as written: the lamp in the omni grid only, the trigger, the slab, the crate, the
    // slope and the wall in display and collision; the sun, the path, the hidden mesh and the
    // dog in the display grid only (the graph point, of radius 0, covers no cell; the plot and
    // the start base have no object); the platform on the path, the sprites riding it and the breakable object in the display grid only; the
    // hill in both, the fountain in the display grid only (both behind the first camera); the
    // other character and the searchable bag in the display grid only; the hub's two teleport
    // volumes, its wall and its trunk in both (Mirabine's places and the
    // volumes' destination node have no object, the wall's route point no radius); the hub's
    // floor round the wall in the collision grid only (it is never drawn).
    EXPECT_EQ(w->GetOmniGrid().SetZone(Vec2f(-8.0f, -8.0f), Vec2f(8.0f, 8.0f)), 1);
    // SetZone answers how many nodes the zone gathers, and GetZoneNode reads them by index; over
    // the whole area the omni grid holds the lamp alone.
    EXPECT_EQ(w->GetOmniGrid().GetZoneNode(0), (Node_Z*)lamp);
    // Counting the list above gives twenty display entries (five shared, four display-only, then
    // the platform, sprites, breakable, hill, fountain, other, bag and four hub nodes) and eleven
    // collision entries.
    EXPECT_EQ(w->GetDisplayGrid().SetZone(Vec2f(-8.0f, -8.0f), Vec2f(8.0f, 8.0f)), 20);
    EXPECT_EQ(w->GetCollisionGrid().SetZone(Vec2f(-8.0f, -8.0f), Vec2f(8.0f, 8.0f)), 11);
    // Beside the crate's cells: the trigger, the slab and the hub's trunk, whose cell it shares.
    EXPECT_EQ(w->GetCollisionGrid().SetZone(Vec2f(-7.9f, -1.0f), Vec2f(-4.1f, 1.0f)), 3);
    // The trigger may be any of the three gathered entries, so each one is checked.
    bool trigged = false;
    for (s32 i = 0; i < 3; ++i) trigged |= w->GetCollisionGrid().GetZoneNode(i) == (Node_Z*)trigger;
    EXPECT_TRUE(trigged);

    // The first update hands the default light down; the sun node lights nothing below it,
    // the hill's light node lights the hill under it.
    w->Update(1.0f / 60.0f);
    // Only SampleHill, the son of the node whose object is a light, gets that light; every other
    // listed node gets the default light.
    Light_Z* def = gData.m_pSystemDatas->GetDefaultLight();
    Node_ZHdl hillSun = w->GetNodeByName(Name_Z("SampleHillSun"));
    ASSERT_TRUE(hillSun.IsValid());
    for (Node_ZHdl& n : w->GetNodeList())
        EXPECT_EQ((Light_Z*)n->GetLight(),
                  n->GetName() == Name_Z("SampleHill") ? (Light_Z*)hillSun->GetObject().GetPtr() : def);

    // Moving the lamp re-files it from the entries the file gave it.
    lamp->SetTranslation(Vec3f(-6.0f, 1.0f, -6.0f));
    // Changed marks the moved lamp for the next Update. Afterwards a zone on the positive-x side
    // finds nothing, and a zone around (-6, -6) finds the lamp.
    lamp->Changed();
    w->Update(1.0f / 60.0f);
    EXPECT_EQ(w->GetOmniGrid().SetZone(Vec2f(0.5f, -7.5f), Vec2f(7.5f, 3.5f)), 0);
    EXPECT_EQ(w->GetOmniGrid().SetZone(Vec2f(-7.5f, -7.5f), Vec2f(-4.5f, -4.5f)), 1);
    // The move leaves the lamp's bounding-sphere radius at 4.
    EXPECT_FLOAT_EQ(lamp->GetObject()->GetBSphere().m_Radius, 4.0f);

    // The volume's node parameter resolved to the marker.
    CollisionVol_Z* vol = dynamic_cast<CollisionVol_Z*>((Object_Z*)trigger->GetObject());
    // The trigger's object is a CollisionVol_Z, and its first node parameter now points at the
    // SampleMarker node.
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(vol->GetNodeParam(0)->GetName(), Name_Z("SampleMarker"));

    // The path objects the world names.
    ASSERT_EQ(w->GetNbGraphs(), 2);
    EXPECT_EQ(w->GetIndGraph(0)->GetName(), Name_Z("SampleGraph"));
    EXPECT_EQ(w->GetIndGraph(1)->GetName(), Name_Z("HubWallGraph"));
    ASSERT_EQ(w->GetNbCullMasks(), 1);
    EXPECT_EQ(w->GetCullMask(0)->GetName(), Name_Z("SampleCullMask"));
}

// A world that names a GameObj adds it to the system data's external objects while the world is
// registered. Removing the world invalidates the test's handle and takes that count back to 0.
TEST(World_Z, GameObjectJoinsTheSystemDataWhileTheWorldLives)
{
    SceneTestEnv env;
    GameObj_ZHdl objs = env.New<GameObj_ZHdl>("GameObj", "Objs");
    WorldRecord rec = EmptyWorld();
    rec.gameObj = "Objs";
    World_ZHdl w = LoadWorld(env, "WithObjs", rec);
    EXPECT_TRUE(w->GetGameObj().IsValid());
    EXPECT_EQ(gData.m_pSystemDatas->GetNbExtGameObj(), 1);
    gData.m_pWorldManager->RemoveWorld(w);
    EXPECT_FALSE(w.IsValid());
    EXPECT_EQ(gData.m_pSystemDatas->GetNbExtGameObj(), 0);
}
