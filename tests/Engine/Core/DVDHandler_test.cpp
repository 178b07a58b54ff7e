#include "Core/DVDHandler.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

TEST(DVDHandler, ReadProtectedWaitsForTheBytes)
{
    TempDisc disc;
    disc.Put("R.BIN", std::string(40, 'r'));
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("/R.BIN", &info));
    alignas(32) char buffer[64];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_TRUE(DVDHandler::ReadProtected(&info, buffer, 64, 0));
    EXPECT_EQ(std::string(buffer, 40), std::string(40, 'r'));
    EXPECT_EQ(std::string(buffer + 40, 24), std::string(24, '\0'));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(DVDHandler::ReadProtected(&info, buffer, 96, 0));   // past the file's end
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());

    // A file removed after opening: the transfer fails and says so through its block.
    std::filesystem::remove(disc.Disc() / "R.BIN");
    EXPECT_FALSE(DVDHandler::ReadProtected(&info, buffer, 32, 0));
    EXPECT_EQ(DVDGetFileInfoStatus(&info), DVD_STATE_FATAL_ERROR);
    DVDClose(&info);
}

}
