// LodData_Z: what one node keeps of a level-of-detail object: one instance datum per level
// (consecutive levels may share one), the ground data written by the movers, the light
// takeover (the node's ground light adopted over half a second, blended into an own light),
// and the nodes that receive its projected shadow. Created by the class registry ("LodData"
// makes a LodDataRVL_Z) or by Clone; owned by its node; lists in the main heap. Main thread.
#pragma once
#include "Render/ObjectDatas_Z.h"
#include "Render/Light_Z.h"
#include "Render/Node_ZHdl.h"
#include "Core/DynArray_Z.h"

HANDLE_CLASS_Z(LodData_Z)

class DrawInfo_Z;
class Node_Z;

class LodData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(LodData_Z, ObjectDatas_Z)
public:
    static constexpr f32 BLEND_TIME = 0.5f;         // seconds of a light takeover

                    LodData_Z();
                    ~LodData_Z() override;
    // The "LodData" record; a count beyond the record or a nested datum that is not instance
    // data refuses it (message, no level datum kept).
    void            Load(void** ppData) override;
    void            EndLoad() override;             // ground node, lights, receiver nodes
    int             MarkHandles() override;
    void            UpdateObject(Node_Z* node) override;   // each distinct level datum
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object) override;
    char            IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info) override;

    // Light takeover: the ground below the instance this frame, and the frame step.
    void            SetLightingData(Node_Z* node, Node_Z* ground, float dt);
    // Takes the recorded ground node's light at once (nothing without a ground node).
    void            ResetLightningData(Node_Z* node);
    // The light the levels are drawn with (LodRVL_Z): the own light while blending, the
    // settled light, the context's (or the own light when the context has none).
    Light_Z*        GetDrawLight(Light_Z* contextLight);

    static constexpr u32 RECEIVER_ONLY_ELEMENT = 0x440;   // high collision word: only the hit element
    static constexpr u32 RECEIVER_SKIP_MATERIAL = 0x408;  // material collision word: no shadow
    static constexpr u32 RECEIVER_SKIP_PATCH = 0x40;      // patch flag: no shadow
    // The projected shadow of this frame: ground point (node space) and normal, radius,
    // sphere, the cast-shadow flag, and the receivers: the hit node, with the hit element
    // alone, or on a patch surface the hit patch and its neighbours under the shadow.
    void            SetShadowData(Node_Z* node, const Vec3f& from, const ColLineResult_Z& hit, float radius) override;
    // Empty here: the projected shadow's steps.
    virtual void    BuildShadowData()               {}
    virtual void    DestroyShadowData()             {}
    // The renderer's post-render pass: this instance's shadow. Nothing here.
    virtual void    DrawShadowRequest(DrawInfo_Z&)  {}

    s32             GetNbLevelDatas() const         { return m_LevelDatas.GetSize(); }
    ObjectDatas_Z*  GetLevelData(s32 i) const       { return i >= 0 && i < m_LevelDatas.GetSize() ? (ObjectDatas_Z*)m_LevelDatas[i] : nullptr; }
    DynArray_Z<ObjectDatas_ZHdl, 4>& GetLevelDatas() { return m_LevelDatas; }
    Light_Z&        GetOwnLight()                   { return m_OwnLight; }
    Node_ZHdl&      GetGroundNode()                 { return m_GroundNode; }
    Light_ZHdl&     GetTargetLight()                { return m_TargetLight; }
    Light_ZHdl&     GetSourceLight()                { return m_SourceLight; }
    f32             GetBlendTime() const            { return m_BlendTime; }
    Vec3f&          GetGroundPoint()                { return m_GroundPoint; }
    Vec3f&          GetGroundNormal()               { return m_GroundNormal; }
    f32             GetShadowRadius() const         { return m_ShadowRadius; }
    DynArray_Z<Node_Z*, 8>& GetReceiverNodes()      { return m_ReceiverNodes; }
    DynArray_Z<s32, 8>& GetReceiverElements()       { return m_ReceiverElements; }

protected:
    void            TakeLight(Light_Z* light);      // direction, ambient and colour copied

    DynArray_Z<ObjectDatas_ZHdl, 4> m_LevelDatas;
    Vec3f           m_GroundPoint = VEC3F_NULL;
    Vec3f           m_GroundNormal = Vec3f(0.0f, 1.0f, 0.0f);
    f32             m_ShadowRadius = 0.0f;
    f32             m_BlendTime = 0.0f;
    Light_Z         m_OwnLight;
    Node_ZHdl       m_GroundNode;
    Light_ZHdl      m_TargetLight;
    Light_ZHdl      m_SourceLight;
    DynArray_Z<Node_Z*, 8> m_ReceiverNodes;         // not counted references
    DynArray_Z<s32, 8> m_ReceiverElements;
    DynArray_Z<u32, 8> m_PendingReceivers;          // receiver ids until EndLoad
    Vec4f           m_Spare = Vec4f(0.0f, 0.0f, 0.0f, -1.0f);
};
