/*
 * Tests that Txt loads a record holding a name, a 4-byte size and that many text bytes into a
 * zero-terminated buffer. Also tests that a size reaching past the record is refused.
 */
#include "Core/Txt_Z.h"
#include "Core/Sys_Z.h"
#include "Support/TestEngine.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>

TEST(Txt_Z, RoundTripKeepsTheBytesAndConsumesTheRecord)
{
    TestEngine env;
    // The explicit length of 22 keeps the embedded zero byte and the 0xFF byte, and the empty
    // string tests a size of zero.
    const std::string contents("line 1\r\nline 2\0binary\xFF", 22);
    for (const std::string& text : {std::string(), contents}) {
        SCOPED_TRACE(text.size());
        PayloadWriter w;
        WriteTxt(w, "Notes", text);
        std::vector<uint8_t> bytes = w.Data();
        Txt_ZHdl t = env.Manager().NewObject("Txt");
        void* cursor = bytes.data();
        LoadBounds_Z bounds(bytes.data(), bytes.size());
        t->Load(&cursor);
        EXPECT_FALSE(bounds.IsFailed());
        // The 8 header bytes hold the name and the size, so the cursor ends right after the text.
        EXPECT_EQ(cursor, bytes.data() + 8 + text.size());
        EXPECT_EQ(t->GetName(), Name_Z("Notes"));
        ASSERT_EQ(t->GetSize(), text.size());
        EXPECT_EQ(std::string(t->GetBuffer(), t->GetSize()), text);
        EXPECT_EQ(t->GetBuffer()[t->GetSize()], 0);
    }
}

TEST(Txt_Z, SizePastTheRecordIsRefused)
{
    TestEngine env;
    PayloadWriter w;
    w.Name("T");
    w.U32(0xFFFFFFFFu);
    w.Text("tiny");
    std::vector<uint8_t> bytes = w.Data();
    Txt_ZHdl t = env.Manager().NewObject("Txt");
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    t->Load(&cursor);
    EXPECT_TRUE(bounds.IsFailed());
    // A refused load still moves the cursor to the record end and leaves no buffer.
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    EXPECT_EQ(t->GetBuffer(), nullptr);
    EXPECT_EQ(t->GetSize(), 0u);
}
