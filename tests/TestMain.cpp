// Test entry point: GoogleTest's main plus nothing else, so each suite sets up
// the engine state it needs itself.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
