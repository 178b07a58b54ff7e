/*
 * Exercises the points cache, a table of entries kept in a recency list and lent to point-data
 * clients one slot each. CacheEnv installs a cache in gData and makes the clients. Use follows the
 * client protocol: take a free entry when the client has no valid slot, then move that slot to the
 * front. The tests read a slot's entry at slot + 1. They check the fresh list order,
 * least-recently-used eviction, and that invalidating or destroying a client frees its entry.
 */
#include "Collision/PointsCache_Z.h"
#include "Geometry/PointsDatas_Z.h"
#include "Support/AnimTestEnv.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// A cache in gData and n point-data clients ("MeshData" instances).
struct CacheEnv {
    AnimTestEnv env;
    std::unique_ptr<PointsCache_Z> cache = std::make_unique<PointsCache_Z>();
    std::vector<PointsDatas_ZHdl> clients;

    explicit CacheEnv(int n)
    {
        gData.m_pPointsCache = cache.get();
        for (int i = 0; i < n; ++i)
            clients.push_back(env.New<PointsDatas_ZHdl>("MeshData", ("Client" + std::to_string(i)).c_str()));
    }
    // Clients are released first, while gData still points at the cache, because destroying a
    // client frees its entry, as the last test checks.
    ~CacheEnv()
    {
        clients.clear();
        gData.m_pPointsCache = nullptr;
    }
    // The client protocol: take a slot when it has none, then use it.
    u16 Use(int i)
    {
        PointsDatas_Z* d = clients[size_t(i)];
        if (d->GetCacheSlot() == PointsDatas_Z::NO_CACHE_SLOT || !d->IsCacheValid()) {
            // Releases the client's old entry, if it has one, before a new one is taken.
            d->InvalidCache();
            Object_ZHdl none;
            // The tag is the client's index: client 16 leaves tag 16 on its entry.
            d->SetCacheEntry(cache->GetFreeEntry(d, u16(i)), none);
        }
        cache->MoveToFront(d->GetCacheSlot());
        return d->GetCacheSlot();
    }
};

} // namespace

TEST(PointsCache_Z, StartsFreeInIndexOrder)
{
    PointsCache_Z cache;
    for (s32 i = 0; i < PointsCache_Z::NB_ENTRIES; ++i) {
        EXPECT_EQ(cache.GetEntry(i).m_Tag, PointsCache_Z::FREE_TAG);
        // Free entries are linked in index order, and each end of the list links to itself.
        EXPECT_EQ(cache.GetEntry(i).m_Prev, i ? i - 1 : 0);
        EXPECT_EQ(cache.GetEntry(i).m_Next, i < 17 ? i + 1 : 17);
    }
    EXPECT_EQ(cache.GetNbPointsPerSlot(), 1024u);
    // Slots are 1024 points apart, and slot 16 lies past the last one.
    EXPECT_EQ(cache.GetPoints(1) - cache.GetPoints(0), 1024);
    EXPECT_EQ(cache.GetPoints(16), nullptr);
}

TEST(PointsCache_Z, TheSeventeenthClientTakesTheFirstClientsSlot)
{
    CacheEnv c(17);
    std::vector<u16> slots;
    for (int i = 0; i < 16; ++i) slots.push_back(c.Use(i));
    EXPECT_EQ(slots.front(), 15);   // the least recently used entry is taken first
    const u16 first = slots[0];
    // All sixteen slots are taken, so the least recently used one, client 0's, is handed over and
    // client 0 loses it.
    EXPECT_EQ(c.Use(16), first);
    EXPECT_EQ(c.clients[0]->GetCacheSlot(), PointsDatas_Z::NO_CACHE_SLOT);
    EXPECT_EQ(c.cache->GetEntry(first + 1).m_Tag, 16);
    EXPECT_EQ(c.cache->GetEntry(first + 1).m_Owner.GetPtr(), (BaseObject_Z*)c.clients[16]);
}

TEST(PointsCache_Z, AClientMovedToTheFrontKeepsItsSlotLongest)
{
    CacheEnv c(32);
    for (int i = 0; i < 16; ++i) c.Use(i);
    const u16 kept = c.Use(0);              // client 0 is used again: the most recent
    for (int i = 16; i < 31; ++i) c.Use(i); // fifteen new clients take the other slots
    EXPECT_EQ(c.clients[0]->GetCacheSlot(), kept);
    EXPECT_EQ(c.Use(31), kept);             // the sixteenth takes it
    EXPECT_EQ(c.clients[0]->GetCacheSlot(), PointsDatas_Z::NO_CACHE_SLOT);
}

TEST(PointsCache_Z, InvalidCacheAndDestructionFreeTheEntry)
{
    CacheEnv c(2);
    c.clients[1]->InvalidCache();           // no slot: nothing changes
    for (s32 i = 0; i < PointsCache_Z::NB_ENTRIES; ++i) EXPECT_EQ(c.cache->GetEntry(i).m_Tag, PointsCache_Z::FREE_TAG);
    const u16 slot = c.Use(0);
    EXPECT_EQ(c.cache->GetEntry(slot + 1).m_Tag, 0);
    c.clients[0]->InvalidCache();
    EXPECT_EQ(c.cache->GetEntry(slot + 1).m_Tag, PointsCache_Z::FREE_TAG);
    EXPECT_EQ(c.clients[0]->GetCacheSlot(), PointsDatas_Z::NO_CACHE_SLOT);
    const u16 again = c.Use(1);
    PointsDatas_Z* raw = c.clients[1];
    c.clients[1] = PointsDatas_ZHdl();
    gData.m_pClassManager->DeleteHandle(raw->GetHandle(), 0);   // the cache's own reference aside
    // Deleting the client's handle frees the entry it held.
    EXPECT_EQ(c.cache->GetEntry(again + 1).m_Tag, PointsCache_Z::FREE_TAG);
}
