// ObjectsBreak_Z: the pieces of a breakable object. The object's skeleton carries up to 16
// piece objects "HIDE_01".."HIDE_16", hidden while the object is whole, and the parts of the
// whole object "SHOW_01".."SHOW_16". Each piece bone is one object of this mover: it bounces
// by the rules of ObjectsBounce_Z, may spin, shrink and fade, and leaves (back to its
// starting transform and fade, hidden) when it comes to rest, when its live time ends or
// when it has shrunk or faded away. Pieces are placed in the frame of the breakable
// object's node. InitObjectBreak prepares the pieces and leaves none live; the game's
// movers make them live with Add. Created by Breakable_Z through the class registry
// ("ObjectsBreak"), main heap. Main thread only.
#pragma once
#include "Move/ObjectsBounce_Z.h"
#include "Move/ObjectThrow_Z.h"

HANDLE_CLASS_Z(ObjectsBreak_Z)

class Skel_Z;

// Move flags of a piece.
enum : u64 {
    MOVE_PIECE_SPIN   = 0x100000,               // spin about the horizontal axis across the travel
    MOVE_PIECE_SHRINK = 0x200000,               // shrink over the shrink time
    MOVE_PIECE_FADE   = 0x400000,               // fade out over the fade time
};

class ObjectsBreak_Z : public ObjectsBounce_Z {
    REGISTRY_CLASS_Z(ObjectsBreak_Z, ObjectsBounce_Z)
public:
    static constexpr f32 SPIN_SPEED = 1.3962634f;       // 80 degrees per second
    static constexpr f32 GONE = 0.001f;                 // a ramp below this removes the piece

                    ObjectsBreak_Z();
                    ~ObjectsBreak_Z() override;
    void            Load(void** ppData) override;
    void            Init() override;               // the base's, kind flags |= 0x302000
    int             MarkHandles() override;
    void            Reset() override;              // pieces removed, the whole object shown again
    void            Update(f32 dt) override;       // elapsed += dt, then the base's
    void            Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& target, f32 dt, s32 i) override;
    void            UpdateShadow(World_Z* world, f32 dt, s32 i) override;
    bool            GetBSphereInWorld(Sphere_Z& out) override;
    bool            GetSphere(Sphere_Z& out, u16 kind, s32 i) override;   // 0 "DUR", 2 "STRENGTH", 3 "SHADOW"
    Vec3f           GetPos(s32 i) override;
    f32             GetScale(s32 i) override;
    Quat            GetRot(s32 i) override;
    void            SetPos(const Vec3f& pos, s32 i) override;
    void            SetPosAndRot(const Vec3f& pos, const Quat& rot, s32 i) override;
    void            SetPosAndScale(const Vec3f& pos, f32 scale, s32 i) override;
    void            SetPosRotAndScale(const Vec3f& pos, const Quat& rot, f32 scale, s32 i) override;
    void            SetScale(f32 scale, s32 i) override;
    void            ParentLink(s32 i) override;    // back under its bone father, wherever it went
    void            RestoreStartingPos(s32 i) override;   // start fade, then the starting transform
    void            SetNodeObjectNb(s32 n) override;
    u8              CheckObjectMove(s32 i, f32 dt) override;   // spin, shrink, fade
    void            EndLiveTimeObject(s32 i) override { RemoveObjectMove(i); }
    void            RemoveObjectMove(s32 i) override;
    u8              UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f& heading, Vec3f& newPos, s32 i) override;

    // Binds the breaker to the breakable object's thrown mover and prepares every piece.
    void            InitObjectBreak(const ObjectThrow_ZHdl& thrown);
    BaseObject_ZHdl& GetSkelObject();
    Skel_Z*         GetSkel();
    ObjectThrow_ZHdl& GetThrown()                   { return m_Thrown; }
    f32             GetElapsed() const              { return m_fElapsed; }
    void            SetElapsed(f32 t)               { m_fElapsed = t; }
    f32&            StartScale(s32 i)               { return m_StartScale[i]; }
    f32             GetStartFade(s32 i) const       { return m_StartFade[i]; }
    s32             GetLinkIndex(s32 i) const       { return m_LinkIndex[i]; }
    Quat&           Spin(s32 i)                     { return m_Spin[i]; }
    f32             GetPieceScale(s32 i) const      { return m_Scale[i]; }

protected:
    bool            GetFrame(Mat4x4& t);           // the breakable node's world matrix
    Object_Z*       SubObject(s32 link);           // the breakable object's piece object

    ObjectThrow_ZHdl m_Thrown;
    DynArray_Z<f32, 1, 1, 0>  m_StartScale;
    DynArray_Z<f32, 1, 1, 0>  m_StartFade;
    DynArray_Z<s32, 1, 1, 0>  m_LinkIndex;
    DynArray_Z<Quat, 1, 1, 0> m_Spin;
    DynArray_Z<f32, 1, 1, 0>  m_Scale;
    // NOTE: starts at 0 (it used to start unset).
    f32             m_fElapsed = 0.0f;
};
