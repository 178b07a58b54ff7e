/*
 * Tests the XML resource. LoadXml wraps text in a resource payload, loads it through the class
 * manager and checks that the load read exactly the written bytes without failing. Navigation and
 * value reads return 0 until Parse succeeds. After Parse the root element is current, and
 * FirstChild, NextSibling and Parent move a single cursor, optionally filtered by tag name, while
 * attribute and text getters read the current element into a Value buffer. Unclosed, empty or too
 * deeply nested text makes Parse return 0 and print a console message.
 */
#include "Core/Xml_Z.h"
#include "Core/Sys_Z.h"
#include "Support/TestEngine.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>

namespace {

Xml_ZHdl LoadXml(ClassManager_Z& cm, const std::string& text)
{
    PayloadWriter w;
    WriteXml(w, "Doc", text);
    std::vector<uint8_t> bytes = w.Data();
    Xml_ZHdl x = cm.NewObject("Xml");
    void* cursor = bytes.data();
    // bounds spans exactly the written bytes and is checked after Load; together with the cursor
    // ending at the last byte, this shows the record is read in full and no further.
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    x->Load(&cursor);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    EXPECT_FALSE(bounds.IsFailed());
    return x;
}

// The root has two attributes, and a comment comes before the first actor. One actor has text
// only, the other an extra negative attribute and numeric text, and the last child is empty.
// GetSize is compared with strlen, so the stored size leaves out the terminating zero.
const char* kDoc =
    "<?xml version=\"1.0\"?>\n"
    "<level name=\"Hub\" id=\"12\">\n"
    "  <!-- a comment -->\n"
    "  <actor kind=\"dog\">Pommet</actor>\n"
    "  <actor kind=\"cow\" count=\"-3\">42</actor>\n"
    "  <music/>\n"
    "</level>\n";

} // namespace

TEST(Xml_Z, NothingIsCurrentUntilTheTextIsParsed)
{
    TestEngine env;
    Xml_ZHdl x = LoadXml(env.Manager(), kDoc);
    EXPECT_EQ(x->GetSize(), strlen(kDoc));
    Xml_Z::Value v;
    s32 n;
    XmlElement e = nullptr;
    // Every call returns 0 before Parse, including SetCurrentElement given a null element.
    EXPECT_EQ(x->FirstChild(), 0);
    EXPECT_EQ(x->NextSibling(), 0);
    EXPECT_EQ(x->Parent(), 0);
    EXPECT_EQ(x->GetStringAttribute("name", v), 0);
    EXPECT_EQ(x->GetS32Value(n), 0);
    EXPECT_EQ(x->GetCurrentElement(e), 0);
    EXPECT_EQ(x->SetCurrentElement(e), 0);
}

TEST(Xml_Z, NavigatesElementsAndReadsAttributesAndTexts)
{
    TestEngine env;
    Xml_ZHdl x = LoadXml(env.Manager(), kDoc);
    // Parse makes the root <level> current, so the attribute reads below apply to it.
    ASSERT_EQ(x->Parse(), 1);
    Xml_Z::Value v;
    s32 n = 0;
    EXPECT_EQ(x->GetStringAttribute("name", v), 1);
    EXPECT_STREQ(v, "Hub");
    EXPECT_EQ(x->GetS32Attribute("id", n), 1);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(x->GetStringAttribute("missing", v), 0);

    XmlElement root = nullptr;
    // root is kept to check later that Parent climbs back to this same element.
    ASSERT_EQ(x->GetCurrentElement(root), 1);
    // A filter with no match returns 0; the next FirstChild succeeding shows the cursor stayed on
    // the root.
    EXPECT_EQ(x->FirstChild("nothing"), 0);
    ASSERT_EQ(x->FirstChild("actor"), 1);
    EXPECT_EQ(x->GetStringValue(v), 1);
    EXPECT_STREQ(v, "Pommet");
    ASSERT_EQ(x->NextSibling("actor"), 1);
    EXPECT_EQ(x->GetS32Attribute("count", n), 1);
    EXPECT_EQ(n, -3);
    EXPECT_EQ(x->GetS32Value(n), 1);
    EXPECT_EQ(n, 42);
    ASSERT_EQ(x->NextSibling(), 1);             // <music/>: no text
    EXPECT_EQ(x->GetStringValue(v), 0);
    // NextSibling past the last child returns 0 and leaves <music> current, so Parent then returns
    // to the root.
    EXPECT_EQ(x->NextSibling(), 0);
    ASSERT_EQ(x->Parent(), 1);
    XmlElement back = nullptr;
    x->GetCurrentElement(back);
    EXPECT_EQ(back, root);
    // The root's parent is the document, not an element: nothing changes.
    EXPECT_EQ(x->Parent(), 0);
    EXPECT_EQ(x->GetStringAttribute("name", v), 1);
}

TEST(Xml_Z, BadOrTooDeepTextIsRefusedWithAMessage)
{
    TestEngine env;
    std::string deep;
    // The attribute value contains "/>", so the 300 levels only count as nested if quoted text is
    // not read as the end of an empty element.
    for (int i = 0; i < 300; ++i) deep += "<a x=\"/>\">";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    struct Case { const char* name; std::string text; const char* message; };
    const Case kCases[] = {
        {"unclosed", "<a><b></a>", "Xml : "},
        {"empty", "", "Xml : "},
        {"too deep", deep, "nested deeper"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so Said sees only this case's output.
        env.console.m_Lines.clear();
        Xml_ZHdl x = LoadXml(env.Manager(), c.text);
        EXPECT_EQ(x->Parse(), 0);
        EXPECT_EQ(x->FirstChild(), 0);
        EXPECT_TRUE(env.Said(c.message));
    }
}

TEST(Xml_Z, OverlongValuesAreCutToTheBuffer)
{
    TestEngine env;
    std::string big(2000, 'v');
    Xml_ZHdl x = LoadXml(env.Manager(), "<r a=\"" + big + "\">" + big + "</r>");
    ASSERT_EQ(x->Parse(), 1);
    Xml_Z::Value v;
    EXPECT_EQ(x->GetStringAttribute("a", v), 1);
    // Both the 2000-character attribute and the 2000-character text read back as 1023 characters.
    EXPECT_EQ(strlen(v), 1023u);
    EXPECT_EQ(x->GetStringValue(v), 1);
    EXPECT_EQ(strlen(v), 1023u);
    EXPECT_TRUE(env.Said("cut to 1023"));
}

TEST(Xml_Z, TruncatedUtf8SequenceAtTheEndIsRefused)
{
    TestEngine env;
    // A 4-byte lead byte as the last character of element text: the parser steps 4 bytes
    // from it, past the text's zero byte, into the zero padding kept after the text.
    Xml_ZHdl x = LoadXml(env.Manager(), "<a>bbbbbbbbbbb\xF4");
    // 15 bytes: three for the tag, eleven b's and the lead byte, with no closing tag.
    ASSERT_EQ(x->GetSize(), 15u);
    EXPECT_EQ(x->Parse(), 0);
    EXPECT_TRUE(env.Said("Xml : "));
}
