// CollisionVol_Z: a trigger volume scene object (kind 15) made of boxes. Movers entering or
// leaving it get its enter and leave messages; the agent made for its node reads its ten
// node and ten float parameters and starts its node and material animations. Filed in the
// world's collision grid; never drawn. Its arrays live in the main heap.
#pragma once
#include "Render/Object_Z.h"
#include "Core/DynArray_Z.h"
#include "Anim/AnimFrame_ZHdl.h"
#include "Anim/MaterialAnim_ZHdl.h"
#include "Render/Node_Z.h"

HANDLE_CLASS_Z(CollisionVol_Z)

// One box of a volume (128 bytes in the record): m_Matrix is stored and read by nothing;
// m_ToBox maps a point of the volume node's space into the box's space, where the box is
// the cube [-0.5, 0.5] on each axis.
struct CollisionVolBox_Z {
    Mat4x4      m_Matrix;
    Mat4x4      m_ToBox;
};

class CollisionVol_Z : public Object_Z {
    REGISTRY_CLASS_Z(CollisionVol_Z, Object_Z)
public:
    static constexpr int NB_PARAMS = 10;
    static constexpr int BOX_SIZE = 128;

                    CollisionVol_Z();               // kind 15
                    ~CollisionVol_Z() override;
    // Object head, boxes, messages, 10 node links, 10 floats, node and material animation
    // links, agent class, animation delay. Counts beyond the record refuse it.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the links become handles
    int             MarkHandles() override;
    void            Draw(DrawInfo_Z& info, ObjectDatas_Z* data) override;   // nothing

    bool            HasAgentClass(Name_Z& name) const;      // false for class 0
    bool            GetInMessage(int& id) const;            // false when none; id untouched
    bool            GetOutMessage(int& id) const;
    void            StartNodeAnims();               // each node animation that resolves
    void            StartMatAnims();                // each material animation that resolves
    // Bit i set when the world point lies in box i (through the node's inverse world matrix).
    // Only the first 32 boxes have a bit; HasPointInside tests them all.
    u32             GetBoxMask(Node_Z* node, const Vec3f& point);
    // True when the world point lies in one of the boxes: strictly inside each face, or, with
    // onFaceCounts, inside or on them.
    bool            HasPointInside(Node_Z* node, const Vec3f& point, bool onFaceCounts);
    // The crossing of a mover from the sphere's centre (its previous position) to point (its
    // current one), into the first slot: 1 entered, 2 inside (also from one box into
    // another), 3 left; nothing written and 0 answered when it was and is outside. Needs
    // the volume bit 0x8 in the include mask's high word.
    s32             GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f& point, float length,
                                  ColLineResult_Z* results, long nbFree, unsigned long long include,
                                  unsigned long long exclude) override;

    s32             GetNbBoxes() const              { return m_Boxes.GetSize(); }
    const CollisionVolBox_Z& GetBox(s32 i) const    { return m_Boxes[i]; }
    Node_ZHdl&      GetNodeParam(s32 i)             { return m_NodeParams[i]; }
    f32             GetFloatParam(s32 i) const      { return m_FloatParams[i]; }
    s32             GetNbNodeAnims() const          { return m_NodeAnims.GetSize(); }
    AnimFrame_ZHdl& GetNodeAnim(s32 i)              { return m_NodeAnims[i]; }
    s32             GetNbMatAnims() const           { return m_MatAnims.GetSize(); }
    MaterialAnim_ZHdl& GetMatAnim(s32 i)            { return m_MatAnims[i]; }
    f32             GetAnimDelay() const            { return m_AnimDelay; }

private:
    DynArray_Z<CollisionVolBox_Z, 4, 1, 0> m_Boxes;
    s32             m_InMessage = 0;                // 0: none
    s32             m_OutMessage = 0;
    Node_ZHdl       m_NodeParams[NB_PARAMS];
    f32             m_FloatParams[NB_PARAMS];
    DynArray_Z<AnimFrame_ZHdl, 4, 1, 0>    m_NodeAnims;
    DynArray_Z<MaterialAnim_ZHdl, 4, 1, 0> m_MatAnims;
    Name_Z          m_AgentClass;                   // 0: no agent
    f32             m_AnimDelay = 0.0f;
};
