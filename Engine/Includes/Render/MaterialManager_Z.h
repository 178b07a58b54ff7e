// MaterialManager_Z: the material animations of the program (gData.m_pMaterialManager): each
// registers itself once loaded; the manager advances them every unpaused frame, rewinds them
// on a world reset and finds them by name or by the material they drive. Its list holds no
// reference that keeps an animation alive: the collector prunes what nothing else reaches.
// Owner: ProgramInit creates it, CloseProgram deletes it; the list grows by 32 in the main
// heap. Main thread only.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Render/Material_Z.h"

class MaterialManager_Z : public HeapObject_Z {
public:
                    MaterialManager_Z();            // empty, not paused; the collector's root
    virtual         ~MaterialManager_Z();           // every handle released

    void            AddMaterialAnim(const MaterialAnim_ZHdl& anim);      // once; null ignored
    // out = the first registered animation of that name, else null.
    void            GetMaterialByName(const Name_Z& name, MaterialAnim_ZHdl& out) const;
    // The registered animation driving that material; a null handle when none does.
    MaterialAnim_ZHdl& GetMaterialAnimFromMaterial(const Material_ZHdl& material);
    void            Update(float dt);               // each animation, unless paused
    void            Reset();                        // each animation's Reset
    // Collector (after the roots that reach animations): keeps the entries marked so far and
    // drops the others, order kept.
    void            MarkHandles();
    s32             GetNbMaterialAnims() const      { return m_MaterialAnims.GetSize(); }
    MaterialAnim_ZHdl& GetMaterialAnim(s32 i)       { return m_MaterialAnims[i]; }

    u8              m_bPaused = 0;                  // 1: animations stop (ProgramPause)

private:
    DynArray_Z<MaterialAnim_ZHdl, 32> m_MaterialAnims;
    MaterialAnim_ZHdl m_Null;                       // what GetMaterialAnimFromMaterial gives for none
};
