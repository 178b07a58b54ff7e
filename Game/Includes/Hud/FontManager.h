// FontManager: the glyphs of the HUD texts (created by the script manager's Init through the
// class registry). Each character code 0-254 (a Windows-1252 byte, unsigned) maps to the node
// of the system data named after it ("FONT_UA", "FONT_La", "FONT_0", "FONT_LE_GRAVE" ...) and
// the size of its mesh; a cache keeps ready clones of glyph nodes per code so that texts
// take nodes instead of cloning them. Code 255 and codes without a name have no glyph.
// The glyph nodes belong to the system data (loaded by "Script\Font\Font%02d.tsc"); cached
// clones to the cache; a clone handed out to the text that holds it. Main thread only.
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Render/Node_ZHdl.h"

class Mesh_Z;

HANDLE_CLASS_Z(FontManager)

class FontManager : public BaseObject_Z {
    REGISTRY_CLASS_Z(FontManager, BaseObject_Z)
public:
    static constexpr s32 NB_CHARS = 255;            // codes 0 to 254
    static constexpr s32 NAME_SIZE = 32;

    struct PrivateCharacter {
        Node_ZHdl   m_Node;                         // null: no glyph
        Vec3f       m_Size{0.0f, 0.0f, 0.0f};       // extent of its mesh
    };

    // Spare clones of each code's glyph node. A code with bits above the low byte set (a
    // sign-extended character) is taken as its low byte.
    class CharCache {
    public:
        explicit    CharCache(FontManager* owner) : m_pFontManager(owner) {}
        // The last free node of code, else a new clone of its glyph; null without a glyph.
        Node_ZHdl   GetUseLess(short code);
        // Kept while the code's list is below its limit, else deleted at once.
        void        Release(const Node_ZHdl& node, short code);
        // n nodes taken one after the other, then all given back.
        void        PreCache(short code, long n);
        s32         GetNbFree(short code) const;
        void        MarkHandles();
        void        Flush();                        // every list emptied, handles released
        static s32  GetLimit(u8 code);              // 2 capitals, 20 small letters, 10 digits, else 0

    private:
        FontManager* m_pFontManager;
        DynArray_Z<Node_ZHdl, 2> m_FreeLists[NB_CHARS];
    };

                    FontManager() : m_CharCache(this) {}
                    ~FontManager() override;
    int             MarkHandles() override;         // every glyph node and every cached node

    // The table of 255 codes from the glyph nodes of the system data; lists kept.
    void            RegisterFont();
    Node_ZHdl       GetUselessChar(char c)          { return m_CharCache.GetUseLess(short(u8(c))); }
    void            ReleaseChar(const Node_ZHdl& node, char c) { m_CharCache.Release(node, short(u8(c))); }
    // The stored mesh size of code c; zero without a glyph.
    Vec3f           GetCharSize(char c) const;
    // Per axis, the extent of the mesh's points; 19,999,998 when it has none.
    static Vec3f    GetSizeOfMesh(Mesh_Z* mesh);
    // Runs "Script\Font\Font%02d.tsc" of the current language.
    void            FontLocalizedLoad();
    // For every other available language, its font script then "Script\Font\NoFont%02d.tsc";
    // then the current language's font script.
    void            FontLocalizedGenerateAll();

    // The glyph name of code into name (NAME_SIZE bytes); false when it has none.
    static bool     GetCharName(u8 code, char* name);
    Node_ZHdl       GetCharNode(u8 code) const;     // null without a glyph or a table
    s32             GetNbRegistered() const         { return m_Characters.GetSize(); }
    CharCache&      GetCharCache()                  { return m_CharCache; }

private:
    CharCache       m_CharCache;
    DynArray_Z<PrivateCharacter, 16> m_Characters;
};
