// ObjectsGame_Z: the per-game object driver (update group 4).
// Least form: it knows its game, the viewports the game uses, and keeps the manipulators the
// game's agents declare; its per-frame work on them comes with the object driver itself.
// Created by the class registry ("ObjectsGame"), allocated in the main heap.
#pragma once
#include "Agents/Manipulator_Z.h"
#include "Core/DynArray_Z.h"
#include "Move/ObjectMove_ZHdl.h"
#include "Anim/PlayAnim_ZHdl.h"
#include "Anim/PlayParticles_ZHdl.h"
#include "Render/Node_ZHdl.h"
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(ObjectsGame_Z)

class ObjectsGame_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ObjectsGame_Z, Manipulator_Z)
public:
                    ObjectsGame_Z();
                    ~ObjectsGame_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // joins the list, then update group 4
    int             MarkHandles() override;

    void            SetGame(const Game_ZHdl& game)  { m_Game = game; }
    Game_ZHdl&      GetGame()                       { return m_Game; }
    void            SetNbVp(long count, long first) { m_nNbVp = s32(count); m_nFirstVp = s32(first); }
    void            SetFirstVp(long first)          { m_nFirstVp = s32(first); }
    s32             GetNbVp() const                 { return m_nNbVp; }
    s32             GetFirstVp() const              { return m_nFirstVp; }

    void            AddGameObject(const ObjectMove_ZHdl& mover, u32 flags);
    void            RemoveGameObject(const ObjectMove_ZHdl& mover);
    void            AddGamePlayAnim(const PlayAnim_ZHdl& player);
    void            RemoveGamePlayAnim(const PlayAnim_ZHdl& player);
    void            AddGamePlayParticles(const PlayParticles_ZHdl& player);
    void            RemoveGamePlayParticles(const PlayParticles_ZHdl& player);
    void            AddGameNode(const Node_ZHdl& node);
    void            RemoveGameNode(const Node_ZHdl& node);
    s32             GetNbGameObjects() const        { return m_Objects.GetSize(); }
    u32             GetGameObjectFlags(s32 i) const { return m_ObjectFlags[i]; }
    s32             GetNbPlayAnims() const          { return m_PlayAnims.GetSize(); }

private:
    template <class H, int S> static void AddOnce(DynArray_Z<H, S, 1, 0>& list, const H& h);
    template <class H, int S> static void RemoveOne(DynArray_Z<H, S, 1, 0>& list, const H& h);

    Game_ZHdl       m_Game;
    s32             m_nNbVp = 0;
    s32             m_nFirstVp = -1;
    DynArray_Z<ObjectMove_ZHdl, 16, 1, 0> m_Objects;
    DynArray_Z<u32, 16, 1, 0>             m_ObjectFlags;
    DynArray_Z<PlayAnim_ZHdl, 16, 1, 0>   m_PlayAnims;
    DynArray_Z<PlayParticles_ZHdl, 16, 1, 0> m_PlayParticles;
    DynArray_Z<Node_ZHdl, 16, 1, 0>       m_Nodes;
};
