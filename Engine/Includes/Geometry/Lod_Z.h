// Lod_Z: a level-of-detail object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// The level list is here already because the games choose a node's agent by the first level.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/Object_Z.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(Lod_Z)

class Lod_Z : public Object_Z {
    REGISTRY_CLASS_Z(Lod_Z, Object_Z)
public:
                    Lod_Z();
                    ~Lod_Z() override;
    void            Load(void** ppData) override;
    int             MarkHandles() override;

    s32             GetNbLevels() const             { return m_Levels.GetSize(); }
    Object_Z*       GetLevelObject(s32 i) const     { return i >= 0 && i < m_Levels.GetSize() ? (Object_Z*)m_Levels[i] : nullptr; }
    void            AddLevel(const Object_ZHdl& object) { m_Levels.Add(object); }

protected:
    DynArray_Z<Object_ZHdl, 4, 1, 0> m_Levels;     // the object of each level, finest first
};
