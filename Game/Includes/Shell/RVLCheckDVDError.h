// RVLCheckDVDError: the watcher of disc errors met on other threads. Such a thread only
// records the error in the menu manager; this manipulator (update group 8, so also in pause)
// lets the main thread render the error screen until the thread records the end. Created by
// the menu manager through the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(RVLCheckDVDError)

class RVLCheckDVDError : public Manipulator_Z {
    REGISTRY_CLASS_Z(RVLCheckDVDError, Manipulator_Z)
public:
                    RVLCheckDVDError() = default;
                    ~RVLCheckDVDError() override;
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;
    void            Update(f32 dt) override;
};
