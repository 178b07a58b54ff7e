/*
 * Category holders form a linked list per class. Each holder owns a public and a private chain of
 * behaviour holders, which its destructor deletes; Find looks a holder up by id, and DeleteList
 * frees a whole list.
 */
#include "Agents/ABC_CategoryHolder.h"

namespace {
void DeleteChain(ABC_BehaviorHolder* h)
{
    while (h) {
        ABC_BehaviorHolder* next = h->m_pNext;
        delete h;
        h = next;
    }
}
}

ABC_CategoryHolder::ABC_CategoryHolder(int id, const char*) : m_nId(id) {}

ABC_CategoryHolder::~ABC_CategoryHolder()
{
    DeleteChain(m_pPublic);
    DeleteChain(m_pPrivate);
}

ABC_CategoryHolder* ABC_CategoryHolder::Find(ABC_CategoryHolder* list, int id)
{
    for (; list; list = list->m_pNext)
        if (list->m_nId == id) return list;
    return nullptr;
}

void ABC_CategoryHolder::DeleteList(ABC_CategoryHolder* list)
{
    while (list) {
        ABC_CategoryHolder* next = list->m_pNext;
        delete list;
        list = next;
    }
}
