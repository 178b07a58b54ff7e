/*
 * Bit set held in 32-bit words, with bit i in word i>>5 at position i&31. m_nNbBits is the logical
 * length, and the word array only grows. The range operations clip to the words held, not to
 * m_nNbBits, so they can reach padding bits past the length. FindFirstBit scans word by word and
 * finds a 0 by inverting the word and looking for a 1.
 */
#include "Core/BitArray_Z.h"
#include <bit>

void BitArray_Z::SetSize(s32 n)
{
    if (n < 0) n = 0;
    m_nNbBits = n;
    if (n == 0) return;
    int old = m_Words.GetSize();
    // One word more than n/32, so a multiple of 32 gets a spare word: 64 bits take 3 words.
    int need = n / 32 + 1;
    // Shrinking keeps the words and whatever bits they hold.
    if (old >= need) return;
    m_Words.SetSize(need, 0);
    for (int w = old; w < need; ++w) m_Words[w] = 0;
}

void BitArray_Z::ClearAllBits()
{
    int n = m_Words.GetSize();
    if (n) std::memset(m_Words.GetArrayPtr(), 0, (size_t)n * sizeof(u32));
}

void BitArray_Z::ClearBitRange(s32 first, s32 last)
{
    // Kept inside the words: a range past the end is cut there.
    if (first < 0) first = 0;
    s32 top = m_Words.GetSize() * 32 - 1;
    if (last > top) last = top;
    if (first > last) return;
    u32* w = m_Words.GetArrayPtr();
    int fw = first >> 5, lw = last >> 5;
    // Example: first 5 and last 40 give words 0 and 1. fmask covers bits 5..31 of word 0 and lmask
    // covers bits 0..8 of word 1.
    u32 fmask = ~0u << (first & 31);          // bits first mod 32 and above
    u32 lmask = ~0u >> (31 - (last & 31));    // bits last mod 32 and below
    if (fw == lw) {
        // Inside one word, only the bits that both masks share are in range.
        w[fw] &= ~(fmask & lmask);
        return;
    }
    w[fw] &= ~fmask;
    for (int i = fw + 1; i < lw; ++i) w[i] = 0;
    w[lw] &= ~lmask;
}

s32 BitArray_Z::CountSetBitsInRange(s32 first, s32 last) const
{
    if (first < 0) first = 0;
    s32 top = m_Words.GetSize() * 32 - 1;
    if (last > top) last = top;
    if (first > last) return 0;
    const u32* w = m_Words.GetArrayPtr();
    int fw = first >> 5, lw = last >> 5;
    u32 fmask = ~0u << (first & 31);
    u32 lmask = ~0u >> (31 - (last & 31));
    if (fw == lw) return std::popcount(w[fw] & fmask & lmask);
    s32 n = std::popcount(w[fw] & fmask);
    for (int i = fw + 1; i < lw; ++i) n += std::popcount(w[i]);
    return n + std::popcount(w[lw] & lmask);
}

s32 BitArray_Z::CountSetBits() const
{
    return m_nNbBits > 0 ? CountSetBitsInRange(0, m_nNbBits - 1) : 0;
}

s32 BitArray_Z::FindFirstBit(char value, s32 start) const
{
    if (start < 0) start = 0;
    if (start >= m_nNbBits) return -1;
    const u32* w = m_Words.GetArrayPtr();
    const u32 flip = value ? 0u : ~0u;   // searching for 0 is searching the inverted word for 1
    int nw = m_Words.GetSize();
    int i = start >> 5;
    if (start & 31) {
        // Bits below start in its word are masked out before the search.
        u32 bits = (w[i] ^ flip) & (~0u << (start & 31));
        if (bits) {
            s32 r = (i << 5) + std::countr_zero(bits);
            // A hit in the padding past m_nNbBits counts as not found.
            return r < m_nNbBits ? r : -1;
        }
        ++i;
    }
    for (; i < nw; ++i) {
        u32 bits = w[i] ^ flip;
        if (bits) {
            s32 r = (i << 5) + std::countr_zero(bits);
            return r < m_nNbBits ? r : -1;
        }
    }
    return -1;
}
