// BaseObject_ZHdl: the counted handle of an engine object, one 32-bit value: an 8-bit
// generation above a 24-bit index into the handle table (0 is null). Copying, assigning
// and destroying a handle adjust the object's reference count through the class manager
// in gData.m_pClassManager; a stale handle resolves to null. Allocates nothing.
//
// Every engine class has its own handle class, declared with HANDLE_CLASS_Z(Class) before
// the class itself (it needs only a forward declaration), so two headers whose classes
// hold each other's handles can include each other:
//     HANDLE_CLASS_Z(Node_Z)          // declares class Node_Z and class Node_ZHdl
//     #include "Render/World_Z.h"     // includes that may come back here go after it
//     class Node_Z : public BaseObject_Z { ... World_ZHdl m_World; };
#pragma once
#include <cstddef>
#ifdef POMMET_CHECK_HANDLES
#include <typeinfo>
#endif
#include "Types.h"

class BaseObject_Z;
class HandleManager_Z;
class ClassManager_Z;

class BaseObject_ZHdl {
public:
                        BaseObject_ZHdl() = default;            // null
                        BaseObject_ZHdl(const BaseObject_ZHdl& h);  // takes a reference when valid
                        ~BaseObject_ZHdl();                     // releases it (nothing once the manager is gone)
    BaseObject_ZHdl&    operator=(const BaseObject_ZHdl& h);    // releases the old value, then takes the new one

                        operator BaseObject_Z*() const          { return GetPtr(); }
    BaseObject_Z*       GetPtr() const;                         // null when null or stale
    bool                IsValid() const                         { return GetPtr() != nullptr; }
    // Tests and null comparisons, unambiguous beside the typed handles' own pointer conversion.
    explicit            operator bool() const                   { return IsValid(); }
    bool                operator==(std::nullptr_t) const        { return !IsValid(); }
    bool                operator!=(std::nullptr_t) const        { return IsValid(); }

    u32                 GetValue() const                        { return m_Handle; }   // raw value (logs, ids)
    bool                operator==(const BaseObject_ZHdl& h) const { return m_Handle == h.m_Handle; }
    bool                operator!=(const BaseObject_ZHdl& h) const { return m_Handle != h.m_Handle; }

protected:
    struct NoRef_Z {};
                        BaseObject_ZHdl(u32 raw, NoRef_Z) : m_Handle(raw) {}   // stores without counting

    u32                 m_Handle = 0;

    friend class HandleManager_Z;
    friend class ClassManager_Z;
};

// The tag of a C++ class: an address told apart from every other class's, usable while
// the class is still incomplete. The registry keeps it beside each row registered with a type.
template <class T> inline constexpr char HandleTypeTag_Z = 0;

#ifdef POMMET_CHECK_HANDLES
// Test builds: the object behind a typed handle must be of the handle's class, by C++
// (isCxx); the registry's is-a (against the rows registered with that class's tag,
// when there are any) may name other bases, as the engine table does. A C++ mismatch sends
// the class names to stderr and aborts.
// Nothing is checked for a null or stale handle.
void CheckHandleType_Z(const BaseObject_ZHdl& h, const void* typeTag, bool isCxx, const char* typeName);
template <class T, class Base> bool IsHandleOfType_Z(Base* p) { return dynamic_cast<T*>(p) != nullptr; }
#endif

// Typed handle: the same single value; only the pointer it returns differs. Built from
// another handle, it checks the object's class in test builds only (POMMET_CHECK_HANDLES).
template <class T> class Hdl_Z : public BaseObject_ZHdl {
public:
                        Hdl_Z() = default;
                        Hdl_Z(int value) : BaseObject_ZHdl(u32(value), NoRef_Z{}) {}  // no reference: used with 0
                        Hdl_Z(const BaseObject_ZHdl& h) : BaseObject_ZHdl(h)    { CheckType(); }
                        Hdl_Z(const Hdl_Z& h) = default;
    Hdl_Z&              operator=(const Hdl_Z& h) = default;
    Hdl_Z&              operator=(const BaseObject_ZHdl& h)     { BaseObject_ZHdl::operator=(h); CheckType(); return *this; }

                        operator T*() const                     { return static_cast<T*>(GetPtr()); }
    T*                  operator->() const                      { return static_cast<T*>(GetPtr()); }

private:
    void                CheckType() const
    {
#ifdef POMMET_CHECK_HANDLES
        if (auto* p = GetPtr()) CheckHandleType_Z(*this, &HandleTypeTag_Z<T>, IsHandleOfType_Z<T>(p), typeid(T).name());
#endif
    }
};

#define HANDLE_CLASS_Z(Class)                                               \
    class Class;                                                            \
    class Class##Hdl : public Hdl_Z<Class> {                                \
    public:                                                                 \
        using Hdl_Z<Class>::Hdl_Z;                                          \
    };
