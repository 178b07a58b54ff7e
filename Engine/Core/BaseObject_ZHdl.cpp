#include "Core/BaseObject_ZHdl.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

static inline HandleManager_Z* Manager() { return gData.m_pClassManager; }

BaseObject_ZHdl::BaseObject_ZHdl(const BaseObject_ZHdl& h) : m_Handle(h.m_Handle)
{
    if (HandleManager_Z* m = Manager()) m->AddCount(*this, 1);
}

BaseObject_ZHdl::~BaseObject_ZHdl()
{
    if (HandleManager_Z* m = Manager()) m->AddCount(*this, -1);
}

BaseObject_ZHdl& BaseObject_ZHdl::operator=(const BaseObject_ZHdl& h)
{
    HandleManager_Z* m = Manager();
    u32 value = h.m_Handle;     // h may die with the object released below
    if (m) {
        // Take the new reference first: releasing the old value may delete the object
        // that holds h. The counts come out as release-then-take.
        BaseObject_ZHdl keep(value, NoRef_Z{});
        m->AddCount(keep, 1);
        keep.m_Handle = 0;
        BaseObject_ZHdl old(m_Handle, NoRef_Z{});
        m_Handle = value;
        m->AddCount(old, -1);
        old.m_Handle = 0;
    } else {
        m_Handle = value;
    }
    return *this;
}

BaseObject_Z* BaseObject_ZHdl::GetPtr() const
{
    HandleManager_Z* m = Manager();
    return m ? m->GetPtr(m_Handle) : nullptr;
}
