// HoleArray_Z<T, N>: an array of slots whose indexes stay valid while other elements come
// and go; a slot index serves as an identifier (the world id of World_Z, ...). Slots live in
// a DynArray_Z<T,N,0,0> (main heap, grows by N) and a BitArray_Z marks the live ones. A freed
// slot is the first reused when it is the lowest free one; a live element never moves to
// another index and the array never shrinks. Main thread only.
#pragma once
#include "Core/BitArray_Z.h"

template <class T, int N>
class HoleArray_Z {
public:
                HoleArray_Z() = default;
                ~HoleArray_Z();
                HoleArray_Z(const HoleArray_Z&) = delete;
    HoleArray_Z& operator=(const HoleArray_Z&) = delete;

    int         GetSize() const   { return m_nSize; }     // slots created so far
    int         GetNbUsed() const { return m_nNbUsed; }   // live slots
    bool        IsUsed(int i) const { return i >= 0 && i < m_nSize && m_Used.GetBit(i); }
    T&          operator[](int i)       { return m_Array[i]; }   // the caller checks IsUsed
    const T&    operator[](int i) const { return m_Array[i]; }

    int         Add(const T& v);   // lowest free slot, else a new one; returns the slot
    int         Add();             // the same with a default-constructed element
    void        Remove(int i);     // destroys a live slot's element; nothing for a free slot
    // Walks the live slots in ascending order; -1 at the end.
    int         GetFirst() const   { return m_nSize ? m_Used.FindFirstBit(1, 0) : -1; }
    int         GetNext(int i) const { return i + 1 < m_nSize ? m_Used.FindFirstBit(1, i + 1) : -1; }
    // n slots; new slots are free. NOTE: shrinking (which no caller does) destroys the live
    // elements of the slots that go.
    void        SetSize(int n);

private:
    template <class Ctor> int Place(Ctor ctor);

    DynArray_Z<T, N, 0, 0> m_Array;
    BitArray_Z  m_Used;
    s32         m_nSize = 0;
    s32         m_nNbUsed = 0;
};

template <class T, int N>
template <class Ctor>
int HoleArray_Z<T, N>::Place(Ctor ctor)
{
    ++m_nNbUsed;
    if (m_nSize) {
        int i = m_Used.FindFirstBit(0, 0);
        if (i >= 0) {
            ctor(&m_Array[i]);
            m_Used.SetBit(i);
            return i;
        }
    }
    int i = m_Array.Add();   // the element store grows by N places
    if constexpr (!std::is_trivially_destructible_v<T>) m_Array[i].~T();
    ctor(&m_Array[i]);
    m_Used.SetSize(m_nSize + 1);
    m_Used.SetBit(m_nSize);
    return m_nSize++;
}

template <class T, int N>
int HoleArray_Z<T, N>::Add(const T& v)
{
    // v may live in one of our slots: copy it before the element store can move.
    if (&v >= m_Array.First() && &v < m_Array.First() + m_nSize) {
        T keep(v);
        return Place([&keep](T* p) { new (p) T(keep); });
    }
    return Place([&v](T* p) { new (p) T(v); });
}

template <class T, int N>
int HoleArray_Z<T, N>::Add()
{
    return Place([](T* p) { new (p) T; });
}

template <class T, int N>
void HoleArray_Z<T, N>::Remove(int i)
{
    if (!IsUsed(i)) return;
    m_Array[i].~T();
    m_Used.ClearBit(i);
    --m_nNbUsed;
}

template <class T, int N>
void HoleArray_Z<T, N>::SetSize(int n)
{
    if (n < 0) n = 0;
    for (int i = n; i < m_nSize; ++i) Remove(i);
    int old = m_nSize;
    m_Array.SetSize(n, 0);
    // New slots are free: they hold no element, as a removed slot holds none.
    if constexpr (!std::is_trivially_destructible_v<T>)
        for (int i = old; i < n; ++i) m_Array[i].~T();
    m_Used.SetSize(n);
    if (n > old) m_Used.ClearBitRange(old, n - 1);
    m_nSize = n;
}

template <class T, int N>
HoleArray_Z<T, N>::~HoleArray_Z()
{
    for (int i = GetFirst(); i >= 0; i = GetNext(i)) Remove(i);
}
