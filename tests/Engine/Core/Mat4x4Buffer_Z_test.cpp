/*
 * Checks the matrix pool. It hands out the lowest free slot first, and a slot index addresses the
 * same matrix in both of its buffers. A freed slot comes back as identity in both buffers when it
 * is handed out again. A full pool answers -1, says so on the console and stays unchanged.
 */
#include "Core/Mat4x4Buffer_Z.h"
#include "Support/TestConsoles.h"
#include <gtest/gtest.h>
#include <memory>

namespace {
// Compares exactly, so a reused slot must have been reset to the exact identity rather than left
// close to it.
bool IsIdentity(const Mat4x4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}
} // namespace

TEST(Mat4x4Buffer_Z, NodesTakeTheLowestSlotPairs)
{
    std::unique_ptr<Mat4x4Buffer_Z> pool(new Mat4x4Buffer_Z);
    ASSERT_NE(pool->GetBuffer(0), nullptr);
    ASSERT_NE(pool->GetBuffer(1), nullptr);
    EXPECT_EQ(pool->GetCurBuffer(), 0);

    // The first two slots are 0 and 1, then 2 and 3. A slot index is an offset from the start of
    // buffer 0.
    s16 world1 = pool->GetNewMatrix(), inverse1 = pool->GetNewMatrix();   // first node
    s16 world2 = pool->GetNewMatrix(), inverse2 = pool->GetNewMatrix();   // second node
    EXPECT_EQ(world1, 0); EXPECT_EQ(inverse1, 1);
    EXPECT_EQ(world2, 2); EXPECT_EQ(inverse2, 3);
    EXPECT_EQ(pool->GetMatrix(world2), pool->GetBuffer(0) + 2);

    // Dirty the first node's matrices, destroy it, and create another one.
    pool->GetMatrix(world1)->m[3][0] = 9.0f;
    pool->GetBuffer(1)[inverse1].m[0][1] = 4.0f;
    pool->RemoveMatrix(world1);
    pool->RemoveMatrix(inverse1);
    EXPECT_EQ(pool->GetNbUsed(), 2);
    // The freed slots are handed out again lowest first, and the writes made before their removal
    // are gone from both buffers.
    EXPECT_EQ(pool->GetNewMatrix(), 0);
    EXPECT_EQ(pool->GetNewMatrix(), 1);
    for (int b = 0; b < 2; ++b) {
        EXPECT_TRUE(IsIdentity(pool->GetBuffer(b)[0])) << b;
        EXPECT_TRUE(IsIdentity(pool->GetBuffer(b)[1])) << b;
    }
}

TEST(Mat4x4Buffer_Z, FullPoolRefusesWithAMessage)
{
    ConsoleScope<CaptureConsole> scope;
    std::unique_ptr<Mat4x4Buffer_Z> pool(new Mat4x4Buffer_Z);
    // Filling the pool gives the indices 0 to NB_MATRIX - 1 in order and prints nothing.
    for (s32 i = 0; i < Mat4x4Buffer_Z::NB_MATRIX; ++i) ASSERT_EQ(pool->GetNewMatrix(), i);
    EXPECT_TRUE(scope.console.m_Lines.empty());

    EXPECT_EQ(pool->GetNewMatrix(), -1);   // what the 15,001st node would ask for
    EXPECT_TRUE(scope.Said("30000"));
    pool->RemoveMatrix(-1);                // giving back the failure is harmless
    pool->RemoveMatrix(30000);
    // Neither invalid index changed the count of used slots.
    EXPECT_EQ(pool->GetNbUsed(), Mat4x4Buffer_Z::NB_MATRIX);

    pool->RemoveMatrix(12345);
    pool->RemoveMatrix(12345);             // a free slot stays free
    EXPECT_EQ(pool->GetNewMatrix(), 12345);
    // Freeing the same slot twice freed it only once: one slot is handed out again, then the pool
    // is full.
    EXPECT_EQ(pool->GetNewMatrix(), -1);
}
