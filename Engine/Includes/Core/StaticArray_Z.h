// StaticArray_Z<T, N> and StaticPtrArray_Z<T, N>: up to N elements in place, followed by a
// count. They never allocate; they hold per-query and per-frame data (collision contacts,
// traversal stacks, the omni lights of a frame). Indexes are unchecked (asserts in debug).
//  - StaticArray_Z: an Add to a full array replaces the last element (count stays N, the
//    last element is the newest), so a collision query keeps at most N contacts.
//  - StaticPtrArray_Z: an Add to a full array is dropped.
#pragma once
#include "Types.h"
#include <cassert>
#include <new>
#include <type_traits>

template <class T, int N>
class StaticArray_Z {
    static_assert(N > 0, "StaticArray_Z needs room for one element");

public:
                StaticArray_Z() : m_nSize(0) {}          // places not constructed
                StaticArray_Z(const StaticArray_Z& src) : m_nSize(0) { CopyFrom(src); }
                ~StaticArray_Z() { DestroyDown(0); }
    StaticArray_Z& operator=(const StaticArray_Z& src)
    {
        if (this != &src) { DestroyDown(0); CopyFrom(src); }
        return *this;
    }

    int         GetSize() const         { return m_nSize; }
    T*          GetArrayPtr()           { return Ptr(0); }
    T&          operator[](int i)       { assert(i >= 0 && i < m_nSize); return *Ptr(i); }
    const T&    operator[](int i) const { assert(i >= 0 && i < m_nSize); return *Ptr(i); }
    T*          begin()                 { return Ptr(0); }
    T*          end()                   { return Ptr(m_nSize); }

    // Copies v at the end and returns its index; a full array replaces element N-1 and
    // returns N-1. NOTE: the replaced element is destroyed before it is overwritten.
    int         Add(const T& v)
    {
        if (m_nSize < N) { new (Ptr(m_nSize)) T(v); return m_nSize++; }
        if (&v == Ptr(N - 1)) return N - 1;
        if constexpr (std::is_trivially_copyable_v<T>) { *Ptr(N - 1) = v; }
        else { T keep(v); Ptr(N - 1)->~T(); new (Ptr(N - 1)) T(keep); }
        return N - 1;
    }
    int         Add()
    {
        if (m_nSize < N) { new (Ptr(m_nSize)) T; return m_nSize++; }
        Ptr(N - 1)->~T();
        new (Ptr(N - 1)) T;
        return N - 1;
    }
    // New elements default-constructed. NOTE: elements past n are destroyed (last first)
    // and n is held in [0, N].
    void        SetSize(int n)
    {
        assert(n >= 0 && n <= N);
        if (n < 0) n = 0;
        if (n > N) n = N;
        for (int i = Count(); i < n; ++i) new (Ptr(i)) T;
        if (n < m_nSize) DestroyDown(n);
        m_nSize = n;
    }
    void        Empty() { DestroyDown(0); }

private:
    T*          Ptr(int i)              { return reinterpret_cast<T*>(m_Data) + i; }
    const T*    Ptr(int i) const        { return reinterpret_cast<const T*>(m_Data) + i; }
    // The count, held in [0, N]: loops over the places start from it, so that neither a
    // stray count nor the optimiser (which cannot know the count's range) sees a place
    // outside the array.
    int         Count() const           { return m_nSize < 0 ? 0 : m_nSize > N ? N : m_nSize; }
    void        DestroyDown(int to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (int i = Count() - 1; i >= to; --i) Ptr(i)->~T();
        m_nSize = to;
    }
    void        CopyFrom(const StaticArray_Z& src)
    {
        for (int i = 0; i < src.m_nSize; ++i) new (Ptr(i)) T(*src.Ptr(i));
        m_nSize = src.m_nSize;
    }

    alignas(T) unsigned char m_Data[N * sizeof(T)];
    s32         m_nSize;
};

template <class T, int N>
class StaticPtrArray_Z {
    static_assert(N > 0, "StaticPtrArray_Z needs room for one element");

public:
                StaticPtrArray_Z() : m_nSize(0) {}
                StaticPtrArray_Z(const StaticPtrArray_Z& src) : m_nSize(0) { CopyFrom(src); }
                ~StaticPtrArray_Z() { Empty(); }
    StaticPtrArray_Z& operator=(const StaticPtrArray_Z& src)
    {
        if (this != &src) { Empty(); CopyFrom(src); }
        return *this;
    }

    u32         GetSize() const         { return m_nSize; }
    T&          operator[](u32 i)       { assert(i < m_nSize); return *Ptr(i); }
    const T&    operator[](u32 i) const { assert(i < m_nSize); return *Ptr(i); }
    T*          begin()                 { return Ptr(0); }
    T*          end()                   { return Ptr(m_nSize); }

    // Appends a copy while there is room; returns false (element dropped) when full.
    bool        Add(const T& v)
    {
        if (m_nSize >= (u32)N) return false;
        new (Ptr(m_nSize)) T(v);
        ++m_nSize;
        return true;
    }
    void        Empty()
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            while (m_nSize) Ptr(--m_nSize)->~T();
        m_nSize = 0;
    }

private:
    T*          Ptr(u32 i)              { return reinterpret_cast<T*>(m_Data) + i; }
    const T*    Ptr(u32 i) const        { return reinterpret_cast<const T*>(m_Data) + i; }
    void        CopyFrom(const StaticPtrArray_Z& src)
    {
        for (u32 i = 0; i < src.m_nSize; ++i) new (Ptr(i)) T(*src.Ptr(i));
        m_nSize = src.m_nSize;
    }

    alignas(T) unsigned char m_Data[N * sizeof(T)];
    u32         m_nSize;
};
