// GameObj_Z: an object library ("GameObj"): a named list of ready-made objects (node trees
// with their geometry) loaded once from a big file and cloned into worlds on demand. The
// system data asks each loaded library in turn for an object by name.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"

#include "Agents/GameObj_ZHdl.h"

class GameObj_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(GameObj_Z, BaseObject_Z)
public:
    // NOTE: a record may list at most this many objects (each needs at least its class id).
    static constexpr u32 MAX_OBJECTS = 65536;

                    GameObj_Z();
                    ~GameObj_Z() override;
    // Name id, u32 n, then n nested objects (u32 class id, 0: none; else u32 name id and the
    // class's payload). A count the record cannot hold is refused with a message.
    void            Load(void** ppData) override;
    int             MarkHandles() override;

    BaseObject_ZHdl GetObjectByName(const Name_Z& name) const;   // first of that name; null
    s32             GetNbObjects() const            { return m_Objects.GetSize(); }
    BaseObject_ZHdl& GetObject(s32 i)               { return m_Objects[i]; }
    void            AddObject(const BaseObject_ZHdl& o) { m_Objects.Add(o); }

private:
    DynArray_Z<BaseObject_ZHdl, 8, 1, 0> m_Objects;
};
