// Activable_Z: an object that the activable manager updates once per frame, while it is
// active, in the order of its update group (0 to 9). It joins the manager's list when it
// is created (Init) and leaves it when it dies. The list links are counted handles, so a
// listed activable lives until the handle collector sweeps it (its owner marks it).
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Activable_Z)

// Update groups: the list runs in ascending group order; only group 8 runs in pause.
enum ActivableGroup_Z : s32 {
    ACTIVABLE_GROUP_ANIM      = 0,     // animation players, cut-scene players
    ACTIVABLE_GROUP_MOVE      = 1,     // movers
    ACTIVABLE_GROUP_GAME      = 4,     // each game's object driver
    ACTIVABLE_GROUP_DYNAMIC   = 5,     // dynamic bone animations
    ACTIVABLE_GROUP_PARTICLES = 6,     // particle players
    ACTIVABLE_GROUP_CAMERA    = 7,     // camera engines
    ACTIVABLE_GROUP_PAUSE     = 8,     // HUD, cursors, error screens: what runs in pause
    ACTIVABLE_GROUP_DEFAULT   = 9,     // everything else
};

class Activable_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Activable_Z, BaseObject_Z)
public:
                    Activable_Z();
                    ~Activable_Z() override;       // leaves the manager's list
    void            Load(void** ppData) override;
    void            Init() override;               // joins the list at its tail, whatever its group
    virtual void    ActionOnActivate()              {}
    virtual void    ActionOnDeactivate()            {}
    virtual void    CheckActivate()                 { Activate(); }
    virtual void    Heartbeat(f32 dt) = 0;         // the per-frame work (Manipulator_Z)

    void            Activate();                    // ActionOnActivate when it was inactive
    void            Deactivate();                  // ActionOnDeactivate when it was active
    bool            IsActive() const                { return m_bActive != 0; }
    void            SetGroup(ActivableGroup_Z group);  // moves it to the group's place in the list
    ActivableGroup_Z GetGroup() const               { return m_Group; }
    Activable_Z*    GetPrevious() const             { return m_Previous; }
    Activable_Z*    GetNext() const                 { return m_Next; }

protected:
    Activable_ZHdl  m_Previous;
    Activable_ZHdl  m_Next;
    ActivableGroup_Z m_Group = ACTIVABLE_GROUP_DEFAULT;
    u8              m_bActive = 0;

    friend class ActivableManager_Z;
};
