// HashTable_Z lookups by id against std::unordered_map on the same keys.
#include "BenchRatio.h"
#include "Core/HashTable_Z.h"
#include "Core/MathTools_Z.h"
#include <unordered_map>
#include <vector>

namespace {
// Builds 4,096 distinct random 32-bit keys once, shared by both benchmarks through K(). Each
// benchmark loads all of them into its own container outside the timed loop. It then times one
// lookup per iteration, stepping through the keys in insertion order and wrapping at the end. main
// pairs the two results so HashTable_Z is reported as a ratio over std::unordered_map.
struct Keys {
    std::vector<s32> present;
    Keys()
    {
        // A fixed seed, so every run draws the same keys.
        InitRandom(11);
        std::unordered_map<s32, int> seen;
        while ((int)present.size() < 4096) {
            // Name-id-like keys: 32 random bits.
            s32 k = (s32)((u32)Alea(0, 0xFFFF) << 16 | (u32)Alea(0, 0xFFFF));
            // emplace's second is false for a key already drawn, so repeated values are dropped
            // and the loop keeps drawing until 4,096 distinct keys exist.
            if (seen.emplace(k, 0).second) present.push_back(k);
        }
    }
};
const Keys& K() { static Keys k; return k; }

void BM_HashTable_Z_Search(benchmark::State& state)
{
    const Keys& keys = K();
    HashTable_Z table((s32)keys.present.size());
    BaseHashElem_Z* found = nullptr;
    for (s32 k : keys.present) table.Insert(new S32Hash_Z(k), found, 0);
    // One probe object is reused and only its key changes, so the timed loop allocates nothing.
    S32Hash_Z probe(0);
    size_t i = 0, n = keys.present.size();
    for (auto _ : state) {
        probe.m_nKey = keys.present[i];
        benchmark::DoNotOptimize(table.Search(&probe, found));
        benchmark::DoNotOptimize(found);
        if (++i == n) i = 0;
    }
}
void BM_UnorderedMap_Find(benchmark::State& state)
{
    const Keys& keys = K();
    std::unordered_map<s32, int> map;
    map.reserve(keys.present.size());
    for (size_t j = 0; j < keys.present.size(); ++j) map.emplace(keys.present[j], (int)j);
    size_t i = 0, n = keys.present.size();
    for (auto _ : state) {
        auto it = map.find(keys.present[i]);
        benchmark::DoNotOptimize(it);
        if (++i == n) i = 0;
    }
}
} // namespace

BENCHMARK(BM_HashTable_Z_Search);
BENCHMARK(BM_UnorderedMap_Find);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_HashTable_Z_Search", "BM_UnorderedMap_Find"}});
}
