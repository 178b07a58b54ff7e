// Test set-up of the animation and skeleton suites: the scene set-up (registry, matrix pool,
// worlds, system data) and an animation manager in gData; a helper that loads any reader
// (object or key-framer) from data-kit bytes inside bounds of their exact size.
#pragma once
#include "Support/SceneTestEnv.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/LoadBounds_Z.h"
#include "PayloadWriter.h"
#include <vector>

class AnimTestEnv : public SceneTestEnv {
public:
    AnimTestEnv() { gData.m_pAnimationManager = new AnimationManager_Z; }
    ~AnimTestEnv()
    {
        delete gData.m_pAnimationManager;
        gData.m_pAnimationManager = nullptr;
    }
    AnimationManager_Z& Anim() { return *gData.m_pAnimationManager; }
};

// What a load did: bytes read, whether the bounds failed, the reader's own answer.
struct LoadResult {
    size_t read = 0;
    bool failed = false;
    bool ok = true;
};

// Loads w into r (r.Load(void**) returning bool or void) inside bounds of w's size.
template <class R> LoadResult LoadBytes(R& r, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes = data;
    void* cursor = bytes.data();
    LoadResult out;
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    if constexpr (std::is_same_v<decltype(r.Load(&cursor)), bool>) out.ok = r.Load(&cursor);
    else r.Load(&cursor);
    out.failed = bounds.IsFailed();
    out.read = size_t((uint8_t*)cursor - bytes.data());
    return out;
}
template <class R> LoadResult LoadBytes(R& r, const PayloadWriter& w) { return LoadBytes(r, w.Data()); }
