// ObjectsGame_Z: the per-game object driver, the manipulator that once per frame (update
// group 4) moves and collides every movable object of its game: it wakes and suspends the
// declared movers, nodes and particle players by what the game's viewports see, runs the
// movement pipeline of every active mover (single-object movers first, then multi-object
// ones) and tests the skeletons of the declared animation players against each other.
// Agents declare their manipulators through their game. It holds a reference on everything
// declared; its scratch lists hold raw pointers valid for one pass.
// Created by the class registry ("ObjectsGame"), allocated in the main heap. Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/BitArray_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Move/ObjectMove_ZHdl.h"
#include "Move/ObjectsMove_Z.h"
#include "Anim/PlayAnim_ZHdl.h"
#include "Anim/PlayParticles_ZHdl.h"
#include "Render/Node_ZHdl.h"
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(ObjectsGame_Z)

class Skel_Z;
class World_Z;
class Frustrum_Z;
struct SphereCol_Z;
struct Sphere_Z;

// Flags of a declared mover.
enum : u32 {
    GAMEOBJ_PLAYER     = 0x1,      // never woken or suspended by visibility
    GAMEOBJ_OBJECTS    = 0x2,      // a multi-object mover, updated object by object
    GAMEOBJ_COL_VOLUME = 0x4,      // at declaration: a collision-volume update at its position
    GAMEOBJ_KEEP       = 0x8,      // never touched by visibility nor by the driver's deactivation
};

// One contact of two sphere lists, A's sphere as "own".
struct SkelContact_Z {
    s32             m_OwnIndex;
    s32             m_OtherIndex;
    u8              m_OwnActive;
    u8              m_OtherActive;
    Name_Z          m_OwnName;
    Name_Z          m_OtherName;
    Node_Z*         m_pOwnBone;
    Node_Z*         m_pOtherBone;
};

class ObjectsGame_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ObjectsGame_Z, Manipulator_Z)
public:
    static constexpr s32 MAX_CONTACTS = 32;         // per pair of sphere lists
    static constexpr s32 MAX_VIEWS = 5;

                    ObjectsGame_Z();
                    ~ObjectsGame_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // joins the list, update group 4, no viewport
    int             MarkHandles() override;
    void            ActionOnDeactivate() override; // every mover without flag 8, every player
    void            Reset() override;
    void            Update(f32 dt) override;       // the frame pass

    void            SetGame(const Game_ZHdl& game)  { m_Game = game; }
    Game_ZHdl&      GetGame()                       { return m_Game; }
    void            SetNbVp(long count)             { m_nNbVp = s32(count); }
    void            SetNbVp(long count, long first) { m_nNbVp = s32(count); m_nFirstVp = s32(first); }
    void            SetFirstVp(long first)          { m_nFirstVp = s32(first); }
    s32             GetNbVp() const                 { return m_nNbVp; }
    s32             GetFirstVp() const              { return m_nFirstVp; }

    // Declarations; duplicates and removals of undeclared objects are ignored.
    void            AddGameObject(const ObjectMove_ZHdl& mover, u32 flags);
    void            RemoveGameObject(const ObjectMove_ZHdl& mover);
    void            AddGamePlayAnim(const PlayAnim_ZHdl& player);
    void            RemoveGamePlayAnim(const PlayAnim_ZHdl& player);
    void            AddGamePlayParticles(const PlayParticles_ZHdl& player);
    void            RemoveGamePlayParticles(const PlayParticles_ZHdl& player);
    void            AddGameNode(const Node_ZHdl& node);
    void            RemoveGameNode(const Node_ZHdl& node);
    bool            FindGameObjectByName(const Name_Z& name, ObjectsMove_ZHdl* out);

    s32             GetNbGameObjects() const        { return m_Objects.GetSize(); }
    const ObjectMove_ZHdl& GetGameObject(s32 i) const { return m_Objects[i]; }
    u32             GetGameObjectFlags(s32 i) const { return m_ObjectFlags[i]; }
    bool            WasActive(s32 i) const          { return i < m_ActiveSnapshot.GetSize() && m_ActiveSnapshot.GetBit(i); }
    s32             GetNbPlayAnims() const          { return m_PlayAnims.GetSize(); }
    s32             GetNbNodes() const              { return m_Nodes.GetSize(); }
    s32             GetNbPlayParticles() const      { return m_PlayParticles.GetSize(); }

    // The passes of Update, also run alone by tests and benchmarks.
    void            UpdateVisibility();
    void            UpdateSkelCollision(World_Z* world);
    // Contacts of two sphere lists, list B's spheres taken into A's node space by m; at most
    // MAX_CONTACTS written, the remaining pairs not tested.
    static s32      GetCollisionSkelMsg(SphereCol_Z* a, s32 nbA, SphereCol_Z* b, s32 nbB, const Mat4x4& m,
                                        SkelContact_Z* contacts);

private:
    struct View_Z {
        Frustrum_Z* m_pFrustrum;
        const Mat4x4* m_pToCamera;
    };
    template <class H, int S> static void AddOnce(DynArray_Z<H, S, 1, 0>& list, const H& h);
    template <class H, int S> static void RemoveOne(DynArray_Z<H, S, 1, 0>& list, const H& h);
    s32             GatherViews(View_Z* views);
    static bool     IsSeen(const View_Z* views, s32 nbViews, const Sphere_Z& sphere);
    void            MoveObjects(World_Z* world, f32 dt);
    void            CollidePair(s32 a, s32 b);

    s32             m_nNbVp = 0;
    s32             m_nFirstVp = -1;
    Game_ZHdl       m_Game;
    DynArray_Z<ObjectMove_ZHdl, 32, 1, 0> m_Objects;        // sorted by update group
    DynArray_Z<u32, 8, 1, 0>              m_ObjectFlags;
    BitArray_Z      m_ActiveSnapshot;
    DynArray_Z<Node_ZHdl, 32, 1, 0>       m_Nodes;
    DynArray_Z<PlayAnim_ZHdl, 32, 1, 0>   m_PlayAnims;
    DynArray_Z<PlayParticles_ZHdl, 8, 1, 0> m_PlayParticles;
    DynArray_Z<Skel_Z*, 8, 1, 0>          m_FrameSkels;
    DynArray_Z<Node_Z*, 8, 1, 0>          m_FrameNodes;
    DynArray_Z<ABC_Agent*, 8, 1, 0>       m_FrameAgents;
    // Node spheres of the skeleton pass: a message may move a node (its receiver runs at
    // once), so each sent message makes them all stale (m_SendCount moves on).
    struct FrameSphere_Z {
        Vec3f       m_Center;
        f32         m_Radius;
        u32         m_SendCount;        // m_SendCount when worked out
        u8          m_bValid;           // node, object and world matrix all there
    };
    DynArray_Z<FrameSphere_Z, 8, 1, 0>    m_FrameSpheres;
    u32             m_SendCount = 0;

    // The node sphere of frame entry i, worked out again only when a message was sent
    // since it was last; m_bValid false: the entry takes part in no pair.
    const FrameSphere_Z& FrameSphere(s32 i)
    {
        FrameSphere_Z& f = m_FrameSpheres[i];
        if (f.m_SendCount != m_SendCount) PlaceFrameSphere(f, i);
        return f;
    }
    void            PlaceFrameSphere(FrameSphere_Z& f, s32 i);
};
