#include "Core/Console_Z.h"
#include <gtest/gtest.h>

namespace {
int gRuns = 0;
char Count() { ++gRuns; return 1; }
}

TEST(Console_Z, RunsRegisteredCommandIgnoringCase)
{
    RVLConsole_Z console;
    console.Init();
    console.AddCommand("Count", Count, "No Comment");
    gRuns = 0;
    EXPECT_TRUE(console.InterpCommand("count 1 2"));
    EXPECT_EQ(gRuns, 1);
    EXPECT_EQ(console.GetNbArg(), 3);
    EXPECT_FALSE(console.InterpCommand(""));
}
