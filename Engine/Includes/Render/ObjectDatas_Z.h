// ObjectDatas_Z: what belongs to one node of a shared scene object (its caches, hidden parts,
// fade, shadow): the data flags and the instance's bounding sphere, and the virtual
// operations the node update, the drawing and the movers call. Owned by its node alone
// (one handle); never created alone: the kinds are created by the class registry or by
// Clone, allocated in the main heap.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Render/Object_ZHdl.h"

#include "Render/ObjectDatas_ZHdl.h"

class Node_Z;
class DrawInfo_Z;
class Frustrum_Z;
struct ColLineResult_Z;

// Data flags.
enum : u32 {
    DATAFLAG_HIDDEN         = 0x1,      // the opaque pass skips the node
    DATAFLAG_HIDE_LOCK      = 0x2,      // set and cleared with 0x1 by the base hide operations
    DATAFLAG_NOT_COLLECTABLE = 0x4,     // a hit on the node is not recorded as a collectable
    DATAFLAG_LOD            = 0x10,     // used by the level-of-detail instance data
    DATAFLAG_HIDDEN_VIEWPORT0 = 0x40,   // 0x40 << n: hidden in viewport n only (n = 0 to 4)
    DATAFLAG_DRAWN          = 0x10000,  // set by the opaque pass when it drew the node
};

class ObjectDatas_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(ObjectDatas_Z, ResourceObject_Z)
public:
    static constexpr int HEAD_SIZE = 24;            // the record head read by Load

                    ObjectDatas_Z();
                    ~ObjectDatas_Z() override;
    void            Load(void** ppData) override;   // name, data flags, bounding sphere

    virtual void    UpdatePointers(Object_Z* object, long unused);   // nothing (node's AfterEndLoad)
    virtual void    UpdateObject(Node_Z* node);                      // nothing (node update)
    virtual void    SetFadeValue(float value);
    virtual float   GetFadeValue();                                  // -1.0: no fade
    // Copies the bounding sphere into a valid clone; the kinds create the clone first.
    virtual void    Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object);
    virtual void    Draw(DrawInfo_Z& info);
    virtual char    IsBSphere(Node_Z* node, Frustrum_Z* frustrum, DrawInfo_Z* info);   // 0
    virtual Sphere_Z& GetBSphere();
    virtual void    HideObject(long element);       // sets 0x1 and 0x2; element not used here
    virtual void    UnHideObject(long element);     // clears 0x1 and 0x2
    virtual void    SetShadowData(Node_Z* node, const Vec3f& top, const ColLineResult_Z& ground, float radius);

    char            IsFlag(unsigned long bits) const    { return (m_Flags & bits) ? 1 : 0; }
    u32             GetFlags() const                    { return m_Flags; }
    void            EnableFlag(u32 bits)                { m_Flags |= bits; }
    void            DisableFlag(u32 bits)               { m_Flags &= ~bits; }

protected:
    u32             m_Flags = 0;
    Sphere_Z        m_BSphere;
};
