/*
 * This code maps character codes to glyph nodes found by name in the system data, measures each
 * glyph's mesh, and keeps a cache of cloned glyph nodes for reuse. RegisterFont fills a table of
 * NB_CHARS entries. For each code, GetCharName builds a name for letters, digits, button icons,
 * signs or accented letters. The node found under that name and its mesh size are stored, and the
 * cache is pre-filled up to that code's limit. CharCache hands out a kept clone or clones the
 * glyph anew, and takes nodes back up to a per-code limit, deleting the rest. The localized load
 * functions run font scripts through the console for one language or for every available language.
 */
#include "Hud/FontManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Mesh_Z.h"
#include "Render/Node_Z.h"
#include "System/SystemDatas_Z.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Codes 1 to 12: the remote's button icons.
const char* const kIconNames[12] = {"FONT_WII_1",    "FONT_WII_2",     "FONT_WII_A",     "FONT_WII_B",
                                    "FONT_WII_C",    "FONT_WII_CROSS", "FONT_WII_HOME",  "FONT_WII_MINUS",
                                    "FONT_WII_ONOFF", "FONT_WII_PLUS", "FONT_WII_STICK", "FONT_WII_Z"};

// A sign code and the glyph name it maps to; several codes may share one name.
struct SignName {
    u8          code;
    const char* name;
};
// Punctuation and signs; some codes share a glyph.
const SignName kSignNames[] = {
    {33, "FONT_EXCLAMATION"},       {34, "FONT_GUILLEMET"},        {35, "FONT_DIESE"},
    {37, "FONT_POURCENT"},          {39, "FONT_APOSTROPHE"},       {40, "FONT_PARENTHESE_GAUCHE"},
    {41, "FONT_PARENTHESE_DROITE"}, {43, "FONT_PLUS"},             {44, "FONT_VIRGULE"},
    {45, "FONT_MOINS"},             {46, "FONT_POINT"},            {47, "FONT_SLASH"},
    {58, "FONT_DEUX_POINT"},        {59, "FONT_POINT_VIRGULE"},    {60, "FONT_INFERIEUR"},
    {61, "FONT_EGALE"},             {62, "FONT_SUPERIEUR"},        {63, "FONT_INTERROGATION"},
    {140, "FONT_UE_DANS_O"},        {146, "FONT_APOSTROPHE"},      {150, "FONT_MOINS"},
    {156, "FONT_LE_DANS_O"},        {161, "FONT_EXCLAMATION_INV"}, {171, "FONT_GUILLEMET"},
    {176, "FONT_DEGRE"},            {186, "FONT_DEGRE"},           {187, "FONT_GUILLEMET"},
    {191, "FONT_INTERROGATION_INV"}, {223, "FONT_ESSE"},
};

// An accented letter: its code, its base letter and the accent word used to build the glyph name.
struct AccentName {
    u8          code;
    char        base;       // the letter, upper case
    const char* accent;
};
// The covered accented letters; capitals below 224, small letters from 224 on.
const AccentName kAccentNames[] = {
    {192, 'A', "GRAVE"}, {193, 'A', "AIGU"}, {196, 'A', "TREMA"}, {200, 'E', "GRAVE"},
    {201, 'E', "AIGU"}, {202, 'E', "CIRCONFLEXE"}, {204, 'I', "GRAVE"}, {205, 'I', "AIGU"},
    {209, 'N', "TILDE"}, {211, 'O', "AIGU"}, {218, 'U', "AIGU"}, {220, 'U', "TREMA"},
    {224, 'A', "GRAVE"}, {225, 'A', "AIGU"}, {226, 'A', "CIRCONFLEXE"}, {228, 'A', "TREMA"},
    {231, 'C', "CEDILLE"}, {232, 'E', "GRAVE"}, {233, 'E', "AIGU"}, {234, 'E', "CIRCONFLEXE"},
    {235, 'E', "TREMA"}, {236, 'I', "GRAVE"}, {237, 'I', "AIGU"}, {238, 'I', "CIRCONFLEXE"},
    {239, 'I', "TREMA"}, {241, 'N', "TILDE"}, {242, 'O', "GRAVE"}, {243, 'O', "AIGU"},
    {244, 'O', "CIRCONFLEXE"}, {246, 'O', "TREMA"}, {249, 'U', "GRAVE"}, {250, 'U', "AIGU"},
    {251, 'U', "CIRCONFLEXE"}, {252, 'U', "TREMA"},
};

// A code as the cache takes it: the low byte; 255 has no list.
bool CacheIndex(short code, u8& index)
{
    // Only the low byte counts, so a negative short such as -32 (0xFFE0) maps to index 224, the
    // same entry as its unsigned byte.
    index = u8(code & 0xFF);
    return index < FontManager::NB_CHARS;
}

} // namespace

// ---------------------------------------------------------------- the cache

s32 FontManager::CharCache::GetLimit(u8 code)
{
    // This sets how many free clones are kept per code: 2 for capitals, 20 for small letters, 10
    // for digits, and none for anything else, so other glyphs are deleted on release.
    if (code >= 'A' && code <= 'Z') return 2;
    if (code >= 'a' && code <= 'z') return 20;
    if (code >= '0' && code <= '9') return 10;
    return 0;
}

Node_ZHdl FontManager::CharCache::GetUseLess(short code)
{
    u8 c;
    if (!CacheIndex(code, c)) return Node_ZHdl();
    DynArray_Z<Node_ZHdl, 2>& list = m_FreeLists[c];
    // A kept clone is reused from the end of the list; only when the list is empty is the glyph
    // cloned.
    if (list.GetSize() > 0) {
        Node_ZHdl node = list.Last();
        list.Remove(list.GetSize() - 1);
        return node;
    }
    Node_Z* glyph = m_pFontManager ? (Node_Z*)m_pFontManager->GetCharNode(c) : nullptr;
    if (!glyph) return Node_ZHdl();
    Node_ZHdl clone;
    glyph->Clone(clone, 0);
    if (Node_Z* n = clone) n->Changed();
    return clone;
}

void FontManager::CharCache::Release(const Node_ZHdl& node, short code)
{
    if (!node.IsValid()) return;
    u8 c;
    // Past the limit, or for a code with no list, the node is deleted through the class manager
    // instead of being kept.
    if (CacheIndex(code, c) && m_FreeLists[c].GetSize() < GetLimit(c)) {
        m_FreeLists[c].Add(node);
        return;
    }
    if (gData.m_pClassManager) gData.m_pClassManager->DeleteHandle(node, 1);
}

void FontManager::CharCache::PreCache(short code, long n)
{
    if (n <= 0) return;
    DynArray_Z<Node_ZHdl, 2> taken;
    // All n nodes are taken before any is released, so each is a fresh clone rather than the same
    // recycled one. Releasing them then leaves up to GetLimit of them in the free list; invalid
    // handles are skipped by Release.
    for (long i = 0; i < n; ++i) taken.Add(GetUseLess(code));
    for (const Node_ZHdl& node : taken) Release(node, code);
}

s32 FontManager::CharCache::GetNbFree(short code) const
{
    u8 c;
    return CacheIndex(code, c) ? m_FreeLists[c].GetSize() : 0;
}

void FontManager::CharCache::MarkHandles()
{
    for (const DynArray_Z<Node_ZHdl, 2>& list : m_FreeLists)
        for (const Node_ZHdl& node : list)
            if (BaseObject_Z* o = node.GetPtr()) o->MarkHandles();
}

void FontManager::CharCache::Flush()
{
    for (DynArray_Z<Node_ZHdl, 2>& list : m_FreeLists) list.Flush();
}

// ---------------------------------------------------------------- the font

FontManager::~FontManager()
{
    m_CharCache.Flush();
    m_Characters.Flush();
}

int FontManager::MarkHandles()
{
    // Glyph nodes and every cached clone are marked only after the base object's own marking
    // succeeds.
    if (!BaseObject_Z::MarkHandles()) return 0;
    for (const PrivateCharacter& ch : m_Characters)
        if (BaseObject_Z* o = ch.m_Node.GetPtr()) o->MarkHandles();
    m_CharCache.MarkHandles();
    return 1;
}

bool FontManager::GetCharName(u8 code, char* name)
{
    // The name starts empty, so a code that matches no rule returns false. For example, 'A' gives
    // FONT_UA, 'a' gives FONT_La, '7' gives FONT_7 and code 233 gives FONT_LE_AIGU.
    name[0] = 0;
    if (code >= 'A' && code <= 'Z') snprintf(name, NAME_SIZE, "FONT_U%c", code);
    else if (code >= 'a' && code <= 'z') snprintf(name, NAME_SIZE, "FONT_L%c", code);
    else if (code >= '0' && code <= '9') snprintf(name, NAME_SIZE, "FONT_%d", code - '0');
    else if (code >= 1 && code <= 12) snprintf(name, NAME_SIZE, "%s", kIconNames[code - 1]);
    else {
        for (const SignName& s : kSignNames)
            if (s.code == code) snprintf(name, NAME_SIZE, "%s", s.name);
        for (const AccentName& a : kAccentNames)
            if (a.code == code) snprintf(name, NAME_SIZE, "FONT_%c%c_%s", code < 224 ? 'U' : 'L', a.base, a.accent);
    }
    return name[0] != 0;
}

Node_ZHdl FontManager::GetCharNode(u8 code) const
{
    // Codes past the table, or any code before RegisterFont has sized it, give an empty handle.
    return code < m_Characters.GetSize() ? m_Characters[code].m_Node : Node_ZHdl();
}

Vec3f FontManager::GetCharSize(char c) const
{
    // The char is read as an unsigned byte, so chars above 127 index the upper part of the table
    // instead of going negative.
    const u8 code = u8(c);
    return code < m_Characters.GetSize() ? m_Characters[code].m_Size : Vec3f(0.0f, 0.0f, 0.0f);
}

Vec3f FontManager::GetSizeOfMesh(Mesh_Z* mesh)
{
    // The result is the axis-aligned extent of the mesh's points; points with x from -1 to 2 give
    // a width of 3.
    Vec3f lo(9999999.0f, 9999999.0f, 9999999.0f), hi(-9999999.0f, -9999999.0f, -9999999.0f);
    if (mesh)
        for (const Vec3f& p : mesh->GetPoints()) {
            if (p.x < lo.x) lo.x = p.x;
            if (p.y < lo.y) lo.y = p.y;
            if (p.z < lo.z) lo.z = p.z;
            if (p.x > hi.x) hi.x = p.x;
            if (p.y > hi.y) hi.y = p.y;
            if (p.z > hi.z) hi.z = p.z;
        }
    return Vec3f(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z));
}

void FontManager::RegisterFont()
{
    m_Characters.SetSize(NB_CHARS);
    SystemDatas_Z* system = gData.m_pSystemDatas;
    for (s32 code = 0; code < NB_CHARS; ++code) {
        PrivateCharacter& ch = m_Characters[code];
        ch.m_Node = Node_ZHdl();
        ch.m_Size = Vec3f(0.0f, 0.0f, 0.0f);
        char name[NAME_SIZE];
        // Codes with no name, or with no system data, stay empty with zero size.
        if (!system || !GetCharName(u8(code), name)) continue;
        BaseObject_ZHdl found = system->GetObjectByName(Name_Z(name));
        // Only a node can be a glyph; an object of another class under that name is none.
        Node_Z* node = dynamic_cast<Node_Z*>(found.GetPtr());
        if (!node) continue;
        ch.m_Node = Node_ZHdl(found);
        Mesh_Z* mesh = dynamic_cast<Mesh_Z*>(node->GetObject().GetPtr());
        // A node whose object is not a mesh is kept as the glyph but gets zero size and no
        // pre-cached clones.
        if (!mesh) continue;
        ch.m_Size = GetSizeOfMesh(mesh);
        m_CharCache.PreCache(short(code), CharCache::GetLimit(u8(code)));
    }
}

void FontManager::FontLocalizedLoad()
{
    // Without a language manager, language 1 is used. The id is written as two digits, so 3 gives
    // Font03.tsc.
    const s32 language = gData.m_pLanguageManager ? gData.m_pLanguageManager->GetCurLanguageId() : 1;
    char path[64];
    snprintf(path, sizeof(path), "Script\\Font\\Font%02d.tsc", (int)language);
    if (gData.m_pConsole) gData.m_pConsole->InterpFile(path);
}

void FontManager::FontLocalizedGenerateAll()
{
    LanguageManager_Z* languages = gData.m_pLanguageManager;
    Console_Z* console = gData.m_pConsole;
    if (!console) return;
    const s32 current = languages ? languages->GetCurLanguageId() : 1;
    char path[64];
    // Ids 1 to 7 are tried. Each available language other than the current one runs its Font and
    // NoFont scripts, and the current language's Font script runs last.
    for (s32 id = 1; id <= 7; ++id) {
        if (id == current || !languages || !languages->IsLanguageAvailable(id)) continue;
        snprintf(path, sizeof(path), "Script\\Font\\Font%02d.tsc", (int)id);
        console->InterpFile(path);
        snprintf(path, sizeof(path), "Script\\Font\\NoFont%02d.tsc", (int)id);
        console->InterpFile(path);
    }
    snprintf(path, sizeof(path), "Script\\Font\\Font%02d.tsc", (int)current);
    console->InterpFile(path);
}
