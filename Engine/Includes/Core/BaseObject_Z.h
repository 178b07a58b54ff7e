// BaseObject_Z: root of every engine object: its name id and its own handle, and the
// six virtual operations by which the class registry creates, loads, links,
// initialises, marks and destroys objects. Objects are created only through
// ClassManager_Z::NewObject and deleted only through the handle table; never copy one,
// never delete one directly. Allocated in the main heap (HeapObject_Z).
#pragma once
#include <type_traits>
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"
#include "Core/BaseObject_ZHdl.h"

class ABC_Agent;

// Registry macro: opens the body of every class that the registry creates or names,
// with the class itself and its C++ parent. It gives the class its factory
// Class::NewObject() (new in the main heap, null when out of memory; instantiated only
// for classes registered with a factory) and lets ClassManager_Z::Register check, at
// compile time, that the class did not forget its own line.
#define REGISTRY_CLASS_Z(Class, Parent)                                         \
public:                                                                         \
    typedef Class  RegistryClass_Z;                                             \
    typedef Parent RegistryParent_Z;                                            \
    static constexpr const char* GetClassText_Z() { return #Class; }            \
    template <class Self_Z = Class> static BaseObject_Z* NewObject()            \
    { return new Self_Z; }                                                      \
private:

// The parameter of a message sent without one (also what movers send with collisions).
constexpr f32 MSG_NO_PARAM = -1612.0f;

class BaseObject_Z : public HeapObject_Z {
    REGISTRY_CLASS_Z(BaseObject_Z, HeapObject_Z)
public:
                            BaseObject_Z();                     // name 0, own handle null
                            BaseObject_Z(const BaseObject_Z&) = delete;
    BaseObject_Z&           operator=(const BaseObject_Z&) = delete;

    virtual                 ~BaseObject_Z();                    // releases the own handle
    virtual void            Load(void** ppData);                // reads the 4-byte name id
    virtual void            EndLoad();                          // resolves links (after a whole big file)
    virtual void            AfterEndLoad();                     // after every object's EndLoad
    virtual void            Init();                             // at creation, before Load
    // 0 when already marked in this pass, else marks and returns 1. Overrides call the
    // base first and mark what they hold (their MarkHandles()) only when it returned 1.
    virtual int             MarkHandles();

    Name_Z&                 GetName()                           { return m_Name; }
    const Name_Z&           GetName() const                     { return m_Name; }
    const BaseObject_ZHdl&  GetHandle() const                   { return m_Handle; }
    // update != 0 also renames the handle record (GetHandleName, GetResourceObject).
    void                    SetName(const Name_Z& name, char update);

    // Messages to an agent (the agent runtime): now, with this object's handle as the
    // sender; or once the script clock has advanced by delay, without a sender. The
    // parameter -1612.0 (MSG_NO_PARAM) means none.
    void                    Send(int id, ABC_Agent* receiver, float parameter);
    void                    SendTimed(int id, ABC_Agent* receiver, float delay, float parameter);
    // The same to the agent behind a handle (none when it is null or no agent), for the
    // senders below the agent runtime, which know agents only by their handles.
    void                    SendTo(int id, const BaseObject_ZHdl& receiver, float parameter);
    void                    SendTimedTo(int id, const BaseObject_ZHdl& receiver, float delay, float parameter);

protected:
    Name_Z                  m_Name;
    BaseObject_ZHdl         m_Handle;     // not counted as a reference

    friend class HandleManager_Z;
};
