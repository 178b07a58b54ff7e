/*
 * Tests for Sys_Z's raw copy and its typed readers, which take big-endian fields through a cursor.
 * Also tests LoadBounds_Z, which sets the limits of the current record for as long as it is in
 * scope. A read past those limits stops at the record end, marks the bounds failed and prints one
 * console message. Nested bounds restore the outer record when they close.
 */
#include "Core/Sys_Z.h"
#include "Core/Name_Z.h"
#include "Support/TestEngine.h"
#include "PayloadWriter.h"
#include <gtest/gtest.h>

TEST(Sys_Z, MemCpyFromCopiesRawBytesAndReturnsTheAdvancedSource)
{
    u8 source[5] = {1, 2, 3, 4, 5};
    for (unsigned long count : {0ul, 1ul, 3ul, 5ul}) {
        SCOPED_TRACE(count);
        u8 dest[5] = {9, 9, 9, 9, 9};
        // With a count of 0 nothing is copied, and the returned pointer equals source.
        void* next = Sys_Z::MemCpyFrom(dest, source, count);
        EXPECT_EQ(next, source + count);
        for (unsigned long i = 0; i < 5; ++i) EXPECT_EQ(dest[i], i < count ? source[i] : 9);
    }
}

TEST(Sys_Z, ReadersTakeBigEndianFieldsInOrder)
{
    PayloadWriter w;
    w.U8(0xAB); w.S8(-2); w.U16(0x1234); w.S16(-3); w.U32(0xDEADBEEF); w.S32(-5); w.F32(-1612.0f);
    w.Name("Node");
    std::vector<uint8_t> bytes = w.Data();
    void* cursor = bytes.data();
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    u8 a; s8 b; u16 c; s16 d; u32 e; s32 f; f32 g; Name_Z n;
    Sys_Z::Read(&cursor, a); Sys_Z::Read(&cursor, b); Sys_Z::Read(&cursor, c); Sys_Z::Read(&cursor, d);
    // Each Read moves the cursor on by the size of its field, so the reads must follow the order
    // in which the writer put the fields.
    Sys_Z::Read(&cursor, e); Sys_Z::Read(&cursor, f); Sys_Z::Read(&cursor, g); Sys_Z::Read(&cursor, n);
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x1234);
    EXPECT_EQ(d, -3);
    EXPECT_EQ(e, 0xDEADBEEFu);
    EXPECT_EQ(f, -5);
    EXPECT_EQ(g, -1612.0f);
    EXPECT_EQ(n.m_ID, 0xB3EA05F1u);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    EXPECT_EQ(Sys_Z::Remaining(cursor), 0u);
    EXPECT_FALSE(bounds.IsFailed());
}

TEST(Sys_Z, ReadPastTheRecordEndIsRefusedWithAMessage)
{
    TestEngine env({.classes = false});
    u8 record[6] = {0, 0, 0, 7, 0xFF, 0xFF};
    void* cursor = record;
    LoadBounds_Z bounds(record, sizeof(record));
    u32 first, second;
    // The bytes 0,0,0,7 read big-endian give 7, which leaves 2 of the 6 bytes.
    Sys_Z::Read(&cursor, first);
    EXPECT_EQ(Sys_Z::Remaining(cursor), 2u);
    Sys_Z::Read(&cursor, second);                  // needs 4, 2 are left
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(cursor, record + sizeof(record));    // stopped at the end, never past it
    EXPECT_TRUE(bounds.IsFailed());
    char text[8] = "xxxxxxx";
    // After the failure, ReadBytes sets the first output byte to zero and prints no second
    // message.
    Sys_Z::ReadBytes(&cursor, text, 3);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(env.console.m_Lines.size(), 1u);   // said once per record
    EXPECT_TRUE(env.Said("malformed record of 6 bytes"));
}

TEST(Sys_Z, NestedBoundsComeBackInOrder)
{
    u8 outer[8] = {}, inner[4] = {};
    EXPECT_EQ(LoadBounds_Z::GetCurrent(), nullptr);
    {
        LoadBounds_Z a(outer, sizeof(outer));
        {
            LoadBounds_Z b(inner, sizeof(inner));
            EXPECT_EQ(Sys_Z::Remaining(inner + 1), 3u);
            // Remaining measures only against the innermost bounds, so a pointer into outer gives
            // 0 while b exists; once b closes, outer+2 has 6 of its 8 bytes left.
            EXPECT_EQ(Sys_Z::Remaining(outer), 0u);   // outside the current record
        }
        EXPECT_EQ(Sys_Z::Remaining(outer + 2), 6u);
    }
    EXPECT_EQ(LoadBounds_Z::GetCurrent(), nullptr);
}
