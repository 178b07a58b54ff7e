/*
 * Wraps a TinyXML document built over a text buffer from the resource stream, with a cursor
 * element that the navigation calls move. Load stores the text and clears any parsed tree, so
 * Parse must run before navigation. Parse refuses text nested deeper than MAX_DEPTH, parses it as
 * UTF-8 and puts the cursor on the root element. FirstChild, NextSibling and Parent move the
 * cursor only when a target exists, and otherwise leave it unchanged. The getters read from the
 * cursor into fixed Value buffers, truncating long text.
 */
#include "Core/Xml_Z.h"
#include "Core/Txt_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Deepest element nesting of the text (tags, comments, declarations and quoted
// attribute values scanned as the parser does), stopping once it passes limit.
int NestingDepth(const char* s, int limit)
{
    int depth = 0;
    for (const char* p = s; *p;) {
        if (*p != '<') { ++p; continue; }
        // Comments and CDATA sections are skipped whole, so a '<' inside them is not counted. An
        // unterminated one ends the scan.
        if (!strncmp(p, "<!--", 4)) { const char* e = strstr(p + 4, "-->"); if (!e) break; p = e + 3; continue; }
        if (!strncmp(p, "<![CDATA[", 9)) { const char* e = strstr(p + 9, "]]>"); if (!e) break; p = e + 3; continue; }
        bool special = p[1] == '?' || p[1] == '!';
        bool closing = p[1] == '/';
        const char* q = p + 1;
        char quote = 0;
        // Finds the closing '>' of the tag, ignoring any '>' inside a quoted attribute value.
        for (; *q; ++q) {
            if (quote) { if (*q == quote) quote = 0; }
            else if (*q == '"' || *q == '\'') quote = *q;
            else if (*q == '>') break;
        }
        bool selfClosing = *q == '>' && q > p + 1 && q[-1] == '/';
        if (!special) {
            // Returns as soon as depth passes limit, so callers only compare the result with
            // limit. With limit 2, "<a><b><c>" returns 3 at the third tag, while "<a><b/></a>"
            // ends at 0. A closing tag never takes depth below zero.
            if (closing) { if (depth > 0) --depth; }
            else if (!selfClosing && ++depth > limit) return depth;
        }
        if (!*q) break;
        p = q + 1;
    }
    return depth;
}

void CopyValue(const char* text, Xml_Z::Value& value, const char* what)
{
    size_t len = strlen(text);
    // Value holds VALUE_SIZE bytes including the zero, so longer text is cut to VALUE_SIZE - 1
    // characters and reported.
    if (len >= (size_t)Xml_Z::VALUE_SIZE) {
        ConsoleReport("Xml : %s of %u characters cut to %d", what, (unsigned)len, Xml_Z::VALUE_SIZE - 1);
        len = Xml_Z::VALUE_SIZE - 1;
    }
    memcpy(value, text, len);
    value[len] = 0;
}

char ToS32(const char* text, s32& value)
{
    // strtol stops at the first non-digit and gives 0 when there are no digits. The value is
    // clamped to the s32 range, and the function returns 1 in every case.
    long v = strtol(text, nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    value = (s32)v;
    return 1;
}

} // namespace

Xml_Z::Xml_Z() = default;

Xml_Z::~Xml_Z()
{
    m_Document.Clear();
    if (m_pBuffer) Free_Z(m_pBuffer);
}

void Xml_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    // Any earlier tree and cursor are dropped, so Parse has to be called again after a load.
    m_pCurrent = nullptr;
    m_Document.Clear();
    LoadSizedText_Z(ppData, m_pBuffer, m_Size, "Xml_Z");
}

char Xml_Z::Parse()
{
    m_pCurrent = nullptr;
    m_Document.Clear();
    if (!m_pBuffer) return 0;
    // The prescan keeps text nested deeper than MAX_DEPTH away from TinyXML.
    if (NestingDepth(m_pBuffer, MAX_DEPTH) > MAX_DEPTH) {
        ConsoleReport("Xml : elements nested deeper than %d, not parsed", MAX_DEPTH);
        return 0;
    }
    m_Document.Parse(m_pBuffer, nullptr, TIXML_ENCODING_UTF8);
    if (m_Document.Error()) {
        ConsoleReport("Xml : %s (row %d, column %d)", m_Document.ErrorDesc(), m_Document.ErrorRow(),
                      m_Document.ErrorCol());
        // After a parse error the cursor stays null, so every navigation call and getter returns
        // 0.
        m_Document.Clear();
        return 0;
    }
    m_pCurrent = m_Document.RootElement();
    return m_pCurrent ? 1 : 0;
}

char Xml_Z::FirstChild(const char* name)
{
    if (!m_pCurrent) return 0;
    // A null name takes the first child element of any name.
    TiXmlElement* e = name ? m_pCurrent->FirstChildElement(name) : m_pCurrent->FirstChildElement();
    if (!e) return 0;
    m_pCurrent = e;
    return 1;
}

char Xml_Z::FirstChild() { return FirstChild(nullptr); }

char Xml_Z::NextSibling(const char* name)
{
    if (!m_pCurrent) return 0;
    TiXmlElement* e = name ? m_pCurrent->NextSiblingElement(name) : m_pCurrent->NextSiblingElement();
    if (!e) return 0;
    m_pCurrent = e;
    return 1;
}

char Xml_Z::NextSibling() { return NextSibling(nullptr); }

char Xml_Z::Parent()
{
    if (!m_pCurrent || !m_pCurrent->Parent()) return 0;
    // NOTE: the root element's parent is the document, not an element; taking it as the
    // current element would make every later call read a document as an element.
    TiXmlElement* e = m_pCurrent->Parent()->ToElement();
    if (!e) return 0;
    m_pCurrent = e;
    return 1;
}

char Xml_Z::GetStringAttribute(const char* name, Value& value)
{
    if (!m_pCurrent || !name) return 0;
    const char* text = m_pCurrent->Attribute(name);
    if (!text) return 0;
    CopyValue(text, value, "attribute");
    return 1;
}

char Xml_Z::GetS32Attribute(const char* name, s32& value)
{
    Value text;
    if (!GetStringAttribute(name, text)) return 0;
    // The number is parsed from the truncated string copy, so an over-long attribute is read from
    // its cut prefix.
    return ToS32(text, value);
}

char Xml_Z::GetStringValue(Value& value)
{
    if (!m_pCurrent) return 0;
    const char* text = m_pCurrent->GetText();
    // Missing text leaves an empty string in value as well as returning 0.
    if (!text) { value[0] = 0; return 0; }
    CopyValue(text, value, "text");
    return 1;
}

char Xml_Z::GetS32Value(s32& value)
{
    Value text;
    if (!GetStringValue(text)) return 0;
    return ToS32(text, value);
}

char Xml_Z::GetCurrentElement(XmlElement& element)
{
    if (!m_pCurrent) return 0;
    // The saved element can later be restored with SetCurrentElement, which accepts any non-null
    // element.
    element = m_pCurrent;
    return 1;
}

char Xml_Z::SetCurrentElement(const XmlElement& element)
{
    if (!element) return 0;
    m_pCurrent = element;
    return 1;
}
