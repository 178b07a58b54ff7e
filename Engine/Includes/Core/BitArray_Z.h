// BitArray_Z: a growable set of bits over 32-bit words (a DynArray_Z<u32,8,1,0> on the main
// heap) with a fast search for the first bit of a given value. Bit i is bit (i mod 32) of
// word i / 32. It records the free and used slots of HoleArray_Z, the matrix pool and
// several managers. Single bit access is unchecked (asserts in debug builds); the range
// operations and the search stay inside the words. Main thread only.
#pragma once
#include "Core/DynArray_Z.h"

class BitArray_Z {
public:
                BitArray_Z() = default;

    s32         GetSize() const { return m_nNbBits; }   // bits in use
    // Sets the bit count; a non-zero n grows the words to n / 32 + 1 when fewer.
    // NOTE: words added this way are cleared, so no stale bit can turn up later.
    void        SetSize(s32 n);

    void        SetBit(s32 i)       { assert(i >= 0 && (i >> 5) < m_Words.GetSize()); m_Words[i >> 5] |= 1u << (i & 31); }
    void        ClearBit(s32 i)     { assert(i >= 0 && (i >> 5) < m_Words.GetSize()); m_Words[i >> 5] &= ~(1u << (i & 31)); }
    bool        GetBit(s32 i) const { assert(i >= 0 && (i >> 5) < m_Words.GetSize()); return (m_Words[i >> 5] >> (i & 31)) & 1u; }

    void        ClearAllBits();                                   // every word to 0
    void        ClearBitRange(s32 first, s32 last);              // inclusive; nothing when first > last
    s32         CountSetBitsInRange(s32 first, s32 last) const;  // inclusive; 0 when first > last
    s32         CountSetBits() const;                            // among bits 0 .. count-1
    // Lowest index i >= start below the bit count whose bit equals value (0, or 1 for any
    // non-zero value); -1 when there is none or start is not below the bit count.
    s32         FindFirstBit(char value, s32 start) const;

private:
    DynArray_Z<u32, 8, 1, 0> m_Words;
    s32         m_nNbBits = 0;
};
