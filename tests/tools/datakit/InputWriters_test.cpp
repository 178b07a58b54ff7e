// The scripted input written by the data kit reads back through the host's reader; broken
// lines are refused with their number.
#include "InputWriters.h"
#include "Support/FuzzCorpus.h"
#include "Support/TempDisc.h"
#include "Host.h"
#include "Pad.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Builds a script with one event of each kind on frames 1 to 8, spread across channels 0 to 3.
// Each call returns the writer, so the calls chain.
InputScriptWriter_Z EveryEvent()
{
    InputScriptWriter_Z w;
    w.Connect(1, 0)
        .Pointer(1, 0, -0.25f, 0.1f)
        .Pointer(2, 0, 1.0f / 3.0f, -0.7f, false)
        .Buttons(3, 0, WPAD_BUTTON_A | WPAD_BUTTON_HOME)
        .Accel(4, 0, 0.125f, -2.5f, 1.0f)
        .Probe(5, 0, WPAD_ERR_BUSY)
        .Extension(6, 1, WPAD_DEV_NOT_FOUND)
        .Speaker(7, 2, WPAD_ERR_TRANSFER)
        .Disconnect(8, 3);
    return w;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

TEST(InputWriters, EveryEventReadsBack)
{
    const InputScriptWriter_Z w = EveryEvent();
    const std::string text = w.Text();
    HostInputScript_Z back;
    std::string error;
    // The parser takes a pointer and a length, so the text does not need a terminating zero.
    ASSERT_TRUE(HostInputParse(text.data(), text.size(), back, error)) << error;
    const auto& want = w.Script().events;
    ASSERT_EQ(back.events.size(), want.size());
    // Every field of every event must survive the text round trip, in the same order.
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.events[i].frame, want[i].frame);
        EXPECT_EQ(back.events[i].channel, want[i].channel);
        EXPECT_EQ(back.events[i].kind, want[i].kind);
        EXPECT_EQ(back.events[i].value, want[i].value);
        EXPECT_EQ(back.events[i].x, want[i].x);   // exact: written with 9 digits
        EXPECT_EQ(back.events[i].y, want[i].y);
        EXPECT_EQ(back.events[i].z, want[i].z);
    }
}

TEST(InputWriters, BrokenLinesAreRefusedWithTheirNumber)
{
    struct Case { const char* name; std::string text; const char* said; };
    const Case kCases[] = {
        {"frame 0", "0 0 connect\n", "line 1: bad frame"},
        {"frame too far", "1 0 connect\n200000000 0 connect\n", "line 2: bad frame"},
        {"channel 4", "1 4 connect\n", "line 1: bad channel"},
        {"unknown event", "# c\n\n1 0 jump\n", "line 3: unknown event 'jump'"},
        {"pointer short", "1 0 pointer 1\n", "wrong number of values"},
        {"connect with a value", "1 0 connect 3\n", "wrong number of values"},
        {"pointer not a number", "1 0 pointer x 1\n", "bad value"},
        {"pointer not finite", "1 0 pointer nan 0\n", "bad value"},
        {"button word too wide", "1 0 buttons 0x10000\n", "bad value"},
        {"valid flag 2", "1 0 pointer 0 0 2\n", "bad value"},
        {"too many fields", "1 0 accel 1 2 3 4 5 6\n", "too many fields"},
        {"zero byte", std::string("1 0 conn\0ect\n", 13), "a zero byte"},
        {"frame not a number", "1x 0 connect\n", "bad frame"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HostInputScript_Z script;
        std::string error;
        EXPECT_FALSE(HostInputParse(c.text.data(), c.text.size(), script, error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        // A refused script keeps no events, even when earlier lines were valid, as in the second
        // case.
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(InputWriters, LoadReadsTheFileOrSaysWhy)
{
    // The host is reset before and after the test so that the loaded input does not carry into
    // other tests.
    HostResetForTests();
    TempDisc disc;
    const std::string path = (disc.Outside() / "moves.txt").string();
    ASSERT_TRUE(EveryEvent().WriteFile(path));
    std::string error;
    EXPECT_TRUE(HostInputLoad(path.c_str(), error)) << error;
    EXPECT_EQ(WPADProbe(0, nullptr), WPAD_ERR_NONE);   // frame 1 connects channel 0
    // A missing file fails the load, and the error names the file.
    EXPECT_FALSE(HostInputLoad((disc.Outside() / "none.txt").string().c_str(), error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);
    HostResetForTests();
}

TEST(InputWriters, FuzzCorpusIsWritten)
{
    InputScriptWriter_Z moves;
    moves.Connect(1, 0).Pointer(1, 0, -0.5f, -0.5f).Pointer(20, 0, 0.5f, 0.25f).Buttons(25, 0, WPAD_BUTTON_A);
    // The broken seed gives pointer only one value, which the parser refuses as the wrong number
    // of values.
    ExpectCorpusIsWritten("input", {
        {"every_event.txt", Bytes(EveryEvent().Text())},
        {"moves.txt", Bytes(moves.Text())},
        {"broken.txt", Bytes("1 0 connect\n1 0 pointer 0.5\n")},
    });
}
