#include "Hud/DigitNodeSA.h"
#include "Hud/InGameManager.h"
#include "Core/Console_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"

Digit::~Digit()
{
    if (Node_Z* n = m_Node)
        if (n->GetFather().IsValid()) n->Remove(1);
    m_Node = Node_ZHdl();
    m_Used = 0;
}

Node_ZHdl Digit::CreateDigit(long digit)
{
    InGameManager* hud = GetInGameManager();
    m_Node = hud ? hud->CloneLetter("FONT_", char('0' + digit)) : Node_ZHdl();
    return m_Node;
}

Node_ZHdl Digit::UseNode()
{
    if (m_Used) return Node_ZHdl();
    m_Used = 1;
    return m_Node;
}

DigitNodes::~DigitNodes() { m_Digits.Flush(); }

Node_ZHdl DigitNodes::GetUnusedNode()
{
    for (Digit& d : m_Digits)
        if (!d.IsUsed()) return d.UseNode();
    // Constructed in place: a copied Digit would detach the node when the copy dies.
    const int i = m_Digits.Add();
    m_Digits[i].CreateDigit(m_Digit);
    return m_Digits[i].UseNode();
}

DigitNodeSA::~DigitNodeSA()
{
    for (DigitNodes& pool : m_Pools) pool.m_Digits.Flush();
    m_nPools = 0;
}

void DigitNodeSA::InitDigits()
{
    if (m_nPools != 0) {
        for (int p = 0; p < m_nPools; ++p)
            for (Digit& d : m_Pools[p].m_Digits) d.SetUnused();
        return;
    }
    for (int d = 0; d < NB_DIGITS; ++d) {
        DigitNodes& pool = m_Pools[d];
        pool.m_Digit = d;
        for (int k = 0; k < 2; ++k) pool.m_Digits[pool.m_Digits.Add()].CreateDigit(d);
        ++m_nPools;
    }
}

bool DigitNodeSA::ValidDigit(long digit, const char* who)
{
    if (digit >= 0 && digit < NB_DIGITS) return true;
    ConsoleReport("DigitNodeSA : %s with the digit %ld, not 0 to 9; refused", who, digit);
    return false;
}

Node_ZHdl DigitNodeSA::GetDigit(long digit)
{
    if (!ValidDigit(digit, "GetDigit")) return Node_ZHdl();
    if (digit >= m_nPools) return Node_ZHdl();   // before InitDigits
    return m_Pools[digit].GetUnusedNode();
}

bool DigitNodeSA::SetDigitUnusedByNode(long digit, Node_ZHdl& node)
{
    if (!ValidDigit(digit, "SetDigitUnusedByNode") || digit >= m_nPools) return false;
    Node_Z* given = node;
    Object_Z* object = given ? (Object_Z*)given->GetObject() : nullptr;
    // Every node of a pool shows the same mesh: the first LENT one is freed, so that giving
    // back all the nodes of a digit frees them all.
    auto freeIn = [object](DigitNodes& pool) {
        for (Digit& d : pool.m_Digits) {
            if (!d.IsUsed()) continue;
            Node_Z* n = d.GetNode();
            Object_Z* o = n ? (Object_Z*)n->GetObject() : nullptr;
            if (o != object) continue;
            d.SetUnused();
            return true;
        }
        return false;
    };
    if (freeIn(m_Pools[digit])) return true;
    // A node given back under another digit is found by the glyph it shows (not for a
    // missing glyph: every pool of a font without digits would match).
    if (!object) return false;
    for (int p = 0; p < m_nPools; ++p)
        if (p != digit && freeIn(m_Pools[p])) return true;
    return false;
}

void DigitNodeSA::MarkHandles()
{
    for (int p = 0; p < m_nPools; ++p)
        for (Digit& d : m_Pools[p].m_Digits)
            if (BaseObject_Z* n = d.GetNode().GetPtr()) n->MarkHandles();
}

s32 DigitNodeSA::GetPoolSize(long digit) const
{
    return digit >= 0 && digit < m_nPools ? m_Pools[digit].m_Digits.GetSize() : 0;
}

s32 DigitNodeSA::GetNbUsed(long digit) const
{
    if (digit < 0 || digit >= m_nPools) return 0;
    s32 n = 0;
    for (const Digit& d : m_Pools[digit].m_Digits) n += d.IsUsed();
    return n;
}
