// DynArray_Z<T, Step, Destroy, Heap>: a growable array (count, capacity, buffer) that grows
// by the constant Step places, never by a factor. Allocates nothing until the first element;
// the buffer comes from the engine heap (Heap 0: MemManager, 1: Mem1Manager).
// Destroy 1: the array runs element destructors when elements leave it; 0: its owner does
// (the element store of HoleArray_Z). Elements move as raw bytes when the buffer is
// reallocated: pointers and references to elements die with any call that may reallocate.
// No index is checked (asserts in debug builds). Main thread only.
#pragma once
#include "Core/MemoryManager_Z.h"
#include <cassert>
#include <cstring>
#include <new>
#include <type_traits>

// An allocation the containers cannot do without failed: fatal console message, then stop.
[[noreturn]] void ContainerAllocFailed(const char* who, unsigned long bytes);

template <class T, int Step, int Destroy = 1, int Heap = 0>
class DynArray_Z {
    static_assert(Step > 0, "DynArray_Z grows by a positive step");
    static_assert(alignof(T) <= 16, "DynArray_Z buffers are at most 16-byte aligned");

public:
                DynArray_Z() = default;
                DynArray_Z(const DynArray_Z& src);                 // capacity = source count
                ~DynArray_Z();
    DynArray_Z& operator=(const DynArray_Z& src);                  // capacity = source count

    int         GetSize() const         { return m_nSize; }        // live elements
    int         GetReservedSize() const { return m_nReserved; }    // recorded capacity
    T*          GetArrayPtr() const     { return m_pArray; }
    T*          First() const           { return m_pArray; }
    T&          Last() const            { assert(m_nSize > 0); return m_pArray[m_nSize - 1]; }
    T&          operator[](int i)       { assert(i >= 0 && i < m_nSize); return m_pArray[i]; }
    const T&    operator[](int i) const { assert(i >= 0 && i < m_nSize); return m_pArray[i]; }
    T*          begin() const           { return m_pArray; }
    T*          end() const             { return m_pArray + m_nSize; }

    int         Add(const T& v);        // copy at the end; returns its index
    int         Add();                  // default-constructed at the end; returns its index
    // n > count: buffer of exactly n unless keepReserve and it fits; new elements default-
    // constructed; capacity = count = n. n < count: elements destroyed last first; the buffer
    // is kept with keepReserve, else shrunk to n (freed at 0).
    void        SetSize(int n, char keepReserve = 0);
    // Buffer of exactly n places (freed at 0); elements past n destroyed last first.
    void        SetReserve(int n);
    void        Empty()  { SetSize(0, 1); }   // keeps the buffer for reuse
    void        Flush()  { SetSize(0, 0); }   // frees the buffer
    void        Minimize();                   // capacity down to count
    // Moves the elements after i down one place as raw bytes; element i is not destroyed:
    // for plain values (numbers, pointers, vectors) only. An index out of range does nothing.
    void        Remove(int i);

private:
    void        Realloc(int n);
    void        Grow() { m_nReserved += Step; Realloc(m_nReserved); }
    void        DestroyDown(int from, int to);   // destroys from-1 down to to

    s32         m_nSize = 0;
    s32         m_nReserved = 0;
    T*          m_pArray = nullptr;
};

// ---- DynArray_Z::Realloc ----------------------------------------------------------------
// First allocation, resize keeping the leading bytes, or free at 0.
template <class T, int Step, int Destroy, int Heap>
void DynArray_Z<T, Step, Destroy, Heap>::Realloc(int n)
{
    MemoryManager_Z& heap = Heap ? GetMem1Manager() : GetMemManager();
    if (n <= 0) {
        if (m_pArray) heap.Free(m_pArray);
        m_pArray = nullptr;
        return;
    }
    unsigned long bytes = (unsigned long)n * sizeof(T);
    unsigned long align = alignof(T) < 4 ? 4 : alignof(T);
    void* p = m_pArray ? heap.Realloc(m_pArray, bytes, "Anonymous Alloc", "DynArray_Z.h", 306)
                       : heap.Alloc(bytes, "Anonymous Alloc", "DynArray_Z.h", 310, align);
    if (!p) ContainerAllocFailed("DynArray_Z", bytes);
    m_pArray = (T*)p;
}

template <class T, int Step, int Destroy, int Heap>
void DynArray_Z<T, Step, Destroy, Heap>::DestroyDown(int from, int to)
{
    if constexpr (Destroy != 0 && !std::is_trivially_destructible_v<T>)
        for (int i = from - 1; i >= to; --i) m_pArray[i].~T();
}

template <class T, int Step, int Destroy, int Heap>
DynArray_Z<T, Step, Destroy, Heap>::DynArray_Z(const DynArray_Z& src)
{
    SetReserve(src.m_nSize);
    for (int i = 0; i < src.m_nSize; ++i) new (m_pArray + i) T(src.m_pArray[i]);
    m_nSize = src.m_nSize;
}

template <class T, int Step, int Destroy, int Heap>
DynArray_Z<T, Step, Destroy, Heap>::~DynArray_Z()
{
    if (!m_pArray) return;
    if constexpr (Destroy != 0 && !std::is_trivially_destructible_v<T>)
        for (int i = 0; i < m_nSize; ++i) m_pArray[i].~T();
    Realloc(0);
}

template <class T, int Step, int Destroy, int Heap>
DynArray_Z<T, Step, Destroy, Heap>& DynArray_Z<T, Step, Destroy, Heap>::operator=(const DynArray_Z& src)
{
    if (this == &src) return *this;   // NOTE: self-assignment would empty the array
    Empty();
    SetReserve(src.m_nSize);
    for (int i = 0; i < src.m_nSize; ++i) new (m_pArray + i) T(src.m_pArray[i]);
    m_nSize = src.m_nSize;
    return *this;
}

template <class T, int Step, int Destroy, int Heap>
int DynArray_Z<T, Step, Destroy, Heap>::Add(const T& v)
{
    if (m_nSize + 1 > m_nReserved) {
        // v may be one of our own elements: copy it before the buffer moves.
        if (&v >= m_pArray && &v < m_pArray + m_nSize) {
            T keep(v);
            Grow();
            new (m_pArray + m_nSize) T(keep);
            return m_nSize++;
        }
        Grow();
    }
    new (m_pArray + m_nSize) T(v);
    return m_nSize++;
}

template <class T, int Step, int Destroy, int Heap>
int DynArray_Z<T, Step, Destroy, Heap>::Add()
{
    if (m_nSize + 1 > m_nReserved) Grow();
    new (m_pArray + m_nSize) T;
    return m_nSize++;
}

template <class T, int Step, int Destroy, int Heap>
void DynArray_Z<T, Step, Destroy, Heap>::SetSize(int n, char keepReserve)
{
    if (n < 0) n = 0;
    if (n > m_nSize) {
        if (n > m_nReserved || !keepReserve) Realloc(n);
        for (int i = m_nSize; i < n; ++i) new (m_pArray + i) T;
        m_nReserved = n;
        m_nSize = n;
    } else if (n < m_nSize) {
        DestroyDown(m_nSize, n);
        m_nSize = n;
        if (!keepReserve) {
            Realloc(n);
            m_nReserved = n;
        }
    }
}

template <class T, int Step, int Destroy, int Heap>
void DynArray_Z<T, Step, Destroy, Heap>::SetReserve(int n)
{
    if (n < 0) n = 0;
    if (n < m_nSize) {
        DestroyDown(m_nSize, n);
        m_nSize = n;
    }
    Realloc(n);
    m_nReserved = n;
}

template <class T, int Step, int Destroy, int Heap>
void DynArray_Z<T, Step, Destroy, Heap>::Minimize()
{
    if (m_nReserved > m_nSize) {
        Realloc(m_nSize);
        m_nReserved = m_nSize;
    }
}

template <class T, int Step, int Destroy, int Heap>
void DynArray_Z<T, Step, Destroy, Heap>::Remove(int i)
{
    if (i < 0 || i >= m_nSize) return;   // NOTE: a bad index must not move memory
    std::memmove((void*)(m_pArray + i), (const void*)(m_pArray + i + 1), (size_t)(m_nSize - i - 1) * sizeof(T));
    --m_nSize;
}
