// Test entry point: GoogleTest's main plus nothing else, so each suite sets up
// the engine state it needs itself.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // The pommet runs of the tests keep their default flash folder out of the user's own.
    const std::string flash = ::testing::TempDir() + "pommet_test_xdg";
    setenv("XDG_DATA_HOME", flash.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
