#include "Core/ClassManager_Z.h"
#include "Core/BaseObject_Z.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

int gDestroyed = 0;

HANDLE_CLASS_Z(HmProbe_Z)
class HmProbe_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(HmProbe_Z, BaseObject_Z)
public:
    ~HmProbe_Z() override { ++gDestroyed; }
};

// Holds one handle and marks it, as every class holding handles must.
HANDLE_CLASS_Z(Holder_Z)
class Holder_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Holder_Z, BaseObject_Z)
public:
    ~Holder_Z() override { ++gDestroyed; }
    int MarkHandles() override
    {
        if (!BaseObject_Z::MarkHandles()) return 0;
        if (BaseObject_Z* held = m_Held) held->MarkHandles();
        return 1;
    }
    HmProbe_ZHdl m_Held;
};

// Holds a handle but does not mark it.
class Forgetful_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Forgetful_Z, BaseObject_Z)
public:
    BaseObject_ZHdl m_Held;
};

// Its destructor creates an object that nothing reaches.
class Spawner_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Spawner_Z, BaseObject_Z)
public:
    ~Spawner_Z() override { gData.m_pClassManager->NewObject("Probe"); }
};

std::vector<BaseObject_Z*> gRoots;
void MarkRoots() { for (BaseObject_Z* o : gRoots) o->MarkHandles(); }

class HandleEnv : public TestEngine<> {
public:
    HandleEnv() : TestEngine({.classes = false})
    {
        gDestroyed = 0;
        gRoots.clear();
        Manager().Register<HmProbe_Z>("Probe", "BaseObject");
        Manager().Register<Holder_Z>("Holder", "BaseObject");
        Manager().Register<Forgetful_Z>("Forgetful", "BaseObject");
        Manager().Register<Spawner_Z>("Spawner", "BaseObject");
    }
    ~HandleEnv() { gRoots.clear(); }
};

} // namespace

TEST(HandleManager_Z, FirstHandleIsIndexZeroGenerationOneAndNullIsNeverValid)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl null;
    EXPECT_FALSE(null.IsValid());
    EXPECT_EQ(null.GetPtr(), nullptr);
    EXPECT_FALSE(cm.IsValidValue(0));

    BaseObject_ZHdl h = cm.NewObject("Probe");
    EXPECT_EQ(h.GetValue(), 0x01000000u);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(cm.GetCount(h), 1);
}

TEST(HandleManager_Z, ObjectIsDeletedWhenItsLastOutsideHandleGoes)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();

    cm.NewObject("Probe");                      // returned handle dropped at once
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(cm.GetNbLiveObjects(), 0);

    BaseObject_ZHdl holder = cm.NewObject("Holder");
    Holder_Z* h = (Holder_Z*)(BaseObject_Z*)holder;
    h->m_Held = cm.NewObject("Probe");         // member copy, temporary dropped: count 1
    EXPECT_EQ(cm.GetCount(h->m_Held), 1);
    {
        BaseObject_ZHdl copy = h->m_Held;
        BaseObject_ZHdl assigned;
        assigned = copy;
        EXPECT_EQ(cm.GetCount(h->m_Held), 3);
    }
    EXPECT_EQ(cm.GetCount(h->m_Held), 1);
    EXPECT_EQ(gDestroyed, 1);
    h->m_Held = 0;                              // resetting the member deletes it
    EXPECT_EQ(gDestroyed, 2);
}

TEST(HandleManager_Z, FreedRecordIsReusedLastFreedFirstWithANewGeneration)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    std::vector<BaseObject_ZHdl> live;
    for (int i = 0; i < 4; ++i) live.push_back(cm.NewObject("Probe"));

    BaseObject_ZHdl stale = live[3];
    cm.DeleteHandle(live[3], 1);                // others still hold it
    cm.DeleteHandle(live[1], 1);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(stale.GetPtr(), nullptr);
    EXPECT_EQ(cm.GetCount(stale), 0);

    BaseObject_ZHdl a = cm.NewObject("Probe");
    BaseObject_ZHdl b = cm.NewObject("Probe");
    EXPECT_EQ(a.GetValue(), 0x02000001u);
    EXPECT_EQ(b.GetValue(), 0x02000003u);
    EXPECT_FALSE(stale.IsValid());              // same index, older generation
    EXPECT_EQ(cm.GetCount(b), 1);               // the stale copies never touched the new record
}

TEST(HandleManager_Z, GenerationComesRoundAfter255DeletionsAndSkipsZero)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    u32 first = cm.NewObject("Probe").GetValue();     // deleted at once
    EXPECT_EQ(first, 0x01000000u);
    EXPECT_FALSE(cm.IsValidValue(first));
    u32 last = 0;
    for (int i = 0; i < 254; ++i) last = cm.NewObject("Probe").GetValue();
    EXPECT_EQ(last, 0xFF000000u);               // generation 255 after 254 deletions
    EXPECT_TRUE(cm.IsValidValue(first));        // the 255th deletion: 255 -> 0 -> 1
    EXPECT_EQ(cm.NewObject("Probe").GetValue(), first);
}

TEST(HandleManager_Z, TableGrowsBy512WhenTheNextObjectFindsItFull)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    EXPECT_EQ(cm.GetTableSize(), 16384);
    std::vector<BaseObject_ZHdl> live;
    live.reserve(16385);
    for (int i = 0; i < 16384; ++i) live.push_back(cm.NewObject("Probe"));
    EXPECT_EQ(cm.GetFreeCount(), 0);
    EXPECT_EQ(cm.GetTableSize(), 16384);

    live.push_back(cm.NewObject("Probe"));      // the 16,385th live object
    EXPECT_EQ(cm.GetTableSize(), 16896);
    EXPECT_EQ(live.back().GetValue(), 0x01000000u | 16384u);
    EXPECT_EQ(cm.GetFreeCount(), 511);
    EXPECT_TRUE(live[0].IsValid());             // records kept their objects across the move
    EXPECT_EQ(cm.NewObject("Probe").GetValue(), 0x01000000u | 16385u);
}

TEST(HandleManager_Z, ReservedRecordsComeOutInTheOrderGrowthWouldGiveThem)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    std::vector<BaseObject_ZHdl> live;
    live.reserve(17000);
    while (cm.GetFreeCount() > 4) live.push_back(cm.NewObject("Probe"));
    const u32 a = live[10].GetValue() & 0xFFFFFFu, b = live[20].GetValue() & 0xFFFFFFu;
    live[10] = BaseObject_ZHdl();               // freed last: handed out first
    live[20] = BaseObject_ZHdl();
    ASSERT_EQ(cm.GetFreeCount(), 6);
    EXPECT_TRUE(cm.ReserveRecords(6));          // enough already: nothing changes
    EXPECT_EQ(cm.GetTableSize(), 16384);

    EXPECT_TRUE(cm.ReserveRecords(600));        // 594 more: two steps of 512 at once
    EXPECT_EQ(cm.GetTableSize(), 16384 + 1024);
    EXPECT_EQ(cm.GetFreeCount(), 6 + 1024);
    std::vector<u32> order;
    for (int i = 0; i < 8; ++i) {
        live.push_back(cm.NewObject("Probe"));
        order.push_back(live.back().GetValue() & 0xFFFFFFu);
    }
    const std::vector<u32> expected = {b, a, 16380, 16381, 16382, 16383, 16384, 16385};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(live[0].IsValid());             // records kept their objects across the move
    EXPECT_EQ(cm.GetTableSize(), 16384 + 1024);
}

TEST(HandleManager_Z, PlainNumbersHoldAReferenceUntilGivenBack)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl h = cm.NewObject("Probe");
    u32 raw = cm.HandleToU32(h);
    EXPECT_EQ(raw, h.GetValue());
    EXPECT_EQ(cm.GetCount(h), 2);
    {
        BaseObject_ZHdl back = cm.U32ToHandle(raw);
        EXPECT_EQ(cm.GetCount(h), 3);
    }
    EXPECT_EQ(cm.GetCount(h), 2);
    h = BaseObject_ZHdl();                      // our handle goes; the plain number keeps it alive
    EXPECT_EQ(gDestroyed, 0);
    {
        BaseObject_ZHdl back = cm.U32ToHandle(raw);
        cm.AddCount(back, -1);                  // the number is given back; the handle is the last
    }
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(cm.HandleToU32(BaseObject_ZHdl()), 0u);
}

TEST(HandleManager_Z, MadeUpValueOfAFreeRecordChangesNothing)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    // Record 5 was never used: generation 1, so the value passes the validity test.
    BaseObject_ZHdl madeUp = cm.U32ToHandle(0x01000005u);
    EXPECT_EQ(madeUp.GetPtr(), nullptr);
    cm.DeleteHandle(madeUp, 0);
    cm.AddCount(madeUp, -1);
    EXPECT_EQ(cm.GetFreeCount(), 16384);        // the index was not pushed twice
    std::vector<BaseObject_ZHdl> live;
    for (int i = 0; i < 8; ++i) live.push_back(cm.NewObject("Probe"));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(live[i].GetValue() & 0xFFFFFFu, u32(i));
}

TEST(HandleManager_Z, CollectorDeletesWhatNoRootReachesWhateverItsCount)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    std::vector<BaseObject_ZHdl> copies(5, cm.NewObject("Probe"));   // count 5, no root
    BaseObject_ZHdl kept = cm.NewObject("Probe");
    gRoots.push_back(kept);
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_GAME_MANAGER, MarkRoots);

    EXPECT_EQ(cm.GetCount(copies[0]), 5);
    EXPECT_EQ(cm.CheckHandles(), 0);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_FALSE(copies[0].IsValid());          // the local copies are stale, not dangling
    EXPECT_TRUE(kept.IsValid());
    EXPECT_TRUE(cm.IsAutoDelete());
    copies.clear();
    EXPECT_EQ(cm.GetCount(kept), 1);
}

TEST(HandleManager_Z, HolderThatMarksItsHandleKeepsItAcrossCheckHandles)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl holder = cm.NewObject("Holder");
    BaseObject_ZHdl forgetful = cm.NewObject("Forgetful");
    ((Holder_Z*)(BaseObject_Z*)holder)->m_Held = cm.NewObject("Probe");
    ((Forgetful_Z*)(BaseObject_Z*)forgetful)->m_Held = cm.NewObject("Probe");

    gRoots = {holder, forgetful};
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_WORLDS, MarkRoots);

    cm.CheckHandles();
    Holder_Z* h = (Holder_Z*)(BaseObject_Z*)holder;
    Forgetful_Z* f = (Forgetful_Z*)(BaseObject_Z*)forgetful;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_NE((HmProbe_Z*)h->m_Held, nullptr);    // marked through its holder
    EXPECT_EQ(h->m_Held->GetHandle(), h->m_Held);
    EXPECT_FALSE(f->m_Held.IsValid());          // held but never marked: collected
    EXPECT_EQ(gDestroyed, 1);
}

TEST(HandleManager_Z, CollectorRepeatsUntilAPassDeletesNothing)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    static int cleanCalls;
    cleanCalls = 0;
    HandleManager_Z::SetCleanAllDatas([] { ++cleanCalls; });

    cm.CheckHandles();
    EXPECT_EQ(cleanCalls, 0);                   // nothing deleted: the renderer is not disturbed

    cm.NewObject("Holder");                     // deleted at once: count 0
    BaseObject_ZHdl spawner = cm.NewObject("Spawner");
    cm.CheckHandles();                          // pass 1 deletes the spawner, whose destructor
    EXPECT_EQ(cm.GetNbLiveObjects(), 0);        // makes a probe that pass 2 deletes
    EXPECT_EQ(gDestroyed, 2);
    EXPECT_EQ(cleanCalls, 1);                   // once per collection, not per pass
}

TEST(HandleManager_Z, MarkedObjectWhoseCountFallsToZeroInACollectionSurvivesIt)
{
    HandleEnv env;
    ClassManager_Z& cm = env.Manager();
    BaseObject_ZHdl forgetful = cm.NewObject("Forgetful");     // a local handle only: collected
    Forgetful_Z* f = (Forgetful_Z*)(BaseObject_Z*)forgetful;
    f->m_Held = cm.NewObject("Probe");
    BaseObject_Z* probe = f->m_Held;
    u32 probeValue = f->m_Held.GetValue();
    gRoots.push_back(probe);                    // a root reaches the probe, not its holder
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_SCRIPT_MANAGER, MarkRoots);

    cm.CheckHandles();
    EXPECT_FALSE(forgetful.IsValid());
    EXPECT_EQ(cm.GetPtr(probeValue), probe);    // its count fell to 0 while deletion was off
    EXPECT_EQ(cm.GetCount(probe->GetHandle()), 0);
    EXPECT_EQ(gDestroyed, 0);
    gRoots.clear();
    { BaseObject_ZHdl again = probe->GetHandle(); }   // the next fall to 0 deletes it
    EXPECT_EQ(gDestroyed, 1);
}

TEST(HandleManager_Z, RootsAreMarkedInTheOverviewOrder)
{
    HandleEnv env;
    static std::vector<int> order;
    order.clear();
    HandleRootMarker_Z markers[HANDLE_ROOT_COUNT] = {
        [] { order.push_back(0); }, [] { order.push_back(1); }, [] { order.push_back(2); },
        [] { order.push_back(3); }, [] { order.push_back(4); }, [] { order.push_back(5); },
        [] { order.push_back(6); }, [] { order.push_back(7); }, [] { order.push_back(8); },
        [] { order.push_back(9); }, [] { order.push_back(10); },
    };
    for (int r = HANDLE_ROOT_COUNT - 1; r >= 0; --r) HandleManager_Z::SetRootMarker(HandleRoot_Z(r), markers[r]);
    env.Manager().CheckHandles();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}
