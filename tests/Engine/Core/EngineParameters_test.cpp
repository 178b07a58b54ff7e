/*
 * Round-trips EngineParameters through bytes built by PayloadWriter and WriteEngineParameters: a
 * 4-byte name id, then a 76-byte record holding the set name and fifteen floats. Load reads them
 * back through a cursor it advances past the record. The 76 bytes match a 16-character name plus
 * 15 four-byte floats (16 + 60).
 */
#include "Core/EngineParameters.h"
#include "Core/Sys_Z.h"
#include "Support/TestEngine.h"
#include "SmallResourceWriters.h"
#include <gtest/gtest.h>

TEST(EngineParameters, RoundTripOfNameAndFifteenValues)
{
    TestEngine env;
    std::array<float, 15> values;
    // The values run from -2.0 at i = 0 to 5.0 at i = 14 in steps of 0.5; index 10 is then
    // overwritten with ENGINE_PARAM_NOT_SET.
    for (int i = 0; i < 15; ++i) values[i] = i * 0.5f - 2.0f;
    values[10] = ENGINE_PARAM_NOT_SET;
    PayloadWriter w;
    WriteEngineParameters(w, "Params>Race", "RaceEngine", values);
    std::vector<uint8_t> bytes = w.Data();
    ASSERT_EQ(bytes.size(), 4u + 76u);

    EngineParametersHdl p = env.Manager().NewObject("EngineParameters");
    EXPECT_FALSE(p->IsSet(0));                  // nothing loaded yet
    void* cursor = bytes.data();
    // The bounds object wraps the whole buffer, and IsFailed is checked after Load.
    LoadBounds_Z bounds(bytes.data(), bytes.size());
    p->Load(&cursor);
    EXPECT_EQ(cursor, bytes.data() + 80);       // name id, then 76 bytes
    EXPECT_FALSE(bounds.IsFailed());
    EXPECT_TRUE(p->IsNamed("RaceEngine"));
    EXPECT_FALSE(p->IsNamed("Race"));
    // GetParam returns the stored value even at index 10, while IsSet reports it as unset.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(p->GetParam(i), values[i]) << i;
    EXPECT_FALSE(p->IsSet(10));                 // -1612.0: the reader keeps its own default
    // Index 15 is past the fifteen values and yields NOT_SET.
    EXPECT_EQ(p->GetParam(15), EngineParameters::NOT_SET);
}

TEST(EngineParameters, SixteenCharacterNameHasNoTerminator)
{
    TestEngine env;
    std::array<float, 15> values{};
    PayloadWriter w;
    // The 20-character name is cut to 16 by the writer, leaving no room for a terminator.
    WriteEngineParameters(w, "P", "ABCDEFGHIJKLMNOPQRST", values);   // cut to 16
    std::vector<uint8_t> bytes = w.Data();
    EngineParametersHdl p = env.Manager().NewObject("EngineParameters");
    void* cursor = bytes.data();
    p->Load(&cursor);
    EXPECT_TRUE(p->IsNamed("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(p->IsNamed("ABCDEFGHIJKLMNOPQ"));   // only 16 characters are compared
    // The set name is read with an explicit length of 16 because it carries no terminator.
    EXPECT_EQ(std::string(p->GetSetName(), 16), "ABCDEFGHIJKLMNOP");
}
