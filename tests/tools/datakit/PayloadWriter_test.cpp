/*
 * Checks the bytes PayloadWriter emits. Numbers are big-endian, names are written as 4-byte ids,
 * and fixed text is zero-padded to its width. A nested object is its class id, then its object id,
 * then the inner payload.
 */
#include "PayloadWriter.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>

TEST(PayloadWriter, FieldsAreBigEndianAndNamesAreIds)
{
    PayloadWriter w;
    w.U16(0x0102);
    w.U32(0x03040506);
    w.F32(1.0f);
    w.Name("abc");
    w.Link("");
    w.FixedText("xy", 4);
    const std::vector<uint8_t> expected = {
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x3F, 0x80, 0x00, 0x00,
        0xA3, 0x83, 0x03, 0x48, 0, 0, 0, 0, 'x', 'y', 0, 0,
    };
    EXPECT_EQ(w.Data(), expected);
}

TEST(PayloadWriter, NestedObjectIsClassIdObjectIdThenPayload)
{
    PayloadWriter inner;
    WriteTxt(inner, "Child", "hi");
    PayloadWriter w;
    w.Object("Txt", "Child", inner);
    w.NoObject();
    // NoObject adds four bytes, the last of them zero.
    ASSERT_EQ(w.Size(), 4u + 4u + inner.Size() + 4u);
    const std::vector<uint8_t>& d = w.Data();
    // Both ids are reassembled high byte first, as written.
    EXPECT_EQ((uint32_t(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3]), NameId("Txt"));
    EXPECT_EQ((uint32_t(d[4]) << 24 | d[5] << 16 | d[6] << 8 | d[7]), NameId("Child"));
    EXPECT_TRUE(std::equal(inner.Data().begin(), inner.Data().end(), d.begin() + 8));
    EXPECT_EQ(d.back(), 0);
}
