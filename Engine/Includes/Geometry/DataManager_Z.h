// DataManager_Z<T>: a named pool of T elements with a running time, base of the two
// particle managers.
// Least form: the name, the running time and the constant 2.0; the element pool comes with
// the particles.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include <cstdio>

template <class T>
class DataManager_Z : public HeapObject_Z {
public:
    explicit        DataManager_Z(const char* name)  { snprintf(m_szName, sizeof(m_szName), "%s", name ? name : ""); }
    virtual         ~DataManager_Z() {}
    virtual void    Update(f32 dt)                   { m_fTime += dt; }   // once a frame
    const char*     GetName() const                  { return m_szName; }

    char            m_szName[32];
    f32             m_fTime = 0.0f;                  // running time
    f32             m_fParam = 2.0f;
};
