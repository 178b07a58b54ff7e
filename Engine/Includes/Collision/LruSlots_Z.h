// LruSlots_Z: the least-recently-used order of a cache's slots, a doubly linked list of
// NbSlots + 2 nodes: node 0 the head, the last node the tail, node s + 1 stands for slot s;
// the node after the head is the most recently used, the one before the tail the least.
// Node carries the cache's own fields and u16 m_Prev, m_Next.
#pragma once
#include "Types.h"

template <class Node, s32 NbSlots>
struct LruSlots_Z {
    static constexpr s32 NB_NODES = NbSlots + 2;
    static constexpr s32 HEAD     = 0;
    static constexpr s32 TAIL     = NB_NODES - 1;

    Node m_Nodes[NB_NODES];

    LruSlots_Z()                                    // the list in slot order
    {
        for (s32 i = 0; i < NB_NODES; ++i) {
            m_Nodes[i].m_Prev = u16(i > 0 ? i - 1 : 0);
            m_Nodes[i].m_Next = u16(i < TAIL ? i + 1 : TAIL);
        }
    }

    u16 LeastRecentNode() const { return m_Nodes[TAIL].m_Prev; }

    void MoveToFront(u16 slot)                      // the slot becomes the most recently used
    {
        if (slot >= NbSlots) return;
        const u16 e = u16(slot + 1);
        Node& node = m_Nodes[e];
        m_Nodes[node.m_Prev].m_Next = node.m_Next;
        m_Nodes[node.m_Next].m_Prev = node.m_Prev;
        node.m_Next = m_Nodes[HEAD].m_Next;
        node.m_Prev = HEAD;
        m_Nodes[m_Nodes[HEAD].m_Next].m_Prev = e;
        m_Nodes[HEAD].m_Next = e;
    }
};
