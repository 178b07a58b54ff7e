// DigitNodeSA: the HUD manager's cache of digit glyph nodes for counters, timers and gauges.
// One pool per digit 0-9 of clones of "FONT_0" ... "FONT_9"; a number place borrows a node
// (it takes over the node's mesh) and gives it back when it shows another digit. Pools only
// grow; a later InitDigits marks every node free. A borrowed node is recognised by its object:
// all clones of one glyph share the glyph's mesh. Owned by the HUD manager. Main thread only.
#pragma once
#include "Core/DynArray_Z.h"
#include "Types.h"
#include "Render/Node_ZHdl.h"

// One pooled glyph node.
class Digit {
public:
                    Digit() = default;
    virtual         ~Digit();                        // detaches and releases the node
    // A new clone of the glyph of '0' + digit; stays null when the glyph does not exist.
    Node_ZHdl       CreateDigit(long digit);
    // Null when already lent; otherwise marks the digit used and returns its node.
    Node_ZHdl       UseNode();
    Node_ZHdl       GetNode() const                  { return m_Node; }
    u8              IsUsed() const                   { return m_Used; }
    void            SetUnused()                      { m_Used = 0; }

private:
    u8              m_Used = 0;
    Node_ZHdl       m_Node;
};

// The pool of one digit.
class DigitNodes {
public:
                    DigitNodes() = default;
    virtual         ~DigitNodes();
    // The first free node; when all are lent, a new clone is appended and lent.
    Node_ZHdl       GetUnusedNode();

    s32             m_Digit = 0;
    DynArray_Z<Digit, 2, 1, 0> m_Digits;
};

class DigitNodeSA {
public:
    static constexpr s32 NB_DIGITS = 10;

                    DigitNodeSA() = default;
                    DigitNodeSA(const DigitNodeSA&) = delete;
    DigitNodeSA&    operator=(const DigitNodeSA&) = delete;
                    ~DigitNodeSA();
    // First call: ten pools of two clones; later calls only mark every node free.
    void            InitDigits();
    // A free node of digit (a new one when the pool is dry); null, with a message, for a digit
    // outside 0-9 or before InitDigits.
    Node_ZHdl       GetDigit(long digit);
    // Marks free the first lent node showing node's object, in the pool of digit first, then
    // in the others; false when no lent node shows it or digit is outside 0-9.
    bool            SetDigitUnusedByNode(long digit, Node_ZHdl& node);
    void            MarkHandles();

    s32             GetNbPools() const               { return m_nPools; }
    // Nodes in the pool of digit, and how many of them are lent; 0 outside 0-9.
    s32             GetPoolSize(long digit) const;
    s32             GetNbUsed(long digit) const;

private:
    static bool     ValidDigit(long digit, const char* who);

    DigitNodes      m_Pools[NB_DIGITS];
    s32             m_nPools = 0;
};
