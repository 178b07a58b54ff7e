// Xml_Z: an XML file held in memory ("Xml"), navigated element by element through
// TinyXML. Loading only keeps the text (main heap, zero-terminated); Parse() fills the
// document on demand. Every navigation call returns 0 and changes nothing when there
// is no current element or the looked-for element or attribute is missing.
// NOTE: the original keeps the text in a File_Z and returns values in String_Z<1024>;
// until those classes are in the engine, the text is held here and values are written
// to 1,024-character buffers.
#pragma once
#include <tinyxml.h>
#include "Core/ResourceObject_Z.h"

typedef TiXmlElement* XmlElement;

HANDLE_CLASS_Z(Xml_Z)

class Xml_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Xml_Z, ResourceObject_Z)
public:
    static constexpr int VALUE_SIZE = 1024;    // 1,023 characters and a terminator
    static constexpr int MAX_DEPTH  = 256;     // deeper documents are refused before parsing
    typedef char Value[VALUE_SIZE];

                    Xml_Z();
                    ~Xml_Z() override;
    void            Load(void** ppData) override;     // payload after the name: u32 size S, S bytes

    // Parses the loaded text into the document; the root element becomes current.
    // 0 (and a console message) when the text is not well-formed or too deep.
    virtual char    Parse();

    virtual char    FirstChild(const char* name);
    virtual char    FirstChild();
    virtual char    NextSibling(const char* name);
    virtual char    NextSibling();
    virtual char    Parent();                          // only an element parent (not the document)
    virtual char    GetStringAttribute(const char* name, Value& value);   // longer texts are cut
    virtual char    GetS32Attribute(const char* name, s32& value);
    virtual char    GetStringValue(Value& value);      // 0 for an element without text
    virtual char    GetS32Value(s32& value);
    virtual char    GetCurrentElement(XmlElement& element);
    virtual char    SetCurrentElement(const XmlElement& element);

    const char*     GetBuffer() const   { return m_pBuffer; }
    u32             GetSize() const     { return m_Size; }

private:
    char*           m_pBuffer = nullptr;
    u32             m_Size = 0;
    TiXmlDocument   m_Document;
    XmlElement      m_pCurrent = nullptr;
};
