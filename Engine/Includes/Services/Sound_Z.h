// Sound_Z: a sound resource.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(Sound_Z)

class Sound_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Sound_Z, ResourceObject_Z)
public:
                    Sound_Z();
    void            Load(void** ppData) override;

    // Flags word: 0x2 stops with a fade-out, 0x4 plays in mode 0, 0x20 has a lip-sync link.
    enum : u32 { FLAG_FADE_OUT = 0x2, FLAG_MODE_0 = 0x4, FLAG_LIPSYNC = 0x20 };
    u32             GetFlags() const                { return m_nSoundFlags; }
    void            SetFlags(u32 flags)             { m_nSoundFlags = flags; }

protected:
    u32             m_nSoundFlags = 0;             // not read from the record yet
};
