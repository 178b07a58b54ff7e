// AnimationManager_Z: the one animation manager (gData.m_pAnimationManager), created by
// ProgramInit after the game manager and kept for the whole run. It holds:
// - the global bone and material name tables (a name's index is its global id, shared by
//   every skeleton and track; 60 bone names and 6 material names have fixed places);
// - the rest poses of skeleton resources, shared and counted between their instances;
// - the animation classes of skins and level-of-detail objects (its base's tables, keyed by
//   ClassNameResManager_Z::AnimKey) with a speed table per class id;
// - the double-buffered pools of animation messages and skeleton contacts (2 x 256 each),
//   swapped once per script cycle: a record written in frame N is read in cycle N+1.
// Tables and pools in the main heap; the pools are allocated once. Main thread only.
#pragma once
#include "Types.h"
#include "Core/ClassNameResManager_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/HoleArray_Z.h"
#include "Render/Node_Z.h"

class RegMessage_Z;
struct SkelMessage_Z;

class AnimationManager_Z : public ClassNameResManager_Z {
public:
    static constexpr s32 NB_FIXED_NODES     = 60;
    static constexpr s32 NB_FIXED_MATERIALS = 6;
    static constexpr s32 NB_POOL_MESSAGES   = 256;      // records per pool buffer

    // Fixed bone ids (entries of the fixed table, not global ids).
    enum : s32 {
        FIXED_TETE = 0, FIXED_POIDRO, FIXED_POIGAU, FIXED_EPADRO, FIXED_EPAGAU, FIXED_BASDOS, FIXED_SELLE,
        FIXED_SOL, FIXED_TREE, FIXED_LINK, FIXED_MOVE, FIXED_CAMERA, FIXED_DYN0,
        FIXED_HIDE_01 = 28, FIXED_SHOW_01 = 44,
    };

    // The shared rest pose of one skeleton resource.
    struct NodeArray {
        DynArray_Z<Node_ZHdl, 32> m_Nodes;
        Name_Z      m_Name;
        s32         m_Count = 0;
    };

                    AnimationManager_Z();
    virtual         ~AnimationManager_Z();

    int             MarkHandles() override;     // the classes' animations, then the rest poses
    // The class's animation table (base), then u32 m, m records {s32 key, f32 speed} into
    // the class's speed table. A count the record cannot hold is refused.
    void            Load(const Name_Z& className, const Name_Z& setName, void** ppData) override;
    void            UpdateLinks(const Name_Z& className, const Name_Z& setName) override;

    // Names and ids.
    s32             GetNodeByName(const Name_Z& name);      // appends a missing name
    void            AddNodeName(const Name_Z& name);
    void            SetNodeId(const Name_Z& name, s32 fixedId);
    s32             GetMaterialByName(const Name_Z& name);
    void            AddMaterialName(const Name_Z& name);
    void            SetMaterialId(const Name_Z& name, s32 fixedId);
    s32             GetNbNodes() const                      { return m_NodeNames.GetSize(); }
    s32             GetNbMaterials() const                  { return m_MaterialNames.GetSize(); }
    const Name_Z&   GetNodeName(s32 id) const               { return m_NodeNames[id]; }
    const Name_Z&   GetMaterialName(s32 id) const           { return m_MaterialNames[id]; }
    // The global id of a fixed id; -1 outside the table.
    s32             GetFixedNodeId(s32 fixedId) const;
    s32             GetFixedMaterialId(s32 fixedId) const;
    s32             GetNbFixedNodes() const                 { return m_FixedNodeIds.GetSize(); }
    s32             GetNbFixedMaterials() const             { return m_FixedMaterialIds.GetSize(); }

    // Rest poses.
    s32             AddSkelId(const Name_Z& skelName);      // the slot; one more user
    NodeArray*      GetOriginalNode(s32 slot);              // null for a free slot
    void            RemoveSkelNodes(s32 slot);              // one user fewer; the last frees it
    void            MarkSkelHandles();
    s32             GetNbSkels() const                      { return m_SkelNodes.GetNbUsed(); }

    // Animation classes.
    f32             GetAnimSpeed(long classId, long key);   // 1.0 for an unknown key
    void            RemoveAnimClassId(const Name_Z& className);

    // Message pools. A handle is buffer x 256 + slot.
    void            ReserveMsgArray();
    void            ReleaseMsgArray();
    void            SwapMsgArray();                         // once per script cycle
    // The next record of the buffer being written and its handle; null when the buffer
    // already holds 256 records this frame.
    // NOTE: the writers never checked the count; a record beyond 256 is now dropped with
    // one console message per frame, and its writer sends no agent message for it.
    RegMessage_Z*   NewRegMessage(s32& handle);
    SkelMessage_Z*  NewSkelMessage(s32& handle);
    s32             GetNbRegMessage(long handle) const;
    RegMessage_Z&   GetRegMessage(long handle);
    s32             GetNbSkelMessage() const;               // in the buffer being read
    SkelMessage_Z&  GetSkelMessage(long handle);            // the buffer bits of the handle are ignored
    s32             GetRegWriteBuffer() const               { return m_RegWrite; }

private:
    DynArray_Z<Name_Z, 32> m_NodeNames;
    DynArray_Z<s32, 32> m_FixedNodeIds;
    DynArray_Z<Name_Z, 32> m_MaterialNames;
    DynArray_Z<s32, 32> m_FixedMaterialIds;
    HoleArray_Z<NodeArray, 8> m_SkelNodes;
    // By class id of the base: the class's name (0 when none) and its speed table.
    DynArray_Z<Name_Z, 8> m_AnimClassNames;
    DynArray_Z<HashTable_Z*, 8> m_SpeedTables;

    RegMessage_Z*   m_pRegMessages[2] = {nullptr, nullptr};
    s32             m_NbRegMessages[2] = {0, 0};
    s32             m_RegWrite = 0;
    SkelMessage_Z*  m_pSkelMessages[2] = {nullptr, nullptr};
    s32             m_NbSkelMessages[2] = {0, 0};
    s32             m_SkelWrite = 0;
    u8              m_RegFullSaid = 0;                      // this frame
    u8              m_SkelFullSaid = 0;
};
