// ABC_CategoryHolder: one category of one agent class: its id and the behaviours filed
// under it, public (activated with the category) and private (only deactivated with it).
// A class's holders form its class-wide list, built once by the class's InitClass and
// freed by its CleanClass; holders and their behaviour holders are in the main heap.
#pragma once
#include "Agents/ABC_Behavior.h"

// One behaviour filed under a category.
class ABC_BehaviorHolder : public HeapObject_Z {
public:
                        ABC_BehaviorHolder(BehaviorFunc_Z behavior, ABC_BehaviorHolder* next)
                            : m_pBehavior(behavior), m_pNext(next) {}

    BehaviorFunc_Z      m_pBehavior;
    ABC_BehaviorHolder* m_pNext;
};

class ABC_CategoryHolder : public HeapObject_Z {
public:
                        ABC_CategoryHolder(int id, const char* name);   // the name is not kept
                        ~ABC_CategoryHolder();                          // frees both behaviour chains
                        ABC_CategoryHolder(const ABC_CategoryHolder&) = delete;
    ABC_CategoryHolder& operator=(const ABC_CategoryHolder&) = delete;

    static ABC_CategoryHolder* Find(ABC_CategoryHolder* list, int id);
    static void         DeleteList(ABC_CategoryHolder* list);           // every holder of a class list

    s32                 m_nId;
    ABC_BehaviorHolder* m_pPublic = nullptr;        // most recently filed first
    ABC_BehaviorHolder* m_pPrivate = nullptr;
    ABC_CategoryHolder* m_pNext = nullptr;          // next holder of the same class
};
