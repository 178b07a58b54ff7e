// InGameElement: the base of every HUD element (groups, objects, texts, includes): a name,
// the names of its group and of its include (the loaded HUD file it came from), a scene node
// and a screen box. It has no row of its own: the ancestry walks of its classes end at its
// name. Elements are made by the HUD manager through the class registry (main heap).
#pragma once
#include "Core/BaseObject_Z.h"
#include "Core/Math_Z.h"
#include "Core/Name_Z.h"
#include "Render/Node_ZHdl.h"
#include "Hud/InGameFile.h"
#include "Render/InGameOrthoObjects_Z.h"

HANDLE_CLASS_Z(InGameElement)

class InGameElement : public BaseObject_Z {
    REGISTRY_CLASS_Z(InGameElement, BaseObject_Z)
public:
                    ~InGameElement() override;
    int             MarkHandles() override;         // and the node

    virtual void    SetNode(const Node_ZHdl& node)  { m_Node = node; }
    virtual void    SetGroup(const Name_Z& group)   { m_GroupName = group; }
    virtual void    SetObjectName(const Name_Z& name) = 0;
    virtual Name_Z& GetObjectName() = 0;
    virtual HAlign  GetHorizontalAlign() const = 0;
    virtual void    SetHorizontalAlign(HAlign align, char refresh) = 0;
    virtual VAlign  GetVerticalAlign() const = 0;
    virtual void    SetVerticalAlign(VAlign align, char refresh) = 0;
    virtual char    IsHidden() const = 0;
    virtual void    SetHidden(char hide) = 0;
    virtual void    SetTranslation(const Vec3f& t, char refresh) = 0;
    virtual Vec3f   GetTranslation() = 0;
    virtual void    SetRotation(const Quat& q, char refresh) = 0;
    virtual Quat    GetRotation() = 0;
    virtual void    SetClassName(const Name_Z& name) = 0;
    virtual Name_Z& GetClassName() = 0;             // the class as recorded, not the C++ type
    virtual void    SetScale(const Vec3f& s, char refresh) = 0;
    virtual Vec3f   GetScale() = 0;
    virtual void    Compute2DBBox() = 0;
    virtual void    Update(float dt, char flag) = 0;

    void            SetSize(const Vec3f& v)         { m_Size = v; }
    void            SetCenter(const Vec3f& v)       { m_Center = v; }
    void            SetMin(const Vec3f& v)          { m_Min = v; }
    void            SetMax(const Vec3f& v)          { m_Max = v; }
    const Vec3f&    GetSize() const                 { return m_Size; }
    const Vec3f&    GetCenter() const               { return m_Center; }
    const Name_Z&   GetGroup() const                { return m_GroupName; }
    const Name_Z&   GetIncludeName() const          { return m_IncludeName; }
    void            SetIncludeName(const Name_Z& n) { m_IncludeName = n; }
    Node_ZHdl&      GetNode()                       { return m_Node; }
    // Screen box in pixels from the overlay viewport's centre, y downward.
    f32             GetBoxLeft() const              { return m_BoxLeft; }
    f32             GetBoxTop() const               { return m_BoxTop; }
    f32             GetBoxRight() const             { return m_BoxRight; }
    f32             GetBoxBottom() const            { return m_BoxBottom; }

protected:
    // The steps objects and texts share, on their own property record.
    // A record's name, class, scale, translation, rotation, alignments and hidden flag, in
    // this order (each alignment reads the scale and moves the translation).
    template <class Record>
    void            ApplyPlacement(const Record& record);
    // The hidden flag and the not-drawn flag down the node's tree; nothing without a node.
    void            HideNode(u8& hidden, char hide);
    // The node at layer position x, y and depth, brought up to date, then the screen box when
    // refresh; nothing without a node.
    void            PlaceNode(f32 x, f32 y, f32 depth, char refresh);
    // The node turned by q in the layer, likewise.
    void            TurnNode(const Quat& q, char refresh);
    // layer := the layer of the element's group and include; kept without a HUD manager.
    void            FindLayer(InGameOrthoObjects_ZHdl& layer) const;
    static f32      Aspect();                       // the screen's, 4:3 without a renderer
    static InGameOrthoObjects_Z* Placement();       // the HUD manager's placement layer

    // Sets the screen box from the node's world position and the element's corners (already
    // scaled and turned), placed in the overlay viewport and scaled into the layer's rectangle.
    void            SetScreenBox(InGameOrthoObjects_Z* layer, const Mat4x4& world, const Vec3f* corners, int count);

    Vec3f           m_Size{0.0f, 0.0f, 0.0f};
    Vec3f           m_Center{0.0f, 0.0f, 0.0f};
    Vec3f           m_Min{0.0f, 0.0f, 0.0f};
    Vec3f           m_Max{0.0f, 0.0f, 0.0f};
    Name_Z          m_GroupName;
    Name_Z          m_IncludeName;
    Node_ZHdl       m_Node;
    f32             m_BoxLeft = 0.0f, m_BoxTop = 0.0f, m_BoxRight = 0.0f, m_BoxBottom = 0.0f;
};

template <class Record>
void InGameElement::ApplyPlacement(const Record& record)
{
    SetObjectName(record.m_ElementName);
    SetClassName(record.m_ClassName);
    SetScale(record.m_Scale, 0);
    SetTranslation(record.m_Translation, 0);
    SetRotation(record.m_Rotation, 0);
    SetHorizontalAlign(record.m_HAlign, 0);
    SetVerticalAlign(record.m_VAlign, 0);
    SetHidden(char(record.m_Hidden));
}

// Equal names, or className descends from baseName in the class registry.
char ClassInheritsFrom(const Name_Z& className, const Name_Z& baseName);
// The element's recorded class (GetClassName) is className or descends from it.
char ObjectIsOfClass(InGameElement* element, const Name_Z& className);
inline char ObjectIsOfClass(const InGameElementHdl& element, const Name_Z& className)
{
    return ObjectIsOfClass((InGameElement*)element.GetPtr(), className);
}
// Sets or clears the not-drawn flag (0x10000) on the node and every node below it.
void RecurseHide(Node_ZHdl& node, char hide);
