// RVLDrawStringROMFont_Z: text in the console's system font (the disc and remote error
// screens), drawn at once as one textured quad per character. Owner: the renderer's Init
// creates it and calls Init, Shut deletes it. The font buffer comes from the main heap,
// aligned to 32; without a font (no sheet for the console's encoding) nothing is drawn.
#pragma once
#include "Types.h"
#include "Core/Math_Z.h"
#include "Core/MemoryManager_Z.h"

class RVLRenderer_Z;
struct OSFontHeader;

class RVLDrawStringROMFont_Z : public HeapObject_Z {
public:
                    RVLDrawStringROMFont_Z(RVLRenderer_Z* renderer);
                    ~RVLDrawStringROMFont_Z();
    // Frees a previous font, then loads the font of the console's encoding. NOTE: a font the
    // console cannot give is freed again and reported: the drawer then draws nothing.
    void            Init();
    long            DrawString(long x, long y, const char* text);   // the total advance; 0 without font
    Vec2f           GetStringSize(const char* text) const;          // (0, 0) without font
    void            SetColor(u8 r, u8 g, u8 b)      { m_Color[0] = r; m_Color[1] = g; m_Color[2] = b; }
    void            SetScale(f32 s)                 { m_fScale = s; }
    const u8*       GetColor() const                { return m_Color; }
    bool            HasFont() const                 { return m_pFont != nullptr; }

private:
    u8              m_Color[3] = {255, 255, 255};
    f32             m_fScale = 1.0f;
    RVLRenderer_Z*  m_pRenderer;
    OSFontHeader*   m_pFont = nullptr;
};
